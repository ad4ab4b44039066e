#pragma once
// libpng as the reference decoder: raw samples as 32-bit B, G, R, A pixels
// (palette expanded, 16-bit samples by their high byte, tRNS ignored, no gamma).

#include <cstdint>
#include <string>
#include <vector>

struct TReferenceImage {
  bool Ok = false;
  std::uint32_t Width = 0;
  std::uint32_t Height = 0;
  std::uint32_t Gamma = 0;  // gAMA value, 0 without one
  std::vector<std::uint8_t> Pixels;
};

TReferenceImage LibpngDecode(const std::vector<std::uint8_t>& File);
// Encodes B, G, R, A pixels as an 8-bit truecolour PNG with alpha, adaptive filters.
std::vector<std::uint8_t> LibpngEncodeRGBA(std::uint32_t Width, std::uint32_t Height,
                                           const std::vector<std::uint8_t>& Bgra, int Level);
