#pragma once
// The font faces compiled into the library from Debian's font packages, so
// that text looks the same on every machine and needs no installed fonts:
// Liberation Sans (regular, bold), PT Sans (regular, bold), DejaVu Sans
// (regular, bold). Their licences are installed beside the plug-in.

#include <cstdint>
#include <span>
#include <string_view>

namespace kiv::platform {

struct TEmbeddedFace {
  std::string_view Family;  // "Liberation Sans", "PT Sans", "DejaVu Sans"
  bool Bold;
  std::span<const std::uint8_t> Data;  // a TrueType file, static storage
};

std::span<const TEmbeddedFace> EmbeddedFaces();

// The face drawn for a font name, matched without regard to case: "Arial"
// and "Liberation Sans" draw Liberation Sans, "Trebuchet MS" and "PT Sans"
// draw PT Sans, any other name DejaVu Sans.
const TEmbeddedFace& FindEmbeddedFace(std::string_view FaceName, bool Bold);

}  // namespace kiv::platform
