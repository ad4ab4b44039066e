// Engine cost per block in every form the processor can run, per precision,
// channel count and block length, with five bands filtering and with the
// start program; items are channel-samples.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "equalizer/core/QuennetEqualizerEngine.h"
#include "equalizer/core/QuennetEqualizerPath.h"
#include "equalizer/core/QuennetEqualizerPresets.h"
#include "PathBound.h"

namespace {

using namespace kiv;

// Every band enabled with Values' settings; Filtering replaces their gains
// by -4 and +6 dB in turn.
void Configure(TQuennetEqualizerEngine& Engine, int Channels, const TEqProgramValues& Values, bool Filtering = true,
               double Rate = 44100.0) {
  Engine.Open(Channels, Rate);
  for (int band = 0; band < kEqBandCount; ++band) {
    auto at = [&](TEqParameterKind Kind) { return Values[static_cast<std::size_t>(EqBandParameterIndex(band, Kind))]; };
    Engine.SetBandEnabled(band, true);
    Engine.SetBandFrequency(band, at(TEqParameterKind::Frequency));
    Engine.SetBandBandwidth(band, at(TEqParameterKind::Bandwidth));
    Engine.SetBandGain(band, Filtering ? (band % 2 ? 6.0f : -4.0f) : at(TEqParameterKind::Gain));
    Engine.SetBandType(band, at(TEqParameterKind::Type));
  }
}

void Configure(TQuennetEqualizerEngine& Engine, int Channels) { Configure(Engine, Channels, EqFactoryPrograms()[1]); }

template <class T>
void Fill(std::vector<T>& Data, double Amplitude) {
  for (std::size_t i = 0; i < Data.size(); ++i)
    Data[i] = static_cast<T>(Amplitude * std::sin(0.0371 * static_cast<double>(i)) +
                             0.1 * Amplitude * std::sin(0.91 * static_cast<double>(i)));
}

TPathForm FormOf(const benchmark::State& State) { return static_cast<TPathForm>(State.range(0)); }

// Binds the form of range 0; false (and the benchmark skipped) where the
// processor cannot run it.
bool Bind(benchmark::State& State) {
  if (BindPathForm(FormOf(State))) {
    State.SetLabel(PathFormName(FormOf(State)));
    return true;
  }
  State.SkipWithError("form not available");
  return false;
}

// Items are channel-samples; "x_bound" is the time per channel-sample over
// BM_PathFiltersBound's per sample.
void Report(benchmark::State& State, int ChannelSamples) {
  State.SetItemsProcessed(State.iterations() * ChannelSamples);
  if (double bound = PathFiltersBoundSeconds(); bound > 0)
    State.counters["x_bound"] = benchmark::Counter(
        ChannelSamples * bound, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  BindProcessorPathForm();
}

// Ranges: form, channels, frames per call; Program 1 (five bands filtering)
// or the start program (five bands at 0 dB: those whose coefficients pass
// their input exactly are left out; at 44.1 kHz three of them have
// b0 = 1 - 2^-53 and run) at a rate.
template <class T, bool StartProgram>
void BM_Engine(benchmark::State& State) {
  if (!Bind(State)) return;
  const int channels = static_cast<int>(State.range(1));
  const int block = static_cast<int>(State.range(2));
  TQuennetEqualizerEngine engine;
  // The start program at the rate of range 3.
  if (StartProgram)
    Configure(engine, channels, EqStartValues(), false, static_cast<double>(State.range(3)));
  else
    Configure(engine, channels);
  // Not in place: every call sees the same music, each channel its own.
  std::vector<std::vector<T>> inputs, outputs;
  std::vector<T*> in, out;
  for (int c = 0; c < channels; ++c) {
    inputs.emplace_back(static_cast<std::size_t>(block));
    outputs.emplace_back(static_cast<std::size_t>(block));
    Fill(inputs.back(), 0.5 - 0.2 * c);
    in.push_back(inputs.back().data());
    out.push_back(outputs.back().data());
  }
  for (auto _ : State) {
    if constexpr (std::is_same_v<T, float>)
      engine.Process32(in.data(), out.data(), channels, block);
    else
      engine.Process64(in.data(), out.data(), channels, block);
    benchmark::ClobberMemory();
  }
  Report(State, channels * block);
}
BENCHMARK(BM_Engine<float, false>)->ArgsProduct({{0, 1, 2}, {1, 2}, {512}})->ArgNames({"form", "channels", "frames"});
BENCHMARK(BM_Engine<double, false>)->ArgsProduct({{0, 1, 2}, {1, 2}, {512}})->ArgNames({"form", "channels", "frames"});
BENCHMARK(BM_Engine<float, true>)
    ->Name("BM_EngineStartProgram<float>")
    ->ArgsProduct({{0, 1, 2}, {1, 2}, {512}, {44100, 48000}})
    ->ArgNames({"form", "channels", "frames", "rate"});
// Short blocks, as hosts cut them at automation and MIDI points.
BENCHMARK(BM_Engine<float, false>)
    ->Name("BM_EngineSmallBlock<float>")
    ->ArgsProduct({{0, 1, 2}, {1, 2}, {1, 4, 8, 16, 64, 128, 256}})
    ->ArgNames({"form", "channels", "frames"});

// Silence after a loud passage: must cost the same as music (no denormal stall).
void BM_EngineSilenceAfterLoud(benchmark::State& State) {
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
  for (auto _ : State) {
    block = zeros;
    engine.Process32(&silent, &silent, 1, 512);
    benchmark::ClobberMemory();
  }
  State.SetItemsProcessed(State.iterations() * 512);
}
BENCHMARK(BM_EngineSilenceAfterLoud);

}  // namespace
