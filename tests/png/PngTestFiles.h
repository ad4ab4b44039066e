/*
 * Assembles PNG files in memory and runs them through the decoder under test. The builder starts
 * with the signature, and each call appends one chunk to a shared byte vector and returns the
 * builder, so calls can be chained. Neither the order nor the content of chunks is checked, which
 * lets tests build malformed files on purpose. The free functions turn a finished file into pixels
 * or an expected failure into its message.
 */
#pragma once
// Builds small PNG files chunk by chunk for the tests.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/Kiv_ByteOrder.h"
#include "png/Kiv_GuiPng.h"

namespace kiv {
// Lets EXPECT_EQ compare palette entries. It has to be in the type's own namespace to be found
// from inside gtest's templates.
inline bool operator==(const TRGB24& a, const TRGB24& b) { return a.R == b.R && a.G == b.G && a.B == b.B; }
}  // namespace kiv

class TPngFileBuilder {
 public:
  TPngFileBuilder() {
    const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Append(signature, 8);
  }

  void Append(const std::uint8_t* data, std::size_t size) {
    const std::size_t at = Bytes.size();
    Bytes.resize(at + size);
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (size) std::memcpy(Bytes.data() + at, data, size);
  }

  // Writes the length, the type, the data and the checksum. The length counts the data alone, so a
  // chunk with 3 data bytes takes 15 in the file. type must have at least four characters, as
  // exactly four are copied.
  TPngFileBuilder& Chunk(const std::string& type, const std::vector<std::uint8_t>& data, bool goodCrc = true) {
    std::vector<std::uint8_t> chunk(8 + data.size());
    kiv::WriteBigEndian32(chunk.data(), static_cast<std::uint32_t>(data.size()));
    std::memcpy(chunk.data() + 4, type.data(), 4);
    if (!data.empty()) std::memcpy(chunk.data() + 8, data.data(), data.size());
    // A bad checksum differs from the right one in its lowest bit only, so it can never match by
    // chance.
    std::uint32_t crc = kiv::CalculateChunkCRC(chunk) ^ (goodCrc ? 0u : 1u);
    Append(chunk.data(), chunk.size());
    std::uint8_t crcBytes[4];
    kiv::WriteBigEndian32(crcBytes, crc);
    Append(crcBytes, 4);
    return *this;
  }

  TPngFileBuilder& Header(std::uint32_t width, std::uint32_t height, std::uint8_t bitDepth, std::uint8_t colorType,
                          std::uint8_t interlace = 0, bool goodCrc = true) {
    // Bytes 10 and 11, the compression and filter methods, stay 0, the only value PNG defines for
    // them.
    std::vector<std::uint8_t> data(13);
    kiv::WriteBigEndian32(data.data(), width);
    kiv::WriteBigEndian32(data.data() + 4, height);
    data[8] = bitDepth;
    data[9] = colorType;
    data[12] = interlace;
    return Chunk("IHDR", data, goodCrc);
  }

  // Compresses the filtered rows (each with its filter byte) into one IDAT.
  TPngFileBuilder& ImageData(const std::vector<std::uint8_t>& rows) {
    std::vector<std::uint8_t> compressed;
    kiv::DeflateMemory(rows.data(), rows.size(), compressed, 6);
    return Chunk("IDAT", compressed);
  }

  TPngFileBuilder& End() {
    const std::uint8_t iend[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    Append(iend, 12);
    return *this;
  }

  std::vector<std::uint8_t> Bytes;
};

// The value is the gamma times 100000, so 45455 stands for 0.45455.
inline std::vector<std::uint8_t> Gamma(std::uint32_t value) {
  std::vector<std::uint8_t> data(4);
  kiv::WriteBigEndian32(data.data(), value);
  return data;
}

// Loads and draws a file; answers its pixels (B, G, R, A).
inline std::vector<std::uint8_t> Decode(const std::vector<std::uint8_t>& file) {
  kiv::TPortableNetworkGraphicPixel32 png;
  png.LoadFromMemory(file.data(), file.size());
  // Filled with a value other than 0, so that pixels the decoder fails to write aren't taken for
  // black.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(png.GetWidth()) * png.GetHeight() * 4, 0x5A);
  png.DrawToBuffer(pixels.data());
  return pixels;
}

// The message of the exception of type E that Action raises ("" when none).
template <class E, class F>
std::string MessageOf(F action) {
  // Only E and types derived from it are caught. Other exceptions reach the test and fail it
  // there.
  try {
    action();
  } catch (const E& error) {
    return error.what();
  }
  return "";
}
