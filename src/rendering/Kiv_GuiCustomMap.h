#pragma once
// The base of pixel and byte maps: size rules, change events, streaming.
//
// Size rules: Width and Height are never negative ("Width may not be
// negative!", "Height may not be negative!") and Width * Height * bytes per
// pixel must stay below 2^31 ("Map size too large (%d x %d)"); a refused
// size leaves the map, its storage and its events untouched. A size change
// raises OnResize, then OnChange, while the storage still has its previous
// size (handlers must not touch the pixels then); the memory-backed maps
// then reallocate and zero the storage when the byte count changed (the same
// byte count keeps the bytes, read with the new width).
// Maps belong to the user-interface thread; nothing is locked.

#include <cstdint>
#include <functional>
#include <string>

#include "common/Kiv_Exception.h"
#include "rendering/Kiv_GuiBitmap.h"
#include "rendering/Kiv_GuiTypes.h"
#include "rendering/Kiv_MemoryUtils.h"

namespace kiv {

class TStream;
class TGuiCanvas;
class TGuiCustomMap;

using TMapNotifyEvent = std::function<void(TGuiCustomMap& Sender)>;

// An unsupported assignment between maps, bitmaps and file formats.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

class TGuiCustomMap {
 public:
  TGuiCustomMap() = default;
  virtual ~TGuiCustomMap() = default;
  TGuiCustomMap(const TGuiCustomMap&) = delete;
  TGuiCustomMap& operator=(const TGuiCustomMap&) = delete;

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetWidth(int Value);
  void SetHeight(int Value);
  virtual void SetSize(int Width, int Height);
  TRect ClientRect() const { return TRect{0, 0, FWidth, FHeight}; }
  // Bytes of storage currently allocated.
  int DataSize() const { return FDataSize; }
  virtual int BytesPerPixel() const = 0;

  TMapNotifyEvent OnChange;
  TMapNotifyEvent OnResize;

  virtual bool IsEmpty() const { return FDataSize == 0; }
  virtual void Changed();
  virtual void Resized();

  // Sets every storage byte to 0.
  virtual void Clear() = 0;

  void PaintTo(TGuiCanvas& Canvas) { PaintTo(Canvas, 0, 0); }
  virtual void PaintTo(TGuiCanvas& Canvas, int X, int Y) = 0;
  virtual void PaintTo(TGuiCanvas& Canvas, const TRect& Rect, int X, int Y) = 0;

  // Through a registered file format that recognises the content or the
  // extension, else as a BMP file (any depth; 32-bit files keep alpha).
  virtual void LoadFromFile(const std::string& FileName);
  virtual void SaveToFile(const std::string& FileName);
  virtual void LoadFromStream(TStream& Stream);
  virtual void SaveToStream(TStream& Stream) = 0;

  // The streamed "Data" property: Width and Height (32-bit little-endian),
  // then the storage bytes. ReadData raises OnChange also when it fails.
  virtual void ReadData(TStream& Stream);
  virtual void WriteData(TStream& Stream);

  // From a map of the same kind: size, header, pixels and both handlers;
  // another kind throws EConvertError.
  virtual void Assign(const TGuiCustomMap& Source);
  // From a platform bitmap: its size and pixels, then OnChange.
  virtual void Assign(const TGuiBitmap& Source) = 0;
  virtual void AssignTo(TGuiCustomMap& Dest) const { Dest.Assign(*this); }

  // The description handed to devices: 32 or 8 bits, top-down.
  const TBitmapInfoHeader& BitmapInfo() const { return FBitmapInfo; }

 protected:
  virtual void SizeChanged();
  // Flag true: a single dimension changed and the change is complete
  // (events follow); false: part of SizeChanged.
  virtual void HeightChanged(bool UpdateSize);
  virtual void WidthChanged(bool UpdateSize);
  // Runs after every completed size change, once the events are raised:
  // memory-backed maps make their storage follow the size here.
  virtual void UpdateStorage() {}
  // Reallocates Pointer to Width * Height * BytesPerPixel bytes and zeroes
  // it, unless the byte count is unchanged.
  template <typename T>
  void ResizeStorage(T*& Pointer) {
    void* raw = Pointer;
    const bool resized = ResizeStorageBytes(raw);
    Pointer = static_cast<T*>(raw);
    if (resized) Clear();
  }
  virtual std::uint8_t* StorageBytes() const = 0;
  // Throws when a size is negative or too large for 32-bit byte counts.
  void CheckSize(int Width, int Height) const;

  int FDataSize = 0;
  int FWidth = 0;
  int FHeight = 0;
  TBitmapInfoHeader FBitmapInfo;

 private:
  bool ResizeStorageBytes(void*& Pointer);
};

}  // namespace kiv
