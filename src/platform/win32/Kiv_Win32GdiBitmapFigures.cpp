#include "platform/win32/Kiv_Win32Api.h"
#include "platform/win32/Kiv_Win32DibSection.h"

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
    if (FSection.Empty() && !FSection.Make(FPixels.Width(), FPixels.Height())) return false;
    const auto* source = reinterpret_cast<const std::uint32_t*>(FPixels.DataPointer());
    for (std::size_t i = 0, n = Count(); i < n; ++i) FSection.Bits()[i] = source[i] | 0xFF000000u;
    FCopied = true;
    return true;
  }

  void AddLine(TPoint From, TPoint To, bool Joined, int) override {
    if (!Joined || FPath.empty()) FPath.push_back({});
    if (!Joined || FPath.back().empty()) FPath.back().push_back({From.X, From.Y});
    FPath.back().push_back({To.X, To.Y});
  }

  void Stroke(TColor Pen, int PenWidth) override {
    const HGDIOBJ oldPen = SelectObject(FSection.DC(), MakePen(Pen, PenWidth));
    for (const auto& run : FPath) Polyline(FSection.DC(), run.data(), static_cast<int>(run.size()));
    DeleteObject(SelectObject(FSection.DC(), oldPen));
    FPath.clear();
    CopyBack();
  }

  void RoundRect(int X1, int Y1, int X2, int Y2, int CornerWidth, int CornerHeight, TColor Pen, int PenWidth,
                 const TColor* Brush) override {
    const HGDIOBJ oldPen = SelectObject(FSection.DC(), MakePen(Pen, PenWidth));
    const HBRUSH brush = Brush ? CreateSolidBrush(Reference(*Brush)) : nullptr;
    const HGDIOBJ oldBrush =
        SelectObject(FSection.DC(), brush ? static_cast<HGDIOBJ>(brush) : GetStockObject(NULL_BRUSH));
    ::RoundRect(FSection.DC(), X1, Y1, X2, Y2, CornerWidth, CornerHeight);
    SelectObject(FSection.DC(), oldBrush);
    if (brush) DeleteObject(brush);
    DeleteObject(SelectObject(FSection.DC(), oldPen));
    CopyBack();
  }

  void Release() override {
    FPath.clear();
    FCopied = false;
    FSection.Free();
  }

 private:
  std::size_t Count() const { return static_cast<std::size_t>(FPixels.Width()) * FPixels.Height(); }

  static COLORREF Reference(TColor Color) {
    const TPixel32 p = ColorToPixel32(Color);
    return RGB(p.R, p.G, p.B);
  }

  static HPEN MakePen(TColor Color, int Width) {
    const LOGBRUSH brush{BS_SOLID, Reference(Color), 0};
    return ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND, static_cast<DWORD>(Width), &brush, 0,
                        nullptr);
  }

  void CopyBack() {
    GdiFlush();
    auto* target = reinterpret_cast<std::uint32_t*>(FPixels.DataPointer());
    for (std::size_t i = 0, n = Count(); i < n; ++i)
      if ((FSection.Bits()[i] >> 24) == 0) target[i] = FSection.Bits()[i] | 0xFF000000u;
    FCopied = false;
  }

  TGuiCustomPixelMap& FPixels;
  TDibSection FSection;
  bool FCopied = false;
  std::vector<std::vector<POINT>> FPath;
};

}  // namespace

std::unique_ptr<TBitmapFigures> CreateBitmapFigures(TGuiCustomPixelMap& Pixels) {
  return std::make_unique<TGdiFigures>(Pixels);
}

}  // namespace kiv
