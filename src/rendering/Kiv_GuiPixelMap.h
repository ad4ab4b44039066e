#pragma once
// 32-bit pixel maps: rows of TPixel32, top row first, Width pixels apart with
// no gap (PixelPointer(X, Y) = DataPointer() + Y * Width + X).
//
//   TGuiPixelMapMemory map;
//   map.SetSize(854, 357);               // zeroed: transparent black
//   map.Clear(TPixel32(0xFF202020));
//   TPixel32* row = map.ScanLine(10);
//   map.Draw(other, 5, 5);               // BlendRow, clipped to both maps
//   map.SaveToStream(stream);            // a 32-bit top-down BMP file
//
// Compositions between maps (Draw, DrawTransparent, DrawByteMap) clip to both
// maps wherever the source is placed. FillRect, FrameRect and the lines are
// clipped to the map as well (pixels outside it are skipped). Every drawing
// operation ends its blend series with EndBlend, also when it throws.
// User-interface thread only.

#include <cstdint>

#include "rendering/Kiv_GuiBitmap.h"
#include "rendering/Kiv_GuiBlend.h"
#include "rendering/Kiv_GuiCustomMap.h"

namespace kiv {

class TGuiCustomByteMap;
class TGuiCustomPixelMap;

// What CopyParentImage needs of a control.
class TGuiParentImageSource {
 public:
  virtual ~TGuiParentImageSource() = default;
  virtual bool HasParent() const = 0;
  // Paints what the parent and the windowless controls below this one show
  // under it into Target (the control's size, zeroed beforehand).
  virtual void PaintParentImage(TGuiCustomPixelMap& Target) = 0;
};

class TGuiCustomPixelMap : public TGuiCustomMap {
 public:
  TGuiCustomPixelMap();
  int BytesPerPixel() const override { return 4; }

  void Clear() override;
  virtual void Clear(TColor Color);
  virtual void Clear(TPixel32 Color);

  void Draw(const TGuiBitmap& Bitmap) { Draw(Bitmap, 0, 0); }
  // Copies a bitmap to X, Y (24 bits: opaque; 32 bits: alpha kept; others
  // converted, failure "Error"); the part outside the map is skipped.
  virtual void Draw(const TGuiBitmap& Bitmap, int X, int Y) = 0;
  // CombineRow at 0, 0 with weight Alpha (0..255).
  virtual void Draw(const TGuiCustomPixelMap& PixelMap, int Alpha);
  // BlendRow of each clipped source row.
  virtual void Draw(const TGuiCustomPixelMap& PixelMap, int X, int Y);
  virtual void Draw(const TGuiCustomPixelMap& PixelMap, int X, int Y, int Alpha);
  virtual void DrawTransparent(const TGuiCustomPixelMap& PixelMap);
  virtual void DrawTransparent(const TGuiCustomPixelMap& PixelMap, int X, int Y);
  // Lays Color with the byte map as coverage: alpha (Color.A * c) >> 8,
  // through MergePixelInPlace.
  virtual void DrawByteMap(const TGuiCustomByteMap& ByteMap, TPixel32 Color);
  virtual void DrawByteMap(const TGuiCustomByteMap& ByteMap, TPixel32 Color, int X, int Y);
  // The byte map's origin at (Rect.Left, Rect.Top), limited to Rect.
  virtual void DrawByteMap(const TGuiCustomByteMap& ByteMap, TPixel32 Color, const TRect& Rect);
  virtual void MakeOpaque();
  virtual void ResetAlpha();

  // Left <= x < Right, Top <= y < Bottom: stored if Color is opaque, else
  // BlendPixelInPlace.
  void FillRect(const TRect& Rect, TPixel32 Color);
  void FillRect(int Left, int Top, int Right, int Bottom, TPixel32 Color);
  void FrameRect(const TRect& Rect, TPixel32 Color);
  // BlendPixelInPlace along a stepped line, end point excluded.
  void Line(int FromX, int FromY, int ToX, int ToY, TPixel32 Color);
  void HorizontalLine(int FromX, int ToX, int Y, TPixel32 Color);
  void VerticalLine(int X, int FromY, int ToY, TPixel32 Color);
  void CopyParentImage(TGuiParentImageSource& Control);

  TPixel32* DataPointer() const { return FDataPointer; }
  TPixel32* PixelPointer(int X, int Y) const { return FDataPointer + (static_cast<std::ptrdiff_t>(Y) * FWidth + X); }
  TPixel32* ScanLine(int Y) const { return FDataPointer + static_cast<std::ptrdiff_t>(Y) * FWidth; }

  using TGuiCustomMap::Assign;
  void Assign(const TGuiBitmap& Source) override;
  // A 32-bit top-down BMP file: the header, one zero colour entry, the pixels.
  void SaveToStream(TStream& Stream) override;

 protected:
  std::uint8_t* StorageBytes() const override { return reinterpret_cast<std::uint8_t*>(FDataPointer); }
  // One pixel if it lies in the map.
  void BlendAt(int X, int Y, TPixel32 Color) {
    if (X >= 0 && Y >= 0 && X < FWidth && Y < FHeight) BlendPixelInPlace(Color, PixelPointer(X, Y));
  }

  TPixel32* FDataPointer = nullptr;
};

class TGuiPixelMapMemory : public TGuiCustomPixelMap {
 public:
  TGuiPixelMapMemory() = default;
  ~TGuiPixelMapMemory() override;

  using TGuiCustomPixelMap::Draw;
  void Draw(const TGuiBitmap& Bitmap, int X, int Y) override;
  void PaintTo(TGuiCanvas& Canvas, int X, int Y) override;
  void PaintTo(TGuiCanvas& Canvas, const TRect& Rect, int X, int Y) override;
  using TGuiCustomMap::PaintTo;

 protected:
  void UpdateStorage() override { AllocateStorage(); }
  virtual void AllocateStorage() { ResizeStorage(FDataPointer); }
};

}  // namespace kiv
