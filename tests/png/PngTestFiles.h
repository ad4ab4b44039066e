/*
 * Assembles PNG files in memory and decodes them, so that tests can feed the reader both
 * well-formed and deliberately damaged input. The builder starts with the signature, and its calls
 * append to one byte vector in call order, without checking that order. Rows go in already
 * filtered. The finished bytes go to Decode, or to a loading action wrapped in MessageOf when an
 * error is expected.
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
inline bool operator==(const TRGB24& A, const TRGB24& B) { return A.R == B.R && A.G == B.G && A.B == B.B; }
}  // namespace kiv

class TPngFileBuilder {
 public:
  TPngFileBuilder() {
    const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Append(signature, 8);
  }

  void Append(const std::uint8_t* Data, std::size_t Size) {
    const std::size_t at = Bytes.size();
    Bytes.resize(at + Size);
    if (Size) std::memcpy(Bytes.data() + at, Data, Size);
  }

  // Type must hold four characters, because four bytes are copied whatever its length. Passing
  // false for GoodCrc flips the lowest bit of the checksum and leaves length, type and data
  // intact.
  TPngFileBuilder& Chunk(const std::string& Type, const std::vector<std::uint8_t>& Data, bool GoodCrc = true) {
    std::vector<std::uint8_t> chunk(8 + Data.size());
    kiv::WriteBigEndian32(chunk.data(), static_cast<std::uint32_t>(Data.size()));
    std::memcpy(chunk.data() + 4, Type.data(), 4);
    if (!Data.empty()) std::memcpy(chunk.data() + 8, Data.data(), Data.size());
    std::uint32_t crc = kiv::CalculateChunkCRC(chunk) ^ (GoodCrc ? 0u : 1u);
    Append(chunk.data(), chunk.size());
    std::uint8_t crcBytes[4];
    kiv::WriteBigEndian32(crcBytes, crc);
    Append(crcBytes, 4);
    return *this;
  }

  TPngFileBuilder& Header(std::uint32_t Width, std::uint32_t Height, std::uint8_t BitDepth, std::uint8_t ColorType,
                          std::uint8_t Interlace = 0, bool GoodCrc = true) {
    // Bytes 10 and 11, the compression and filter methods, keep the zero the vector starts with.
    std::vector<std::uint8_t> data(13);
    kiv::WriteBigEndian32(data.data(), Width);
    kiv::WriteBigEndian32(data.data() + 4, Height);
    data[8] = BitDepth;
    data[9] = ColorType;
    data[12] = Interlace;
    return Chunk("IHDR", data, GoodCrc);
  }

  // Compresses the filtered rows (each with its filter byte) into one IDAT.
  TPngFileBuilder& ImageData(const std::vector<std::uint8_t>& Rows) {
    std::vector<std::uint8_t> compressed;
    kiv::DeflateMemory(Rows.data(), Rows.size(), compressed, 6);
    return Chunk("IDAT", compressed);
  }

  TPngFileBuilder& End() {
    // IEND carries no data, so its checksum is constant and can be written out here.
    const std::uint8_t iend[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    Append(iend, 12);
    return *this;
  }

  std::vector<std::uint8_t> Bytes;
};

inline std::vector<std::uint8_t> Gamma(std::uint32_t Value) {
  std::vector<std::uint8_t> data(4);
  kiv::WriteBigEndian32(data.data(), Value);
  return data;
}

// Loads and draws a file; answers its pixels (B, G, R, A).
inline std::vector<std::uint8_t> Decode(const std::vector<std::uint8_t>& File) {
  kiv::TPortableNetworkGraphicPixel32 png;
  png.LoadFromMemory(File.data(), File.size());
  // The 0x5A fill keeps a pixel that DrawToBuffer skipped from passing as a zero one.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(png.GetWidth()) * png.GetHeight() * 4, 0x5A);
  png.DrawToBuffer(pixels.data());
  return pixels;
}

// The message of the exception of type E that Action raises ("" when none).
template <class E, class F>
std::string MessageOf(F Action) {
  // An exception of another type passes through to the caller.
  try {
    Action();
  } catch (const E& error) {
    return error.what();
  }
  return "";
}
