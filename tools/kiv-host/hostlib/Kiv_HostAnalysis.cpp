/*
 * Estimates a system's gain from its input and output signals and offers two simple checks on a
 * signal. MeasureGainDb cuts both signals into the same half-overlapping segments, has Bin compute
 * one frequency of each, and sums over the segments before it takes the ratio. Nothing is kept
 * between calls.
 */
#include "kiv-host/hostlib/Kiv_HostAnalysis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "common/Kiv_Exception.h"

namespace kiv {

std::vector<double> OctaveFrequencies(double sampleRate) {
  std::vector<double> result;
  for (int k = -5; k <= 4; ++k) {
    // Ten candidates from k = -5 to 4. At 22050 Hz the limit is 9922.5 Hz, so 16 kHz drops out and
    // 8 kHz stays.
    const double f = 1000.0 * std::ldexp(1.0, k);
    if (f < 0.45 * sampleRate) result.push_back(f);
  }
  return result;
}

namespace {

// One DFT bin of a windowed segment, by direct summation with a rotating phasor.
std::complex<double> Bin(const double* x, const std::vector<double>& window, std::size_t bin) {
  const std::size_t n = window.size();
  const std::complex<double> step = std::polar(1.0, -2.0 * std::numbers::pi * bin / n);
  std::complex<double> phasor = 1.0, sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    sum += x[i] * window[i] * phasor;
    phasor *= step;
    if ((i & 1023) == 1023) phasor /= std::abs(phasor);  // keep the phasor on the unit circle
  }
  return sum;
}

}  // namespace

std::vector<double> MeasureGainDb(const std::vector<double>& input, const std::vector<double>& output,
                                  double sampleRate, const std::vector<double>& frequencies,
                                  std::size_t segmentFrames) {
  KIV_ASSERT(input.size() == output.size());
  segmentFrames = std::min(segmentFrames, input.size());
  // Minus infinity marks a frequency without a result, and all of them when fewer than 64 frames
  // are given.
  std::vector<double> result(frequencies.size(), -INFINITY);
  if (segmentFrames < 64) return result;

  std::vector<double> window(segmentFrames);
  for (std::size_t i = 0; i < segmentFrames; ++i)
    window[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / segmentFrames);

  const std::size_t hop = segmentFrames / 2;
  for (std::size_t f = 0; f < frequencies.size(); ++f) {
    // At 48 kHz with 16384 frames, 1000 Hz gives 341.33 and so bin 341, which is really about 999
    // Hz.
    const auto bin = static_cast<std::size_t>(std::lround(frequencies[f] * segmentFrames / sampleRate));
    std::complex<double> cross = 0.0;
    double power = 0.0;
    // Frames at the end that do not fill a segment are left out.
    for (std::size_t start = 0; start + segmentFrames <= input.size(); start += hop) {
      const auto x = Bin(input.data() + start, window, bin);
      const auto y = Bin(output.data() + start, window, bin);
      // Summed as a complex number so that output unrelated to the input, whose phase varies
      // between segments, tends to cancel.
      cross += y * std::conj(x);
      power += std::norm(x);
    }
    // Skips silence, which would divide by zero or take the log of zero. Output at half the input
    // gives a ratio of 0.5, or -6.02 dB.
    if (power > 0.0 && std::abs(cross) > 0.0) result[f] = 20.0 * std::log10(std::abs(cross) / power);
  }
  return result;
}

// Returns 0 for an empty signal. A NaN loses the comparison and is passed over, so AllFinite has
// to look for those.
double PeakAbs(const std::vector<double>& signal) {
  double peak = 0.0;
  for (double s : signal) peak = std::max(peak, std::fabs(s));
  return peak;
}

bool AllFinite(const std::vector<double>& signal) {
  return std::all_of(signal.begin(), signal.end(), [](double s) { return std::isfinite(s); });
}

}  // namespace kiv
