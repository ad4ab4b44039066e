/*
 * Checks the Butterworth low-pass and high-pass filters against fixed impulse values, against a
 * transform of their own processed output and against each other. Expected values come from closed
 * forms, such as a power of 0.5 at the corner, from a second filter set up alike, or from the
 * standard math functions. Each test builds its own filters. The order of calls inside a test
 * matters, because setters can redesign the coefficients while processing advances the stored
 * state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "dsp/Kiv_DspFilterButterworth.h"

namespace kiv {
namespace {

constexpr double kPi = std::numbers::pi;

TEST(Butterworth, PublishedCornerAndImpulseValues) {
  struct Case {
    std::uint32_t order;
    double ir[4];
  };
  const Case cases[] = {{4, {0.007374053, 0.04538349, 0.1273522, 0.2199668}},
                        {5, {0.002181846, 0.01681548, 0.06025055, 0.134791}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    TButterworthLowPassFilter filter(c.order);
    filter.SetFrequency(5000.0);
    EXPECT_EQ(filter.GetOrder(), c.order);
    EXPECT_NEAR(filter.MagnitudeSquared(5000.0), 0.5, 1e-12);
    // Ten times the base-10 logarithm of 0.5 is -3.0103, so this checks the same corner value in
    // decibels.
    EXPECT_NEAR(filter.MagnitudeLog10(5000.0), -3.0103, 1e-4);
    std::vector<double> ir(4);
    filter.GetIR(std::span<double>(ir));
    // The expected values carry about seven digits, so the tolerance is mainly relative; 1e-9 adds
    // a small absolute floor.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(ir[i], c.ir[i], 5e-7 * std::abs(c.ir[i]) + 1e-9) << i;
  }
}

// The processed impulse response transformed at a few frequencies equals the
// reported response, for both kinds, even and odd orders.
TEST(Butterworth, ProcessingMatchesTheReportedResponse) {
  for (std::uint32_t order : {1u, 2u, 3u, 6u, 7u}) {
    TButterworthLowPassFilter low(order);
    TButterworthHighPassFilter high(order);
    for (TCustomButterworthFilter* f :
         {static_cast<TCustomButterworthFilter*>(&low), static_cast<TCustomButterworthFilter*>(&high)}) {
      SCOPED_TRACE(::testing::Message() << f->ClassName() << " order " << order);
      f->SetFrequency(3000.0);
      f->SetGain(4.0);
      // At a 3000 Hz corner the response has died away long before 4096 samples, so the finite sum
      // below can stand for the infinite one.
      std::vector<double> ir(4096);
      f->GetIR(std::span<double>(ir));
      for (double freq : {100.0, 2000.0, 3000.0, 4500.0, 12000.0}) {
        // No sample rate is set in this test, so the transform has to use the default of 44100 Hz.
        const double w = 2.0 * kPi * freq / 44100.0;
        std::complex<double> dtft = 0.0;
        for (std::size_t n = 0; n < ir.size(); ++n) dtft += ir[n] * std::polar(1.0, -w * n);
        double re = 0, im = 0;
        f->Complex(freq, re, im);
        EXPECT_NEAR(re, dtft.real(), 1e-6);
        EXPECT_NEAR(im, dtft.imag(), 1e-6);  // plain convention
        EXPECT_NEAR(f->Real(freq), re, 1e-15);
        EXPECT_NEAR(f->Imaginary(freq), im, 1e-15);
        // The tolerance is absolute for powers below 1 and relative above.
        EXPECT_NEAR(f->MagnitudeSquared(freq), std::norm(dtft), 1e-6 * std::max(1.0, std::norm(dtft)));
        // The argument of a value near zero is mostly rounding noise, as for the order 7 high-pass
        // at 100 Hz, so phase is compared only above this magnitude.
        if (std::abs(dtft) > 1e-3) {
          // Phase has the opposite sign of the transform's argument, so a lag is reported as
          // positive.
          EXPECT_NEAR(f->Phase(freq), -std::arg(dtft), 1e-5);
        }
      }
      // The gain scales the corner power too: 4 dB gives 0.5 * 10^0.4, about 1.256.
      EXPECT_NEAR(f->MagnitudeSquared(3000.0), 0.5 * std::pow(10.0, 0.4), 1e-9);
    }
  }
}

TEST(Butterworth, OrderRules) {
  TButterworthLowPassFilter filter(4);
  int calls = 0;
  filter.SetOnChange([&](TNotifiablePersistent*) { ++calls; });
  // Orders above 64 are clamped, and the change notifies once. Setting 64 again afterwards matches
  // the stored order and stays silent.
  filter.SetOrder(100);
  EXPECT_EQ(filter.GetOrder(), 64u);
  EXPECT_EQ(calls, 1);
  filter.SetOrder(64);
  EXPECT_EQ(calls, 1);
  // The corner was never set, so this relies on the default of 1000 Hz and shows that the design
  // still holds at order 64.
  EXPECT_NEAR(filter.MagnitudeSquared(1000.0), 0.5, 1e-9);
  EXPECT_EQ(TButterworthHighPassFilter(200).GetOrder(), 64u);
}

// With order 0 the filter only multiplies by the gain's amplitude. For -6 dB V is about 0.501, so
// 0.5 comes out near 0.2506. The gain is set after the order to show that a later change still
// takes effect.
TEST(Butterworth, OrderZeroIsAGainStageThatFollowsTheGain) {
  TButterworthLowPassFilter filter(2);
  filter.SetOrder(0);
  filter.SetGain(-6.0);
  const double V = std::pow(10.0, -6.0 / 20.0);
  EXPECT_NEAR(filter.ProcessSample64(0.5), 0.5 * V, 1e-12);
  EXPECT_NEAR(filter.MagnitudeSquared(5000.0), V * V, 1e-12);
}

TEST(Butterworth, DownsampleAmountScalesTheFrequency) {
  TButterworthLowPassFilter filter(4);
  filter.SetFrequency(2000.0);
  // The amount is an exponent: 2 gives a factor of 4, which moves the 2000 Hz corner to 8000 Hz in
  // the reported response.
  filter.SetDownsampleAmount(2);
  EXPECT_EQ(filter.GetDownsampleFaktor(), 4);
  EXPECT_NEAR(filter.MagnitudeSquared(8000.0), 0.5, 1e-9);
  // A negative amount becomes 0, which means a factor of 1 and puts the corner back at 2000 Hz.
  filter.SetDownsampleAmount(-3);
  EXPECT_EQ(filter.GetDownsampleAmount(), 0);
  EXPECT_EQ(filter.GetDownsampleFaktor(), 1);
  EXPECT_NEAR(filter.MagnitudeSquared(2000.0), 0.5, 1e-9);
}

TEST(Butterworth, SetFilterValuesDefersTheCoefficients) {
  TButterworthLowPassFilter filter(3);
  int calls = 0;
  filter.SetOnChange([&](TNotifiablePersistent*) { ++calls; });
  // Stores both values without a redesign or a notification. The response keeps its default 1000
  // Hz corner until CalculateCoefficients runs, and that call does not notify either.
  filter.SetFilterValues(8000.0f, 6.0f);
  EXPECT_EQ(filter.GetFrequency(), 8000.0);
  // The divisor is 40, not 20: the factor is the square root of the amplitude, about 1.413 for 6
  // dB.
  EXPECT_NEAR(filter.GetGainFactor(), std::pow(10.0, 6.0 / 40.0), 1e-9);
  EXPECT_NEAR(filter.MagnitudeSquared(1000.0), 0.5, 1e-9);  // still the old design
  filter.CalculateCoefficients();
  EXPECT_NEAR(filter.MagnitudeSquared(8000.0), 0.5 * std::pow(10.0, 0.6), 1e-6);
  EXPECT_EQ(calls, 0);
}

TEST(Butterworth, StatesSurviveSettingChangesAndStack) {
  TButterworthLowPassFilter filter(5);
  // Fills the state with non-zero values, so that a reset by one of the setters below would show.
  for (int i = 0; i < 20; ++i) filter.ProcessSample64(std::sin(0.3 * i));
  const auto state = filter.State();
  filter.SetFrequency(9000.0);
  filter.SetSampleRate(48000.0);
  EXPECT_EQ(filter.State(), state);
  // The push must come before the reset: the pop then has to bring back the exact values that the
  // reset cleared.
  filter.PushStates();
  filter.ResetStates();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(filter.State()[i], 0.0);
  filter.PopStates();
  EXPECT_EQ(filter.State(), state);
  filter.PopStates();  // empty: no-op
  EXPECT_EQ(filter.State(), state);
}

// Blocks of every length, one after another, continue the per-sample output,
// for the orders with a register-state block loop and one beyond them.
TEST(Butterworth, BlocksOfAnyLengthContinueTheSampleOutput) {
  for (std::uint32_t order : {1u, 2u, 3u, 4u, 5u, 8u, 9u}) {
    // Processing advances a filter's state, so each path needs its own instance, all with the same
    // corner.
    TButterworthLowPassFilter bySample(order), byBlock(order), byBlock32(order);
    TButterworthHighPassFilter highBySample(order), highByBlock(order);
    for (TCustomButterworthFilter* f :
         std::initializer_list<TCustomButterworthFilter*>{&bySample, &byBlock, &byBlock32, &highBySample, &highByBlock})
      f->SetFrequency(4000.0);
    auto signal = [](int I) { return std::cos(0.2 * I) + (I % 7 == 0 ? 0.5 : 0.0); };
    // Runs on across the blocks, so the signal has no break at their borders and state lost at the
    // end of one block shows in the next.
    int n = 0;
    // The lengths include 0, which must leave the state alone, and short runs between longer ones.
    for (int length : {1, 2, 0, 3, 1, 40, 2, 5, 90}) {
      std::vector<double> block, high;
      std::vector<float> block32;
      for (int i = 0; i < length; ++i) {
        block.push_back(signal(n + i));
        high.push_back(signal(n + i));
        block32.push_back(static_cast<float>(signal(n + i)));
      }
      // Blocks are processed in place, so the reference below computes its input from signal(n)
      // again.
      byBlock.ProcessBlock64(block.data(), length);
      highByBlock.ProcessBlock64(high.data(), length);
      byBlock32.ProcessBlock32(block32.data(), length);
      for (int i = 0; i < length; ++i, ++n) {
        const double expected = bySample.ProcessSample64(signal(n));
        ASSERT_NEAR(block[i], expected, 1e-12) << "order " << order << " sample " << n;
        // The float path rounds its input and output, hence the wider tolerance.
        ASSERT_NEAR(block32[i], expected, 1e-6) << "order " << order << " sample " << n;
        ASSERT_NEAR(high[i], highBySample.ProcessSample64(signal(n)), 1e-12) << "order " << order;
      }
    }
    for (std::uint32_t i = 0; i < order; ++i) EXPECT_NEAR(byBlock.State()[i], bySample.State()[i], 1e-12);
  }
}

TEST(Butterworth, HighPassRejectsDcAndPassesNyquist) {
  TButterworthHighPassFilter filter(4);
  filter.SetFrequency(500.0);
  double y = 0.0;
  // A constant input is 0 Hz; the many samples let the 500 Hz high-pass settle before its last
  // output is read.
  for (int i = 0; i < 20000; ++i) y = filter.ProcessSample64(1.0);
  EXPECT_NEAR(y, 0.0, 1e-9);
  for (int i = 0; i < 2000; ++i) y = filter.ProcessSample64(i % 2 ? -1.0 : 1.0);
  // Alternating signs are a tone at half the sample rate. Only the size is checked, since the sign
  // depends on which sample came last.
  EXPECT_NEAR(std::abs(y), 1.0, 1e-6);
}

TEST(Butterworth, AssignBetweenKindsKeepsEachKindsDesign) {
  TButterworthLowPassFilter source(4);
  source.SetFrequency(2000.0);
  source.SetGain(3.0);
  source.SetDownsampleAmount(1);
  TButterworthHighPassFilter dest(2);
  // Copies the settings across kinds, but the target must design its own coefficients from them,
  // so it is compared with a high-pass set up by hand.
  dest.Assign(source);
  EXPECT_EQ(dest.GetOrder(), 4u);
  EXPECT_EQ(dest.GetFrequency(), 2000.0);
  EXPECT_EQ(dest.GetDownsampleAmount(), 1);
  TButterworthHighPassFilter reference(4);
  reference.SetFrequency(2000.0);
  reference.SetGain(3.0);
  reference.SetDownsampleAmount(1);
  EXPECT_NEAR(dest.GetFilterGain(), reference.GetFilterGain(), 1e-15);
  EXPECT_NEAR(dest.MagnitudeSquared(10000.0), reference.MagnitudeSquared(10000.0), 1e-12);

  TButterworthLowPassFilter copy(1);
  // Gives the source a non-zero state; between filters of one kind Assign must carry it over, so
  // both then give identical output.
  source.ProcessSample64(1.0);
  copy.Assign(source);
  EXPECT_EQ(copy.State(), source.State());
  EXPECT_EQ(copy.ProcessSample64(0.5), source.ProcessSample64(0.5));
}

TEST(Butterworth, AutomatableVariantsApproximateTheExactOnes) {
  TButterworthLowPassFilter exact(4);
  TButterworthLowPassFilterAutomatable fast(4);
  TButterworthHighPassFilter exactHigh(3);
  TButterworthHighPassFilterAutomatable fastHigh(3);
  for (double f0 : {100.0, 5000.0, 15000.0, 21000.0}) {
    exact.SetFrequency(f0);
    fast.SetFrequency(f0);
    exactHigh.SetFrequency(f0);
    fastHigh.SetFrequency(f0);
    // The corners reach 21000 Hz, close to half the sample rate, where the tangent climbs steeply;
    // the tolerance is therefore relative.
    EXPECT_NEAR(fast.GetTanW0(), exact.GetTanW0(), 1e-6 * exact.GetTanW0()) << f0;
    for (double f : {50.0, 1000.0, f0, 20000.0}) {
      EXPECT_NEAR(fast.MagnitudeLog10(f), exact.MagnitudeLog10(f), 1e-3) << f0 << " " << f;
      EXPECT_NEAR(fastHigh.MagnitudeLog10(f), exactHigh.MagnitudeLog10(f), 1e-3) << f0 << " " << f;
    }
  }
}

TEST(Butterworth, FastApproximations) {
  // Covers more than a full turn on either side of zero, so arguments outside one period and every
  // quadrant's sign are tested.
  for (double x = -7.0; x <= 7.0; x += 0.01) {
    EXPECT_NEAR(FastCos(x), std::cos(x), 1e-6) << x;
    // Skips the surroundings of the tangent's poles, where a tiny error in the cosine becomes a
    // huge one in the quotient.
    if (std::abs(std::cos(x)) > 1e-3) {
      EXPECT_NEAR(FastTan(x), std::tan(x), 1e-6 * std::max(1.0, std::abs(std::tan(x)))) << x;
    }
  }
  for (double x : {1e-30, 0.001, 0.5, 1.0, 1.5, 3.0, 1e10}) EXPECT_NEAR(FastLog2(x), std::log2(x), 1e-5) << x;
}

}  // namespace
}  // namespace kiv
