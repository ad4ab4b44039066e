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
inline double CascadeStep(TCascadeBand& Band, double X) {
  if (!Single && Band.PlainGain) return X * Band.GainFactor * Band.GainFactor;
  const double y = X * Band.b0 + Band.s0;
  Band.s0 = (X * Band.b1 + Band.s1) - y * Band.a1;
  Band.s1 = X * Band.b2 - y * Band.a2;
  return Single ? RoundToSingle(y) : y;
}

// Copies a filter's coefficients and state out, and the state back in.
// Field by field into Band: a copy of a whole returned struct would wait on
// its parts' stores.
inline void LoadCascadeBand(const TCustomBiquadIIRFilter& Filter, bool PlainGain, TCascadeBand& Band) {
  const auto& b = Filter.Nominator();
  const auto& a = Filter.Denominator();
  const auto& s = Filter.State();
  Band.b0 = b[0], Band.b1 = b[1], Band.b2 = b[2], Band.a1 = a[1], Band.a2 = a[2];
  Band.s0 = s[0], Band.s1 = s[1];
  Band.PlainGain = PlainGain;
  Band.GainFactor = Filter.GetGainFactor();
}

inline void StoreCascadeBand(const TCascadeBand& Band, TCustomBiquadIIRFilter& Filter) {
  Filter.State() = {Band.s0, Band.s1};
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

inline double LowpassStep(TLowpass4& F, double X) {
  double y = (X + kLowpassGuard) * F.Gain;
  double out = y + F.s2;
  F.s2 = out * F.c2 + (F.s3 + 2.0 * y);
  F.s3 = y + out * F.c3;
  y = out;
  out = y + F.s0;
  F.s0 = out * F.c0 + (F.s1 + 2.0 * y);
  F.s1 = y + out * F.c1;
  return out;
}

inline TLowpass4 LoadLowpass(const TCustomButterworthFilter& Filter) {
  const auto& c = Filter.Coefficients();
  const auto& s = Filter.State();
  return {Filter.GetFilterGain(), c[0], c[1], c[2], c[3], s[0], s[1], s[2], s[3]};
}

inline void StoreLowpass(const TLowpass4& F, TCustomButterworthFilter& Filter) {
  auto& s = Filter.State();
  s[0] = F.s0;
  s[1] = F.s1;
  s[2] = F.s2;
  s[3] = F.s3;
}

}  // namespace kiv
