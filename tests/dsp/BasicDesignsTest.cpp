/*
 * Checks what each basic filter design means, by comparing responses, coefficients and processed
 * samples with values derived independently. Filters are mostly created from a class reference
 * through Make, so a table or list of designs can run through one loop. The expected values come
 * from the gain factor V, from the design's own w0 and alpha, or from a second filter set up
 * differently. Frequencies are in Hz and gains in dB, and the sample rate stays at its 44100
 * default unless a test sets it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "DspTestHelpers.h"
#include "dsp/Kiv_DspFilterBasics.h"

namespace kiv {
namespace {

using test::BiquadResponse;
using test::DecibelToAmplitude;

// Half the default 44100 sample rate, which Make leaves untouched.
constexpr double kNyquist = 22050.0;

// Creates a filter of the given class at the default sample rate; the caller owns it.
std::unique_ptr<TCustomBiquadIIRFilter> Make(TDspPersistentClass Design, double Frequency, double Gain,
                                             double Bandwidth) {
  auto filter = CreateDspObject<TCustomBiquadIIRFilter>(Design);
  filter->SetFrequency(Frequency);
  filter->SetGain(Gain);
  filter->SetBandWidth(Bandwidth);
  return filter;
}

// Linear gain |H| at a frequency, taken from BiquadResponse and not from the filter's own
// magnitude methods, so it can serve as a check on the design itself.
double Amplitude(TCustomBiquadIIRFilter& F, double Frequency) { return std::abs(BiquadResponse(F, Frequency)); }

// What each design means at DC, at its frequency and at Nyquist, for +9 dB
// (V = 2.818); NAN marks a point the design does not pin down.
TEST(BasicDesigns, GainsAtCharacteristicFrequencies) {
  const double V = DecibelToAmplitude(9.0);
  struct Case {
    TDspPersistentClass design;
    double dc, atW0, nyquist;
  };
  // Columns are linear amplitudes. The plain shelves reach half their dB gain at the corner:
  // sqrt(2.818) = 1.679, which is 4.5 dB.
  const Case cases[] = {
      {TBasicGainFilter::Class(), V, V, V},
      {TBasicPeakFilter::Class(), 1, V, 1},
      {TBasicPeakAFilter::Class(), 1, V, 1},
      {TBasicAllpassFilter::Class(), V, V, V},
      {TBasicLowShelfFilter::Class(), V, std::sqrt(V), 1},
      {TBasicHighShelfFilter::Class(), 1, std::sqrt(V), V},
      {TBasicLowShelfAFilter::Class(), V, NAN, 1},
      {TBasicLowShelfBFilter::Class(), V, NAN, 1},
      {TBasicHighShelfAFilter::Class(), 1, NAN, V},
      {TBasicHighShelfBFilter::Class(), 1, NAN, V},
      {TBasicHighcutFilter::Class(), V, NAN, 0},
      {TBasicLowpassFilter::Class(), V, NAN, 0},
      {TBasicLowcutFilter::Class(), 0, NAN, V},
      {TBasicHighpassFilter::Class(), 0, NAN, V},
      {TBasicBandpassFilter::Class(), 0, V, 0},
      {TBasicNotchFilter::Class(), V, 0, V},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.design->Name);
    auto f = Make(c.design, 2000.0, 9.0, 1.0);
    EXPECT_NEAR(Amplitude(*f, 0.0), c.dc, 1e-9);
    // A NAN expectation has to be skipped, because EXPECT_NEAR against NAN fails for every value.
    if (!std::isnan(c.atW0)) {
      EXPECT_NEAR(Amplitude(*f, 2000.0), c.atW0, 1e-9);
    }
    EXPECT_NEAR(Amplitude(*f, kNyquist), c.nyquist, 1e-7);
  }
}

TEST(BasicDesigns, LowAndHighPassHaveTheCookbookCornerGain) {
  // At w0 the cookbook low- and high-pass have |H| = V Q with Q = sin w0 / (2 alpha).
  for (TDspPersistentClass design : {TBasicLowpassFilter::Class(), TBasicHighpassFilter::Class()}) {
    SCOPED_TRACE(design->Name);
    auto f = Make(design, 3000.0, -4.0, 1.3);
    // The imaginary part of e^(j w0) is sin w0, so s / (2 alpha) gives back Q. It is then scaled
    // by the -4 dB factor, about 0.631.
    const double s = f->GetExpW0().Im;
    EXPECT_NEAR(Amplitude(*f, 3000.0), DecibelToAmplitude(-4.0) * s / (2.0 * f->GetAlpha()), 1e-9);
  }
}

TEST(BasicDesigns, BandpassEdgesSitAnOctaveApartAtLowFrequencies) {
  // Where w0 is small the bandwidth term is the analogue one: the -3 dB points
  // of a one-octave band-pass lie half an octave either side of w0.
  auto f = Make(TBasicBandpassFilter::Class(), 100.0, 0.0, 1.0);
  // The edges are 141.4 Hz and 70.7 Hz. A squared magnitude of 0.5 is -3 dB, and the 0.005 margin
  // takes up the small warping left at 100 Hz.
  EXPECT_NEAR(f->MagnitudeSquared(100.0 * std::sqrt(2.0)), 0.5, 0.005);
  EXPECT_NEAR(f->MagnitudeSquared(100.0 / std::sqrt(2.0)), 0.5, 0.005);
}

TEST(BasicDesigns, ZeroGainFlatness) {
  for (TDspPersistentClass design : {TBasicPeakFilter::Class(), TBasicPeakAFilter::Class(),
                                     TBasicLowShelfFilter::Class(), TBasicHighShelfFilter::Class()}) {
    SCOPED_TRACE(design->Name);
    auto f = Make(design, 1500.0, 0.0, 2.0);
    // Equal numerator and denominator make H exactly 1 at all frequencies, whatever the bandwidth,
    // which is stronger than probing a few points.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(f->Nominator()[i], f->Denominator()[i], 1e-15);
  }
  for (TDspPersistentClass design : {TBasicLowShelfAFilter::Class(), TBasicLowShelfBFilter::Class(),
                                     TBasicHighShelfAFilter::Class(), TBasicHighShelfBFilter::Class()}) {
    SCOPED_TRACE(design->Name);
    // For the A and B shelves the bandwidth setting also shapes the curve at 0 dB: it is flat at
    // sqrt(2), while 0.5 must move the corner by more than 1 dB in either direction.
    auto flat = Make(design, 1500.0, 0.0, std::sqrt(2.0));
    auto shaped = Make(design, 1500.0, 0.0, 0.5);
    for (double f : {30.0, 1500.0, 9000.0}) EXPECT_NEAR(flat->MagnitudeLog10(f), 0.0, 1e-9);
    EXPECT_GT(std::abs(shaped->MagnitudeLog10(1500.0)), 1.0);
  }
}

// Runs a signal through a boost and then a cut of the same size and returns the largest deviation
// from the input. The plain peak's cut is the exact inverse of its boost, so only rounding
// remains; the A variant's is not.
TEST(BasicDesigns, PeakBoostAndCutCancelButPeakADoesNot) {
  auto run = [](TDspPersistentClass Design) {
    auto boost = Make(Design, 1200.0, 11.0, 0.8);
    auto cut = Make(Design, 1200.0, -11.0, 0.8);
    double worst = 0.0;
    for (int i = 0; i < 2000; ++i) {
      // The sine starts at 0, so the first sample is a pure impulse of 1.0 that excites the whole
      // band.
      const double x = std::sin(0.05 * i) + (i == 0 ? 1.0 : 0.0);
      worst = std::max(worst, std::abs(cut->ProcessSample64(boost->ProcessSample64(x)) - x));
    }
    return worst;
  };
  EXPECT_LT(run(TBasicPeakFilter::Class()), 1e-12);
  EXPECT_GT(run(TBasicPeakAFilter::Class()), 1e-2);
}

TEST(BasicDesigns, AllpassIsFlatAtGainV) {
  auto f = Make(TBasicAllpassFilter::Class(), 700.0, -6.0, 2.0);
  // Fifteen probes, from 10 Hz up to about 16.8 kHz.
  for (double freq = 10.0; freq < kNyquist; freq *= 1.7) EXPECT_NEAR(f->MagnitudeLog10(freq), -6.0, 1e-9) << freq;
}

// With only b[0] = V left, the filter is a plain multiplication. Each processing entry must
// therefore scale by V (about 0.501) and leave both states at zero, single and block versions
// alike.
TEST(BasicDesigns, GainDesignScalesInEveryEntry) {
  TBasicGainFilter f;
  f.SetGain(-6.0);
  const double V = DecibelToAmplitude(-6.0);
  EXPECT_EQ(f.Nominator()[1], 0.0);
  EXPECT_EQ(f.Nominator()[2], 0.0);
  EXPECT_EQ(f.Denominator()[1], 0.0);
  EXPECT_EQ(f.Denominator()[2], 0.0);
  EXPECT_NEAR(f.ProcessSample64(0.8), 0.8 * V, 1e-15);
  EXPECT_NEAR(f.ProcessSampleASM(0.8), 0.8 * V, 1e-15);
  EXPECT_NEAR(f.ProcessSample32(0.8f), 0.8f * V, 1e-7);
  double block[3] = {1.0, -2.0, 0.5};
  f.ProcessBlock64(block, 3);
  EXPECT_NEAR(block[1], -2.0 * V, 1e-15);
  float block32[2] = {1.0f, 0.25f};
  f.ProcessBlock32(block32, 2);
  EXPECT_NEAR(block32[1], 0.25 * V, 1e-7);
  EXPECT_EQ(f.State()[0], 0.0);
  EXPECT_EQ(f.State()[1], 0.0);
}

// Every design ends with the same coefficients whatever order the settings
// arrive in, the sample rate first or last.
TEST(BasicDesigns, CoefficientsFollowEverySettingInAnyOrder) {
  const auto designs = test::AllBasicDesigns();
  for (TDspPersistentClass design : designs) {
    SCOPED_TRACE(design->Name);
    auto rateFirst = CreateDspObject<TCustomBiquadIIRFilter>(design);
    rateFirst->SetSampleRate(96000.0);
    rateFirst->SetFrequency(2500.0);
    rateFirst->SetGain(-5.0);
    rateFirst->SetBandWidth(2.0);
    // This filter first works out its coefficients for 44100 Hz, with w0 about 0.356, and has to
    // redo them when the rate arrives, ending at about 0.164.
    auto rateLast = CreateDspObject<TCustomBiquadIIRFilter>(design);
    rateLast->SetBandWidth(2.0);
    rateLast->SetGain(-5.0);
    rateLast->SetFrequency(2500.0);
    rateLast->SetSampleRate(96000.0);
    for (int i = 0; i < 3; ++i) {
      EXPECT_DOUBLE_EQ(rateLast->Nominator()[i], rateFirst->Nominator()[i]) << i;
      EXPECT_DOUBLE_EQ(rateLast->Denominator()[i], rateFirst->Denominator()[i]) << i;
    }
    EXPECT_NEAR(rateLast->GetW0(), 2.0 * std::numbers::pi * 2500.0 / 96000.0, 1e-15);
  }
}

TEST(BasicDesigns, SpecialisedCutResponsesEqualTheGeneralForm) {
  for (double gain : {0.0, 7.0}) {
    TBasicHighcutFilter high;
    TBasicLowcutFilter low;
    // The casts give both list entries one pointer type; a braced list of two different types
    // would not compile.
    for (TCustomBiquadIIRFilter* f :
         {static_cast<TCustomBiquadIIRFilter*>(&high), static_cast<TCustomBiquadIIRFilter*>(&low)}) {
      f->SetFrequency(4000.0);
      f->SetGain(gain);
      for (double freq : {0.0, 100.0, 4000.0, 15000.0, kNyquist}) {
        // The qualified call bypasses virtual dispatch and runs the base class formula, while the
        // plain call through f reaches the design's own override. Both must agree, including at 0
        // Hz and Nyquist, where one of the two designs has its zeros.
        const double general = f->TCustomBiquadIIRFilter::MagnitudeSquared(freq);
        double re = 0, im = 0, gre = 0, gim = 0;
        f->Complex(freq, re, im);
        f->TCustomBiquadIIRFilter::Complex(freq, gre, gim);
        EXPECT_NEAR(f->MagnitudeSquared(freq), general, 1e-12);
        EXPECT_NEAR(re, gre, 1e-12);
        EXPECT_NEAR(im, gim, 1e-12);
      }
    }
  }
}

}  // namespace
}  // namespace kiv
