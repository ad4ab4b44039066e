#pragma once
// Generated test signals: the demo's input, the benchmark's blocks and
// fixtures for tests. All are mono, 64-bit, at a given sample rate.

#include <cstdint>
#include <vector>

namespace kiv {

// White noise, uniform in [-Amplitude, Amplitude), from a fixed seed so runs repeat.
std::vector<double> GenerateNoise(std::size_t Frames, double Amplitude, std::uint32_t Seed = 1);

// Exponential sine sweep from StartHz to EndHz over Frames samples.
std::vector<double> GenerateLogSweep(std::size_t Frames, double SampleRate, double StartHz, double EndHz,
                                     double Amplitude);

std::vector<double> GenerateSine(std::size_t Frames, double SampleRate, double Hz, double Amplitude);

// A full-scale-style square wave (the loud phase of the benchmark).
std::vector<double> GenerateSquare(std::size_t Frames, double SampleRate, double Hz, double Amplitude);

// Applies raised-cosine fades of Frames samples at both ends (avoids clicks).
void ApplyFades(std::vector<double>& Signal, std::size_t FadeFrames);

}  // namespace kiv
