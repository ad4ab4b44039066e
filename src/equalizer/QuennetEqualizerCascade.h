#pragma once
// The enabled band filters as one inline cascade over an oversampled run.
//
// Every band sees exactly the sequence it would see sample by sample (band k
// filters band k-1's output in sample order), so the result equals calling
// each filter's ProcessSample32/64 in the engine's per-sample order. Running
// all bands inside one sample loop with coefficients and states in registers
// lets the processor overlap the bands' loop-carried chains.
//
// Audio thread; no allocation.

#include <array>

#include "dsp/Kiv_DspFilter.h"
#include "equalizer/QuennetEqualizerLevels.h"

namespace kiv {

// One band's coefficients and state, copied out of its filter for a run.
struct TCascadeBand {
  double b0, b1, b2, a1, a2;
  double s0, s1;
  // A plain-gain design in the 64-bit path: y = x A A, state untouched.
  bool PlainGain;
  double GainFactor;
};

// Transposed direct form II, as the biquad core:
//   y = x b0 + s0;  s0 = (x b1 + s1) - y a1;  s1 = x b2 - y a2.
// Single precision rounds each band's output to Single, as ProcessSample32.
template <bool Single>
inline double CascadeStep(TCascadeBand& band, double x) {
  if (!Single && band.PlainGain) return x * band.GainFactor * band.GainFactor;
  const double y = x * band.b0 + band.s0;
  band.s0 = (x * band.b1 + band.s1) - y * band.a1;
  band.s1 = x * band.b2 - y * band.a2;
  return Single ? RoundToSingle(y) : y;
}

template <bool Single, int N>
inline void RunCascadeN(double* data, int count, TCascadeBand* bands) {
  std::array<TCascadeBand, N> local;
  for (int k = 0; k < N; ++k) local[static_cast<std::size_t>(k)] = bands[k];
  for (int i = 0; i < count; ++i) {
    double x = data[i];
    for (int k = 0; k < N; ++k) x = CascadeStep<Single>(local[static_cast<std::size_t>(k)], x);
    data[i] = x;
  }
  for (int k = 0; k < N; ++k) bands[k] = local[static_cast<std::size_t>(k)];
}

// Runs Count samples of Data in place through Bands[0..BandCount).
template <bool Single>
inline void RunCascade(double* data, int count, TCascadeBand* bands, int bandCount) {
  switch (bandCount) {
    case 0: return;
    case 1: RunCascadeN<Single, 1>(data, count, bands); return;
    case 2: RunCascadeN<Single, 2>(data, count, bands); return;
    case 3: RunCascadeN<Single, 3>(data, count, bands); return;
    case 4: RunCascadeN<Single, 4>(data, count, bands); return;
    default: RunCascadeN<Single, 5>(data, count, bands); return;
  }
}

// Copies a filter's coefficients and state out, and the state back in.
inline TCascadeBand LoadCascadeBand(const TCustomBiquadIIRFilter& filter, bool plainGain) {
  const auto& b = filter.Nominator();
  const auto& a = filter.Denominator();
  const auto& s = filter.State();
  return {b[0], b[1], b[2], a[1], a[2], s[0], s[1], plainGain, filter.GetGainFactor()};
}

inline void StoreCascadeBand(const TCascadeBand& band, TCustomBiquadIIRFilter& filter) {
  filter.State() = {band.s0, band.s1};
}

}  // namespace kiv
