/*
 * Fills, draws, converts, paints and saves maps of one byte per pixel held in a single block with
 * no gaps between rows. Placement is first clipped to a rectangle in map coordinates, and rows are
 * then copied or set through PixelPointer or ScanLine. Bitmaps enter by way of a temporary grey
 * buffer, shared by Assign and the memory map's Draw. The two concrete maps differ in how they
 * obtain storage, and the DIB kind frees its block before making a new one. Drawing and filling do
 * not call Changed(); Assign does.
 */
#include "rendering/Kiv_GuiByteMap.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "rendering/Kiv_GuiGeometry.h"
#include "rendering/Kiv_MemoryUtils.h"
#include "rendering/Kiv_Streams.h"

namespace kiv {

// Palette entry i has i in its three low bytes, so a stored byte displays as that grey level: 128
// becomes 0x00808080.
TGuiCustomByteMap::TGuiCustomByteMap() {
  FBitmapInfo.biBitCount = 8;
  for (std::uint32_t i = 0; i < 256; ++i) FPalette[i] = i | (i << 8) | (i << 16);
}

void TGuiCustomByteMap::Clear() { Clear(0); }

// Sets the whole block at once, which works because rows have no padding. A map without storage is
// left alone.
void TGuiCustomByteMap::Clear(std::uint8_t Data) {
  if (FDataPointer) std::memset(FDataPointer, Data, static_cast<std::size_t>(FDataSize));
}

void TGuiCustomByteMap::Draw(const TGuiCustomByteMap& ByteMap, int) { Draw(ByteMap, 0, 0); }

void TGuiCustomByteMap::Draw(const TGuiCustomByteMap& ByteMap, int X, int Y) {
  if (!FDataPointer || !ByteMap.FDataPointer) return;
  // The area is in this map's coordinates; subtracting X and Y gives the source position. With X =
  // -3 and area.Left = 0, copying starts at source column 3. memmove allows for overlap within a
  // row when a map is drawn onto itself.
  const TRect area = ClipPlacement(FWidth, FHeight, ByteMap.Width(), ByteMap.Height(), X, Y);
  for (int y = area.Top; y < area.Bottom; ++y)
    std::memmove(PixelPointer(area.Left, y), ByteMap.PixelPointer(area.Left - X, y - Y),
                 static_cast<std::size_t>(area.Width()));
}

void TGuiCustomByteMap::Draw(const TGuiCustomByteMap& ByteMap, int X, int Y, int) { Draw(ByteMap, X, Y); }

// Zero bytes are copied like any others, so they overwrite what was there.
void TGuiCustomByteMap::DrawTransparent(const TGuiCustomByteMap& ByteMap) { Draw(ByteMap, 0, 0); }

void TGuiCustomByteMap::DrawTransparent(const TGuiCustomByteMap& ByteMap, int X, int Y) { Draw(ByteMap, X, Y); }

void TGuiCustomByteMap::FillRect(const TRect& Rect, std::uint8_t Data) {
  // Right and Bottom are exclusive. An empty or wholly outside span ends here, before its negative
  // width could become a huge size_t.
  const int left = std::max(Rect.Left, 0), right = std::min(Rect.Right, FWidth);
  if (left >= right || !FDataPointer) return;
  for (int y = std::max(Rect.Top, 0); y < std::min(Rect.Bottom, FHeight); ++y)
    std::memset(PixelPointer(left, y), Data, static_cast<std::size_t>(right - left));
}

void TGuiCustomByteMap::FrameRect(const TRect& Rect, std::uint8_t Data) {
  // StoreAt checks the bounds again, so a point outside the map is dropped.
  TraceFrame(Rect, ClientRect(), [&](int X, int Y) { StoreAt(X, Y, Data); });
}

void TGuiCustomByteMap::Line(int FromX, int FromY, int ToX, int ToY, std::uint8_t Data) {
  TraceLine(FromX, FromY, ToX, ToY, ClientRect(), [&](int X, int Y) { StoreAt(X, Y, Data); });
}

void TGuiCustomByteMap::HorizontalLine(int FromX, int ToX, int Y, std::uint8_t Data) {
  // The lambda's X and Y are the traced point and hide the outer parameter Y.
  TraceHorizontalLine(FromX, ToX, Y, ClientRect(), [&](int X, int Y) { StoreAt(X, Y, Data); });
}

void TGuiCustomByteMap::VerticalLine(int X, int FromY, int ToY, std::uint8_t Data) {
  TraceVerticalLine(X, FromY, ToY, ClientRect(), [&](int X, int Y) { StoreAt(X, Y, Data); });
}

void TGuiCustomByteMap::Assign(const TGuiBitmap& Source) {
  // Sizing comes first because CopyGreyLevels writes only into existing storage and clips to it.
  // Changed() comes last, once the new pixels are in place.
  SetSize(Source.Width(), Source.Height());
  CopyGreyLevels(Source);
  Changed();
}

void TGuiCustomByteMap::CopyGreyLevels(const TGuiBitmap& Bitmap) {
  if (!FDataPointer || Bitmap.Height() == 0) return;
  std::vector<std::uint8_t> grey(static_cast<std::size_t>(Bitmap.Width()) * Bitmap.Height());
  // Conversion goes to a separate buffer, so a failure throws before any pixel of the map is
  // altered.
  if (!Bitmap.ConvertToGrey8(grey.data(), Bitmap.Width())) throw Exception("Error");
  // The sizes may differ: surplus bitmap rows and columns are cut off, and map pixels beyond the
  // bitmap keep their values.
  const TRect area = ClipPlacement(FWidth, FHeight, Bitmap.Width(), Bitmap.Height(), 0, 0);
  for (int y = area.Top; y < area.Bottom; ++y)
    std::memcpy(ScanLine(y), grey.data() + static_cast<std::size_t>(y) * Bitmap.Width(),
                static_cast<std::size_t>(area.Width()));
}

void TGuiCustomByteMap::PaintTo(TGuiCanvas& Canvas, int X, int Y) {
  if (FDataPointer) Canvas.DrawGrey(X, Y, FWidth, FHeight, FDataPointer, FWidth);
}

void TGuiCustomByteMap::PaintTo(TGuiCanvas& Canvas, const TRect& Rect, int X, int Y) {
  const TRect area = ClipPlacement(FWidth, FHeight, Rect.Width(), Rect.Height(), Rect.Left, Rect.Top);
  if (!FDataPointer || area.IsEmpty()) return;
  // Whatever is clipped off the left or top moves the target by the same amount: Rect.Left = -5
  // painted at X = 100 starts at 105. The stride stays the full map width.
  Canvas.DrawGrey(X + (area.Left - Rect.Left), Y + (area.Top - Rect.Top), area.Width(), area.Height(),
                  PixelPointer(area.Left, area.Top), FWidth);
}

// An 8-bit grey-palette BMP file, rows top-down and padded to 4 bytes.
void TGuiCustomByteMap::SaveToStream(TStream& Stream) {
  // Rounds the row up to a multiple of 4: width 5 gives 8 with 3 padding bytes, width 8 gives
  // none. Padding never exceeds 3, the size of the array below.
  const std::size_t stride = (static_cast<std::size_t>(FWidth) + 3) / 4 * 4;
  const auto pixelBytes = static_cast<std::uint32_t>(stride * static_cast<std::size_t>(FHeight));
  // Works on a copy, so the map's own description keeps its colour count.
  TBitmapInfoHeader info = FBitmapInfo;
  info.biClrUsed = 256;
  WriteBitmapHeaders(Stream, info, sizeof FPalette, pixelBytes);
  Stream.WriteBuffer(FPalette.data(), sizeof FPalette);
  const std::uint8_t padding[3] = {0, 0, 0};
  for (int y = 0; y < FHeight && FDataPointer; ++y) {
    Stream.WriteBuffer(ScanLine(y), static_cast<std::size_t>(FWidth));
    Stream.WriteBuffer(padding, stride - static_cast<std::size_t>(FWidth));
  }
}

// ---------------------------------------------------------------------------

TGuiByteMapMemory::~TGuiByteMapMemory() { FreeAlignedMemory(FDataPointer); }

// Draws into the existing storage without resizing it, unlike Assign.
void TGuiByteMapMemory::Draw(const TGuiBitmap& Bitmap, int, int) { CopyGreyLevels(Bitmap); }

// ---------------------------------------------------------------------------

TGuiByteMapDIB::~TGuiByteMapDIB() { ReleaseDIB(); }

void TGuiByteMapDIB::UpdateStorage() {
  // Releasing sets FDataSize to 0, so AllocateDIB does not mistake a new shape of equal area, such
  // as 10 x 20 becoming 20 x 10, for storage it already has.
  ReleaseDIB();
  if (FWidth != 0 && FHeight != 0) AllocateDIB();
}

void TGuiByteMapDIB::AllocateDIB() {
  // Multiplied in 64 bits so that the product itself cannot overflow an int.
  const std::int64_t size = std::int64_t{FWidth} * FHeight;
  if (size == FDataSize) return;
  FDataSize = static_cast<int>(size);
  GetAlignedMemory(FDataPointer, static_cast<std::size_t>(size));
  if (!FDataPointer) {
    // The size is reset before throwing, so it does not claim bytes that were never obtained.
    FDataSize = 0;
    throw Exception("Can't allocate the DIB handle");
  }
  // New storage starts zeroed. FDataSize must already be set, since Clear uses it as the byte
  // count.
  Clear();
}

void TGuiByteMapDIB::ReleaseDIB() {
  FreeAlignedMemory(FDataPointer);
  FDataSize = 0;
}

}  // namespace kiv
