/*
 * Feeds short, hand-checkable signals through the plain and fractional delay lines and compares
 * the outputs with samples that went in a known number of steps earlier. The plain lines are
 * rings: a call stores the new sample and gives back the one that has waited for the whole buffer
 * size, so the tests also read the ring position to check resetting, resizing and assignment. The
 * fractional lines keep a short history as well, from which a cubic reads between two neighbouring
 * samples.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "dsp/Kiv_DspDelayLines.h"

namespace kiv {
namespace {

TEST(DelayLineSamples, DelaysByTheBufferSizeInBothPrecisions) {
  TDelayLineSamples32 single(3);
  TDelayLineSamples64 dbl(3);
  const double expected[] = {0, 0, 0, 1, 2};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(single.ProcessSample32(static_cast<float>(i + 1)), expected[i]);
    EXPECT_EQ(dbl.ProcessSample64(i + 1.0), expected[i]);
  }
  double block[4] = {6, 7, 8, 9};
  // After five samples the ring still holds 3, 4 and 5. The block is longer than the ring, so its
  // last output, 6, is the sample this same call took in first.
  dbl.ProcessBlock64(block, 4);
  EXPECT_EQ(block[0], 3.0);
  EXPECT_EQ(block[3], 6.0);
  TDelayLineSamples64 one(1);
  one.ProcessSample64(5.0);
  EXPECT_EQ(one.ProcessSample64(6.0), 5.0);
  TDelayLineSamples64 none(0);  // no delay at all
  EXPECT_EQ(none.ProcessSample64(4.0), 4.0);
}

TEST(DelayLineSamples, ResetClearsAndExtremesCoverTheRing) {
  TDelayLineSamples32 line(3);
  // The fourth sample overwrites the 1, leaving 3, -5 and 2, so the extremes come from what is
  // still in the ring.
  for (float x : {1.0f, -5.0f, 2.0f, 3.0f}) line.ProcessSample32(x);
  EXPECT_EQ(line.GetAbsMax(), 5.0);
  EXPECT_EQ(line.GetMaximum(), 3.0);
  EXPECT_EQ(line.GetMinimum(), -5.0);
  line.Reset();
  EXPECT_EQ(line.GetBufferPos(), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(line.ProcessSample32(9.0f), 0.0f);
  TDelayLineSamples32 empty(0);
  EXPECT_THROW(empty.GetAbsMax(), EAssertionFailed);
  EXPECT_THROW(empty.GetMinimum(), EAssertionFailed);
}

TEST(DelayLineSamples, ResizingKeepsSamplesAndPosition) {
  TDelayLineSamples64 line(3);
  for (double x : {1.0, 2.0}) line.ProcessSample64(x);
  line.SetBufferSize(5);  // ring [1, 2, 0, 0, 0], position 2
  std::vector<double> out;
  // Slots 2 to 4 are read first, then 0 and 1, which gives three zeros before 1 and 2. Five writes
  // bring the position back to 2.
  for (int i = 0; i < 5; ++i) out.push_back(line.ProcessSample64(10.0 + i));
  EXPECT_EQ(out, (std::vector<double>{0, 0, 0, 1, 2}));
  line.SetBufferSize(2);  // position 2 no longer fits
  EXPECT_LT(line.GetBufferPos(), 2);
  line.ProcessSample64(1.0);
  line.SetBufferSize(-4);
  EXPECT_EQ(line.GetBufferSize(), 0);
}

TEST(DelayLineSamples, AssignResizesAndConvertsPrecision) {
  TDelayLineSamples64 source(4);
  for (double x : {0.5, 1.5, 2.5}) source.ProcessSample64(x);
  TDelayLineSamples32 dest(1);
  dest.Assign(source);
  EXPECT_EQ(dest.GetBufferSize(), 4);
  EXPECT_EQ(dest.GetBufferPos(), 3);
  // Both lines start at position 3, so the untouched slot comes out first, then 0.5, 1.5 and 2.5,
  // which a float holds exactly.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(dest.ProcessSample32(0.0f), source.ProcessSample64(0.0)) << i;
}

TEST(DelayLineFractional, HermiteInterpolationOfTheHistory) {
  // At the midpoint the cubic is (9 * (-1.2 + 2.5) - (0.3 + 0.7)) / 16 = 10.7 / 16 = 0.66875. A
  // fraction of 0 gives the second point.
  EXPECT_DOUBLE_EQ(HermiteInterpolate(0.3, -1.2, 2.5, 0.7, 0.5), 0.66875);
  EXPECT_EQ(HermiteInterpolate(0.3, -1.2, 2.5, 0.7, 0.0), -1.2);
  EXPECT_NEAR(HermiteInterpolate(0.3f, -1.2f, 2.5f, 0.7f, 0.5f), 0.66875f, 1e-6f);
}

TEST(DelayLineFractional, WholeLengthsDelayExactly) {
  TDelayLineFractional64 line(3.0);
  TDelayLineFractional32 single(3.0);
  std::vector<double> out;
  for (int i = 0; i < 8; ++i) {
    out.push_back(line.ProcessSample64(i + 1.0));
    EXPECT_EQ(single.ProcessSample32(i + 1.0f), static_cast<float>(out.back()));
  }
  EXPECT_EQ(out, (std::vector<double>{0, 0, 0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(line.GetFractionalBufferSize(), 3.0);
}

TEST(DelayLineFractional, FractionInterpolatesBetweenNeighbours) {
  TDelayLineFractional64 line(2.25);
  EXPECT_EQ(line.GetBufferSize(), 2);
  EXPECT_EQ(line.GetFractional(), 0.25);
  EXPECT_EQ(line.GetFractionalBufferSize(), 2.25);
  // A ramp is reproduced exactly by the cubic: delayed by 2.25 samples.
  double y = 0.0;
  // Twenty steps are enough to flush the initial zeros, which are not part of the ramp, out of the
  // history.
  for (int i = 0; i < 20; ++i) y = line.ProcessSample64(static_cast<double>(i));
  EXPECT_NEAR(y, 19.0 - 2.25, 1e-12);
  line.SetFractionalBufferSize(4.5);
  EXPECT_EQ(line.GetBufferSize(), 4);
  EXPECT_EQ(line.GetFractional(), 0.5);
  EXPECT_THROW(line.SetFractionalBufferSize(-1.0), EAssertionFailed);
  EXPECT_THROW(TDelayLineFractional32(-0.5), EAssertionFailed);
}

TEST(DelayLineFractional, LengthsAreLimitedAndNaNIsRefused) {
  constexpr double kMax = TCustomDelayLineFractional::kMaxFractionalBufferSize;
  TDelayLineFractional32 line(3.5);
  // Converting any of the last three to a 32-bit integer without limiting it first would be
  // undefined behaviour.
  for (double length : {kMax + 0.5, 2147483648.0, 1e300, std::numeric_limits<double>::infinity()}) {
    line.SetFractionalBufferSize(length);
    EXPECT_EQ(line.GetBufferSize(), 16777216) << length;
    EXPECT_EQ(line.GetFractionalBufferSize(), kMax) << length;
  }
  EXPECT_EQ(line.ProcessSample32(1.0f), 0.0f);
  EXPECT_EQ(TDelayLineFractional32(4e9).GetBufferSize(), 16777216);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_THROW(line.SetFractionalBufferSize(nan), EAssertionFailed);
  // A refused NaN leaves the earlier length in place.
  EXPECT_EQ(line.GetFractionalBufferSize(), kMax);
  EXPECT_THROW(TDelayLineFractional32{nan}, EAssertionFailed);
}

TEST(DelayLineFractional, ResetKeepsTheHistory) {
  TDelayLineFractional32 line(1.5);
  for (float x : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f}) line.ProcessSample32(x);
  const auto history = line.History();
  line.Reset();
  EXPECT_EQ(line.History(), history);
  EXPECT_EQ(line.GetBufferPos(), 0);
}

}  // namespace
}  // namespace kiv
