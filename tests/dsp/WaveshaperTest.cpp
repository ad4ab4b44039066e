/*
 * Tests a waveshaper whose curve is a sum of Chebyshev polynomials, one gain per harmonic. The
 * checks use the rule that the polynomial of degree n turns cos(t) into cos(n * t), along with
 * coefficients worked out by hand. Gain index 0 belongs to the first harmonic, so index h always
 * means degree h + 1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dsp/Kiv_DspWaveshaper.h"

namespace kiv {
namespace {

// The order must be set first: gain indices are checked against it, and changing it resets the
// first gain to 1.
void SetGains(TChebyshevWaveshaper& Shaper, std::initializer_list<double> Gains) {
  Shaper.SetOrder(static_cast<std::int32_t>(Gains.size()));
  std::int32_t i = 0;
  for (double g : Gains) Shaper.SetHarmonicGain(i++, g);
}

TEST(ChebyshevWaveshaper, NewShaperIsTheIdentity) {
  TChebyshevWaveshaper shaper;
  EXPECT_EQ(shaper.GetOrder(), 1);
  for (double x : {-2.0, -0.3, 0.0, 0.7, 5.0}) EXPECT_EQ(shaper.ProcessSample64(x), x);
}

TEST(ChebyshevWaveshaper, PublishedCoefficientsAndValues) {
  TChebyshevWaveshaper low;
  low.SetOrder(3);
  low.SetHarmonicGain(1, 1e-4);
  low.SetHarmonicGain(2, 1e-5);
  low.SetInverted(2, true);
  EXPECT_EQ(low.GetHarmonicGain(2), -1e-5);
  // The sum is x + 1e-4 * (2x^2 - 1) - 1e-5 * (4x^3 - 3x). Collecting powers gives, for x, 1 +
  // 3e-5 = 1.00003.
  const double expected[] = {-1e-4, 1.00003, 2e-4, -4e-5};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(low.GetChebyshevCoefficient(k), expected[k], 1e-15) << k;
  EXPECT_NEAR(low.ProcessSample64(1.0), 1.00009, 1e-14);
  EXPECT_NEAR(low.ProcessSample64(0.7), 0.70000528, 1e-12);

  TChebyshevWaveshaper high;
  high.SetOrder(11);
  const double gains[] = {0.5, 0, 0.25, -0.1, 0.3, 0, 0, 0, 0, 0.7, 0.2};
  for (int h = 0; h < 11; ++h) high.SetHarmonicGain(h, gains[h]);
  // For the constant term only even degrees count: degree 4 adds -0.1 * 1 and degree 10 adds 0.7 *
  // -1, which makes -0.8.
  const double first[] = {-0.8, -0.95, 35.8, 39, -280.8};
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(high.GetChebyshevCoefficient(k), first[k], 1e-9) << k;
  EXPECT_NEAR(high.ProcessSample64(0.7), -0.159324568576, 1e-9);
}

TEST(ChebyshevWaveshaper, CosineInputYieldsTheHarmonics) {
  TChebyshevWaveshaper shaper;
  SetGains(shaper, {0.8, -0.3, 0.0, 0.15, 0.05, 0.0, 0.0, 0.02, 0.0, 0.01, 0.0, 0.0, 0.0, 0.004});
  for (double theta = 0.0; theta < 6.3; theta += 0.1) {
    double expected = 0.0;
    // Index h drives harmonic h + 1, hence the shift in the cosine.
    for (int h = 0; h < shaper.GetOrder(); ++h) expected += shaper.GetHarmonicGain(h) * std::cos((h + 1) * theta);
    EXPECT_NEAR(shaper.ProcessSample64(std::cos(theta)), expected, 1e-9) << theta;
  }
  double block[2] = {std::cos(0.4), std::cos(1.1)};
  shaper.ProcessBlock64(block, 2);
  EXPECT_EQ(block[1], shaper.ProcessSample64(std::cos(1.1)));
}

TEST(ChebyshevWaveshaper, OrderRules) {
  TChebyshevWaveshaper shaper;
  shaper.SetOrder(0);
  EXPECT_EQ(shaper.GetOrder(), 1);
  EXPECT_EQ(shaper.GetHarmonicGain(0), 1.0);
  SetGains(shaper, {0.5, 0.2});
  int calls = 0;
  shaper.SetOnChange([&](TNotifiablePersistent*) { ++calls; });
  shaper.SetOrder(2);  // unchanged: gains kept
  EXPECT_EQ(shaper.GetHarmonicGain(0), 0.5);
  EXPECT_EQ(calls, 0);
  // A new order sets the first gain back to 1, keeps the other existing gains and starts the added
  // ones at 0.
  shaper.SetOrder(4);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(shaper.GetHarmonicGain(0), 1.0);
  EXPECT_EQ(shaper.GetHarmonicGain(1), 0.2);
  EXPECT_EQ(shaper.GetHarmonicGain(3), 0.0);
  shaper.SetHarmonicGain(3, 0.1);
  EXPECT_EQ(calls, 1);  // gains do not notify
  // Orders are clamped to 1..24.
  shaper.SetOrder(30);
  EXPECT_EQ(shaper.GetOrder(), 24);
  // T24 has integer coefficients up to 2^23: still exact.
  EXPECT_EQ(ChebyshevPolynomialCoefficient(24, 24), 8388608.0);
  // The constant term of an even degree n is +1 or -1 by the parity of n / 2; 12 is even, so it is
  // +1.
  EXPECT_EQ(ChebyshevPolynomialCoefficient(24, 0), 1.0);
}

TEST(ChebyshevWaveshaper, IndexChecks) {
  TChebyshevWaveshaper shaper;
  shaper.SetOrder(3);
  // Order 3 has gains 0..2 but coefficients 0..3, because of the constant term, so index 3 is
  // valid here and 4 is not.
  EXPECT_NO_THROW(shaper.GetChebyshevCoefficient(3));
  // The plus turns each lambda into a plain function pointer, which gives the list a single
  // element type.
  for (auto access : {+[](TChebyshevWaveshaper& S) { S.GetHarmonicGain(3); },
                      +[](TChebyshevWaveshaper& S) { S.SetHarmonicGain(3, 1.0); },
                      +[](TChebyshevWaveshaper& S) { S.SetInverted(-1, true); },
                      +[](TChebyshevWaveshaper& S) { S.GetChebyshevCoefficient(4); }}) {
    try {
      access(shaper);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      const std::string text = e.what();
      EXPECT_TRUE(text == "Index out of bounds (3)" || text == "Index out of bounds (-1)" ||
                  text == "Index out of bounds (4)")
          << text;
    }
  }
}

TEST(ChebyshevWaveshaper, AssignCopiesTheCurve) {
  TChebyshevWaveshaper source;
  SetGains(source, {0.9, 0.1, -0.05});
  TChebyshevWaveshaper dest;
  dest.Assign(source);
  EXPECT_EQ(dest.GetOrder(), 3);
  EXPECT_EQ(dest.GetHarmonicGain(2), -0.05);
  // Equal output shows that the polynomial's coefficients match too, not just the gains.
  EXPECT_EQ(dest.ProcessSample64(0.6), source.ProcessSample64(0.6));
}

}  // namespace
}  // namespace kiv
