// Row blending and full-map composition in each bound form. Items are pixels,
// so the reports compare forms per pixel.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "common/Kiv_Bindings.h"
#include "rendering/Kiv_GuiBlend.h"
#include "rendering/Kiv_GuiPixelMap.h"

namespace kiv {
namespace {

// Index i here belongs to name i below and to benchmark argument i, so a new form needs all three
// changed together. The empty set is a subset of any other, so form 0 is never skipped.
const TProcessorFeatures kForms[] = {{}, {pfMMX}, {pfMMX, pfSSE2}};
const char* const kFormNames[] = {"portable", "mmx", "sse2"};

// Binds the form for one benchmark run; false when it is not available here.
bool SelectForm(benchmark::State& State) {
  const TProcessorFeatures form = kForms[State.range(0)];
  State.SetLabel(kFormNames[State.range(0)]);
  // Checked before the rebind, so that no row function runs with instructions this processor
  // lacks.
  if (!form.IsSubsetOf(ProcessorFeatures())) {
    State.SkipWithError("form not available");
    return false;
  }
  // The bindings are shared by the whole program. Each benchmark therefore ends with
  // RebindProcessorSpecific(), or the form would stay bound for what runs next.
  BlendBindingList().Rebind(form);
  return true;
}

// An image-like mix: a third transparent, a third opaque, a third translucent.
std::vector<TPixel32> Pixels(std::size_t Count, unsigned Seed) {
  std::mt19937 rng(Seed);
  std::vector<TPixel32> pixels(Count);
  for (std::size_t i = 0; i < Count; ++i) {
    pixels[i] = TPixel32(static_cast<std::uint32_t>(rng()));
    // Pixels 0 to 63 become transparent, 64 to 127 opaque, 128 to 191 keep their random alpha, and
    // 192 starts over.
    const std::size_t run = (i / 64) % 3;  // runs, as in real images
    if (run == 0) pixels[i].A = 0;
    if (run == 1) pixels[i].A = 255;
  }
  return pixels;
}

constexpr int kRow = 854;

void BM_BlendRow(benchmark::State& State) {
  if (!SelectForm(State)) return;
  const auto src = Pixels(kRow, 1);
  auto dst = Pixels(kRow, 2);
  for (auto _ : State) {
    BlendRow(src.data(), dst.data(), kRow);
    // Makes the compiler assume the memory is read, so it cannot drop the row writes. The target
    // is not refilled between passes.
    benchmark::ClobberMemory();
  }
  // Called once after all passes, outside the timed loop and while the measured form is still
  // bound.
  EndBlend();
  State.SetItemsProcessed(State.iterations() * kRow);
  BlendBindingList().RebindProcessorSpecific();
}

void BM_CombineRow(benchmark::State& State) {
  if (!SelectForm(State)) return;
  const auto src = Pixels(kRow, 3);
  auto dst = Pixels(kRow, 4);
  for (auto _ : State) {
    CombineRow(src.data(), dst.data(), kRow, 100);
    benchmark::ClobberMemory();
  }
  EndBlend();
  State.SetItemsProcessed(State.iterations() * kRow);
  BlendBindingList().RebindProcessorSpecific();
}

void BM_MergeRow(benchmark::State& State) {
  if (!SelectForm(State)) return;
  const auto src = Pixels(kRow, 5);
  const auto background = Pixels(kRow, 6);
  // Starts as a copy, since the source of the copy is const and the merge writes into its target.
  auto dst = background;
  for (auto _ : State) {
    MergeRow(src.data(), dst.data(), kRow);
    benchmark::ClobberMemory();
  }
  EndBlend();
  State.SetItemsProcessed(State.iterations() * kRow);
  BlendBindingList().RebindProcessorSpecific();
}

// The editor's size: a control image composed onto the background.
template <bool Transparent, bool WithAlpha>
void BM_DrawMap(benchmark::State& State) {
  if (!SelectForm(State)) return;
  constexpr int kWidth = 854, kHeight = 357;
  TGuiPixelMapMemory source, target;
  source.SetSize(kWidth, kHeight);
  target.SetSize(kWidth, kHeight);
  // 854 x 357 = 304,878 pixels for each map. The copies below run straight through, so they rely
  // on rows that follow each other without padding.
  const auto a = Pixels(std::size_t{kWidth} * kHeight, 7), b = Pixels(std::size_t{kWidth} * kHeight, 8);
  std::copy(a.begin(), a.end(), source.DataPointer());
  std::copy(b.begin(), b.end(), target.DataPointer());
  for (auto _ : State) {
    // WithAlpha is tested first, so Transparent matters only when WithAlpha is false.
    if (WithAlpha)
      target.Draw(source, 0, 0, 128);
    else if (Transparent)
      target.DrawTransparent(source, 0, 0);
    else
      target.Draw(source, 0, 0);
    benchmark::ClobberMemory();
  }
  State.SetItemsProcessed(State.iterations() * kWidth * kHeight);
  BlendBindingList().RebindProcessorSpecific();
}

// DenseRange(0, 2) runs arguments 0, 1 and 2, one for each entry of kForms.
BENCHMARK(BM_BlendRow)->DenseRange(0, 2);
BENCHMARK(BM_CombineRow)->DenseRange(0, 2);
BENCHMARK(BM_MergeRow)->DenseRange(0, 2);
BENCHMARK(BM_DrawMap<false, false>)->Name("BM_Draw854x357")->DenseRange(0, 2);
BENCHMARK(BM_DrawMap<true, false>)->Name("BM_DrawTransparent854x357")->DenseRange(0, 2);
BENCHMARK(BM_DrawMap<false, true>)->Name("BM_DrawAlpha854x357")->DenseRange(0, 2);

}  // namespace
}  // namespace kiv
