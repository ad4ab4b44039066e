#pragma once
// The engine's filters as inline steps: the band biquads and the resampler's
// 4th-order Butterworth low-passes, with coefficients and states copied into
// locals for a run and written back after it.
//
// Each step is the filter's own recurrence with the same grouping of the
// arithmetic, so a run gives bit for bit what ProcessSample32/64 give; the
// engine runs all of them inside one sample loop, which lets the processor
// overlap the filters' loop-carried chains.
//
// Audio thread; no allocation.

#include <array>

#include "dsp/Kiv_DspFilter.h"
#include "dsp/Kiv_DspFilterButterworth.h"
#include "equalizer/core/QuennetEqualizerLevels.h"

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

// Copies a filter's coefficients and state out, and the state back in.
// Field by field into Band: a copy of a whole returned struct would wait on
// its parts' stores.
inline void LoadCascadeBand(const TCustomBiquadIIRFilter& filter, bool plainGain, TCascadeBand& band) {
  const auto& b = filter.Nominator();
  const auto& a = filter.Denominator();
  const auto& s = filter.State();
  band.b0 = b[0], band.b1 = b[1], band.b2 = b[2], band.a1 = a[1], band.a2 = a[2];
  band.s0 = s[0], band.s1 = s[1];
  band.PlainGain = plainGain;
  band.GainFactor = filter.GetGainFactor();
}

inline void StoreCascadeBand(const TCascadeBand& band, TCustomBiquadIIRFilter& filter) {
  filter.State() = {band.s0, band.s1};
}

// A 4th-order Butterworth low-pass (two sections), as the resampler runs it:
//   y = (x + guard) G;  per section from the last to the first:
//   out = y + s0;  s0 = out c0 + (s1 + 2y);  s1 = y + out c1;  y = out.
struct TLowpass4 {
  double Gain;
  double c0, c1, c2, c3;
  double s0, s1, s2, s3;
};

// The Single nearest 1e-24, added to every low-pass input against denormals.
constexpr double kLowpassGuard = static_cast<double>(1e-24f);

inline double LowpassStep(TLowpass4& f, double x) {
  double y = (x + kLowpassGuard) * f.Gain;
  double out = y + f.s2;
  f.s2 = out * f.c2 + (f.s3 + 2.0 * y);
  f.s3 = y + out * f.c3;
  y = out;
  out = y + f.s0;
  f.s0 = out * f.c0 + (f.s1 + 2.0 * y);
  f.s1 = y + out * f.c1;
  return out;
}

inline TLowpass4 LoadLowpass(const TCustomButterworthFilter& filter) {
  const auto& c = filter.Coefficients();
  const auto& s = filter.State();
  return {filter.GetFilterGain(), c[0], c[1], c[2], c[3], s[0], s[1], s[2], s[3]};
}

inline void StoreLowpass(const TLowpass4& f, TCustomButterworthFilter& filter) {
  auto& s = filter.State();
  s[0] = f.s0;
  s[1] = f.s1;
  s[2] = f.s2;
  s[3] = f.s3;
}

}  // namespace kiv
