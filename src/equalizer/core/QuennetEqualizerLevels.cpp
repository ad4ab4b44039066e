/*
 * Shares one atomic seed across the process; when blocks overlap, the last store wins.
 */
#include "equalizer/core/QuennetEqualizerLevels.h"

#include <atomic>
#include <chrono>

namespace kiv {
namespace {

std::uint32_t TimeSeed() {
  auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
  // Made unsigned first, so a negative count cannot leave a negative remainder.
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ticks) % 2147483647u);
}

std::atomic<std::uint32_t> gSeed{TimeSeed()};

}  // namespace

// Relaxed order is enough, as the seed publishes no other data.
std::uint32_t LoadFastRandomSeed() { return gSeed.load(std::memory_order_relaxed); }

void StoreFastRandomSeed(std::uint32_t Seed) { gSeed.store(Seed, std::memory_order_relaxed); }

}  // namespace kiv
