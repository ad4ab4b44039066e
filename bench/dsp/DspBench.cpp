// Costs of the DSP building blocks. Run: build/release/bench/dsp/kiv_dsp_bench
//
// The biquad's recurrence is loop-carried: each output needs the previous one
// through one multiplication and additions, so a block loop cannot run faster
// than the latency of that chain. BM_LatencyBound_* measure the chain on this
// machine with the same instruction mix: one dependent multiply and add per
// sample (MulAdd), or one multiply and two adds (the biquad's y -> y path).

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "dsp/Kiv_DspFilterBasics.h"
#include "dsp/Kiv_DspFilterButterworth.h"
#include "dsp/Kiv_DspUpDownsampling.h"
#include "dsp/Kiv_DspWaveshaper.h"

namespace kiv {
namespace {

constexpr int kBlock = 1024;

std::vector<double> Signal() {
  std::vector<double> data(kBlock);
  for (int i = 0; i < kBlock; ++i) data[i] = 0.5 * std::sin(0.01 * i) + 0.25 * std::sin(0.37 * i);
  return data;
}

std::vector<float> SignalSingle() {
  const auto d = Signal();
  return std::vector<float>(d.begin(), d.end());
}

// y = y*a + x: one multiply-add on the loop-carried path per sample.
void BM_LatencyBound_MulAdd(benchmark::State& State) {
  auto data = Signal();
  double y = 0.0;
  const double a = 0.999;
  for (auto _ : State) {
    for (int i = 0; i < kBlock; ++i) y = y * a + data[i];
    benchmark::DoNotOptimize(y);
  }
  State.SetItemsProcessed(State.iterations() * kBlock);
}
BENCHMARK(BM_LatencyBound_MulAdd);

// y = (x + y*a) + x2: one multiply and two additions per sample on the path.
void BM_LatencyBound_MulAddAdd(benchmark::State& State) {
  auto data = Signal();
  double y = 0.0;
  const double a = 0.5;
  for (auto _ : State) {
    for (int i = 0; i < kBlock; ++i) y = (data[i] - y * a) + data[kBlock - 1 - i];
    benchmark::DoNotOptimize(y);
  }
  State.SetItemsProcessed(State.iterations() * kBlock);
}
BENCHMARK(BM_LatencyBound_MulAddAdd);

TBasicPeakFilter& PeakFilter() {
  static TBasicPeakFilter filter;
  filter.SetFrequency(1000.0);
  filter.SetGain(6.0);
  filter.SetBandWidth(1.0);
  return filter;
}

void BM_Biquad_Block64(benchmark::State& State) {
  auto& filter = PeakFilter();
  auto data = Signal();
  for (auto _ : State) {
    filter.ProcessBlock64(data.data(), kBlock);
    benchmark::ClobberMemory();
  }
  State.SetItemsProcessed(State.iterations() * kBlock);
}
BENCHMARK(BM_Biquad_Block64);

void BM_Biquad_Block32(benchmark::State& State) {
  auto& filter = PeakFilter();
  auto data = SignalSingle();
  for (auto _ : State) {
    filter.ProcessBlock32(data.data(), kBlock);
    benchmark::ClobberMemory();
  }
  State.SetItemsProcessed(State.iterations() * kBlock);
}
BENCHMARK(BM_Biquad_Block32);

// Through the base class, as the equalizer's bands call it.
void BM_Biquad_Sample64(benchmark::State& State) {
  TCustomFilter& filter = PeakFilter();
  auto data = Signal();
  for (auto _ : State) {
    for (int i = 0; i < kBlock; ++i) data[i] = filter.ProcessSample64(data[i]);
    benchmark::ClobberMemory();
  }
  State.SetItemsProcessed(State.iterations() * kBlock);
}
BENCHMARK(BM_Biquad_Sample64);

void BM_Biquad_Sample32(benchmark::State& State) {
  TCustomFilter& filter = PeakFilter();
  auto data = SignalSingle();
  for (auto _ : State) {
    for (int i = 0; i < kBlock; ++i) data[i] = filter.ProcessSample32(data[i]);
    benchmark::ClobberMemory();
  }
  State.SetItemsProcessed(State.iterations() * kBlock);
}
BENCHMARK(BM_Biquad_Sample32);

// A signal decaying into the denormal range: the cost must not jump.
void BM_Biquad_Block64_Denormal(benchmark::State& State) {
  TBasicLowpassFilter filter;
  filter.SetFrequency(50.0);
  std::vector<double> data(kBlock, 0.0);
  for (auto _ : State) {
    filter.State() = {1e-305, 1e-306};
    filter.ProcessBlock64(data.data(), kBlock);
    benchmark::ClobberMemory();
  }
  State.SetItemsProcessed(State.iterations() * kBlock);
}
BENCHMARK(BM_Biquad_Block64_Denormal);

template <class TDesign>
void BM_Coefficients(benchmark::State& State) {
  TDesign filter;
  filter.SetGain(6.0);
  for (auto _ : State) {
    filter.CalculateCoefficients();
    benchmark::DoNotOptimize(filter.Nominator());
  }
}
BENCHMARK(BM_Coefficients<TBasicGainFilter>);
BENCHMARK(BM_Coefficients<TBasicPeakFilter>);
BENCHMARK(BM_Coefficients<TBasicPeakAFilter>);
BENCHMARK(BM_Coefficients<TBasicAllpassFilter>);
BENCHMARK(BM_Coefficients<TBasicLowShelfFilter>);
BENCHMARK(BM_Coefficients<TBasicHighShelfFilter>);
BENCHMARK(BM_Coefficients<TBasicLowShelfAFilter>);
BENCHMARK(BM_Coefficients<TBasicLowShelfBFilter>);
BENCHMARK(BM_Coefficients<TBasicHighShelfAFilter>);
BENCHMARK(BM_Coefficients<TBasicHighShelfBFilter>);
BENCHMARK(BM_Coefficients<TBasicHighcutFilter>);
BENCHMARK(BM_Coefficients<TBasicLowcutFilter>);
BENCHMARK(BM_Coefficients<TBasicBandpassFilter>);
BENCHMARK(BM_Coefficients<TBasicNotchFilter>);

// The whole setter path of a frequency change (w0, alpha, coefficients).
void BM_Biquad_SetFrequency(benchmark::State& State) {
  TBasicPeakFilter filter;
  double f = 1000.0;
  for (auto _ : State) {
    f = f == 1000.0 ? 1001.0 : 1000.0;
    filter.SetFrequency(f);
    benchmark::DoNotOptimize(filter.Nominator());
  }
}
BENCHMARK(BM_Biquad_SetFrequency);

void BM_Biquad_MagnitudeLog10(benchmark::State& State) {
  auto& filter = PeakFilter();
  double f = 20.0;
  for (auto _ : State) {
    f = f > 20000.0 ? 20.0 : f * 1.01;
    benchmark::DoNotOptimize(filter.MagnitudeLog10(f));
  }
}
BENCHMARK(BM_Biquad_MagnitudeLog10);

void BM_Butterworth4_Block64(benchmark::State& State) {
  TButterworthLowPassFilter filter(4);
  filter.SetFrequency(10000.0);
  auto data = Signal();
  for (auto _ : State) {
    filter.ProcessBlock64(data.data(), kBlock);
    benchmark::ClobberMemory();
  }
  State.SetItemsProcessed(State.iterations() * kBlock);
}
BENCHMARK(BM_Butterworth4_Block64);

void BM_Butterworth4_Sample64(benchmark::State& State) {
  TButterworthLowPassFilter filter(4);
  filter.SetFrequency(10000.0);
  TCustomFilter& base = filter;
  auto data = Signal();
  for (auto _ : State) {
    for (int i = 0; i < kBlock; ++i) data[i] = base.ProcessSample64(data[i]);
    benchmark::ClobberMemory();
  }
  State.SetItemsProcessed(State.iterations() * kBlock);
}
BENCHMARK(BM_Butterworth4_Sample64);

// One base-rate sample: up-sample by 2 and down-sample again (the
// equalizer's setup: order 4, 0.98 of Nyquist).
void BM_UpDownsampling_Factor2(benchmark::State& State) {
  TKivUpDownsampling resampler;
  resampler.SetOrder(4);
  resampler.SetFactor(2);
  resampler.SetTransitionBandwidth(0.98);
  auto data = Signal();
  for (auto _ : State) {
    for (int i = 0; i < kBlock; ++i) {
      double up[2];
      resampler.Upsample64(data[i], up);
      data[i] = resampler.Downsample64(up);
    }
    benchmark::ClobberMemory();
  }
  State.SetItemsProcessed(State.iterations() * kBlock);
}
BENCHMARK(BM_UpDownsampling_Factor2);

void BM_Waveshaper_Order3_Block64(benchmark::State& State) {
  TChebyshevWaveshaper shaper;
  shaper.SetOrder(3);
  shaper.SetHarmonicGain(1, 1e-4);
  shaper.SetHarmonicGain(2, -1e-5);
  auto data = Signal();
  for (auto _ : State) {
    shaper.ProcessBlock64(data.data(), kBlock);
    benchmark::ClobberMemory();
  }
  State.SetItemsProcessed(State.iterations() * kBlock);
}
BENCHMARK(BM_Waveshaper_Order3_Block64);

}  // namespace
}  // namespace kiv
