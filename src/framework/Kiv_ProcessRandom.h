#pragma once
// The process-wide pseudo-random generator offered to plug-in code. Every
// module's construction seeds it afresh from the clock and the system's
// entropy source. Any thread, the audio thread included: one lock-free
// atomic step per number, no allocation. Not for cryptography.

#include <cstdint>

namespace kiv {

// Seeds from the clock and the system's entropy source.
void Randomize();
// Seeds with a fixed value, for reproducible sequences.
void SetRandSeed(std::uint64_t Seed);

// A number in [0, Range); 0 when Range is 0.
std::uint32_t Random(std::uint32_t Range);
// A number in [0, 1).
double RandomFloat();

}  // namespace kiv
