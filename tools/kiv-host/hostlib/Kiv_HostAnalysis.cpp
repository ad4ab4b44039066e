/*
 * Estimates a system's gain from the signal that went in and the one that came out, and checks
 * signals for peak level and non-finite samples. MeasureGainDb slides a window over both signals,
 * takes one DFT bin of each segment through Bin and relates the summed cross-spectrum to the
 * input's power. OctaveFrequencies yields a frequency list that can be handed to it.
 */
#include "kiv-host/hostlib/Kiv_HostAnalysis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "common/Kiv_Exception.h"

namespace kiv {

std::vector<double> OctaveFrequencies(double SampleRate) {
  std::vector<double> result;
  for (int k = -5; k <= 4; ++k) {
    const double f = 1000.0 * std::ldexp(1.0, k);
    // At 8000 Hz the limit is 3600 Hz, so 2000 Hz is the last one kept; at 44100 Hz it is 19845 Hz
    // and all ten stay.
    if (f < 0.45 * SampleRate) result.push_back(f);
  }
  return result;
}

namespace {

// One DFT bin of a windowed segment, by direct summation with a rotating phasor.
std::complex<double> Bin(const double* X, const std::vector<double>& Window, std::size_t Bin) {
  const std::size_t n = Window.size();
  const std::complex<double> step = std::polar(1.0, -2.0 * std::numbers::pi * Bin / n);
  std::complex<double> phasor = 1.0, sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    sum += X[i] * Window[i] * phasor;
    phasor *= step;
    if ((i & 1023) == 1023) phasor /= std::abs(phasor);  // keep the phasor on the unit circle
  }
  return sum;
}

}  // namespace

std::vector<double> MeasureGainDb(const std::vector<double>& Input, const std::vector<double>& Output,
                                  double SampleRate, const std::vector<double>& Frequencies,
                                  std::size_t SegmentFrames) {
  KIV_ASSERT(Input.size() == Output.size());
  SegmentFrames = std::min(SegmentFrames, Input.size());
  // Minus infinity stays where nothing could be measured: too few frames, or no energy in the bin.
  std::vector<double> result(Frequencies.size(), -INFINITY);
  if (SegmentFrames < 64) return result;

  std::vector<double> window(SegmentFrames);
  for (std::size_t i = 0; i < SegmentFrames; ++i)
    window[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / SegmentFrames);

  const std::size_t hop = SegmentFrames / 2;
  for (std::size_t f = 0; f < Frequencies.size(); ++f) {
    // The nearest bin is used: 1000 Hz at 48000 Hz with 16384 frames gives 341.33, so bin 341,
    // about 999 Hz.
    const auto bin = static_cast<std::size_t>(std::lround(Frequencies[f] * SegmentFrames / SampleRate));
    std::complex<double> cross = 0.0;
    double power = 0.0;
    for (std::size_t start = 0; start + SegmentFrames <= Input.size(); start += hop) {
      const auto x = Bin(Input.data() + start, window, bin);
      const auto y = Bin(Output.data() + start, window, bin);
      // The conjugate leaves only the phase difference between output and input, so related
      // segments add up while unrelated noise tends to cancel.
      cross += y * std::conj(x);
      power += std::norm(x);
    }
    if (power > 0.0 && std::abs(cross) > 0.0) result[f] = 20.0 * std::log10(std::abs(cross) / power);
  }
  return result;
}

double PeakAbs(const std::vector<double>& Signal) {
  double peak = 0.0;
  // A NaN sample loses the comparison and is passed over, so the peak alone does not reveal one;
  // AllFinite does.
  for (double s : Signal) peak = std::max(peak, std::fabs(s));
  return peak;
}

bool AllFinite(const std::vector<double>& Signal) {
  return std::all_of(Signal.begin(), Signal.end(), [](double S) { return std::isfinite(S); });
}

}  // namespace kiv
