// Decoding and encoding of a generated 2048 x 2048 photograph-like RGBA image,
// this codec against libpng in the same run. The ratio of the two decode
// times is the figure to watch (goal: at most 1.0).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "LibpngReference.h"
#include "png/Kiv_GuiPng.h"

namespace {

// One side of the square image. At four bytes a pixel each pixel buffer holds 2048 x 2048 x 4 =
// 16,777,216 bytes.
constexpr std::uint32_t kSize = 2048;

// Smooth colour fields with fine grain and a soft alpha vignette, like a photograph.
const std::vector<std::uint8_t>& PhotoPixels() {
  // Built on the first call and kept for the whole run. The benchmarks ask for it ahead of their
  // loops, so generating it is not timed.
  static const std::vector<std::uint8_t> kPixels = [] {
    std::vector<std::uint8_t> p(static_cast<std::size_t>(kSize) * kSize * 4);
    // The fixed seed repeats the same grain on each run, so file sizes can be compared. The
    // standard leaves the algorithm of normal_distribution open, so another library may give other
    // pixels.
    std::mt19937 random(1234);
    std::normal_distribution<double> grain(0.0, 3.0);
    for (std::uint32_t y = 0; y < kSize; ++y) {
      for (std::uint32_t x = 0; x < kSize; ++x) {
        const double u = x / double(kSize), v = y / double(kSize);
        const double r = 128 + 100 * std::sin(6.0 * u + 2.0 * v) + grain(random);
        const double g = 128 + 90 * std::cos(4.0 * v - 3.0 * u * v) + grain(random);
        const double b = 110 + 80 * std::sin(9.0 * (u - 0.5) * (v - 0.3)) + grain(random);
        const double d = std::hypot(u - 0.5, v - 0.5);
        // Opaque in the middle: d = 0 gives 255. In a corner d * d is 0.5, the factor 1.25 is cut
        // to 1, and alpha is 255 - 180 = 75.
        const double a = 255 - 180 * std::min(1.0, d * d * 2.5);
        std::uint8_t* px = &p[(static_cast<std::size_t>(y) * kSize + x) * 4];
        // The clamp must come before the cast: the grain has no hard bound, and converting a
        // double outside the byte's range is undefined.
        px[0] = static_cast<std::uint8_t>(std::clamp(b, 0.0, 255.0));
        px[1] = static_cast<std::uint8_t>(std::clamp(g, 0.0, 255.0));
        px[2] = static_cast<std::uint8_t>(std::clamp(r, 0.0, 255.0));
        px[3] = static_cast<std::uint8_t>(std::clamp(a, 0.0, 255.0));
      }
    }
    return p;
  }();
  return kPixels;
}

// The same file for both decoders: written by libpng with its adaptive filters.
const std::vector<std::uint8_t>& PhotoFile() {
  static const std::vector<std::uint8_t> kFile = LibpngEncodeRGBA(kSize, kSize, PhotoPixels(), 6);
  return kFile;
}

void BM_DecodeKiv(benchmark::State& State) {
  const auto& file = PhotoFile();
  // Allocated once, outside the loop, so the time covers decoding and drawing but not this buffer.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kSize) * kSize * 4);
  for (auto _ : State) {
    // A new object for each pass, so no pass can profit from what an earlier one decoded.
    kiv::TPortableNetworkGraphicPixel32 png;
    png.LoadFromMemory(file.data(), file.size());
    png.DrawToBuffer(pixels.data());
    benchmark::DoNotOptimize(pixels.data());
  }
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) * pixels.size());
}

void BM_DecodeLibpng(benchmark::State& State) {
  const auto& file = PhotoFile();
  for (auto _ : State) {
    TReferenceImage image = LibpngDecode(file);
    if (!image.Ok) State.SkipWithError("libpng failed");
    benchmark::DoNotOptimize(image.Pixels.data());
  }
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) * kSize * kSize * 4);
}

void BM_EncodeKiv(benchmark::State& State) {
  const auto& pixels = PhotoPixels();
  std::size_t size = 0;
  for (auto _ : State) {
    kiv::TPortableNetworkGraphicPixel32 png;
    // The level comes from Arg() at the registration, here 1 or 6.
    png.SetCompressionLevel(static_cast<std::uint8_t>(State.range(0)));
    png.AssignFromBuffer(kSize, kSize, pixels.data());
    // A fresh writer for each pass keeps Size() at one file rather than a growing sum.
    kiv::TChunkWriter out;
    png.SaveToStream(out);
    size = out.Size();
  }
  State.counters["file_bytes"] = static_cast<double>(size);
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) * pixels.size());
}

void BM_EncodeLibpng(benchmark::State& State) {
  const auto& pixels = PhotoPixels();
  std::size_t size = 0;
  for (auto _ : State) {
    auto file = LibpngEncodeRGBA(kSize, kSize, pixels, static_cast<int>(State.range(0)));
    size = file.size();
    benchmark::DoNotOptimize(file.data());
  }
  State.counters["file_bytes"] = static_cast<double>(size);
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) * pixels.size());
}

}  // namespace

BENCHMARK(BM_DecodeKiv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeLibpng)->Unit(benchmark::kMillisecond);
// Both encoders run with the same levels, so their times and file_bytes can be compared pair by
// pair.
BENCHMARK(BM_EncodeKiv)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeLibpng)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond);
