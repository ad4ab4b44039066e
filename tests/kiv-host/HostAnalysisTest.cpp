// Gain measurement and the generated signals it is fed with.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "common/Kiv_Exception.h"
#include "kiv-host/hostlib/Kiv_HostAnalysis.h"
#include "kiv-host/hostlib/Kiv_HostSignals.h"

namespace kiv {
namespace {

constexpr double kRate = 44100.0;

TEST(HostAnalysis, MeasuresAGainAndALowPassAgainstTheirClosedForms) {
  // Four seconds of noise, which feeds all the measured frequencies at once.
  const std::vector<double> input = GenerateNoise(4 * 44100, 0.5);
  // y[n] = a y[n-1] + (1 - a) x[n], delayed by 7 samples: |H| = (1-a) / |1 - a e^-jw|.
  const double a = 0.9;
  std::vector<double> output(input.size(), 0.0);
  double state = 0.0;
  for (std::size_t i = 0; i < input.size(); ++i) {
    state = a * state + (1 - a) * input[i];
    // The bound drops the last 7 states, which keeps output as long as input.
    if (i + 7 < output.size()) output[i + 7] = state;
  }
  const std::vector<double> frequencies = OctaveFrequencies(kRate);
  const std::vector<double> gains = MeasureGainDb(input, output, kRate, frequencies);
  for (std::size_t k = 0; k < frequencies.size(); ++k) {
    const double w = 2 * std::numbers::pi * frequencies[k] / kRate;
    // The delay shifts only the phase, so it has no term here. At w = 0 the fraction is 0.1 / 0.1,
    // or 0 dB.
    const double expected = 20 * std::log10((1 - a) / std::sqrt(1 - 2 * a * std::cos(w) + a * a));
    EXPECT_NEAR(gains[k], expected, 0.2) << frequencies[k];
  }

  std::vector<double> half(input);
  for (double& s : half) s *= 0.5;
  // Halving is 20 * log10(0.5) = -6.0206 dB at every frequency, so the tolerance can be far
  // tighter than for the filter.
  for (double gain : MeasureGainDb(input, half, kRate, frequencies)) EXPECT_NEAR(gain, -6.0206, 1e-6);
}

TEST(HostAnalysis, HandlesSilenceAndShortSignals) {
  const std::vector<double> silence(20000, 0.0), noise = GenerateNoise(20000, 0.5);
  for (double gain : MeasureGainDb(noise, silence, kRate, {1000.0})) EXPECT_TRUE(std::isinf(gain));
  // Silence on either side has no finite gain in decibels, whichever of the two signals it is.
  for (double gain : MeasureGainDb(silence, noise, kRate, {1000.0})) EXPECT_TRUE(std::isinf(gain));
  // Three samples still give one result per requested frequency; its value is left open. Unequal
  // lengths throw instead.
  EXPECT_EQ(MeasureGainDb({1, 2, 3}, {1, 2, 3}, kRate, {1000.0}).size(), 1u);
  EXPECT_THROW(MeasureGainDb({1, 2}, {1}, kRate, {1000.0}), Exception);
}

TEST(HostAnalysis, GeneratesBoundedRepeatableSignals) {
  const std::vector<double> noise = GenerateNoise(10000, 0.25, 3);
  EXPECT_EQ(noise, GenerateNoise(10000, 0.25, 3));
  EXPECT_LE(PeakAbs(noise), 0.25);
  // The lower bound shows that the noise really uses the amplitude asked for.
  EXPECT_GT(PeakAbs(noise), 0.24);
  std::vector<double> sweep = GenerateLogSweep(44100, kRate, 20, 20000, 0.5);
  ApplyFades(sweep, 441);
  EXPECT_EQ(sweep.front(), 0.0);
  EXPECT_LT(std::fabs(sweep.back()), 1e-3);
  EXPECT_LE(PeakAbs(sweep), 0.5);
  EXPECT_EQ(OctaveFrequencies(44100).back(), 16000.0);
  // At 8000 Hz the next octave, 4000, would lie exactly on half the rate and is left out. At 44100
  // the next one, 32000, is beyond 22050.
  EXPECT_EQ(OctaveFrequencies(8000).back(), 2000.0);
  EXPECT_FALSE(AllFinite({0.0, NAN}));
}

}  // namespace
}  // namespace kiv
