#include "framework/Kiv_ProcessRandom.h"

#include <atomic>
#include <chrono>
#include <random>

namespace kiv {

namespace {

constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ull;

std::atomic<std::uint64_t> gState{kGolden};

// SplitMix64: the state advances by a constant, so one fetch_add makes the
// step atomic; the output is a bijective mix of the new state.
std::uint64_t Next() {
  std::uint64_t z = gState.fetch_add(kGolden, std::memory_order_relaxed) + kGolden;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::uint64_t EntropySeed() {
  std::uint64_t seed = static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
  try {
    std::random_device device;
    seed ^= (static_cast<std::uint64_t>(device()) << 32) | device();
  } catch (...) {
    // No entropy source: the clock alone has to do.
  }
  return seed;
}

}  // namespace

void Randomize() { SetRandSeed(EntropySeed()); }

void SetRandSeed(std::uint64_t Seed) { gState.store(Seed, std::memory_order_relaxed); }

std::uint32_t Random(std::uint32_t Range) { return static_cast<std::uint32_t>(((Next() >> 32) * Range) >> 32); }

double RandomFloat() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

}  // namespace kiv
