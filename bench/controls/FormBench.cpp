// The form's own costs on an 854 x 357 editor-like form with a background
// picture and 30 labels: an idle call with nothing to do, and a repaint of
// the whole window (an expose) from buffers already built.

#include <benchmark/benchmark.h>

#include <string>

#include "controls/Kiv_GuiLabel.h"
#include "toolkit/Kiv_Timers.h"

namespace kiv {
namespace {

struct TBusyForm {
  TBusyForm() {
    form.SetClientSize(854, 357);
    background.SetSize(854, 357);
    background.Clear(TPixel32(0xFF303840));
    form.OnPaint = [this](TComponent*) { background.PaintTo(form.GetCanvas()); };
    for (int i = 0; i < 30; ++i) {
      auto* label = new TGuiLabel(&form);
      label->SetParent(&form);
      label->SetBounds(10 + (i % 10) * 80, 20 + (i / 10) * 100, 60, 14);
      label->SetTransparent(i % 2 == 0);
      label->SetCaption("Label " + std::to_string(i));
    }
    auto* timer = new TTimer(&form);
    timer->SetInterval(30);
    form.Show();
    form.ProcessMessages();
  }
  TForm form{nullptr};
  TGuiPixelMapMemory background;
};

void BM_IdleCall(benchmark::State& State) {
  TBusyForm busy;
  for (auto _ : State) busy.form.ProcessMessages();
}
BENCHMARK(BM_IdleCall);

void BM_WholeFormRepaint(benchmark::State& State) {
  TBusyForm busy;
  for (auto _ : State) {
    busy.form.Invalidate();
    busy.form.PaintNow();
  }
  State.SetItemsProcessed(State.iterations() * 854 * 357);
}
BENCHMARK(BM_WholeFormRepaint);

}  // namespace
}  // namespace kiv
