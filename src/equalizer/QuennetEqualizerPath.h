#pragma once
// One channel's signal path over a run of samples, in three block-wise
// stages over an oversampled scratch buffer:
//   1. noise floor and input gain, up-sampling by two, saturation;
//   2. the enabled bands, skewed so that band k filters sub-sample j - k
//      while band 0 filters sub-sample j: the bands' steps in one iteration
//      are independent and overlap;
//   3. down-sampling and the output gain.
// Every filter sees exactly the sequence of the per-sample order (each band
// filters the previous band's output in sample order, each sub-sample pair
// in order), so the result is bit for bit that order's.
//
// Audio thread; no allocation.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "equalizer/QuennetEqualizerCascade.h"
#include "equalizer/QuennetEqualizerLevels.h"

namespace kiv {

// Everything a channel's run reads of the engine, copied into locals.
struct TPathSettings {
  double InputGain, OutputGain, NoiseAmplitude;
  double c1, c2, c3;  // saturation c1 x + c2 x^2 + c3 x^3
};

// Inputs beyond this magnitude (infinities included) are held at it, so the
// cubic and the filters stay finite; it is 120 dB above full scale.
constexpr double kPathInputLimit = 1e6;

// The resampler's guards: the Single nearest 1e-24 in 32 bits, 1e-34 in 64.
template <class T>
constexpr double kResamplerGuard = std::is_same_v<T, float> ? static_cast<double>(1e-24f) : 1e-34;

// Stage 1: Count input samples to 2 Count saturated sub-samples in Up.
template <class T>
void PathUpsample(const TPathSettings& p, const T* input, int count, std::uint32_t& seed, TLowpass4& state,
                  float& peak, double* up) {
  constexpr bool kSingle = std::is_same_v<T, float>;
  constexpr double guard = kResamplerGuard<T>;
  // Locals: the stores to Up must not be taken for stores to the state.
  TLowpass4 filter = state;
  std::uint32_t random = seed;
  float inputPeak = peak;
  for (int i = 0; i < count; ++i) {
    T noise = static_cast<T>(FastRandom(random) * p.NoiseAmplitude);
    double x = input[i];
    T v;
    if (std::isnan(x)) {
      v = noise;  // NaN is replaced by the noise alone
    } else {
      x = std::clamp(x, -kPathInputLimit, kPathInputLimit);
      v = static_cast<T>(x * p.InputGain + static_cast<double>(noise));
    }
    FollowPeak(inputPeak, std::fabs(static_cast<double>(v)));
    double u0 = LowpassStep(filter, 2.0 * static_cast<double>(v) + guard);
    double u1 = LowpassStep(filter, -guard);
    if constexpr (kSingle) {
      u0 = RoundToSingle(u0);
      u1 = RoundToSingle(u1);
    }
    u0 = ((p.c3 * u0 + p.c2) * u0 + p.c1) * u0;
    u1 = ((p.c3 * u1 + p.c2) * u1 + p.c1) * u1;
    if constexpr (kSingle) {
      u0 = RoundToSingle(u0);
      u1 = RoundToSingle(u1);
    }
    up[2 * i] = u0;
    up[2 * i + 1] = u1;
  }
  state = filter;
  seed = random;
  peak = inputPeak;
}

constexpr int kPathMaxBands = 5;

// Stage 2 with the bands in AVX2 lanes, bit for bit PathBands; only where the
// processor has AVX2 (checked once).
bool PathBandsAvx2Available();
void PathBandsAvx2(double* data, int count, TCascadeBand* bands, int n, bool single);

// Stage 2: Count sub-samples of Data in place through N bands, skewed.
template <bool Single, std::size_t... K>
void PathBandsSkewed(double* data, int count, TCascadeBand* state, std::index_sequence<K...>) {
  constexpr int N = sizeof...(K);
  std::array<TCascadeBand, N> bands = {state[K]...};
  // Stage[k]: the sub-sample band k takes next (band k-1's last output).
  std::array<double, N> stage{};
  std::array<double, N> out{};
  auto step = [&](std::size_t k) { out[k] = CascadeStep<Single>(bands[k], stage[k]); };
  auto shift = [&](int j) {
    if (j - (N - 1) >= 0) data[j - (N - 1)] = out[N - 1];
    for (int k = N - 1; k > 0; --k) stage[static_cast<std::size_t>(k)] = out[static_cast<std::size_t>(k - 1)];
  };
  // Iteration j: band k filters sub-sample j - k when 0 <= j - k < count.
  auto edge = [&](int j) {
    stage[0] = j < count ? data[j] : 0.0;
    ((j - static_cast<int>(K) >= 0 && j - static_cast<int>(K) < count ? step(K) : void()), ...);
    shift(j);
  };
  int j = 0;
  for (; j < N - 1 && j < count + N - 1; ++j) edge(j);
  for (; j < count; ++j) {  // every band has a sub-sample: all steps are independent
    stage[0] = data[j];
    (step(K), ...);
    data[j - (N - 1)] = out[N - 1];
    ((K > 0 ? (stage[K] = out[K > 0 ? K - 1 : 0]) : 0.0), ...);
  }
  for (; j < count + N - 1; ++j) edge(j);
  ((state[K] = bands[K]), ...);
}

template <bool Single, int N>
void PathBands(double* data, int count, TCascadeBand* state) {
  if constexpr (N > 0) PathBandsSkewed<Single>(data, count, state, std::make_index_sequence<N>{});
}

// Stage 3: 2 Count sub-samples of Up to Count output samples.
template <class T>
void PathDownsample(const TPathSettings& p, const double* up, int count, TLowpass4& state, float& peak,
                    T* output) {
  constexpr bool kSingle = std::is_same_v<T, float>;
  constexpr double guard = kResamplerGuard<T>;
  TLowpass4 filter = state;  // a local: Output may be doubles
  float outputPeak = peak;
  for (int i = 0; i < count; ++i) {
    double kept = LowpassStep(filter, up[2 * i] + guard);
    LowpassStep(filter, up[2 * i + 1] - guard);
    T y;
    if constexpr (kSingle)
      y = static_cast<float>(kept) * static_cast<float>(p.OutputGain);
    else
      y = kept * p.OutputGain;
    output[i] = y;
    FollowPeak(outputPeak, std::fabs(static_cast<double>(y)));
  }
  state = filter;
  peak = outputPeak;
}

}  // namespace kiv
