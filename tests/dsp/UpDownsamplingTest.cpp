/*
 * Checks a resampler that turns one input sample into a group of factor samples and such a group
 * back into one, with a low-pass filter in each direction. The filters' cutoff follows from the
 * bandwidth, sample rate and factor, so the tests change these settings and read the filters back.
 * Signal tests run Upsample and then Downsample on the same buffer at each step, and judge the
 * result only after the filters have settled.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "dsp/Kiv_DspFilterButterworth.h"
#include "dsp/Kiv_DspUpDownsampling.h"

namespace kiv {
namespace {

TEST(UpDownsampling, Defaults) {
  TKivUpDownsampling resampler;
  EXPECT_EQ(resampler.GetFactor(), 1);
  EXPECT_EQ(resampler.GetOrder(), 2);
  EXPECT_EQ(resampler.GetTransitionBandwidth(), 0.99);
  EXPECT_EQ(resampler.GetSampleRate(), 44100.0);
  EXPECT_EQ(resampler.GetFilterClass(), TButterworthLowPassFilter::Class());
  for (std::size_t i : {0u, 1u}) {
    EXPECT_EQ(resampler.Filter(i).ClassType(), TButterworthLowPassFilter::Class());
    EXPECT_EQ(resampler.Filter(i).GetOrder(), 2u);
    // 0.99 * 0.5 * 44100 / 1 = 21829.5, the default bandwidth at factor 1.
    EXPECT_DOUBLE_EQ(resampler.Filter(i).GetFrequency(), 21829.5);
  }
}

// The equalizer's setup: factor 2, order 4, 0.98 of Nyquist.
class EqualizerResampler : public ::testing::Test {
 protected:
  void SetUp() override {
    resampler.SetOrder(4);
    resampler.SetFactor(2);
    resampler.SetTransitionBandwidth(0.98);
    resampler.SetSampleRate(44100.0);
  }
  TKivUpDownsampling resampler;
};

TEST_F(EqualizerResampler, FiltersSitJustBelowTheBaseNyquist) {
  for (std::size_t i : {0u, 1u}) {
    EXPECT_EQ(resampler.Filter(i).GetOrder(), 4u);
    EXPECT_DOUBLE_EQ(resampler.Filter(i).GetFrequency(), 0.98 * 0.5 * 44100.0 / 2.0);
    // Configured at the base rate, running at twice it: -3 dB at 0.98 * 22050 Hz.
    EXPECT_NEAR(resampler.Filter(i).MagnitudeSquared(0.98 * 22050.0 / 2.0), 0.5, 1e-9);
  }
}

TEST_F(EqualizerResampler, ConstantInputSettlesAtUnity) {
  float up[2] = {};
  double up64[2] = {};
  float down = 0.0f;
  double down64 = 0.0;
  TKivUpDownsampling other;
  // A second resampler with the same settings runs the double path, so that the two precisions do
  // not feed the same filter states.
  other.Assign(resampler);
  for (int i = 0; i < 400; ++i) {
    resampler.Upsample32(1.0f, up);
    down = resampler.Downsample32(up);
    other.Upsample64(1.0, up64);
    down64 = other.Downsample64(up64);
  }
  EXPECT_NEAR(up[0], 1.0f, 1e-5);
  EXPECT_NEAR(up[1], 1.0f, 1e-5);
  EXPECT_NEAR(down, 1.0f, 1e-5);
  EXPECT_NEAR(up64[0], 1.0, 1e-9);
  EXPECT_NEAR(down64, 1.0, 1e-9);
}

// Zero stuffing leaves images that a factor above 2 does not fully reject
// (the factor-2 image sits on the low-pass's zero), but the level is kept.
TEST(UpDownsampling, EveryFactorKeepsUnityGain) {
  // Factor 2 is left to the fixture's tests. The buffer below has room for the largest factor
  // here, 4.
  for (std::int32_t factor : {1, 3, 4}) {
    SCOPED_TRACE(factor);
    TKivUpDownsampling resampler;
    resampler.SetOrder(4);
    resampler.SetFactor(factor);
    double up[4] = {};
    double down = 0.0;
    for (int i = 0; i < 5000; ++i) {
      resampler.Upsample64(1.0, up);
      down = resampler.Downsample64(up);
    }
    double mean = 0.0;
    // What remains of the images makes the outputs of one group differ from each other, so the
    // level is their average and not any single sample.
    for (std::int32_t i = 0; i < factor; ++i) mean += up[i] / factor;
    EXPECT_NEAR(mean, 1.0, 1e-6);
    EXPECT_NEAR(down, 1.0, 2e-3);  // what is left of the images aliases back
  }
}

TEST_F(EqualizerResampler, RoundTripPassesAudioAndRejectsNothingBelowTheCutoff) {
  // A 1 kHz sine comes back with its amplitude after the filters' delay.
  double peak = 0.0;
  for (int n = 0; n < 4000; ++n) {
    double up[2];
    resampler.Upsample64(std::sin(2.0 * std::numbers::pi * 1000.0 * n / 44100.0), up);
    const double y = resampler.Downsample64(up);
    // The first half is left out because the filters are still settling. The rest spans about 45
    // cycles of 44.1 samples each, so some samples fall close to a crest.
    if (n > 2000) peak = std::max(peak, std::abs(y));
  }
  EXPECT_NEAR(peak, 1.0, 2e-3);
}

TEST_F(EqualizerResampler, SettingsRetuneAndClearOnlyWhenChanged) {
  double up[2];
  resampler.Upsample64(1.0, up);
  const auto& filter = dynamic_cast<const TButterworthLowPassFilter&>(resampler.Filter(0));
  const auto state = filter.State();
  // The state has to be non-zero here, or the later checks that it was kept and then cleared would
  // prove nothing.
  ASSERT_NE(state[0], 0.0);
  int calls = 0;
  resampler.SetOnChange([&](TNotifiablePersistent*) { ++calls; });
  // These four calls repeat the fixture's values, so they must neither notify nor disturb the
  // running filter.
  resampler.SetFactor(2);
  resampler.SetOrder(4);
  resampler.SetTransitionBandwidth(0.98);
  resampler.SetSampleRate(44100.0);
  EXPECT_EQ(filter.State(), state);
  EXPECT_EQ(calls, 0);

  // A real change notifies once, clears the state and moves the cutoff to 0.98 * 0.5 * 96000 / 2 =
  // 23520 Hz. Factor 4 then halves that to 11760 Hz.
  resampler.SetSampleRate(96000.0);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(filter.State()[0], 0.0);
  EXPECT_EQ(resampler.Filter(1).GetSampleRate(), 96000.0);
  EXPECT_DOUBLE_EQ(resampler.Filter(1).GetFrequency(), 0.98 * 0.5 * 96000.0 / 2.0);
  resampler.SetFactor(4);
  EXPECT_DOUBLE_EQ(resampler.Filter(0).GetFrequency(), 0.98 * 0.5 * 96000.0 / 4.0);
}

TEST_F(EqualizerResampler, FactorBelowOneIsTakenAsOne) {
  resampler.SetFactor(0);
  EXPECT_EQ(resampler.GetFactor(), 1);
  // The cutoff is divided by the factor, so a stored 0 would make it infinite.
  EXPECT_TRUE(std::isfinite(resampler.Filter(0).GetFrequency()));
  resampler.SetFactor(-2);
  EXPECT_EQ(resampler.GetFactor(), 1);
}

TEST_F(EqualizerResampler, FilterClassChangeKeepsSettings) {
  resampler.SetFilterClass(TButterworthLowPassFilterAutomatable::Class());
  for (std::size_t i : {0u, 1u}) {
    // The filters are fetched again after the switch, since an object of another class now stands
    // in each place.
    EXPECT_EQ(resampler.Filter(i).ClassType(), TButterworthLowPassFilterAutomatable::Class());
    EXPECT_EQ(resampler.Filter(i).GetOrder(), 4u);
    EXPECT_DOUBLE_EQ(resampler.Filter(i).GetFrequency(), 0.98 * 0.5 * 44100.0 / 2.0);
  }
}

}  // namespace
}  // namespace kiv
