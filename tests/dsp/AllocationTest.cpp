// Setting changes and processing must not allocate: counts every operator new
// of this test binary while a scope is armed.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "dsp/Kiv_DspDelayLines.h"
#include "dsp/Kiv_DspFilterBasics.h"
#include "dsp/Kiv_DspFilterButterworth.h"
#include "dsp/Kiv_DspUpDownsampling.h"
#include "dsp/Kiv_DspWaveshaper.h"

namespace {
// Arming flag and counter are atomic because the replaced operator new runs for the whole binary,
// on whichever thread allocates.
std::atomic<bool> gCounting{false};
std::atomic<int> gAllocations{0};
}  // namespace

// Throwing new built on malloc; the default array form forwards here, so growing vectors and new[]
// are counted too. A request for 0 bytes asks malloc for 1, since malloc(0) may return null and
// that would be thrown as bad_alloc.
void* operator new(std::size_t Size) {
  if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(Size ? Size : 1)) return p;
  throw std::bad_alloc();
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"  // new above is malloc
#endif
void operator delete(void* P) noexcept { std::free(P); }
void operator delete(void* P, std::size_t) noexcept { std::free(P); }

namespace kiv {
namespace {

// Runs AF with counting armed and returns the number of allocations. The counter is cleared before
// arming and read after disarming, so calls do not add up.
template <typename F>
int AllocationsDuring(F&& AF) {
  gAllocations = 0;
  gCounting = true;
  AF();
  gCounting = false;
  return gAllocations.load();
}

TEST(Allocation, SettingChangesAndProcessingAllocateNothing) {
  // Everything is built before the armed scope, so memory taken by constructors is not counted.
  TBasicLowShelfFilter shelf;
  TButterworthLowPassFilter butterworth(4);
  TButterworthHighPassFilter highpass(5);
  TKivUpDownsampling resampler;
  TChebyshevWaveshaper shaper;
  shaper.SetOrder(3);
  TDelayLineSamples64 line(16);
  TDelayLineFractional32 fractional(3.5f);
  double block[64] = {};
  float block32[64] = {};
  const int count = AllocationsDuring([&] {
    for (int i = 0; i < 10; ++i) {
      shelf.SetFrequency(100.0 + i);
      shelf.SetGain(i - 5.0);
      shelf.SetBandWidth(0.5 + i);
      shelf.SetSampleRate(44100.0 + i);
      shelf.ProcessBlock64(block, 64);
      shelf.ProcessBlock32(block32, 64);
      shelf.MagnitudeLog10(1000.0);
      butterworth.SetFrequency(5000.0 + i);
      // Cycles through orders 2, 3 and 4, never above the 4 given at construction.
      butterworth.SetOrder(2 + i % 3);
      butterworth.ProcessBlock64(block, 64);
      highpass.SetGain(i);
      highpass.ProcessBlock32(block32, 64);
      resampler.SetFactor(2 + i % 2);
      resampler.SetOrder(4 + i % 2);
      resampler.SetSampleRate(48000.0 + i);
      double up[4];
      resampler.Upsample64(0.5, up);
      resampler.Downsample64(up);
      shaper.SetHarmonicGain(1, 1e-3 * i);
      shaper.ProcessBlock64(block, 64);
      line.ProcessBlock64(block, 64);
      fractional.ProcessBlock32(block32, 64);
    }
  });
  // Checked outside the scope, as gtest may allocate.
  EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace kiv
