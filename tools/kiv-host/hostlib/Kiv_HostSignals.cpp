#include "kiv-host/hostlib/Kiv_HostSignals.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kiv {

std::vector<double> GenerateNoise(std::size_t frames, double amplitude, std::uint32_t seed) {
  std::vector<double> out(frames);
  std::uint32_t state = seed ? seed : 0x9E3779B9u;  // xorshift32 must not start at 0
  for (auto& sample : out) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    sample = amplitude * (static_cast<double>(state) / 2147483648.0 - 1.0);
  }
  return out;
}

std::vector<double> GenerateLogSweep(std::size_t frames, double sampleRate, double startHz, double endHz,
                                     double amplitude) {
  std::vector<double> out(frames);
  if (frames == 0) return out;
  const double duration = static_cast<double>(frames) / sampleRate;
  const double rate = std::log(endHz / startHz);
  // Phase of an exponential sweep: 2 pi f0 T / ln(f1/f0) * (e^(t/T ln(f1/f0)) - 1)
  const double k = 2.0 * std::numbers::pi * startHz * duration / rate;
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / sampleRate;
    out[i] = amplitude * std::sin(k * (std::exp(t / duration * rate) - 1.0));
  }
  return out;
}

std::vector<double> GenerateSine(std::size_t frames, double sampleRate, double hz, double amplitude) {
  std::vector<double> out(frames);
  const double step = 2.0 * std::numbers::pi * hz / sampleRate;
  for (std::size_t i = 0; i < frames; ++i) out[i] = amplitude * std::sin(step * static_cast<double>(i));
  return out;
}

std::vector<double> GenerateSquare(std::size_t frames, double sampleRate, double hz, double amplitude) {
  std::vector<double> out(frames);
  const double period = sampleRate / hz;
  for (std::size_t i = 0; i < frames; ++i)
    out[i] = std::fmod(static_cast<double>(i), period) < period / 2 ? amplitude : -amplitude;
  return out;
}

void ApplyFades(std::vector<double>& signal, std::size_t fadeFrames) {
  fadeFrames = std::min(fadeFrames, signal.size() / 2);
  for (std::size_t i = 0; i < fadeFrames; ++i) {
    const double gain = 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) / fadeFrames);
    signal[i] *= gain;
    signal[signal.size() - 1 - i] *= gain;
  }
}

}  // namespace kiv
