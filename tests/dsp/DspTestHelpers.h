/*
 * Gives filter tests a way to get a biquad's response straight from its coefficients, a list of
 * designs to loop over and a decibel conversion.
 */
#pragma once
// Independent references for the filter tests.

#include <array>
#include <cmath>
#include <complex>
#include <numbers>

#include "dsp/Kiv_DspFilter.h"
#include "dsp/Kiv_DspFilterBasics.h"

namespace kiv::test {

// H(e^jw) evaluated directly from a biquad's coefficients.
inline std::complex<double> BiquadResponse(const TCustomBiquadIIRFilter& Filter, double Frequency) {
  const double w = 2.0 * std::numbers::pi * Frequency / Filter.GetSampleRate();
  const std::complex<double> zi = std::polar(1.0, -w);  // z^-1
  const auto& b = Filter.Nominator();
  const auto& a = Filter.Denominator();
  // Both polynomials are nested in z^-1. a[0] is not read but taken as 1, so the coefficients must
  // be normalized.
  return (b[0] + zi * (b[1] + zi * b[2])) / (1.0 + zi * (a[1] + zi * a[2]));
}

// Every biquad design of the basic family.
inline std::array<TDspPersistentClass, 14> AllBasicDesigns() {
  // The size is fixed by hand: with fewer than 14 entries the rest would be null.
  return {TBasicGainFilter::Class(),       TBasicPeakFilter::Class(),      TBasicPeakAFilter::Class(),
          TBasicAllpassFilter::Class(),    TBasicLowShelfFilter::Class(),  TBasicHighShelfFilter::Class(),
          TBasicLowShelfAFilter::Class(),  TBasicLowShelfBFilter::Class(), TBasicHighShelfAFilter::Class(),
          TBasicHighShelfBFilter::Class(), TBasicHighcutFilter::Class(),   TBasicLowcutFilter::Class(),
          TBasicBandpassFilter::Class(),   TBasicNotchFilter::Class()};
}

// An amplitude, not a power: 20 dB gives 10.
inline double DecibelToAmplitude(double DB) { return std::pow(10.0, DB / 20.0); }

}  // namespace kiv::test
