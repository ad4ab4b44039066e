// The EQ graph's full redraw as the editor shows it: 260 x 120 at four-fold
// anti-aliasing over the form's picture, one curve (1032 handler calls), and
// the same with an opaque background, grid and labels.

#include <benchmark/benchmark.h>

#include <cmath>

#include "controls/Kiv_GuiEQGraph.h"
#include "toolkit/Kiv_Controls.h"

namespace kiv {
namespace {

class TPictureForm : public TForm {
 public:
  TPictureForm() : TForm(nullptr) {
    SetClientSize(854, 357);
    FPicture.SetSize(854, 357);
    for (int y = 0; y < 357; ++y)
      for (int x = 0; x < 854; ++x)
        *FPicture.PixelPointer(x, y) =
            TPixel32::FromARGB(255, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 90);
  }

 protected:
  void Paint() override { FPicture.PaintTo(ControlCanvas(), 0, 0); }

 private:
  TGuiPixelMapMemory FPicture;
};

// A bell of 9 dB at 1 kHz: about the work of one band's magnitude.
float Bell(TComponent*, float Frequency) {
  const float octaves = std::log2(Frequency * 0.001f);
  return 9.0f / (1.0f + octaves * octaves);
}

void Redraw(benchmark::State& State, bool Editor) {
  TPictureForm form;
  auto* graph = new TGuiEQGraph(&form);
  graph->SetParent(&form);
  graph->SetBounds(523, 58, 260, 120);
  graph->SetAntiAlias(TGuiAntiAlias::gaaLinear4x);
  graph->GetYAxis().SetLowerLevel(-18);
  graph->GetYAxis().SetUpperLevel(18);
  if (Editor) {
    graph->SetTransparent(true);
    graph->SetShowGrid(false);
    graph->SetBorderWidth(0);
  } else {
    graph->GetXAxis().SetLabelPosition(TXAxisLabelPosition::xlpBottom);
    graph->GetYAxis().SetLabelPosition(TYAxisLabelPosition::ylpLeft);
  }
  auto* curve = graph->GetFilterSeries().Add();
  curve->SetColor(0xFAA505);
  curve->OnGetFilterGain = Bell;
  form.Show();
  form.ProcessMessages();
  for (auto _ : State) {
    graph->ChartChanged();
    form.ProcessMessages();
  }
  benchmark::DoNotOptimize(form.GetPicture().DataPointer());
}

void BM_EQGraphRedrawTransparent4x(benchmark::State& State) { Redraw(State, true); }
void BM_EQGraphRedrawGridAndLabels4x(benchmark::State& State) { Redraw(State, false); }

BENCHMARK(BM_EQGraphRedrawTransparent4x)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EQGraphRedrawGridAndLabels4x)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kiv
