/*
 * Tests the behaviour that the biquad designs share: settings and their clamping, change
 * notification, closed-form responses, sample and block processing, the saved-state stack, poles
 * and zeros, and Assign. The settings determine the coefficients, and processing combines these
 * with two state values that carry over from call to call. Many tests therefore compare the filter
 * with a reference recursion or with a second filter fed the same samples in the same order.
 * Changing a setting must recompute the coefficients but leave the running state alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <vector>

#include "DspTestHelpers.h"
#include "dsp/Kiv_DspFilterBasics.h"

namespace kiv {
namespace {

using test::BiquadResponse;

// Other tests rely on these defaults without setting them, so they are compared exactly. The angle
// w0 for 1000 Hz at 44100 is about 0.1425.
TEST(BiquadCore, FreshDesignDefaults) {
  TBasicPeakFilter filter;
  EXPECT_EQ(filter.GetFrequency(), 1000.0);
  EXPECT_EQ(filter.GetGain(), 0.0);
  EXPECT_EQ(filter.GetBandwidth(), 1.0);
  EXPECT_EQ(filter.GetSampleRate(), 44100.0);
  EXPECT_EQ(filter.GetOrder(), 2u);
  EXPECT_EQ(filter.GetGainFactor(), 1.0);
  EXPECT_DOUBLE_EQ(filter.GetW0(), 2.0 * std::numbers::pi * 1000.0 / 44100.0);
  EXPECT_EQ(filter.State()[0], 0.0);
  EXPECT_EQ(filter.State()[1], 0.0);
}

// A setter clamps first, then compares with the stored value, and notifies only on a difference.
// Writing the current values therefore fires nothing, and the three real changes fire once each.
TEST(BiquadCore, SettersClampCompareAndNotifyOnce) {
  TBasicPeakFilter filter;
  int calls = 0;
  filter.SetOnChange([&](TNotifiablePersistent*) { ++calls; });
  filter.SetFrequency(1000.0);
  filter.SetGain(0.0);
  filter.SetBandwidth(1.0);
  EXPECT_EQ(calls, 0);

  filter.SetFrequency(0.0);
  EXPECT_EQ(filter.GetFrequency(), 1e-10);
  filter.SetBandwidth(0.0);
  EXPECT_EQ(filter.GetBandwidth(), 0.001);
  // The factor has to read exactly 0 here, although 10^(-3000/20) = 1e-150 would still fit in a
  // double.
  filter.SetGain(-3000.0);
  EXPECT_EQ(filter.GetGainFactor(), 0.0);
  EXPECT_EQ(calls, 3);
  filter.SetBandwidth(-5.0);  // clamps to the stored 0.001: no change
  EXPECT_EQ(calls, 3);
}

TEST(BiquadCore, FrequencyAboveNyquistClampsW0Only) {
  TBasicPeakFilter filter;
  // This is 22047.8 Hz, just under Nyquist, with an angle of about 3.14128. GetW0 stops at 3.141,
  // but the cosine and sine come from the unclamped angle: the sine is 0.000314, where 3.141 would
  // give 0.000593.
  filter.SetFrequency(0.49995 * 44100.0);
  const double w = 2.0 * std::numbers::pi * 0.49995;
  EXPECT_EQ(filter.GetW0(), 3.141);
  EXPECT_NEAR(filter.GetExpW0().Re, std::cos(w), 1e-12);
  EXPECT_NEAR(filter.GetExpW0().Im, std::sin(w), 1e-12);
}

TEST(BiquadCore, OrderIsFixed) {
  TBasicPeakFilter filter;
  // Caught by hand so that the message can be checked as well as the type. The order must still be
  // 2 after the failed call.
  try {
    filter.SetOrder(4);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Order is fixed!");
  }
  EXPECT_EQ(filter.GetOrder(), 2u);
}

// Every design, a few settings: the closed forms against H evaluated directly.
TEST(BiquadCore, ResponsesMatchDirectEvaluation) {
  const auto designs = test::AllBasicDesigns();
  struct Setting {
    double frequency, gain, bandwidth;
  };
  const Setting settings[] = {{1000, 6, 1}, {80, -12, 0.3}, {15000, 9, 3}};
  for (TDspPersistentClass design : designs) {
    // One filter goes through all the settings, so a response left over from the previous setting
    // would also show up.
    auto filter = CreateDspObject<TCustomBiquadIIRFilter>(design);
    for (const Setting& s : settings) {
      filter->SetFrequency(s.frequency);
      filter->SetGain(s.gain);
      filter->SetBandWidth(s.bandwidth);
      for (double f : {0.0, 20.0, 440.0, 1000.0, 5000.0, 16000.0, 22050.0}) {
        SCOPED_TRACE(::testing::Message() << design->Name << " f0=" << s.frequency << " f=" << f);
        // The closed forms lose a few digits where the poles crowd z = 1.
        const std::complex<double> h = BiquadResponse(*filter, f);
        // The tolerance grows with |H|, and once more for the squared magnitude: at |H| = 2 it is
        // 2e-6 for the parts and 4e-6 for the square.
        const double tol = 1e-6 * std::max(1.0, std::abs(h));
        EXPECT_NEAR(filter->MagnitudeSquared(f), std::norm(h), tol * std::max(1.0, std::abs(h)));
        EXPECT_NEAR(filter->Real(f), h.real(), tol);
        // Imaginary, Complex and Phase use the opposite sign to H evaluated at e^(jw), hence the
        // minus on each expected value.
        EXPECT_NEAR(filter->Imaginary(f), -h.imag(), tol);
        double re = 0, im = 0;
        filter->Complex(f, re, im);
        EXPECT_NEAR(re, h.real(), tol);
        EXPECT_NEAR(im, -h.imag(), tol);
        float ref = 0, imf = 0;
        filter->Complex(f, ref, imf);
        EXPECT_NEAR(ref, h.real(), 1e-5 * std::max(1.0, std::abs(h)));
        // Near a zero of H the logarithm runs away and the angle loses its meaning, so both are
        // compared only above 1e-3, which is -60 dB.
        if (std::abs(h) > 1e-3) {
          EXPECT_NEAR(filter->MagnitudeLog10(f), 10.0 * std::log10(std::norm(h)), 1e-5);
          EXPECT_NEAR(filter->Phase(f), -std::arg(h), 1e-5);
        }
      }
    }
  }
}

TEST(BiquadCore, ResponseFollowsEveryChange) {
  TBasicPeakFilter filter;
  auto expectConsistent = [&](const char* What) {
    SCOPED_TRACE(What);
    for (double f : {50.0, 700.0, 3000.0, 12000.0})
      EXPECT_NEAR(filter.MagnitudeSquared(f), std::norm(BiquadResponse(filter, f)), 1e-9);
    // The peak's gain sits at its frequency.
    EXPECT_NEAR(filter.MagnitudeLog10(filter.GetFrequency()), filter.GetGain(), 1e-9);
  };
  filter.SetGain(8.0);
  expectConsistent("gain");
  // Kept because agreement between formula and coefficients alone would also hold if neither had
  // moved.
  const double before = filter.MagnitudeLog10(3000.0);
  filter.SetFrequency(2500.0);
  expectConsistent("frequency");
  filter.SetBandWidth(0.2);
  expectConsistent("bandwidth");
  EXPECT_NE(filter.MagnitudeLog10(3000.0), before);
  filter.SetSampleRate(96000.0);
  expectConsistent("sample rate");
}

// Blocks of every length, one after another, continue the per-sample output.
TEST(BiquadCore, BlocksOfAnyLengthContinueTheSampleOutput) {
  // One filter per entry point, since each call advances its filter's own state.
  TBasicPeakFilter bySample, byBlock64, byBlock32, bySample32;
  for (auto* f : {&bySample, &byBlock64, &byBlock32, &bySample32}) {
    f->SetFrequency(3000.0);
    f->SetGain(-7.0);
    f->SetBandWidth(0.7);
  }
  auto signal = [](int I) { return std::sin(0.37 * I) + 0.5 * std::cos(0.011 * I * I); };
  int n = 0;
  // Mixes odd, even and single lengths so that a block may start at any point of the signal.
  // Lengths 0 and -3 must process nothing: no samples are pushed and n stays put, so the next
  // block has to continue seamlessly.
  for (int length : {1, 2, 3, 0, 1, 5, 2, 64, 3, -3, 130}) {
    std::vector<double> block;
    std::vector<float> block32;
    for (int i = 0; i < length; ++i) {
      // n has not advanced yet, so n + i here is the same sample that signal(n) yields in the
      // checking loop below.
      block.push_back(signal(n + i));
      block32.push_back(static_cast<float>(signal(n + i)));
    }
    byBlock64.ProcessBlock64(block.data(), length);
    byBlock32.ProcessBlock32(block32.data(), length);
    for (int i = 0; i < length; ++i, ++n) {
      const double expected = bySample.ProcessSample64(signal(n));
      EXPECT_NEAR(block[i], expected, 1e-12) << n;
      EXPECT_NEAR(block32[i], bySample32.ProcessSample32(static_cast<float>(signal(n))), 1e-6) << n;
    }
  }
  EXPECT_NEAR(byBlock64.State()[0], bySample.State()[0], 1e-12);
  EXPECT_NEAR(byBlock64.State()[1], bySample.State()[1], 1e-12);
}

TEST(BiquadCore, ProcessingIsInPlaceDifferenceEquation) {
  TBasicLowpassFilter filter;
  filter.SetFrequency(2000.0);
  const auto& b = filter.Nominator();
  const auto& a = filter.Denominator();
  // Direct form I of the same H as an independent reference.
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  for (int i = 0; i < 200; ++i) {
    const double x = (i % 17) - 8.0;
    // There is no a[0] term because the coefficients are normalised to a[0] = 1.
    const double y = b[0] * x + b[1] * x1 + b[2] * x2 - a[1] * y1 - a[2] * y2;
    EXPECT_NEAR(filter.ProcessSample64(x), y, 1e-10) << i;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
  }
}

TEST(BiquadCore, ImpulseResponseKeepsTheRunningState) {
  TBasicBandpassFilter filter;
  filter.SetFrequency(5000.0);
  // Leaves a non-zero running state, so that a GetIR which forgot to clear or to restore it would
  // be noticed.
  for (int i = 0; i < 10; ++i) filter.ProcessSample64(std::sin(i * 1.0));
  const auto state = filter.State();

  TBasicBandpassFilter fresh;
  fresh.SetFrequency(5000.0);
  std::vector<double> ir(32);
  filter.GetIR(std::span<double>(ir));
  EXPECT_EQ(filter.State(), state);
  // GetIR must leave nothing behind on the stack.
  EXPECT_EQ(filter.GetStateStackDepth(), 0u);
  // The response of a cleared filter, whatever the running state was.
  EXPECT_EQ(ir[0], fresh.ProcessSample64(1.0));
  // After the single 1.0, the fresh filter is fed zeros and rings out the same impulse response,
  // bit for bit.
  for (std::size_t i = 1; i < ir.size(); ++i) EXPECT_EQ(ir[i], fresh.ProcessSample64(0.0)) << i;

  std::vector<float> ir32(8, 7.0f);
  filter.GetIR(std::span<float>(ir32));
  EXPECT_FLOAT_EQ(ir32[3], static_cast<float>(ir[3]));
  std::vector<float> empty;
  filter.GetIR(std::span<float>(empty));
  EXPECT_EQ(filter.State(), state);
}

TEST(BiquadCore, StateStackRestoresInLastInFirstOutOrder) {
  TBasicPeakFilter filter;
  filter.SetGain(5.0);
  filter.PopStates();  // empty: no-op
  filter.ProcessSample64(1.0);
  const auto first = filter.State();
  filter.PushStates();
  filter.ProcessSample64(0.5);
  const auto second = filter.State();
  filter.PushStates();
  // Clears only the live state; the two saved entries must survive and come back newest first.
  filter.ResetStates();
  EXPECT_EQ(filter.State()[0], 0.0);
  filter.PopStates();
  EXPECT_EQ(filter.State(), second);
  filter.PopStates();
  EXPECT_EQ(filter.State(), first);
  EXPECT_EQ(filter.GetStateStackDepth(), 0u);
}

// Mirrors the integer recursion with every product rounded on its own, so the sums are exact
// integers and the outputs can be compared for equality.
TEST(BiquadCore, IntegerVariantRoundsEachProduct) {
  TBasicLowpassFilter filter;
  filter.SetFrequency(3000.0);
  filter.ResetStatesInt64();
  const auto& b = filter.Nominator();
  const auto& a = filter.Denominator();
  std::int64_t s0 = 0, s1 = 0;
  for (int i = 0; i < 100; ++i) {
    // Steps through multiples from -4 to 4 of 1000003.
    const std::int64_t x = (i % 9 - 4) * 1000003LL;
    const std::int64_t y = std::llrint(x * b[0]) + s0;
    const std::int64_t n0 = std::llrint(x * b[1]) - std::llrint(y * a[1]) + s1;
    s1 = std::llrint(x * b[2]) - std::llrint(y * a[2]);
    s0 = n0;
    // ASSERT stops at the first mismatch, as the recursion would carry it into the samples after
    // it.
    ASSERT_EQ(filter.ProcessSample64(x), y) << i;
  }
  // A long constant input settles at the DC gain (1 for a 0 dB low-pass).
  for (int i = 0; i < 2000; ++i) filter.ProcessSample64(std::int64_t{1000000});
  EXPECT_NEAR(static_cast<double>(filter.ProcessSample64(std::int64_t{1000000})), 1e6, 2.0);
}

// Reset acts on the settings, unlike ResetStates, which clears the running state.
TEST(BiquadCore, ResetSetsZeroGainAndKeepsState) {
  TBasicPeakFilter filter;
  filter.SetGain(10.0);
  filter.ProcessSample64(1.0);
  const auto state = filter.State();
  filter.Reset();
  EXPECT_EQ(filter.GetGain(), 0.0);
  EXPECT_EQ(filter.State(), state);
  EXPECT_NEAR(filter.MagnitudeLog10(1000.0), 0.0, 1e-12);
}

TEST(BiquadCore, CoefficientsChangeWithoutTouchingState) {
  TBasicPeakFilter filter;
  filter.ProcessSample64(1.0);
  filter.ProcessSample64(-0.25);
  const auto state = filter.State();
  filter.SetGain(4.0);
  filter.SetFrequency(300.0);
  filter.SetBandWidth(2.0);
  filter.SetSampleRate(48000.0);
  // Exact equality: a cleared or rescaled state would make parameter changes during playback
  // behave differently.
  EXPECT_EQ(filter.State(), state);
}

TEST(BiquadCore, PolesAndZerosAreRootsAtConstruction) {
  TBasicNotchFilter filter;  // zeros on the unit circle at +-w0
  const double w0 = filter.GetW0();
  // At the default 1000 Hz the zeros lie at about 0.990 +- 0.142j, the positive imaginary part
  // first.
  EXPECT_NEAR(filter.Zeros()[0].Re, std::cos(w0), 1e-6);
  EXPECT_NEAR(filter.Zeros()[0].Im, std::sin(w0), 1e-6);
  EXPECT_NEAR(filter.Zeros()[1].Im, -std::sin(w0), 1e-6);
  const auto& a = filter.Denominator();
  for (const TComplexSingle& p : filter.Poles()) {
    const std::complex<double> z(p.Re, p.Im);
    // Each pole must solve z^2 + a1 z + a2 = 0, and lie inside the unit circle for the filter to
    // be stable.
    EXPECT_NEAR(std::abs(z * z + a[1] * z + a[2]), 0.0, 1e-6);
    EXPECT_LT(std::abs(z), 1.0);
  }
  TBasicLowcutFilter highpass;  // double zero at z = 1: real roots
  // The margin is wider because a double root is sensitive: an error of 1e-6 under the square root
  // moves it by 1e-3.
  EXPECT_NEAR(highpass.Zeros()[0].Re, 1.0, 1e-3);
  EXPECT_EQ(highpass.Zeros()[0].Im, 0.0);
}

// The destination recomputes its own design's coefficients for the copied
// settings, also when the bandwidths already agree.
TEST(BiquadAssign, DifferentDesignsTakeSettingsAndRecompute) {
  // 1.0 is the destination's default bandwidth, so in that round copying it changes nothing, yet
  // the coefficients must still be those of a low shelf.
  for (double bandwidth : {1.0, 2.5}) {
    SCOPED_TRACE(bandwidth);
    TBasicPeakFilter source;
    source.SetSampleRate(48000.0);
    source.SetFrequency(2000.0);
    source.SetGain(6.0);
    source.SetBandWidth(bandwidth);
    // Gives the source a non-zero state, without which the final check on the destination's state
    // would prove nothing.
    source.ProcessSample64(1.0);

    TBasicLowShelfFilter dest;
    dest.Assign(source);
    TBasicLowShelfFilter reference;
    reference.SetSampleRate(48000.0);
    reference.SetFrequency(2000.0);
    reference.SetGain(6.0);
    reference.SetBandWidth(bandwidth);
    EXPECT_EQ(dest.GetSampleRate(), 48000.0);
    EXPECT_EQ(dest.GetFrequency(), 2000.0);
    EXPECT_EQ(dest.GetGain(), 6.0);
    EXPECT_EQ(dest.GetBandWidth(), bandwidth);
    for (int i = 0; i < 3; ++i) {
      EXPECT_DOUBLE_EQ(dest.Nominator()[i], reference.Nominator()[i]) << i;
      EXPECT_DOUBLE_EQ(dest.Denominator()[i], reference.Denominator()[i]) << i;
    }
    EXPECT_EQ(dest.State()[0], 0.0);  // state is copied only between equal designs
  }
}

TEST(BiquadAssign, SameDesignCopiesCoefficientsStateAndStack) {
  TBasicNotchFilter source;
  source.SetFrequency(440.0);
  source.ProcessSample64(1.0);
  // Saved between two samples so that the stacked state and the live state differ.
  source.PushStates();
  source.ProcessSample64(2.0);
  TBasicNotchFilter dest;
  dest.Assign(source);
  EXPECT_EQ(dest.Nominator(), source.Nominator());
  EXPECT_EQ(dest.Denominator(), source.Denominator());
  EXPECT_EQ(dest.State(), source.State());
  EXPECT_EQ(dest.GetStateStackDepth(), 1u);
  // Equal output for the same next input shows that the copy carries on exactly where the source
  // stands.
  EXPECT_EQ(dest.ProcessSample64(0.3), source.ProcessSample64(0.3));
}

}  // namespace
}  // namespace kiv
