// Noise generator, peak follower and meter conversion.
#include <gtest/gtest.h>

#include <cmath>

#include "equalizer/QuennetEqualizerLevels.h"

namespace kiv {
namespace {

// Checks the level helpers against values worked out by hand: exact ones for the generator and a
// single decay step, tolerances where logarithms come in.
TEST(EqFastRandom, FollowsTheCongruentialSequence) {
  std::uint32_t seed = 0;
  // The seed steps first, 0 * 134775813 + 1 = 1, then is scaled by 2^31 and shifted by -1, which
  // maps the 32-bit range onto -1 up to but excluding 1.
  EXPECT_DOUBLE_EQ(FastRandom(seed), 1.0 / 2147483648.0 - 1.0);
  EXPECT_EQ(seed, 1u);
  EXPECT_EQ(FastRandom(seed), 134775814.0 / 2147483648.0 - 1.0);
  seed = 0xFFFFFFFFu;  // wraps modulo 2^32: 0xFFFFFFFF * 134775813 + 1
  double value = FastRandom(seed);
  EXPECT_EQ(seed, 0xFFFFFFFFu * 134775813u + 1u);
  for (int i = 0; i < 10000; ++i) {
    value = FastRandom(seed);
    ASSERT_GE(value, -1.0);
    ASSERT_LT(value, 1.0);
  }
}

TEST(EqPeakFollower, HoldsTheMaximumAndDecays) {
  float peak = 0.0f;
  FollowPeak(peak, 0.5);
  EXPECT_EQ(peak, 0.5f);
  FollowPeak(peak, 0.25);
  // A sample below the peak does not replace it; the held value shrinks by one factor per call.
  EXPECT_EQ(peak, 0.5f * 0.9999899864196777f);
  FollowPeak(peak, 1.0);
  for (int i = 0; i < 1000; ++i) FollowPeak(peak, 0.0);
  EXPECT_NEAR(PeakToDecibel(peak), -0.087, 0.005);  // 1000 samples of 0.000087 dB
}

TEST(EqPeakLevel, FastLogMatchesDecibels) {
  EXPECT_NEAR(PeakToDecibel(1.0f), 0.0f, 1e-5);
  EXPECT_NEAR(PeakToDecibel(0.5f), -6.0205f, 1e-4);
  EXPECT_NEAR(FastLog2Single(0.5f), -1.0f, 1e-5);
  for (float p : {1e-6f, 0.001f, 0.3f, 2.0f, 100.0f})
    EXPECT_NEAR(PeakToDecibel(p), 20.0 * std::log10(p), 0.05) << p;
}

}  // namespace
}  // namespace kiv
