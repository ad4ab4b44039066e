/*
 * Loads BMP files into memory bitmaps, reads pixels of several depths through one accessor, writes
 * BMP headers and paints onto a clipped pixel surface. ReadBitmapFile checks headers, masks,
 * palette and data size before it creates the bitmap, then copies or widens the rows into top-down
 * order. Both conversions go through Pixel, which hides depth and palette. File fields are put
 * together and taken apart byte by byte, so the result does not depend on the host's byte order.
 */
#include "rendering/Kiv_GuiBitmap.h"

#include <algorithm>
#include <cstring>

#include "rendering/Kiv_Streams.h"

namespace kiv {
namespace {

// The largest signed 32-bit value, 2^31 - 1.
constexpr std::int64_t kMaxBitmapBytes = 0x7FFFFFFF;

std::uint16_t Get16(const std::uint8_t* P) { return static_cast<std::uint16_t>(P[0] | (P[1] << 8)); }
std::uint32_t Get32(const std::uint8_t* P) {
  // The top byte is made unsigned before its shift; as an int, a value of 128 or more would run
  // into the sign bit.
  return P[0] | (P[1] << 8) | (P[2] << 16) | (static_cast<std::uint32_t>(P[3]) << 24);
}

// Bytes per row, rounded up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) /
// 32 = 4 words, so 16 bytes. Width must not be negative, as the cast would make it huge.
std::size_t RowStride(int Width, int BitsPerPixel) {
  return (static_cast<std::size_t>(Width) * static_cast<std::size_t>(BitsPerPixel) + 31) / 32 * 4;
}

// Divides first: stride times height can overflow even 64 bits.
void CheckBitmapBytes(std::size_t Stride, std::int32_t Height) {
  // A height of 0 is let through first, which also avoids dividing by it. Rounding the quotient
  // down loses nothing: a whole stride fits exactly when it does not exceed it.
  if (Height > 0 && Stride > static_cast<std::size_t>(kMaxBitmapBytes / Height))
    throw EInvalidGraphic("Bitmap too large");
}

// Takes the pointer by reference and moves it past the bytes written, so consecutive calls lay out
// consecutive fields.
void Put16(std::uint8_t*& P, std::uint16_t V) {
  *P++ = static_cast<std::uint8_t>(V);
  *P++ = static_cast<std::uint8_t>(V >> 8);
}
void Put32(std::uint8_t*& P, std::uint32_t V) {
  for (int i = 0; i < 4; ++i) *P++ = static_cast<std::uint8_t>(V >> (8 * i));
}

[[noreturn]] void BadHeader() { throw EInvalidGraphic("Invalid bitmap header found!"); }

// One channel of a bit-field pixel, scaled to 8 bits.
struct TChannelMask {
  std::uint32_t Mask = 0;
  // Shift is the position of the lowest set bit, Bits the length of the run of ones from there:
  // 0x03E0 gives 5 and 5.
  unsigned Shift = 0, Bits = 0;
  explicit TChannelMask(std::uint32_t Mask) : Mask(Mask) {
    // Without a set bit the search for the lowest one would not end.
    if (!Mask) return;
    while (!((Mask >> Shift) & 1)) ++Shift;
    while (Shift + Bits < 32 && ((Mask >> (Shift + Bits)) & 1)) ++Bits;
  }
  // True when no set bit lies above the first run. 0x0F0F has a Shift of 0 and 4 Bits, and differs
  // from 0x0F, so it fails. A full 32-bit run is handled apart, because shifting by 32 is
  // undefined.
  bool Contiguous() const { return !Mask || (Mask >> Shift) == ((Bits >= 32 ? 0u : (1u << Bits)) - 1u); }
  std::uint8_t Extract(std::uint32_t Value, std::uint8_t Absent) const {
    if (!Mask) return Absent;
    std::uint32_t v = (Value & Mask) >> Shift;
    // Wide channels keep their top 8 bits, narrow ones are scaled with rounding so that the
    // maximum gives 255: for 5 bits, 16 becomes (16 * 255 + 15) / 31 = 132.
    if (Bits >= 8) return static_cast<std::uint8_t>(v >> (Bits - 8));
    std::uint32_t max = (1u << Bits) - 1u;
    return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
  }
};

}  // namespace

TGuiMemoryBitmap::TGuiMemoryBitmap(int Width, int Height, int BitsPerPixel)
    : FWidth(Width), FHeight(Height), FBitsPerPixel(BitsPerPixel) {
  if (Width < 0 || Height < 0) throw EInvalidGraphic("Invalid bitmap size");
  switch (BitsPerPixel) {
    case 1:
    case 4:
    case 8:
    case 24:
    case 32: break;
    default: throw EInvalidGraphic(Format("Unsupported bitmap format (%d bits per pixel)", BitsPerPixel));
  }
  // Computed only after size and depth have been checked, and tested against the limit before
  // memory is requested.
  FStride = RowStride(Width, BitsPerPixel);
  CheckBitmapBytes(FStride, Height);
  FBits.assign(FStride * static_cast<std::size_t>(Height), 0);
  // One opaque black entry per possible index, so a new indexed bitmap is black throughout.
  if (BitsPerPixel <= 8) FPalette.assign(std::size_t{1} << BitsPerPixel, TPixel32(0xFF000000u));
}

// X and Y must lie inside the bitmap; they are not checked.
TPixel32 TGuiMemoryBitmap::Pixel(int X, int Y) const {
  const std::uint8_t* row = ScanLine(Y);
  switch (FBitsPerPixel) {
    case 32: {
      TPixel32 p;
      std::memcpy(&p, row + 4 * static_cast<std::size_t>(X), 4);
      return p;
    }
    case 24: {
      const std::uint8_t* p = row + 3 * static_cast<std::size_t>(X);
      return TPixel32::FromARGB(255, p[2], p[1], p[0]);
    }
    default: {
      const unsigned perByte = 8 / static_cast<unsigned>(FBitsPerPixel);
      const unsigned byte = row[static_cast<unsigned>(X) / perByte];
      // The leftmost pixel is in the high bits. At 4 bits, X = 3 is in byte 1 with a shift of 8 -
      // 4 * 2 = 0, the low half.
      const unsigned shift = 8 - FBitsPerPixel * (1 + static_cast<unsigned>(X) % perByte);
      const unsigned index = (byte >> shift) & ((1u << FBitsPerPixel) - 1);
      // Indexes beyond a short palette read as black.
      TPixel32 colour = index < FPalette.size() ? FPalette[index] : TPixel32(0);
      // Also overrides whatever alpha the palette entry has.
      colour.A = 255;
      return colour;
    }
  }
}

bool TGuiMemoryBitmap::ConvertTo32(TPixel32* Dest, int DestStride) const {
  // DestStride counts pixels, not bytes, and may exceed the width; the gap is not written.
  for (int y = 0; y < FHeight; ++y)
    for (int x = 0; x < FWidth; ++x) Dest[static_cast<std::size_t>(y) * DestStride + x] = Pixel(x, y);
  return true;
}

bool TGuiMemoryBitmap::ConvertToGrey8(std::uint8_t* Dest, int DestStride) const {
  for (int y = 0; y < FHeight; ++y)
    for (int x = 0; x < FWidth; ++x) {
      TPixel32 p = Pixel(x, y);
      // Adding 1 before dividing by 3 rounds to the nearest level: a sum of 5 gives 2, a sum of 4
      // gives 1. Alpha plays no part.
      Dest[static_cast<std::size_t>(y) * DestStride + x] = static_cast<std::uint8_t>((p.R + p.G + p.B + 1) / 3);
    }
  return true;
}

TGuiMemoryBitmap ReadBitmapFile(TStream& Stream) {
  // The pixel offset in the file counts from here, so a bitmap may begin in the middle of a
  // stream.
  const std::int64_t start = Stream.Position();
  const std::int64_t available = Stream.Remaining();
  std::uint8_t fileHeader[kBitmapFileHeaderSize];
  if (available < static_cast<std::int64_t>(kBitmapFileHeaderSize)) BadHeader();
  Stream.ReadBuffer(fileHeader, sizeof fileHeader);
  if (Get16(fileHeader) != kBitmapFileType) BadHeader();
  const std::uint32_t pixelOffset = Get32(fileHeader + 10);

  // Zero-filled, so fields beyond a shorter header read as 0; a 52-byte header thus yields no
  // alpha mask.
  std::uint8_t info[124] = {};
  if (Stream.Read(info, 4) != 4) BadHeader();
  const std::uint32_t infoSize = Get32(info);
  // The lower bound guarantees the fields read below, the upper one keeps the next read inside the
  // buffer.
  if (infoSize < 40 || infoSize > sizeof info) throw EInvalidGraphic("Unsupported bitmap header");
  if (Stream.Read(info + 4, infoSize - 4) != infoSize - 4) BadHeader();

  const std::int32_t width = static_cast<std::int32_t>(Get32(info + 4));
  const std::int32_t rawHeight = static_cast<std::int32_t>(Get32(info + 8));
  const int planes = Get16(info + 12), bits = Get16(info + 14);
  const std::uint32_t compression = Get32(info + 16), colorsUsed = Get32(info + 32);
  // INT32_MIN is refused because its negation, needed for top-down files, does not fit.
  if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN || planes != 1)
    throw EInvalidGraphic("Invalid bitmap size");
  const bool topDown = rawHeight < 0;
  const std::int32_t height = topDown ? -rawHeight : rawHeight;

  // Bit-field masks follow a 40-byte header, or are part of a longer one.
  std::uint32_t masks[4] = {0, 0, 0, 0};
  const bool bitFields = compression == 3;
  if (bitFields) {
    if (bits != 16 && bits != 32) throw EInvalidGraphic("Unsupported bitmap format");
    if (infoSize == 40) {
      std::uint8_t extra[12];
      if (Stream.Read(extra, 12) != 12) BadHeader();
      // Only three masks follow the short header; the alpha mask stays 0 and the pixels become
      // opaque.
      for (int i = 0; i < 3; ++i) masks[i] = Get32(extra + 4 * i);
    } else {
      for (int i = 0; i < 4; ++i) masks[i] = Get32(info + 40 + 4 * i);
    }
  } else if (compression != 0) {
    throw EInvalidGraphic("Unsupported bitmap compression");
  }

  const bool indexed = bits == 1 || bits == 4 || bits == 8;
  if (!indexed && bits != 16 && bits != 24 && bits != 32)
    throw EInvalidGraphic(Format("Unsupported bitmap format (%d bits per pixel)", bits));
  std::vector<TPixel32> palette;
  if (indexed) {
    const std::uint32_t maxColors = 1u << bits;
    // A count of 0 means the full palette. The check against maxColors keeps the buffer at 1024
    // bytes or less.
    const std::uint32_t count = colorsUsed == 0 ? maxColors : colorsUsed;
    if (count > maxColors) throw EInvalidGraphic("Invalid bitmap palette");
    std::vector<std::uint8_t> raw(4 * count);
    if (Stream.Read(raw.data(), raw.size()) != raw.size()) BadHeader();
    for (std::uint32_t i = 0; i < count; ++i)
      palette.push_back(TPixel32::FromARGB(255, raw[4 * i + 2], raw[4 * i + 1], raw[4 * i]));
  }

  // The file's rows, checked against what the stream holds before any
  // allocation of that size.
  const std::size_t fileStride = RowStride(width, bits);
  CheckBitmapBytes(fileStride, height);
  const std::int64_t dataSize = static_cast<std::int64_t>(fileStride) * height;
  if (pixelOffset < kBitmapFileHeaderSize + 40 || pixelOffset > available || available - pixelOffset < dataSize)
    throw EInvalidGraphic("Bitmap data is truncated");
  // Jumps to the stated offset, skipping any gap after the headers and palette.
  Stream.SetPosition(start + pixelOffset);

  // 16-bit and bit-field pixels are widened to 32 bits on reading.
  const bool widen = bits == 16 || bitFields;
  // Widening 16-bit pixels can double the row size; the constructor checks the enlarged size
  // again.
  TGuiMemoryBitmap bitmap(width, height, widen ? 32 : bits);
  if (indexed) {
    // Fills a short palette with opaque black up to the full count, so every index has an entry.
    palette.resize(std::size_t{1} << bits, TPixel32(0xFF000000u));
    bitmap.Palette() = palette;
  }
  if (!bitFields && bits == 16) {
    // The 5-5-5 default: red in bits 14 to 10, green in 9 to 5, blue in 4 to 0.
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
  }
  const TChannelMask red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
  if (widen && (!red.Contiguous() || !green.Contiguous() || !blue.Contiguous() || !alpha.Contiguous()))
    throw EInvalidGraphic("Unsupported bitmap format");

  std::vector<std::uint8_t> row(fileStride);
  for (std::int32_t r = 0; r < height; ++r) {
    Stream.ReadBuffer(row.data(), fileStride);
    // Rows are stored top first in memory. In a bottom-up file of height 3, the first row read
    // goes to row 2.
    std::uint8_t* target = bitmap.ScanLine(topDown ? r : height - 1 - r);
    if (!widen) {
      std::memcpy(target, row.data(), std::min(fileStride, bitmap.Stride()));
      continue;
    }
    for (std::int32_t x = 0; x < width; ++x) {
      std::uint32_t value = bits == 16 ? Get16(row.data() + 2 * x) : Get32(row.data() + 4 * x);
      TPixel32 p = TPixel32::FromARGB(alpha.Extract(value, 255), red.Extract(value, 0), green.Extract(value, 0),
                                      blue.Extract(value, 0));
      std::memcpy(target + 4 * static_cast<std::size_t>(x), &p, 4);
    }
  }
  return bitmap;
}

// Writes the 14-byte file header and the 40-byte info header of a BMP file.
void WriteBitmapHeaders(TStream& Stream, const TBitmapInfoHeader& Info, std::uint32_t PaletteBytes,
                        std::uint32_t PixelBytes) {
  // Always 54 bytes, so Info.biSize has to be 40 for the header to describe itself correctly.
  std::uint8_t bytes[kBitmapFileHeaderSize + 40];
  std::uint8_t* p = bytes;
  // Pixels start right after the palette: with 256 entries of 4 bytes, at 14 + 40 + 1024 = 1078.
  const std::uint32_t offset = kBitmapFileHeaderSize + 40 + PaletteBytes;
  Put16(p, kBitmapFileType);
  Put32(p, offset + PixelBytes);
  Put32(p, 0);
  Put32(p, offset);
  Put32(p, Info.biSize);
  Put32(p, static_cast<std::uint32_t>(Info.biWidth));
  Put32(p, static_cast<std::uint32_t>(Info.biHeight));
  Put16(p, Info.biPlanes);
  Put16(p, Info.biBitCount);
  Put32(p, Info.biCompression);
  Put32(p, Info.biSizeImage);
  Put32(p, static_cast<std::uint32_t>(Info.biXPelsPerMeter));
  Put32(p, static_cast<std::uint32_t>(Info.biYPelsPerMeter));
  Put32(p, Info.biClrUsed);
  Put32(p, Info.biClrImportant);
  Stream.WriteBuffer(bytes, sizeof bytes);
}

bool TGuiMemoryCanvas::DrawPixels(int X, int Y, int W, int H, const TPixel32* Source, int SourceStride) {
  ++FPaintCount;
  // Clips to the surface: with Y = -3 the first three source rows are skipped. A call that is
  // clipped away entirely still counts as a paint and returns true. Pixels replace the old ones,
  // alpha included, without blending.
  for (int y = std::max(0, -Y); y < H && Y + y < FHeight; ++y)
    for (int x = std::max(0, -X); x < W && X + x < FWidth; ++x)
      FPixels[std::size_t(Y + y) * FWidth + (X + x)] = Source[std::size_t(y) * SourceStride + x];
  return true;
}

// Clips and counts like DrawPixels, and stores each level as an opaque grey pixel.
bool TGuiMemoryCanvas::DrawGrey(int X, int Y, int W, int H, const std::uint8_t* Source, int SourceStride) {
  ++FPaintCount;
  for (int y = std::max(0, -Y); y < H && Y + y < FHeight; ++y)
    for (int x = std::max(0, -X); x < W && X + x < FWidth; ++x) {
      std::uint8_t g = Source[std::size_t(y) * SourceStride + x];
      FPixels[std::size_t(Y + y) * FWidth + (X + x)] = TPixel32::FromARGB(255, g, g, g);
    }
  return true;
}

}  // namespace kiv
