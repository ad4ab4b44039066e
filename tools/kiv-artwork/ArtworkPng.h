#pragma once
// Writes a surface as a PNG file with the library's encoder, in the pixel
// format the editor expects of that picture (8-bit RGB or RGBA), whatever
// colours it happens to hold.

#include <string>

#include "ArtworkPainter.h"

namespace kiv::artwork {

enum class TPixelFormat { RGB, RGBA };

void WritePng(const TSurface& Surface, TPixelFormat Format, const std::string& FileName);

}  // namespace kiv::artwork
