/*
 * Moves pictures between PNG files and plain BGRA bytes in memory, four bytes to a pixel. Both
 * directions hand the work to a codec object that lives for one call, so nothing is shared between
 * calls. Standard exceptions from the codec leave as EHostError with the path in the message.
 */
#include "kiv-host/hostlib/Kiv_HostPicture.h"

#include "kiv-host/hostlib/Kiv_HostPlugin.h"
#include "png/Kiv_GuiPng.h"

namespace kiv {

void SavePngPicture(const std::string& Path, int Width, int Height, const std::uint8_t* Bgra) {
  try {
    TPortableNetworkGraphicPixel32 png;
    png.SetCompressionLevel(9);
    png.AssignFromBuffer(Width, Height, Bgra);
    png.SaveToFile(Path);
  } catch (const std::exception& error) {
    throw EHostError(Format("cannot write '%s': %s", Path.c_str(), error.what()));
  }
}

std::vector<std::uint8_t> LoadPngPicture(const std::string& Path, int& Width, int& Height) {
  try {
    TPortableNetworkGraphicPixel32 png;
    png.LoadFromFile(Path);
    // The caller's variables are set before the check, so they may have changed even when the call
    // throws.
    Width = png.GetWidth();
    Height = png.GetHeight();
    // The header's size is checked against the codec's limits before
    // anything is allocated for the pixels.
    if (Width <= 0 || Height <= 0 || Width > kPngMaxDimension || Height > kPngMaxDimension ||
        static_cast<std::int64_t>(Width) * Height > kPngMaxPixelCount)
      throw EHostError(Format("the picture's size (%d x %d) exceeds the PNG codec's limit (%lld pixels)", Width, Height,
                              static_cast<long long>(kPngMaxPixelCount)));
    // The cast comes first so that the whole product is computed in std::size_t; in int, the byte
    // count of a large picture could overflow.
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(Width) * Height * 4);
    png.DrawToBuffer(bgra.data());
    return bgra;
  } catch (const std::exception& error) {
    throw EHostError(Format("cannot read '%s': %s", Path.c_str(), error.what()));
  }
}

}  // namespace kiv
