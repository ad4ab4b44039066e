// A dial's glyph change on an editor-sized form: from setting the value to
// the composed picture presented by the headless window system.

#include <benchmark/benchmark.h>

#include <memory>

#include "controls/Kiv_GuiStitchedDial.h"
#include "controls/Kiv_GuiStitchedPngList.h"
#include "platform/headless/Kiv_HeadlessWindowSystem.h"
#include "toolkit/Kiv_Controls.h"

namespace kiv {
namespace {

// A knob-like strip: 64 glyphs of 40 x 40, an opaque disc with soft edges.
void PaintKnobStrip(TGuiCustomPixelMap& Strip) {
  Strip.SetSize(64 * 40, 40);
  for (int g = 0; g < 64; ++g)
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        // Squared distance from the cell's centre at (20, 20), which spares a square root for each
        // pixel.
        const int d2 = (x - 20) * (x - 20) + (y - 20) * (y - 20);
        // Opaque inside radius 18 (324), clear from radius 20 (400), and falling linearly in the
        // squared distance between them: d2 = 362 gives 38 * 255 / 76 = 127.
        const int alpha = d2 < 324 ? 255 : d2 < 400 ? (400 - d2) * 255 / 76 : 0;
        *Strip.PixelPointer(g * 40 + x, y) =
            TPixel32::FromARGB(static_cast<std::uint8_t>(alpha), static_cast<std::uint8_t>(4 * g), 90, 120);
      }
}

void BM_DialGlyphChange(benchmark::State& State) {
  THeadlessScreen screen;
  // The factory holds screen by reference, so screen is declared first, and the inner block
  // destroys the form while both still exist.
  SetWindowSystemFactory([&] { return std::make_unique<THeadlessWindowSystem>(screen); });
  {
    TForm form(nullptr);
    form.SetClientSize(854, 357);
    form.SetColor(0x00383028);
    auto* list = new TGuiStitchedPNGList(&form);
    auto& item = list->GetStitchedPNGs().Add();
    item.SetGlyphCount(64);
    PaintKnobStrip(item.GetStitchedPixelMap());
    auto* dial = new TGuiStitchedDial(&form);
    dial->SetParent(&form);
    dial->SetBounds(98, 60, 40, 40);
    dial->SetTransparent(true);
    dial->SetStitchedImageList(list);
    dial->SetStitchedImageIndex(0);
    dial->SetMin(-15);
    dial->SetMax(15);
    form.SetParentWindow(screen.CreateHostWindow(0, 0, 854, 357));
    form.Show();
    form.ProcessMessages();
    THeadlessWindow* window = screen.Window(form.WindowHandle());
    float value = 0;
    for (auto _ : State) {
      // The first pass sets 6, and the values then alternate, so each pass asks for a different
      // glyph than the last.
      value = value == 0 ? 6 : 0;  // glyphs 32 and 44
      dial->SetValue(value);
      form.ProcessMessages();
    }
    if (window) {
      // The dial's centre: 98 + 20 across, 60 + 20 down.
      benchmark::DoNotOptimize(window->Pixel(118, 80));
      State.counters["presents"] = window->PresentCount();
    } else {
      State.SkipWithError("the form has no window");
    }
  }
  // Drops the lambda before the screen it refers to goes out of scope.
  SetWindowSystemFactory(nullptr);
}
BENCHMARK(BM_DialGlyphChange)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kiv
