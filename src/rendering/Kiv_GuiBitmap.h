#pragma once
// What the maps need of platform images and device contexts, as small
// interfaces with in-memory implementations:
//   TGuiBitmap        a platform bitmap the maps copy from (Draw, Assign);
//   TGuiMemoryBitmap  one held in memory, also what BMP files load into;
//   TGuiCanvas        a device context the maps paint to (PaintTo);
//   TGuiMemoryCanvas  a headless surface that keeps what was painted.
// The window-system forms of these live in the platform layer.

#include <cstdint>
#include <vector>

#include "common/Kiv_Exception.h"
#include "rendering/Kiv_GuiBlend.h"

namespace kiv {

class TStream;

// A bitmap stream that cannot be read: bad header, odd format, short data.
class EInvalidGraphic : public Exception {
 public:
  using Exception::Exception;
};

// The 40-byte device-independent bitmap header, as stored in BMP files.
struct TBitmapInfoHeader {
  std::uint32_t biSize = 40;
  std::int32_t biWidth = 0;
  std::int32_t biHeight = 0;  // negative: rows run top-down
  std::uint16_t biPlanes = 1;
  std::uint16_t biBitCount = 0;
  std::uint32_t biCompression = 0;  // 0: none (BI_RGB), 3: bit fields
  std::uint32_t biSizeImage = 0;
  std::int32_t biXPelsPerMeter = 0;
  std::int32_t biYPelsPerMeter = 0;
  std::uint32_t biClrUsed = 0;
  std::uint32_t biClrImportant = 0;
};
static_assert(sizeof(TBitmapInfoHeader) == 40);

constexpr std::uint16_t kBitmapFileType = 0x4D42;  // "BM"
constexpr std::uint32_t kBitmapFileHeaderSize = 14;

class TGuiBitmap {
 public:
  virtual ~TGuiBitmap() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // 24 and 32 are read row by row through ScanLine; others only convert.
  virtual int BitsPerPixel() const = 0;
  // Row Y, top row first: B, G, R (24 bits) or B, G, R, A (32 bits).
  virtual const std::uint8_t* ScanLine(int Y) const = 0;
  // Writes Height rows of Width pixels, DestStride pixels apart, as opaque
  // 32-bit pixels (32-bit bitmaps keep their alpha); false when impossible.
  virtual bool ConvertTo32(TPixel32* Dest, int DestStride) const = 0;
  // Writes grey levels (the nearest grey of each colour), DestStride apart.
  virtual bool ConvertToGrey8(std::uint8_t* Dest, int DestStride) const = 0;
};

class TGuiMemoryBitmap : public TGuiBitmap {
 public:
  // BitsPerPixel 1, 4, 8 (with a palette), 16 (5-5-5), 24 or 32; rows are
  // padded to a multiple of 4 bytes as in a BMP file. Throws
  // EInvalidGraphic for other depths and sizes above 2^31 bytes.
  TGuiMemoryBitmap(int Width, int Height, int BitsPerPixel);

  int Width() const override { return FWidth; }
  int Height() const override { return FHeight; }
  int BitsPerPixel() const override { return FBitsPerPixel; }
  const std::uint8_t* ScanLine(int Y) const override { return FBits.data() + static_cast<std::size_t>(Y) * FStride; }
  std::uint8_t* ScanLine(int Y) { return FBits.data() + static_cast<std::size_t>(Y) * FStride; }
  std::size_t Stride() const { return FStride; }
  // Palette entries (alpha ignored) for depths up to 8.
  std::vector<TPixel32>& Palette() { return FPalette; }
  const std::vector<TPixel32>& Palette() const { return FPalette; }

  bool ConvertTo32(TPixel32* Dest, int DestStride) const override;
  bool ConvertToGrey8(std::uint8_t* Dest, int DestStride) const override;
  TPixel32 Pixel(int X, int Y) const;

 private:
  int FWidth, FHeight, FBitsPerPixel;
  std::size_t FStride;
  std::vector<std::uint8_t> FBits;
  std::vector<TPixel32> FPalette;
};

// Reads a BMP file from the stream's position: uncompressed 1, 4, 8, 16, 24
// or 32 bits per pixel (16 and 32 also with standard bit fields), either row
// order. Throws EInvalidGraphic "Invalid bitmap header found!" for a short
// or foreign header, and other EInvalidGraphic texts for odd formats and
// truncated or inconsistent data; never reads outside the stream.
TGuiMemoryBitmap ReadBitmapFile(TStream& Stream);

// Writes the 14-byte file header and the 40-byte info header of a BMP file
// whose palette and pixels (PaletteBytes, PixelBytes) follow.
void WriteBitmapHeaders(TStream& Stream, const TBitmapInfoHeader& Info, std::uint32_t PaletteBytes,
                        std::uint32_t PixelBytes);

// A device context the maps paint into.
class TGuiCanvas {
 public:
  virtual ~TGuiCanvas() = default;
  // Copies W x H pixels (rows SourceStride pixels apart) to X, Y; false
  // when the device refused them.
  virtual bool DrawPixels(int X, int Y, int W, int H, const TPixel32* Source, int SourceStride) = 0;
  // The same for 8-bit grey levels.
  virtual bool DrawGrey(int X, int Y, int W, int H, const std::uint8_t* Source, int SourceStride) = 0;
};

// A headless canvas: a pixel surface that clips what is painted onto it.
class TGuiMemoryCanvas : public TGuiCanvas {
 public:
  TGuiMemoryCanvas(int Width, int Height)
      : FWidth(Width < 0 ? 0 : Width), FHeight(Height < 0 ? 0 : Height), FPixels(std::size_t(FWidth) * FHeight) {}
  bool DrawPixels(int X, int Y, int W, int H, const TPixel32* Source, int SourceStride) override;
  bool DrawGrey(int X, int Y, int W, int H, const std::uint8_t* Source, int SourceStride) override;
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  TPixel32 Pixel(int X, int Y) const { return FPixels[std::size_t(Y) * FWidth + X]; }
  int PaintCount() const { return FPaintCount; }

 private:
  int FWidth, FHeight;
  std::vector<TPixel32> FPixels;
  int FPaintCount = 0;
};

}  // namespace kiv
