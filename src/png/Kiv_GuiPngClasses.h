#pragma once
// The codec's error class, big-endian stream routines and zlib compression.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <zlib.h>

#include "common/Kiv_Exception.h"
#include "png/Kiv_ChunkClasses.h"

namespace kiv {

class EPngError : public Exception {
 public:
  using Exception::Exception;
};

std::uint16_t ReadBigEndian16(TChunkReader& Stream);
std::uint32_t ReadBigEndian32(TChunkReader& Stream);
void WriteBigEndian16(TChunkWriter& Stream, std::uint16_t Value);
void WriteBigEndian32(TChunkWriter& Stream, std::uint32_t Value);

// An inflation in progress over compressed data it does not own, given as
// one block or as pieces read one after the other (the IDAT chunks).
class TPngInflater {
 public:
  using TPiece = std::span<const std::uint8_t>;
  TPngInflater(const void* Data, std::size_t Size);
  explicit TPngInflater(std::vector<TPiece> Pieces);
  ~TPngInflater();
  TPngInflater(const TPngInflater&) = delete;
  TPngInflater& operator=(const TPngInflater&) = delete;
  // Produces up to Capacity bytes into Output and answers how many; fewer
  // only when the zlib stream has ended. Damaged or truncated data raises
  // EPngError "Error during decompression".
  std::size_t Run(std::uint8_t* Output, std::size_t Capacity);
  bool Ended() const { return FEnded; }

 private:
  // Hands zlib the next stretch of input; false when all is used.
  bool NextInput();

  z_stream FStream{};
  std::vector<TPiece> FPieces;
  std::size_t FPiece = 0;
  std::size_t FOffset = 0;
  bool FEnded = false;
};

// Largest amount a text or profile inflation may produce; protects against
// compressed bombs in ancillary chunks.
inline constexpr std::size_t kPngMaxInflatedTextSize = std::size_t{8} << 20;

// Inflates a zlib stream and appends the result to Output, producing at most
// Limit bytes (the rest of the stream is then left unread). A damaged or
// truncated stream raises EPngError.
void InflateMemory(const void* Data, std::size_t Size, std::vector<std::uint8_t>& Output,
                   std::size_t Limit = kPngMaxInflatedTextSize);
void InflateMemoryStream(const std::vector<std::uint8_t>& Input, std::vector<std::uint8_t>& Output,
                         std::size_t Limit = kPngMaxInflatedTextSize);

// Deflates at Level (0 to 9) and appends the zlib stream to Output.
void DeflateMemory(const void* Data, std::size_t Size, std::vector<std::uint8_t>& Output, int Level);
void DeflateMemoryStream(const std::vector<std::uint8_t>& Input, std::vector<std::uint8_t>& Output, int Level);

}  // namespace kiv
