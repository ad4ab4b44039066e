// libFuzzer target: arbitrary bytes into the PNG reader and decoder, the
// decoded pixels back through the encoder, and the same bytes into a pixel
// map's LoadFromStream (PNG and BMP) through the format registry. Any failure
// other than the library's own exceptions is a finding.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "png/Kiv_GuiPng.h"

namespace {

// Larger images are only read, not drawn, to keep each run short.
constexpr std::int64_t kMaxDrawnPixels = std::int64_t{1} << 22;

void LoadIntoMap(const std::uint8_t* Data, std::size_t Size) {
  try {
    kiv::TBytesStream stream(std::span<const std::uint8_t>(Data, Size));
    kiv::TGuiPixelMapMemory map;
    map.LoadFromStream(stream);
  } catch (const kiv::Exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  kiv::RegisterPngFileFormat();
  LoadIntoMap(Data, Size);
  try {
    kiv::TPortableNetworkGraphicPixel32 png;
    png.LoadFromMemory(Data, Size);
    const std::int64_t width = png.GetWidth(), height = png.GetHeight();
    if (width <= 0 || height <= 0 || width * height > kMaxDrawnPixels) return 0;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 4));
    png.DrawToBuffer(pixels.data());
    kiv::TPortableNetworkGraphicPixel32 copy;
    copy.SetCompressionLevel(1);
    copy.AssignFromBuffer(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), pixels.data());
    kiv::TChunkWriter out;
    copy.SaveToStream(out);
  } catch (const kiv::Exception&) {
  }
  return 0;
}
