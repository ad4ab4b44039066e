// The engine's per-channel stages around the filters in every form the
// processor can run: stage 1 (noise floor and input gain) and stage 5
// (output gain) with the input and output peak followers, per precision, on
// one channel's block of music-like samples. Items are samples.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "equalizer/core/QuennetEqualizerPath.h"

namespace {

using namespace kiv;

constexpr int kBlock = 512;

const TPathFormStages* Stages(benchmark::State& State) {
  const auto form = static_cast<TPathForm>(State.range(0));
  if (!PathFormAvailable(form)) {
    State.SkipWithError("form not available");
    return nullptr;
  }
  State.SetLabel(PathFormName(form));
  switch (form) {
    case TPathForm::Avx2: return &kPathFormAvx2;
    case TPathForm::Avx512: return &kPathFormAvx512;
    case TPathForm::Portable: break;
  }
  return &kPathPortableForm;
}

template <class T>
std::vector<T> Music(double Amplitude) {
  std::vector<T> data(kBlock);
  for (int i = 0; i < kBlock; ++i)
    data[static_cast<std::size_t>(i)] =
        static_cast<T>(Amplitude * std::sin(0.0371 * i) + 0.1 * Amplitude * std::sin(0.91 * i));
  return data;
}

const TPathSettings kSettings{1.5848932266235352, 0.7943282127380371, static_cast<double>(1e-8f), 1.0, 0.0, 0.0};

template <class T>
void BM_PathInput(benchmark::State& State) {
  const TPathFormStages* stages = Stages(State);
  if (!stages) return;
  const std::vector<T> input = Music<T>(0.5);
  std::vector<double> values(kBlock);
  std::uint32_t seed = 12345;
  for (auto _ : State) {
    if constexpr (std::is_same_v<T, float>)
      stages->InputSingle(kSettings, input.data(), kBlock, seed, values.data());
    else
      stages->InputDouble(kSettings, input.data(), kBlock, seed, values.data());
    benchmark::ClobberMemory();
  }
  State.SetItemsProcessed(State.iterations() * kBlock);
}
BENCHMARK(BM_PathInput<float>)->DenseRange(0, 2)->ArgName("form");
BENCHMARK(BM_PathInput<double>)->DenseRange(0, 2)->ArgName("form");

// The followers run on as across blocks of a stationary signal: mostly
// spans that only release, now and then a new peak. Range 1: frames per
// call (the block taken in calls of that many).
template <class T>
void BM_PathOutputPeaks(benchmark::State& State) {
  const TPathFormStages* stages = Stages(State);
  if (!stages) return;
  const int frames = static_cast<int>(State.range(1));
  // Kept samples are Singles in the 32-bit path.
  const std::vector<float> music = Music<float>(0.45);
  const std::vector<double> kept(music.begin(), music.end()), values = Music<double>(0.5);
  std::vector<T> output(kBlock);
  float peaks[2] = {0.0f, 0.0f};
  for (auto _ : State) {
    for (int at = 0; at < kBlock; at += frames) {
      if constexpr (std::is_same_v<T, float>)
        stages->OutputSingle(kSettings, kept.data() + at, values.data() + at, frames, output.data() + at, peaks);
      else
        stages->OutputDouble(kSettings, kept.data() + at, values.data() + at, frames, output.data() + at, peaks);
    }
    benchmark::ClobberMemory();
  }
  State.SetItemsProcessed(State.iterations() * kBlock);
}
BENCHMARK(BM_PathOutputPeaks<float>)->ArgsProduct({{0, 1, 2}, {16, 512}})->ArgNames({"form", "frames"});
BENCHMARK(BM_PathOutputPeaks<double>)->ArgsProduct({{0, 1, 2}, {16, 512}})->ArgNames({"form", "frames"});

}  // namespace
