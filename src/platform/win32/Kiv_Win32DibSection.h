#pragma once
// A 32-bit top-down DIB section selected into a memory DC of its own: the
// pixels (TPixel32's layout, rows of Width) that GDI draws on and blits from.

#include <cstdint>

#include "platform/win32/Kiv_Win32Api.h"

namespace kiv {

class TDibSection {
 public:
  TDibSection() = default;
  ~TDibSection() { Free(); }
  TDibSection(const TDibSection&) = delete;
  TDibSection& operator=(const TDibSection&) = delete;

  // Width x Height pixels (undefined content); false when GDI refuses.
  bool Make(int Width, int Height) {
    Free();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = Width;
    info.bmiHeader.biHeight = -Height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    FSection = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!FSection) return false;
    FDC = CreateCompatibleDC(nullptr);
    FOldBitmap = SelectObject(FDC, FSection);
    FBits = static_cast<std::uint32_t*>(bits);
    return true;
  }
  void Free() {
    if (FDC) {
      SelectObject(FDC, FOldBitmap);
      DeleteDC(FDC);
    }
    if (FSection) DeleteObject(FSection);
    FDC = nullptr;
    FSection = nullptr;
    FBits = nullptr;
  }

  bool Empty() const { return FBits == nullptr; }
  HDC DC() const { return FDC; }
  // After GdiFlush, what GDI drew is on them.
  std::uint32_t* Bits() const { return FBits; }

 private:
  HBITMAP FSection = nullptr;
  HDC FDC = nullptr;
  HGDIOBJ FOldBitmap = nullptr;
  std::uint32_t* FBits = nullptr;
};

}  // namespace kiv
