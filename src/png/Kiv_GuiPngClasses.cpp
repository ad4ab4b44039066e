/*
 * Moves 16- and 32-bit big-endian numbers between chunk streams and integers, and wraps zlib in
 * both directions. TPngInflater keeps one inflation open across calls, so a caller can draw rows
 * or blocks of its own size while NextInput feeds the pieces in turn. InflateMemory runs it in
 * bounded steps, and DeflateMemory compresses a whole block in one call. Both append to Output,
 * and zlib failures surface as EPngError.
 */
#include "png/Kiv_GuiPngClasses.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

#include "common/Kiv_ByteOrder.h"
#include "png/Kiv_GuiPngResourceStrings.h"

namespace kiv {

std::uint16_t ReadBigEndian16(TChunkReader& Stream) {
  std::uint8_t bytes[2];
  Stream.Read(bytes, 2);
  // The cast picks the overload that works on memory instead of this stream overload.
  return ReadBigEndian16(static_cast<const void*>(bytes));
}

std::uint32_t ReadBigEndian32(TChunkReader& Stream) {
  std::uint8_t bytes[4];
  Stream.Read(bytes, 4);
  return ReadBigEndian32(static_cast<const void*>(bytes));
}

void WriteBigEndian16(TChunkWriter& Stream, std::uint16_t Value) {
  std::uint8_t bytes[2];
  WriteBigEndian16(static_cast<void*>(bytes), Value);
  Stream.Write(bytes, 2);
}

void WriteBigEndian32(TChunkWriter& Stream, std::uint32_t Value) {
  std::uint8_t bytes[4];
  WriteBigEndian32(static_cast<void*>(bytes), Value);
  Stream.Write(bytes, 4);
}

namespace {

// zlib counts in 32-bit units; larger blocks are fed in pieces.
constexpr std::size_t kZlibStep = UINT_MAX;

}  // namespace

TPngInflater::TPngInflater(const void* Data, std::size_t Size)
    : TPngInflater(std::vector<TPiece>{TPiece(static_cast<const std::uint8_t*>(Data), Size)}) {}

// FStream starts zeroed, so zlib uses its default allocators and avail_in is 0, which makes the
// first Run fetch input.
TPngInflater::TPngInflater(std::vector<TPiece> Pieces) : FPieces(std::move(Pieces)) {
  if (inflateInit(&FStream) != Z_OK) throw EPngError(RCStrInflateError);
}

// Call it only when avail_in is 0, because next_in is overwritten. FOffset counts bytes handed
// over, not bytes consumed.
bool TPngInflater::NextInput() {
  // A loop rather than a single step, so that empty pieces are passed over: sizes 5, 0, 3 give
  // stretches of 5 and 3.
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

std::size_t TPngInflater::Run(std::uint8_t* Output, std::size_t Capacity) {
  std::size_t produced = 0;
  while (produced < Capacity && !FEnded) {
    // Even without input left inflate is called once more, since zlib may still hold output that
    // did not fit before.
    const bool inputLeft = FStream.avail_in > 0 || NextInput();
    const std::size_t room = std::min(Capacity - produced, kZlibStep);
    FStream.next_out = Output + produced;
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

void InflateMemory(const void* Data, std::size_t Size, std::vector<std::uint8_t>& Output, std::size_t Limit) {
  constexpr std::size_t kBufferSize = 32768;
  TPngInflater inflater(Data, Size);
  std::size_t produced = 0;
  // With Limit 100000 the steps are 32768 three times and then 1696. Output may be reallocated by
  // each resize, so Data must not point into it.
  while (produced < Limit && !inflater.Ended()) {
    std::size_t start = Output.size();
    std::size_t step = std::min(kBufferSize, Limit - produced);
    Output.resize(start + step);
    std::size_t got = inflater.Run(Output.data() + start, step);
    Output.resize(start + got);
    produced += got;
  }
}

void InflateMemoryStream(const std::vector<std::uint8_t>& Input, std::vector<std::uint8_t>& Output, std::size_t Limit) {
  InflateMemory(Input.data(), Input.size(), Output, Limit);
}

void DeflateMemory(const void* Data, std::size_t Size, std::vector<std::uint8_t>& Output, int Level) {
  z_stream stream{};
  if (deflateInit(&stream, Level) != Z_OK) throw EPngError(RCStrDeflateError);
  const auto* input = static_cast<const std::uint8_t*>(Data);
  std::size_t start = Output.size();
  // The bound fits the whole result, so one pass of deflate suffices.
  Output.resize(start + deflateBound(&stream, static_cast<uLong>(Size)));
  std::size_t written = start;
  int result = Z_OK;
  while (result != Z_STREAM_END) {
    // Size counts the bytes not yet handed to zlib, so it reaches 0 while the last piece is still
    // being compressed.
    if (stream.avail_in == 0 && Size > 0) {
      stream.next_in = const_cast<Bytef*>(input);
      stream.avail_in = static_cast<uInt>(std::min(Size, kZlibStep));
      input += stream.avail_in;
      Size -= stream.avail_in;
    }
    // Without free room deflate could make no progress and the loop would not end.
    if (written == Output.size()) Output.resize(Output.size() + 65536);
    std::size_t room = std::min(Output.size() - written, kZlibStep);
    stream.next_out = Output.data() + written;
    stream.avail_out = static_cast<uInt>(room);
    // Z_FINISH comes with the last piece, and at once for empty input, which still yields a
    // complete zlib stream.
    result = deflate(&stream, Size == 0 ? Z_FINISH : Z_NO_FLUSH);
    written += room - stream.avail_out;
    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
      deflateEnd(&stream);
      throw EPngError(RCStrDeflateError);
    }
  }
  Output.resize(written);
  if (deflateEnd(&stream) > 0) throw EPngError(RCStrStreamValidationError);
}

void DeflateMemoryStream(const std::vector<std::uint8_t>& Input, std::vector<std::uint8_t>& Output, int Level) {
  DeflateMemory(Input.data(), Input.size(), Output, Level);
}

}  // namespace kiv
