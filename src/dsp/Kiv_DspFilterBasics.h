#pragma once
// The basic second-order designs the equalizer's bands switch between. Each
// fills b0..a2 from the core's derived values; settings, processing and
// responses are the core's.
//
// Symbols: A = 10^(Gain/40), V = A^2, c = cos w0, s = sin w0, alpha the
// bandwidth term, K = tan(w0/2), B the bandwidth value as a plain number.

#include "dsp/Kiv_DspFilter.h"

namespace kiv {

#define KIV_BIQUAD_DESIGN(Name_)  \
  KIV_DSP_CLASS(Name_)            \
 public:                          \
  Name_() { InitializeDesign(); } \
  void CalculateCoefficients() override;

// A plain factor V (shown as "Bypass" by the equalizer).
class TBasicGainFilter : public TBiquadIIRFilter {
  KIV_BIQUAD_DESIGN(TBasicGainFilter)
  using TCustomBiquadIIRFilter::ProcessSample64;
  double ProcessSample64(double Input) override;
  double ProcessSampleASM(double Input) override;
  void ProcessBlock64(double* Data, std::int32_t SampleCount) override;
};

// Cookbook peak: V at w0, 1 far away; boost and cut of equal size cancel.
class TBasicPeakFilter : public TBiquadIIRFilter {
  KIV_BIQUAD_DESIGN(TBasicPeakFilter)
};

// Peak whose denominator ignores the gain: cuts are narrower than boosts.
class TBasicPeakAFilter : public TBiquadIIRFilter {
  KIV_BIQUAD_DESIGN(TBasicPeakAFilter)
};

// |H| = V everywhere.
class TBasicAllpassFilter : public TBiquadIIRFilter {
  KIV_BIQUAD_DESIGN(TBasicAllpassFilter)
};

// Cookbook shelves: low shelf V at DC and 1 at Nyquist, high shelf the reverse.
class TBasicLowShelfFilter : public TBiquadIIRFilter {
  KIV_BIQUAD_DESIGN(TBasicLowShelfFilter)
};

class TBasicHighShelfFilter : public TBiquadIIRFilter {
  KIV_BIQUAD_DESIGN(TBasicHighShelfFilter)
};

// tan(w0/2) shelves: the A variants move the zeros with the gain (poles at
// damping B), the B variants move the poles (zeros at damping B).
class TBasicLowShelfAFilter : public TBiquadIIRFilter {
  KIV_BIQUAD_DESIGN(TBasicLowShelfAFilter)
};

class TBasicLowShelfBFilter : public TBiquadIIRFilter {
  KIV_BIQUAD_DESIGN(TBasicLowShelfBFilter)
};

class TBasicHighShelfAFilter : public TBiquadIIRFilter {
  KIV_BIQUAD_DESIGN(TBasicHighShelfAFilter)
};

class TBasicHighShelfBFilter : public TBiquadIIRFilter {
  KIV_BIQUAD_DESIGN(TBasicHighShelfBFilter)
};

// The MagnitudeSquared of the low-pass below, for copies of its coefficients.
double HighcutMagnitudeSquared(const std::array<double, 3>& Nominator, const std::array<double, 3>& Denominator,
                               double SampleRateReciprocal, double Frequency);

// Low-pass with pass-band gain V; numerator b0 (1 + z^-1)^2.
class TBasicHighcutFilter : public TBiquadIIRFilter {
  KIV_BIQUAD_DESIGN(TBasicHighcutFilter)
  double MagnitudeSquared(double Frequency) override;
  using TCustomBiquadIIRFilter::Complex;
  void Complex(double Frequency, double& Real, double& Imaginary) override;
};

// High-pass with pass-band gain V; numerator b0 (1 - z^-1)^2.
class TBasicLowcutFilter : public TBiquadIIRFilter {
  KIV_BIQUAD_DESIGN(TBasicLowcutFilter)
  using TCustomBiquadIIRFilter::Complex;
  void Complex(double Frequency, double& Real, double& Imaginary) override;
};

// V at w0.
class TBasicBandpassFilter : public TBiquadIIRFilter {
  KIV_BIQUAD_DESIGN(TBasicBandpassFilter)
};

// V away from w0, 0 at w0.
class TBasicNotchFilter : public TBiquadIIRFilter {
  KIV_BIQUAD_DESIGN(TBasicNotchFilter)
};

// The same designs under the names the equalizer uses.
class TBasicLowpassFilter : public TBasicHighcutFilter {
  KIV_DSP_CLASS(TBasicLowpassFilter)
};

class TBasicHighpassFilter : public TBasicLowcutFilter {
  KIV_DSP_CLASS(TBasicHighpassFilter)
};

#undef KIV_BIQUAD_DESIGN

}  // namespace kiv
