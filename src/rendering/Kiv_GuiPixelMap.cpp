/*
 * Clears, blends, fills, traces and saves a 32-bit pixel map whose storage is made when SetSize
 * gives it a size. Short overloads forward to the fullest one, which clips first and then visits
 * only pixels inside the map. Maps and byte maps are blended in, while bitmaps replace the pixels
 * they cover, alpha included. Blending operations hold a guard that ends the blend series on
 * leaving. The memory-backed class adds the storage, the bitmap copy and painting to a canvas.
 */
#include "rendering/Kiv_GuiPixelMap.h"

#include <cstring>
#include <vector>

#include "rendering/Kiv_GuiByteMap.h"
#include "rendering/Kiv_GuiGeometry.h"
#include "rendering/Kiv_MemoryUtils.h"
#include "rendering/Kiv_Streams.h"

namespace kiv {
namespace {

// Ends a blend series when a drawing operation is left, also by an exception.
struct TEndBlendGuard {
  ~TEndBlendGuard() { EndBlend(); }
};

}  // namespace

// SaveToStream writes its headers from FBitmapInfo, so the bit count must agree with the four
// bytes per pixel.
TGuiCustomPixelMap::TGuiCustomPixelMap() { FBitmapInfo.biBitCount = 32; }

void TGuiCustomPixelMap::Clear() {
  if (FDataPointer) std::memset(FDataPointer, 0, static_cast<std::size_t>(FDataSize));
}

void TGuiCustomPixelMap::Clear(TColor Color) { Clear(ColorToPixel32(Color)); }

void TGuiCustomPixelMap::Clear(TPixel32 Color) {
  const std::size_t count = static_cast<std::size_t>(FDataSize) / 4;
  for (std::size_t i = 0; i < count; ++i) FDataPointer[i] = Color;
}

// With a single int the argument is a weight, not a position; the source goes to the top-left
// corner.
void TGuiCustomPixelMap::Draw(const TGuiCustomPixelMap& PixelMap, int Alpha) { Draw(PixelMap, 0, 0, Alpha); }

void TGuiCustomPixelMap::Draw(const TGuiCustomPixelMap& PixelMap, int X, int Y) {
  // Declared before the early return, so EndBlend runs on that path too.
  TEndBlendGuard guard;
  if (!FDataPointer || !PixelMap.FDataPointer) return;
  // The clipped area is in this map's coordinates; subtracting X and Y gives the source's. With X
  // = -3, area.Left is 0 and reading starts at source column 3.
  const TRect area = ClipPlacement(FWidth, FHeight, PixelMap.Width(), PixelMap.Height(), X, Y);
  for (int y = area.Top; y < area.Bottom; ++y)
    BlendRow(PixelMap.PixelPointer(area.Left - X, y - Y), PixelPointer(area.Left, y), area.Width());
}

void TGuiCustomPixelMap::Draw(const TGuiCustomPixelMap& PixelMap, int X, int Y, int Alpha) {
  TEndBlendGuard guard;
  if (!FDataPointer || !PixelMap.FDataPointer) return;
  Alpha = std::clamp(Alpha, 0, 255);  // indexes the weight table
  const TRect area = ClipPlacement(FWidth, FHeight, PixelMap.Width(), PixelMap.Height(), X, Y);
  for (int y = area.Top; y < area.Bottom; ++y)
    CombineRow(PixelMap.PixelPointer(area.Left - X, y - Y), PixelPointer(area.Left, y), area.Width(), Alpha);
}

void TGuiCustomPixelMap::DrawTransparent(const TGuiCustomPixelMap& PixelMap) { Draw(PixelMap, 0, 0); }

void TGuiCustomPixelMap::DrawTransparent(const TGuiCustomPixelMap& PixelMap, int X, int Y) { Draw(PixelMap, X, Y); }

void TGuiCustomPixelMap::DrawByteMap(const TGuiCustomByteMap& ByteMap, TPixel32 Color) {
  DrawByteMap(ByteMap, Color, 0, 0);
}

void TGuiCustomPixelMap::DrawByteMap(const TGuiCustomByteMap& ByteMap, TPixel32 Color, int X, int Y) {
  // The INT32_MAX edges leave only the two maps' own sizes as limits.
  DrawByteMap(ByteMap, Color, TRect{X, Y, INT32_MAX, INT32_MAX});
}

void TGuiCustomPixelMap::DrawByteMap(const TGuiCustomByteMap& ByteMap, TPixel32 Color, const TRect& Rect) {
  TEndBlendGuard guard;
  if (!FDataPointer || !ByteMap.DataPointer()) return;
  TRect area = ClipPlacement(FWidth, FHeight, ByteMap.Width(), ByteMap.Height(), Rect.Left, Rect.Top);
  // Rect can only shrink the area. If an edge ends up left of or above the area's start, the loops
  // do not run.
  area.Right = std::min(area.Right, Rect.Right);
  area.Bottom = std::min(area.Bottom, Rect.Bottom);
  for (int y = area.Top; y < area.Bottom; ++y) {
    const std::uint8_t* coverage = ByteMap.PixelPointer(area.Left - Rect.Left, y - Rect.Top);
    // The target is indexed by map column from 0, whereas coverage starts at the first visible
    // column, hence x - area.Left below.
    TPixel32* target = PixelPointer(0, y);
    for (int x = area.Left; x < area.Right; ++x) {
      TPixel32 laid = Color;
      // Shifting by 8 divides by 256, not 255: alpha 128 with coverage 128 gives 64, and 255 with
      // 255 gives 254, so even full coverage of an opaque colour is merged with alpha 254.
      laid.A = static_cast<std::uint8_t>((Color.A * coverage[x - area.Left]) >> 8);
      MergePixelInPlace(laid, &target[x]);
    }
  }
}

void TGuiCustomPixelMap::MakeOpaque() {
  const std::size_t count = static_cast<std::size_t>(FDataSize) / 4;
  // Only alpha changes; a transparent black pixel becomes opaque black.
  for (std::size_t i = 0; i < count; ++i) FDataPointer[i].A = 255;
}

void TGuiCustomPixelMap::ResetAlpha() { MakeOpaque(); }

void TGuiCustomPixelMap::FillRect(const TRect& Rect, TPixel32 Color) {
  FillRect(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom, Color);
}

void TGuiCustomPixelMap::FillRect(int Left, int Top, int Right, int Bottom, TPixel32 Color) {
  TEndBlendGuard guard;
  // Clamping comes first so that Right - Left below is a width inside the row, whatever the caller
  // passed. An inverted height needs no test, as the row loop then does not run.
  Left = std::max(Left, 0);
  Top = std::max(Top, 0);
  Right = std::min(Right, FWidth);
  Bottom = std::min(Bottom, FHeight);
  if (Left >= Right || !FDataPointer) return;
  for (int y = Top; y < Bottom; ++y) {
    TPixel32* row = PixelPointer(Left, y);
    // Alpha is the top byte, so this comparison holds for alpha 255 with any colour.
    if (Color.ARGB >= 0xFF000000u)
      std::fill(row, row + (Right - Left), Color);
    else
      for (int x = 0; x < Right - Left; ++x) BlendPixelInPlace(Color, &row[x]);
  }
}

void TGuiCustomPixelMap::FrameRect(const TRect& Rect, TPixel32 Color) {
  TEndBlendGuard guard;
  // The sides are traced between the top and bottom rows, so in a frame at least two pixels wide
  // and high a translucent colour is blended once per pixel, corners included.
  TraceFrame(Rect, ClientRect(), [&](int X, int Y) { BlendAt(X, Y, Color); });
}

void TGuiCustomPixelMap::Line(int FromX, int FromY, int ToX, int ToY, TPixel32 Color) {
  TEndBlendGuard guard;
  // From (0, 0) to (4, 2) this blends (0, 0), (1, 0), (2, 1) and (3, 1).
  TraceLine(FromX, FromY, ToX, ToY, ClientRect(), [&](int X, int Y) { BlendAt(X, Y, Color); });
}

void TGuiCustomPixelMap::HorizontalLine(int FromX, int ToX, int Y, TPixel32 Color) {
  TEndBlendGuard guard;
  // The larger x is the one left out, whichever end it is: 2 to 5 and 5 to 2 both cover 2, 3 and
  // 4.
  TraceHorizontalLine(FromX, ToX, Y, ClientRect(), [&](int X, int Y) { BlendAt(X, Y, Color); });
}

void TGuiCustomPixelMap::VerticalLine(int X, int FromY, int ToY, TPixel32 Color) {
  TEndBlendGuard guard;
  TraceVerticalLine(X, FromY, ToY, ClientRect(), [&](int X, int Y) { BlendAt(X, Y, Color); });
}

void TGuiCustomPixelMap::CopyParentImage(TGuiParentImageSource& Control) {
  if (!Control.HasParent()) return;
  // Painting goes to a separate map of the same size, so old pixels here do not show through, and
  // they survive if painting throws. The copy then replaces alpha as well.
  TGuiPixelMapMemory image;
  image.SetSize(FWidth, FHeight);
  Control.PaintParentImage(image);
  if (FDataPointer && image.DataPointer())
    std::memcpy(FDataPointer, image.DataPointer(), static_cast<std::size_t>(FDataSize));
}

void TGuiCustomPixelMap::Assign(const TGuiBitmap& Source) {
  // The size must be set first, since Draw clips to it; Changed comes last, when the new pixels
  // are in place.
  SetSize(Source.Width(), Source.Height());
  Draw(Source);
  Changed();
}

void TGuiCustomPixelMap::SaveToStream(TStream& Stream) {
  const std::uint32_t pixelBytes = static_cast<std::uint32_t>(FWidth) * static_cast<std::uint32_t>(FHeight) * 4;
  WriteBitmapHeaders(Stream, FBitmapInfo, 4, pixelBytes);
  const std::uint32_t colourEntry = 0;
  Stream.WriteBuffer(&colourEntry, 4);
  // Rows of four-byte pixels need no BMP padding, so the storage goes out as one block. Without
  // storage the headers and colour entry are still written.
  if (FDataPointer) Stream.WriteBuffer(FDataPointer, pixelBytes);
}

// ---------------------------------------------------------------------------

TGuiPixelMapMemory::~TGuiPixelMapMemory() { FreeAlignedMemory(FDataPointer); }

void TGuiPixelMapMemory::Draw(const TGuiBitmap& Bitmap, int X, int Y) {
  if (Bitmap.Height() == 0 || !FDataPointer) return;
  const TRect area = ClipPlacement(FWidth, FHeight, Bitmap.Width(), Bitmap.Height(), X, Y);
  if (area.IsEmpty()) return;
  const int bits = Bitmap.BitsPerPixel();
  if (bits == 24 || bits == 32) {
    for (int y = area.Top; y < area.Bottom; ++y) {
      const std::uint8_t* row = Bitmap.ScanLine(y - Y);
      TPixel32* target = PixelPointer(area.Left, y);
      // First bitmap column to copy: with X = -3 it is 3, which is byte 9 of a 24-bit row.
      const int first = area.Left - X;
      if (bits == 32) {
        std::memcpy(target, row + 4 * static_cast<std::size_t>(first), 4 * static_cast<std::size_t>(area.Width()));
        continue;
      }
      for (int c = 0; c < area.Width(); ++c) {
        const std::uint8_t* p = row + 3 * static_cast<std::size_t>(first + c);
        // The bitmap stores blue, green, red; it has no alpha, so 255 is supplied.
        target[c] = TPixel32::FromARGB(255, p[2], p[1], p[0]);
      }
    }
    return;
  }
  // The whole bitmap is converted, even if little of it is visible, and copied only on success, so
  // a failure leaves the map untouched.
  std::vector<TPixel32> converted(static_cast<std::size_t>(Bitmap.Width()) * Bitmap.Height());
  if (!Bitmap.ConvertTo32(converted.data(), Bitmap.Width())) throw Exception("Error");
  for (int y = area.Top; y < area.Bottom; ++y)
    std::memcpy(PixelPointer(area.Left, y),
                converted.data() + static_cast<std::size_t>(y - Y) * Bitmap.Width() + (area.Left - X),
                4 * static_cast<std::size_t>(area.Width()));
}

void TGuiPixelMapMemory::PaintTo(TGuiCanvas& Canvas, int X, int Y) {
  if (FDataPointer) Canvas.DrawPixels(X, Y, FWidth, FHeight, FDataPointer, FWidth);
}

void TGuiPixelMapMemory::PaintTo(TGuiCanvas& Canvas, const TRect& Rect, int X, int Y) {
  // The part of Rect that lies in the map.
  const TRect area = ClipPlacement(FWidth, FHeight, Rect.Width(), Rect.Height(), Rect.Left, Rect.Top);
  if (!FDataPointer || area.IsEmpty()) return;
  // The destination moves by whatever was cut off at the left and top: Rect.Left = -2 with X = 10
  // draws from 12. FWidth is passed as the distance between rows because the area may be narrower
  // than the map.
  Canvas.DrawPixels(X + (area.Left - Rect.Left), Y + (area.Top - Rect.Top), area.Width(), area.Height(),
                    PixelPointer(area.Left, area.Top), FWidth);
}

}  // namespace kiv
