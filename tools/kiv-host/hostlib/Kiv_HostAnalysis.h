#pragma once
// Measurements on processed audio: the gain of a system at given frequencies,
// estimated from its noise input and output.

#include <vector>

namespace kiv {

// The octave centre frequencies 31.25 Hz .. 16 kHz (1 kHz times powers of two)
// that lie below 0.45 times the sample rate.
std::vector<double> OctaveFrequencies(double SampleRate);

// Gain in dB of the system that turned Input into Output, at each frequency:
// |sum Y X*| / sum |X|^2 over Hann-windowed segments (a Welch-style estimate
// that tolerates latency far below the segment length and uncorrelated noise).
// Input and Output must be equally long; frequencies are snapped to DFT bins.
std::vector<double> MeasureGainDb(const std::vector<double>& Input, const std::vector<double>& Output,
                                  double SampleRate, const std::vector<double>& Frequencies,
                                  std::size_t SegmentFrames = 16384);

double PeakAbs(const std::vector<double>& Signal);
bool AllFinite(const std::vector<double>& Signal);

}  // namespace kiv
