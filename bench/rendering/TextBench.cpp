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
void DrawLabel(benchmark::State& state, TGuiOversampledGDIFont& font, const char* text, int width, int height) {
  TGuiPixelMapMemory map;
  map.SetSize(width, height);
  for (auto _ : state) {
    map.Clear(TPixel32(0xFFC4C6C5));
    const TSize size = font.TextExtend(text);
    font.TextOut(text, map, (width - size.cx) / 2, (height - size.cy) / 2);
    benchmark::DoNotOptimize(map.DataPointer());
  }
}

// The value display during a drag: Trebuchet MS -9 at 4x, blur 3, saturation 2.
void BM_ValueLabelWithShadow(benchmark::State& state) {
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
  DrawLabel(state, font, "12.5 kHz", 61, 12);
}
BENCHMARK(BM_ValueLabelWithShadow);

// A band's type label: Trebuchet MS -11, no oversampling, blur 1.
void BM_TypeLabel(benchmark::State& state) {
  TGuiOversampledGDIFont font;
  font.Font().SetName("Trebuchet MS");
  font.Font().SetHeight(-11);
  font.Font().SetColor(0x5B5B5B);
  font.Shadow().SetBlur(1);
  font.Shadow().SetColor(0x808080);
  font.Shadow().SetOffset({0, 0});
  font.Shadow().SetVisible(true);
  DrawLabel(state, font, "LOW SHELF", 56, 14);
}
BENCHMARK(BM_TypeLabel);

void FillNoise(TGuiCustomByteMap& map) {
  std::mt19937 random(7);
  for (int i = 0; i < map.Width() * map.Height(); ++i) map.DataPointer()[i] = static_cast<std::uint8_t>(random());
}

void BM_StackBlur(benchmark::State& state) {
  TGuiByteMapMemory map;
  map.SetSize(256, 64);
  FillNoise(map);
  TGuiStackBlurFilter blur;
  blur.SetRadius(static_cast<float>(state.range(0)));
  for (auto _ : state) {
    blur.Filter(map);
    benchmark::DoNotOptimize(map.DataPointer());
  }
  state.SetItemsProcessed(state.iterations() * 256 * 64);
}
BENCHMARK(BM_StackBlur)->Arg(1)->Arg(4)->Arg(16);

void BM_DownsampleByteMap(benchmark::State& state) {
  const auto oversampling = static_cast<TFontOversampling>(state.range(0));
  TGuiOversampledGDIFont font;
  font.SetFontOversampling(oversampling);
  state.SetLabel(std::to_string(OversamplingFactor(oversampling)) + "x");
  TGuiByteMapMemory map;
  map.SetSize(256, 64);
  for (auto _ : state) {
    state.PauseTiming();
    FillNoise(map);
    state.ResumeTiming();
    font.DownsampleByteMap(map);
    benchmark::DoNotOptimize(map.DataPointer());
  }
  state.SetItemsProcessed(state.iterations() * 256 * 64);
}
BENCHMARK(BM_DownsampleByteMap)->DenseRange(1, 7);

}  // namespace
}  // namespace kiv
