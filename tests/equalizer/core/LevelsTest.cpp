// Noise generator, peak follower and meter conversion.
#include <gtest/gtest.h>

#include <cmath>

#include "equalizer/core/QuennetEqualizerLevels.h"
#include "equalizer/core/QuennetEqualizerPath.h"

#include <limits>
#include <vector>

namespace kiv {
namespace {

TEST(EqFastRandom, FollowsTheCongruentialSequence) {
  std::uint32_t seed = 0;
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
  EXPECT_EQ(peak, 0.5f * 0.9999899864196777f);
  FollowPeak(peak, 1.0);
  for (int i = 0; i < 1000; ++i) FollowPeak(peak, 0.0);
  EXPECT_NEAR(PeakToDecibel(peak), -0.087, 0.005);  // 1000 samples of 0.000087 dB
}

float Released(float Peak, int Steps) {
  for (int i = 0; i < Steps; ++i) Peak *= kPeakRelease;
  return Peak;
}

std::uint32_t BitsOf(float X) { return std::bit_cast<std::uint32_t>(X); }

// A span of Span steps from Peak, released from the bits where it may be
// (Largest: the span's largest magnitude), else stepped as a span with no
// new peak; whether it was released.
template <int Span>
bool ReleaseSpan(float Peak, double Largest, std::uint32_t& Bits) {
  TPeakSpans<Span> spans(Peak);
  const bool taken = !(Largest > static_cast<double>(spans.SpanLowest()));
  if (taken) spans.Release(Span);
  Bits = spans.Bits;
  return taken;
}

TEST(EqPeakFollower, ReleaseFromTheBitsIsTheSteppedOne) {
  // One step from every peak of a binade.
  int taken = 0;
  for (std::uint32_t bits = 0x3F800000u; bits < 0x40000000u; ++bits) {
    std::uint32_t released = 0;
    if (!ReleaseSpan<1>(std::bit_cast<float>(bits), 0.0, released)) continue;
    ++taken;
    ASSERT_EQ(released, BitsOf(std::bit_cast<float>(bits) * kPeakRelease)) << bits;
  }
  EXPECT_GT(taken, 0x7F0000);  // all but the binade's bottom
  // Spans: taken where the step stays and no sample exceeds the lowest peak
  // of the span, refused at a binade, a change of the step, a new peak.
  struct TCase {
    float Peak;
    int Steps;
    bool (*Span)(float, double, std::uint32_t&);
    double Largest;
    bool Taken;
  };
  const float below = Released(1.9999999f, 15);  // the peak before the 16th step
  for (const TCase& c : std::vector<TCase>{{1.0f, 16, &ReleaseSpan<16>, 0.0, false},
                                           {std::nextafter(1.0f, 2.0f), 1, &ReleaseSpan<1>, 0.0, false},
                                           {1.9999999f, 16, &ReleaseSpan<16>, 0.0, true},
                                           {1.9999999f, 16, &ReleaseSpan<16>, below, true},
                                           {1.9999999f, 16, &ReleaseSpan<16>, std::nextafter(below, 2.0f), false},
                                           {0.5f * 1.9999999f, 16, &ReleaseSpan<16>, 0.0, true},
                                           {1e-8f, 16, &ReleaseSpan<16>, 0.0, true},
                                           {1.2345f, 16, &ReleaseSpan<16>, 1.0, true},
                                           {1.9999999f, 5000, &ReleaseSpan<5000>, 0.0, false},
                                           {0.0f, 16, &ReleaseSpan<16>, 0.0, false},
                                           {1e-40f, 16, &ReleaseSpan<16>, 0.0, false},
                                           {std::numeric_limits<float>::infinity(), 16, &ReleaseSpan<16>, 0.0, false},
                                           {-0.5f, 16, &ReleaseSpan<16>, 0.0, false}}) {
    std::uint32_t released = 0;
    EXPECT_EQ(c.Span(c.Peak, c.Largest, released), c.Taken) << c.Peak << " " << c.Steps << " " << c.Largest;
    EXPECT_EQ(released, BitsOf(c.Taken ? Released(c.Peak, c.Steps) : c.Peak)) << c.Peak << " " << c.Steps;
  }
  // Every span along a long release, through changes of the step and a
  // binade, on one follower that steps (and rebases) where it must.
  TPeakSpans<16> spans(1.7f);
  float stepped = 1.7f;
  int released = 0;
  for (int span = 0; span < 4000; ++span) {
    if (spans.SpanLowest() >= 0.0f) {
      spans.Release(16);
      ++released;
    } else {
      spans.Bits = BitsOf(Released(spans.Peak(), 16));
      spans.Rebase();
    }
    stepped = Released(stepped, 16);
    ASSERT_EQ(spans.Bits, BitsOf(stepped)) << span;
  }
  EXPECT_LT(stepped, 0.9f);
  EXPECT_GT(released, 3900);
}

template <class TA, class TB>
void ExpectPathPeaksStep() {
  // Quiet spans, bursts, a NaN and a tail shorter than a span; the two
  // followers on different signals.
  std::vector<TA> a(1000);
  std::vector<TB> b(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    a[i] = static_cast<TA>((i % 300 < 40 ? 0.9 : 0.05) * std::sin(0.37 * static_cast<double>(i)));
    b[i] = static_cast<TB>((i % 170 < 20 ? 0.7 : 0.1) * std::sin(0.05 * static_cast<double>(i)));
  }
  a[500] = std::numeric_limits<TA>::quiet_NaN();
  for (float start : {0.0f, 0.3f, 1.0f}) {
    float steppedA = start, steppedB = start / 2, fastA = start, fastB = start / 2;
    for (std::size_t i = 0; i < a.size(); ++i) {
      FollowPeak(steppedA, std::fabs(static_cast<double>(a[i])));
      FollowPeak(steppedB, std::fabs(static_cast<double>(b[i])));
    }
    PathPeaks(a.data(), fastA, b.data(), fastB, static_cast<int>(a.size()));
    EXPECT_EQ(BitsOf(fastA), BitsOf(steppedA)) << start;
    EXPECT_EQ(BitsOf(fastB), BitsOf(steppedB)) << start;
  }
}

TEST(EqPeakFollower, SpansFollowAsSampleBySample) {
  ExpectPathPeaksStep<double, float>();
  ExpectPathPeaksStep<double, double>();
}

TEST(EqPeakLevel, FastLogMatchesDecibels) {
  EXPECT_NEAR(PeakToDecibel(1.0f), 0.0f, 1e-5);
  EXPECT_NEAR(PeakToDecibel(0.5f), -6.0205f, 1e-4);
  EXPECT_NEAR(FastLog2Single(0.5f), -1.0f, 1e-5);
  for (float p : {1e-6f, 0.001f, 0.3f, 2.0f, 100.0f}) EXPECT_NEAR(PeakToDecibel(p), 20.0 * std::log10(p), 0.05) << p;
}

}  // namespace
}  // namespace kiv
