#include "kiv-host/hostlib/Kiv_HostPicture.h"

#include "kiv-host/hostlib/Kiv_HostPlugin.h"
#include "png/Kiv_GuiPng.h"

namespace kiv {

void SavePngPicture(const std::string& path, int width, int height, const std::uint8_t* bgra) {
  try {
    TPortableNetworkGraphicPixel32 png;
    png.SetCompressionLevel(9);
    png.AssignFromBuffer(width, height, bgra);
    png.SaveToFile(path);
  } catch (const std::exception& error) {
    throw EHostError(Format("cannot write '%s': %s", path.c_str(), error.what()));
  }
}

std::vector<std::uint8_t> LoadPngPicture(const std::string& path, int& width, int& height) {
  try {
    TPortableNetworkGraphicPixel32 png;
    png.LoadFromFile(path);
    width = png.GetWidth();
    height = png.GetHeight();
    // The header's size is checked against the codec's limits before
    // anything is allocated for the pixels.
    if (width <= 0 || height <= 0 || width > kPngMaxDimension || height > kPngMaxDimension ||
        static_cast<std::int64_t>(width) * height > kPngMaxPixelCount)
      throw EHostError(Format("the picture's size (%d x %d) exceeds the PNG codec's limit (%lld pixels)", width, height,
                              static_cast<long long>(kPngMaxPixelCount)));
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(width) * height * 4);
    png.DrawToBuffer(bgra.data());
    return bgra;
  } catch (const std::exception& error) {
    throw EHostError(Format("cannot read '%s': %s", path.c_str(), error.what()));
  }
}

}  // namespace kiv
