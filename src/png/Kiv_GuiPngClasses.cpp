#include "png/Kiv_GuiPngClasses.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

#include "common/Kiv_ByteOrder.h"
#include "png/Kiv_GuiPngResourceStrings.h"

namespace kiv {

std::uint16_t ReadBigEndian16(TChunkReader& stream) {
  std::uint8_t bytes[2];
  stream.Read(bytes, 2);
  return ReadBigEndian16(static_cast<const void*>(bytes));
}

std::uint32_t ReadBigEndian32(TChunkReader& stream) {
  std::uint8_t bytes[4];
  stream.Read(bytes, 4);
  return ReadBigEndian32(static_cast<const void*>(bytes));
}

void WriteBigEndian16(TChunkWriter& stream, std::uint16_t value) {
  std::uint8_t bytes[2];
  WriteBigEndian16(static_cast<void*>(bytes), value);
  stream.Write(bytes, 2);
}

void WriteBigEndian32(TChunkWriter& stream, std::uint32_t value) {
  std::uint8_t bytes[4];
  WriteBigEndian32(static_cast<void*>(bytes), value);
  stream.Write(bytes, 4);
}

namespace {

// zlib counts in 32-bit units; larger blocks are fed in pieces.
constexpr std::size_t kZlibStep = UINT_MAX;

}  // namespace

TPngInflater::TPngInflater(const void* data, std::size_t size)
    : TPngInflater(std::vector<TPiece>{TPiece(static_cast<const std::uint8_t*>(data), size)}) {}

TPngInflater::TPngInflater(std::vector<TPiece> pieces) : FPieces(std::move(pieces)) {
  if (inflateInit(&FStream) != Z_OK) throw EPngError(RCStrInflateError);
}

bool TPngInflater::NextInput() {
  while (FPiece < FPieces.size() && FOffset == FPieces[FPiece].size()) {
    ++FPiece;
    FOffset = 0;
  }
  if (FPiece == FPieces.size()) return false;
  const TPiece& piece = FPieces[FPiece];
  const std::size_t step = std::min(piece.size() - FOffset, kZlibStep);
  FStream.next_in = const_cast<Bytef*>(piece.data() + FOffset);
  FStream.avail_in = static_cast<uInt>(step);
  FOffset += step;
  return true;
}

TPngInflater::~TPngInflater() { inflateEnd(&FStream); }

std::size_t TPngInflater::Run(std::uint8_t* output, std::size_t capacity) {
  std::size_t produced = 0;
  while (produced < capacity && !FEnded) {
    const bool inputLeft = FStream.avail_in > 0 || NextInput();
    const std::size_t room = std::min(capacity - produced, kZlibStep);
    FStream.next_out = output + produced;
    FStream.avail_out = static_cast<uInt>(room);
    const int result = inflate(&FStream, Z_NO_FLUSH);
    produced += room - FStream.avail_out;
    if (result == Z_STREAM_END) {
      FEnded = true;
    } else if (result == Z_BUF_ERROR) {
      // No progress possible: the input ended inside the stream.
      if (!inputLeft) throw EPngError(RCStrInflateError);
    } else if (result != Z_OK) {
      throw EPngError(RCStrInflateError);
    }
  }
  return produced;
}

void InflateMemory(const void* data, std::size_t size, std::vector<std::uint8_t>& output, std::size_t limit) {
  constexpr std::size_t kBufferSize = 32768;
  TPngInflater inflater(data, size);
  std::size_t produced = 0;
  while (produced < limit && !inflater.Ended()) {
    std::size_t start = output.size();
    std::size_t step = std::min(kBufferSize, limit - produced);
    output.resize(start + step);
    std::size_t got = inflater.Run(output.data() + start, step);
    output.resize(start + got);
    produced += got;
  }
}

void InflateMemoryStream(const std::vector<std::uint8_t>& input, std::vector<std::uint8_t>& output, std::size_t limit) {
  InflateMemory(input.data(), input.size(), output, limit);
}

void DeflateMemory(const void* data, std::size_t size, std::vector<std::uint8_t>& output, int level) {
  z_stream stream{};
  if (deflateInit(&stream, level) != Z_OK) throw EPngError(RCStrDeflateError);
  const auto* input = static_cast<const std::uint8_t*>(data);
  std::size_t start = output.size();
  // The bound fits the whole result, so one pass of deflate suffices.
  output.resize(start + deflateBound(&stream, static_cast<uLong>(size)));
  std::size_t written = start;
  int result = Z_OK;
  while (result != Z_STREAM_END) {
    if (stream.avail_in == 0 && size > 0) {
      stream.next_in = const_cast<Bytef*>(input);
      stream.avail_in = static_cast<uInt>(std::min(size, kZlibStep));
      input += stream.avail_in;
      size -= stream.avail_in;
    }
    if (written == output.size()) output.resize(output.size() + 65536);
    std::size_t room = std::min(output.size() - written, kZlibStep);
    stream.next_out = output.data() + written;
    stream.avail_out = static_cast<uInt>(room);
    result = deflate(&stream, size == 0 ? Z_FINISH : Z_NO_FLUSH);
    written += room - stream.avail_out;
    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
      deflateEnd(&stream);
      throw EPngError(RCStrDeflateError);
    }
  }
  output.resize(written);
  if (deflateEnd(&stream) > 0) throw EPngError(RCStrStreamValidationError);
}

void DeflateMemoryStream(const std::vector<std::uint8_t>& input, std::vector<std::uint8_t>& output, int level) {
  DeflateMemory(input.data(), input.size(), output, level);
}

}  // namespace kiv
