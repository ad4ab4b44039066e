#include "platform/Kiv_Win32Api.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/Kiv_BitmapFigures.h"

namespace kiv {

namespace {

// GDI cannot draw on memory of ours: the figures are drawn on a DIB section
// holding a copy of the pixels, which goes back when a figure is done. GDI
// writes the fourth byte of every pixel it covers as 0, so the copy's fourth
// bytes are set first; a 0 afterwards marks a covered pixel, which takes the
// figure's colour opaque, and every other pixel keeps its own value.
class TGdiFigures final : public TBitmapFigures {
 public:
  explicit TGdiFigures(TGuiCustomPixelMap& Pixels) : FPixels(Pixels) {}
  ~TGdiFigures() override { Release(); }

  bool Begin(bool PathPending) override {
    if (!FPixels.DataPointer()) return false;
    if (PathPending && FCopied) return true;
    if (!FDC && !MakeSection()) return false;
    const auto* source = reinterpret_cast<const std::uint32_t*>(FPixels.DataPointer());
    for (std::size_t i = 0, n = Count(); i < n; ++i) FBits[i] = source[i] | 0xFF000000u;
    FCopied = true;
    return true;
  }

  void AddLine(TPoint From, TPoint To, bool Joined, int) override {
    if (!Joined || FPath.empty()) FPath.push_back({});
    if (!Joined || FPath.back().empty()) FPath.back().push_back({From.X, From.Y});
    FPath.back().push_back({To.X, To.Y});
  }

  void Stroke(TColor Pen, int PenWidth) override {
    const HGDIOBJ oldPen = SelectObject(FDC, MakePen(Pen, PenWidth));
    for (const auto& run : FPath) Polyline(FDC, run.data(), static_cast<int>(run.size()));
    DeleteObject(SelectObject(FDC, oldPen));
    FPath.clear();
    CopyBack();
  }

  void RoundRect(int X1, int Y1, int X2, int Y2, int CornerWidth, int CornerHeight, TColor Pen, int PenWidth,
                 const TColor* Brush) override {
    const HGDIOBJ oldPen = SelectObject(FDC, MakePen(Pen, PenWidth));
    const HBRUSH brush = Brush ? CreateSolidBrush(Reference(*Brush)) : nullptr;
    const HGDIOBJ oldBrush = SelectObject(FDC, brush ? static_cast<HGDIOBJ>(brush) : GetStockObject(NULL_BRUSH));
    ::RoundRect(FDC, X1, Y1, X2, Y2, CornerWidth, CornerHeight);
    SelectObject(FDC, oldBrush);
    if (brush) DeleteObject(brush);
    DeleteObject(SelectObject(FDC, oldPen));
    CopyBack();
  }

  void Release() override {
    FPath.clear();
    FCopied = false;
    if (FDC) {
      SelectObject(FDC, FOldBitmap);
      DeleteDC(FDC);
    }
    if (FSection) DeleteObject(FSection);
    FDC = nullptr;
    FSection = nullptr;
    FBits = nullptr;
  }

 private:
  std::size_t Count() const { return static_cast<std::size_t>(FPixels.Width()) * FPixels.Height(); }

  static COLORREF Reference(TColor Color) {
    const TPixel32 p = ColorToPixel32(Color);
    return RGB(p.R, p.G, p.B);
  }

  static HPEN MakePen(TColor Color, int Width) {
    const LOGBRUSH brush{BS_SOLID, Reference(Color), 0};
    return ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND, static_cast<DWORD>(Width), &brush,
                        0, nullptr);
  }

  bool MakeSection() {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = FPixels.Width();
    info.bmiHeader.biHeight = -FPixels.Height();  // top row first, as the map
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

  void CopyBack() {
    GdiFlush();
    auto* target = reinterpret_cast<std::uint32_t*>(FPixels.DataPointer());
    for (std::size_t i = 0, n = Count(); i < n; ++i)
      if ((FBits[i] >> 24) == 0) target[i] = FBits[i] | 0xFF000000u;
    FCopied = false;
  }

  TGuiCustomPixelMap& FPixels;
  HDC FDC = nullptr;
  HBITMAP FSection = nullptr;
  HGDIOBJ FOldBitmap = nullptr;
  std::uint32_t* FBits = nullptr;
  bool FCopied = false;
  std::vector<std::vector<POINT>> FPath;
};

}  // namespace

std::unique_ptr<TBitmapFigures> CreateBitmapFigures(TGuiCustomPixelMap& Pixels) {
  return std::make_unique<TGdiFigures>(Pixels);
}

}  // namespace kiv
