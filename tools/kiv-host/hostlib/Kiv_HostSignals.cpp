/*
 * Computes test signals sample by sample into new vectors, each from its frame index except the
 * noise, which carries a generator state along. ApplyFades instead changes a signal in place.
 */
#include "kiv-host/hostlib/Kiv_HostSignals.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kiv {

std::vector<double> GenerateNoise(std::size_t Frames, double Amplitude, std::uint32_t Seed) {
  std::vector<double> out(Frames);
  std::uint32_t state = Seed ? Seed : 0x9E3779B9u;  // xorshift32 must not start at 0
  for (auto& sample : out) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // The state is never 0, and dividing by 2^31 maps it into -1 to 1. Seed 1 gives state 270369
    // first, so about -0.99987 times Amplitude.
    sample = Amplitude * (static_cast<double>(state) / 2147483648.0 - 1.0);
  }
  return out;
}

std::vector<double> GenerateLogSweep(std::size_t Frames, double SampleRate, double StartHz, double EndHz,
                                     double Amplitude) {
  std::vector<double> out(Frames);
  if (Frames == 0) return out;
  const double duration = static_cast<double>(Frames) / SampleRate;
  // Used as a divisor below, so the two frequencies must differ, and both must be positive. From
  // 20 to 20000 Hz it is ln 1000, about 6.9.
  const double rate = std::log(EndHz / StartHz);
  // Phase of an exponential sweep: 2 pi f0 T / ln(f1/f0) * (e^(t/T ln(f1/f0)) - 1)
  const double k = 2.0 * std::numbers::pi * StartHz * duration / rate;
  for (std::size_t i = 0; i < Frames; ++i) {
    const double t = static_cast<double>(i) / SampleRate;
    out[i] = Amplitude * std::sin(k * (std::exp(t / duration * rate) - 1.0));
  }
  return out;
}

std::vector<double> GenerateSine(std::size_t Frames, double SampleRate, double Hz, double Amplitude) {
  std::vector<double> out(Frames);
  const double step = 2.0 * std::numbers::pi * Hz / SampleRate;
  for (std::size_t i = 0; i < Frames; ++i) out[i] = Amplitude * std::sin(step * static_cast<double>(i));
  return out;
}

std::vector<double> GenerateSquare(std::size_t Frames, double SampleRate, double Hz, double Amplitude) {
  std::vector<double> out(Frames);
  // At 44100 Hz, 441 Hz has a period of 100 frames: 50 positive, then 50 negative.
  const double period = SampleRate / Hz;
  for (std::size_t i = 0; i < Frames; ++i)
    out[i] = std::fmod(static_cast<double>(i), period) < period / 2 ? Amplitude : -Amplitude;
  return out;
}

void ApplyFades(std::vector<double>& Signal, std::size_t FadeFrames) {
  // Half the length at most, so the two fades never overlap.
  FadeFrames = std::min(FadeFrames, Signal.size() / 2);
  for (std::size_t i = 0; i < FadeFrames; ++i) {
    const double gain = 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) / FadeFrames);
    Signal[i] *= gain;
    Signal[Signal.size() - 1 - i] *= gain;
  }
}

}  // namespace kiv
