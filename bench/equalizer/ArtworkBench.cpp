// Decoding the editor's pictures, as its opening does once: the four images
// and the five strips into 32-bit pixels (a share of the editor's 30 ms
// opening budget).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "equalizer/artwork/QuennetEqualizerArtwork.h"
#include "png/Kiv_GuiPng.h"

namespace {

void Decode(kiv::TResourceBytes Png, std::vector<std::uint8_t>& Pixels) {
  kiv::TPortableNetworkGraphicPixel32 image;
  image.LoadFromMemory(Png.data(), Png.size());
  Pixels.resize(static_cast<std::size_t>(image.GetWidth()) * image.GetHeight() * 4);
  image.DrawToBuffer(Pixels.data());
}

void BM_DecodeEditorArtwork(benchmark::State& State) {
  kiv::RegisterQuennetEqualizerArtwork();
  std::vector<kiv::TResourceBytes> pngs;
  for (std::string_view name : kiv::kQuennetEqualizerImageNames)
    pngs.push_back(*kiv::FindResource(kiv::kQuennetEqualizerResourceType, std::string(name)));
  for (const auto& strip : kiv::QuennetEqualizerStrips()) pngs.push_back(strip.Png);
  std::vector<std::uint8_t> pixels;
  for (auto _ : State) {
    for (kiv::TResourceBytes png : pngs) Decode(png, pixels);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_DecodeEditorArtwork)->Unit(benchmark::kMillisecond);

}  // namespace
