#pragma once
// 8-bit maps: one coverage byte per pixel (text and shadow masks), rows of
// Width bytes, top row first. Drawing stores bytes directly; compositions
// copy the clipped source rows unchanged. Every operation clips to the map.
// Streams write an 8-bit grey BMP file and read any BMP as grey levels.
// TGuiByteMapDIB is the kind a platform text renderer draws into: its
// storage is released and made anew at every size change. User-interface
// thread only.

#include <array>
#include <cstdint>

#include "rendering/Kiv_GuiBitmap.h"
#include "rendering/Kiv_GuiCustomMap.h"

namespace kiv {

class TGuiCustomByteMap : public TGuiCustomMap {
 public:
  TGuiCustomByteMap();
  int BytesPerPixel() const override { return 1; }

  void Clear() override;
  virtual void Clear(std::uint8_t Data);

  void Draw(const TGuiBitmap& Bitmap) { Draw(Bitmap, 0, 0); }
  virtual void Draw(const TGuiBitmap& Bitmap, int X, int Y) = 0;
  // All of these copy the clipped source rows (Alpha does not enter).
  virtual void Draw(const TGuiCustomByteMap& ByteMap, int Alpha);
  virtual void Draw(const TGuiCustomByteMap& ByteMap, int X, int Y);
  virtual void Draw(const TGuiCustomByteMap& ByteMap, int X, int Y, int Alpha);
  virtual void DrawTransparent(const TGuiCustomByteMap& ByteMap);
  virtual void DrawTransparent(const TGuiCustomByteMap& ByteMap, int X, int Y);

  void FillRect(const TRect& Rect, std::uint8_t Data);
  void FrameRect(const TRect& Rect, std::uint8_t Data);
  void Line(int FromX, int FromY, int ToX, int ToY, std::uint8_t Data);
  void HorizontalLine(int FromX, int ToX, int Y, std::uint8_t Data);
  void VerticalLine(int X, int FromY, int ToY, std::uint8_t Data);

  std::uint8_t* DataPointer() const { return FDataPointer; }
  std::uint8_t* PixelPointer(int X, int Y) const {
    return FDataPointer + (static_cast<std::ptrdiff_t>(Y) * FWidth + X);
  }
  std::uint8_t* ScanLine(int Y) const { return FDataPointer + static_cast<std::ptrdiff_t>(Y) * FWidth; }
  // The grey palette of the 8-bit description (entry i: i, i, i, 0).
  const std::array<std::uint32_t, 256>& Palette() const { return FPalette; }

  using TGuiCustomMap::Assign;
  void Assign(const TGuiBitmap& Source) override;

  void PaintTo(TGuiCanvas& Canvas, int X, int Y) override;
  void PaintTo(TGuiCanvas& Canvas, const TRect& Rect, int X, int Y) override;
  using TGuiCustomMap::PaintTo;
  void SaveToStream(TStream& Stream) override;

 protected:
  std::uint8_t* StorageBytes() const override { return FDataPointer; }
  void StoreAt(int X, int Y, std::uint8_t Data) {
    if (X >= 0 && Y >= 0 && X < FWidth && Y < FHeight) *PixelPointer(X, Y) = Data;
  }
  // Grey levels of a bitmap into the top-left of the storage.
  void CopyGreyLevels(const TGuiBitmap& Bitmap);

  std::uint8_t* FDataPointer = nullptr;
  std::array<std::uint32_t, 256> FPalette;
};

class TGuiByteMapMemory : public TGuiCustomByteMap {
 public:
  TGuiByteMapMemory() = default;
  ~TGuiByteMapMemory() override;
  using TGuiCustomByteMap::Draw;
  // Grey levels into the start of the storage (X and Y are not used).
  void Draw(const TGuiBitmap& Bitmap, int X, int Y) override;

 protected:
  void UpdateStorage() override { AllocateStorage(); }
  virtual void AllocateStorage() { ResizeStorage(FDataPointer); }
};

// Keep Width a multiple of 4 when a platform renderer draws into it (its
// rows are then padded the same way as the map's).
class TGuiByteMapDIB : public TGuiCustomByteMap {
 public:
  TGuiByteMapDIB() = default;
  ~TGuiByteMapDIB() override;
  using TGuiCustomByteMap::Draw;
  // Does nothing: platform drawing goes straight into the storage.
  void Draw(const TGuiBitmap&, int, int) override {}

 protected:
  void UpdateStorage() override;
  void AllocateDIB();
  void ReleaseDIB();
};

}  // namespace kiv
