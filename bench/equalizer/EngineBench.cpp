// Engine cost per block with the factory program (all five bands enabled),
// per precision and channel count; items are channel-samples.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "equalizer/QuennetEqualizerEngine.h"
#include "equalizer/QuennetEqualizerPath.h"
#include "equalizer/QuennetEqualizerPresets.h"

namespace {

using namespace kiv;

void Configure(TQuennetEqualizerEngine& engine, int channels) {
  engine.Open(channels, 44100.0);
  const TEqProgramValues& values = EqFactoryPrograms()[1];
  for (int band = 0; band < kEqBandCount; ++band) {
    auto at = [&](TEqParameterKind kind) { return values[static_cast<std::size_t>(EqBandParameterIndex(band, kind))]; };
    engine.SetBandEnabled(band, true);
    engine.SetBandFrequency(band, at(TEqParameterKind::Frequency));
    engine.SetBandBandwidth(band, at(TEqParameterKind::Bandwidth));
    engine.SetBandGain(band, band % 2 ? 6.0f : -4.0f);
    engine.SetBandType(band, at(TEqParameterKind::Type));
  }
}

template <class T>
void Fill(std::vector<T>& data, double amplitude) {
  for (std::size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<T>(amplitude * std::sin(0.0371 * static_cast<double>(i)) +
                             0.1 * amplitude * std::sin(0.91 * static_cast<double>(i)));
}

template <class T>
void BM_Engine(benchmark::State& state) {
  const int channels = static_cast<int>(state.range(0));
  const int block = static_cast<int>(state.range(1));
  TQuennetEqualizerEngine engine;
  Configure(engine, channels);
  std::vector<std::vector<T>> buffers(static_cast<std::size_t>(channels), std::vector<T>(static_cast<std::size_t>(block)));
  std::vector<T*> io;
  for (auto& b : buffers) {
    Fill(b, 0.5);
    io.push_back(b.data());
  }
  for (auto _ : state) {
    if constexpr (std::is_same_v<T, float>)
      engine.Process32(io.data(), io.data(), channels, block);
    else
      engine.Process64(io.data(), io.data(), channels, block);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * channels * block);
}
BENCHMARK(BM_Engine<float>)->Args({1, 512})->Args({2, 512})->Args({1, 64})->Args({1, 4096});
BENCHMARK(BM_Engine<double>)->Args({1, 512})->Args({2, 512});

// Short blocks, as hosts cut them at automation and MIDI points: the engine
// as it picks its form, and forced to the portable form (range 1: 0).
void BM_EngineSmallBlock(benchmark::State& state) {
  const int block = static_cast<int>(state.range(0));
  AllowPathFusedAvx2(state.range(1) != 0);
  TQuennetEqualizerEngine engine;
  Configure(engine, 1);
  // Not in place: every call sees the same music.
  std::vector<float> input(static_cast<std::size_t>(block)), output(input.size());
  Fill(input, 0.5);
  float* in = input.data();
  float* out = output.data();
  for (auto _ : state) {
    engine.Process32(&in, &out, 1, block);
    benchmark::ClobberMemory();
  }
  AllowPathFusedAvx2(true);
  state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_EngineSmallBlock)->ArgsProduct({{1, 16, 64, 512}, {1, 0}})->ArgNames({"frames", "avx2"});

// What the editor's curve holds the engine's lock for: the five bands' copy.
// The response over the graph's points is evaluated from it after the lock.
void BM_BandSnapshotsUnderTheLock(benchmark::State& state) {
  TQuennetEqualizerEngine engine;
  Configure(engine, 2);
  for (auto _ : state) benchmark::DoNotOptimize(engine.BandSnapshots());
}
BENCHMARK(BM_BandSnapshotsUnderTheLock);

void BM_BandResponse(benchmark::State& state) {
  TQuennetEqualizerEngine engine;
  Configure(engine, 2);
  std::vector<double> frequencies(static_cast<std::size_t>(state.range(0))), decibels(frequencies.size());
  for (std::size_t i = 0; i < frequencies.size(); ++i)
    frequencies[i] = 20.0 * std::pow(1000.0, static_cast<double>(i) / static_cast<double>(frequencies.size()));
  for (auto _ : state) {
    engine.BandResponseLog10(2, frequencies.data(), decibels.data(), static_cast<int>(frequencies.size()));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BandResponse)->Arg(256)->Arg(8192);

// Silence after a loud passage: must cost the same as music (no denormal stall).
void BM_EngineSilenceAfterLoud(benchmark::State& state) {
  TQuennetEqualizerEngine engine;
  Configure(engine, 1);
  std::vector<float> loud(44100), block(512, 0.0f);
  Fill(loud, 1.0);
  float* io = loud.data();
  engine.Process32(&io, &io, 1, static_cast<int>(loud.size()));
  float* silent = block.data();
  std::vector<float> zeros(512, 0.0f);
  for (int i = 0; i < 2000; ++i) {  // some seconds of silence first
    block = zeros;
    engine.Process32(&silent, &silent, 1, 512);
  }
  for (auto _ : state) {
    block = zeros;
    engine.Process32(&silent, &silent, 1, 512);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK(BM_EngineSilenceAfterLoud);

}  // namespace
