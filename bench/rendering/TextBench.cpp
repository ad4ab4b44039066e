// The editor's labels with their shadows, the stack blur by radius and the
// oversampled font's reductions. Blur and reduction items are pixels, so the
// reports compare cost per pixel.

#include <benchmark/benchmark.h>

#include <random>

#include "rendering/Kiv_GuiByteMap.h"
#include "rendering/Kiv_GuiFilters.h"
#include "rendering/Kiv_GuiFont.h"
#include "rendering/Kiv_GuiPixelMap.h"

namespace kiv {
namespace {

// One label redraw: its background, then the text centred with its shadow.
void DrawLabel(benchmark::State& State, TGuiOversampledGDIFont& Font, const char* Text, int Width, int Height) {
  TGuiPixelMapMemory map;
  map.SetSize(Width, Height);
  for (auto _ : State) {
    map.Clear(TPixel32(0xFFC4C6C5));
    const TSize size = Font.TextExtend(Text);
    Font.TextOut(Text, map, (Width - size.cx) / 2, (Height - size.cy) / 2);
    benchmark::DoNotOptimize(map.DataPointer());
  }
}

// The value display during a drag: Trebuchet MS -9 at 4x, blur 3, saturation 2.
void BM_ValueLabelWithShadow(benchmark::State& State) {
  TGuiOversampledGDIFont font;
  font.Font().SetName("Trebuchet MS");
  font.Font().SetHeight(-9);
  font.Font().SetColor(0x929292);
  font.SetFontOversampling(TFontOversampling::fo4x);
  font.Shadow().SetBlur(3);
  font.Shadow().SetColor(0xFFFFFF);
  font.Shadow().SetOffset({0, 0});
  font.Shadow().SetSaturation(2);
  font.Shadow().SetVisible(true);
  DrawLabel(State, font, "12.5 kHz", 61, 12);
}
BENCHMARK(BM_ValueLabelWithShadow);

// A band's type label: Trebuchet MS -11, no oversampling, blur 1.
void BM_TypeLabel(benchmark::State& State) {
  TGuiOversampledGDIFont font;
  font.Font().SetName("Trebuchet MS");
  font.Font().SetHeight(-11);
  font.Font().SetColor(0x5B5B5B);
  font.Shadow().SetBlur(1);
  font.Shadow().SetColor(0x808080);
  font.Shadow().SetOffset({0, 0});
  font.Shadow().SetVisible(true);
  DrawLabel(State, font, "LOW SHELF", 56, 14);
}
BENCHMARK(BM_TypeLabel);

void FillNoise(TGuiCustomByteMap& Map) {
  std::mt19937 random(7);
  for (int i = 0; i < Map.Width() * Map.Height(); ++i) Map.DataPointer()[i] = static_cast<std::uint8_t>(random());
}

void BM_StackBlur(benchmark::State& State) {
  TGuiByteMapMemory map;
  map.SetSize(256, 64);
  FillNoise(map);
  TGuiStackBlurFilter blur;
  blur.SetRadius(static_cast<float>(State.range(0)));
  for (auto _ : State) {
    blur.Filter(map);
    benchmark::DoNotOptimize(map.DataPointer());
  }
  State.SetItemsProcessed(State.iterations() * 256 * 64);
}
BENCHMARK(BM_StackBlur)->Arg(1)->Arg(4)->Arg(16);

void BM_DownsampleByteMap(benchmark::State& State) {
  const auto oversampling = static_cast<TFontOversampling>(State.range(0));
  TGuiOversampledGDIFont font;
  font.SetFontOversampling(oversampling);
  State.SetLabel(std::to_string(OversamplingFactor(oversampling)) + "x");
  TGuiByteMapMemory map;
  map.SetSize(256, 64);
  for (auto _ : State) {
    State.PauseTiming();
    FillNoise(map);
    State.ResumeTiming();
    font.DownsampleByteMap(map);
    benchmark::DoNotOptimize(map.DataPointer());
  }
  State.SetItemsProcessed(State.iterations() * 256 * 64);
}
BENCHMARK(BM_DownsampleByteMap)->DenseRange(1, 7);

}  // namespace
}  // namespace kiv
