// A label caption change, from SetCaption to the composed picture of its
// form: the editor's value label (61 x 12, "Trebuchet MS" -9, 4x
// oversampling, blurred white shadow) and a type label (56 x 14, -11, no
// oversampling, transparent over a picture), on an 854 x 357 form.

#include <benchmark/benchmark.h>

#include <string>

#include "controls/Kiv_GuiLabel.h"

namespace kiv {
namespace {

struct TEditor {
  TEditor() {
    form.SetClientSize(854, 357);
    background.SetSize(854, 357);
    for (int y = 0; y < 357; ++y)
      for (int x = 0; x < 854; ++x) *background.PixelPointer(x, y) = TPixel32(0xFF000000u | (x << 8) | y);
    form.OnPaint = [this](TComponent*) { background.PaintTo(form.GetCanvas()); };
    form.Show();
  }
  TGuiLabel* AddLabel(int Left, int Top, int Width, int Height) {
    auto* label = new TGuiLabel(&form);
    label->SetParent(&form);
    label->SetBounds(Left, Top, Width, Height);
    label->SetAlignment(TAlignment::taCenter);
    label->GetFont().SetName("Trebuchet MS");
    return label;
  }
  TForm form{nullptr};
  TGuiPixelMapMemory background;
};

void RunCaptions(benchmark::State& State, TEditor& Editor, TGuiLabel& Label) {
  const std::string captions[] = {"1 kHz", "1.01 kHz"};
  Editor.form.PaintNow();
  int i = 0;
  for (auto _ : State) {
    Label.SetCaption(captions[i ^= 1]);
    Editor.form.PaintNow();
  }
  benchmark::DoNotOptimize(Editor.form.GetPicture().DataPointer());
}

void BM_ValueLabelCaption(benchmark::State& State) {
  TEditor editor;
  TGuiLabel* label = editor.AddLabel(88, 107, 61, 12);
  label->GetFont().SetHeight(-9);
  label->GetFont().SetColor(0x00929292);
  label->SetFontOversampling(TFontOversampling::fo4x);
  label->GetShadow().SetBlur(3);
  label->GetShadow().SetColor(0x00FFFFFF);
  label->GetShadow().SetOffset(TPoint{0, 0});
  label->GetShadow().SetSaturation(2);
  label->GetShadow().SetVisible(true);
  RunCaptions(State, editor, *label);
}
BENCHMARK(BM_ValueLabelCaption);

void BM_TypeLabelCaption(benchmark::State& State) {
  TEditor editor;
  TGuiLabel* label = editor.AddLabel(90, 320, 56, 14);
  label->GetFont().SetHeight(-11);
  label->GetShadow().SetBlur(1);
  label->GetShadow().SetColor(0x00808080);
  label->GetShadow().SetOffset(TPoint{0, 0});
  label->GetShadow().SetVisible(true);
  label->SetTransparent(true);
  RunCaptions(State, editor, *label);
}
BENCHMARK(BM_TypeLabelCaption);

// The form's share: the value label shown again without a change.
void BM_ValueLabelRepaint(benchmark::State& State) {
  TEditor editor;
  TGuiLabel* label = editor.AddLabel(88, 107, 61, 12);
  label->SetCaption("1 kHz");
  editor.form.PaintNow();
  for (auto _ : State) {
    label->Invalidate();
    editor.form.PaintNow();
  }
}
BENCHMARK(BM_ValueLabelRepaint);

}  // namespace
}  // namespace kiv
