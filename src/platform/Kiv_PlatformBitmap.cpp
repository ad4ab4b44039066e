#include "platform/Kiv_PlatformBitmap.h"

#include <cairo.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "rendering/Kiv_GuiFont.h"

namespace kiv {

namespace {

// Cairo keeps coordinates in 24.8 fixed point; farther ones are pulled in
// (the figure then bends outside the bitmap, where nothing is drawn).
constexpr double kFarthest = 1 << 22;

double Coordinate(double Value) { return std::clamp(Value, -kFarthest, kFarthest); }

void SetSourceColor(cairo_t* Context, TColor Color) {
  const TPixel32 p = ColorToPixel32(Color);
  cairo_set_source_rgb(Context, p.R / 255.0, p.G / 255.0, p.B / 255.0);
}

}  // namespace

// Cairo draws straight onto the pixel map's storage (an ARGB32 image surface
// has TPixel32's layout). Cairo takes that storage as premultiplied, which
// does not matter here: every figure is opaque and aliased, so a covered
// pixel is replaced and an uncovered one left alone.
class TBitmap::TCairoCanvas : public TBitmapCanvas {
 public:
  explicit TCairoCanvas(TBitmap& Owner) : FOwner(Owner) {
    FFont.OnChange = [this](TFont&) { FFontChanged = true; };
  }
  ~TCairoCanvas() override { Release(); }

  TColor GetBrushColor() const override { return FBrushColor; }
  void SetBrushColor(TColor Value) override { FBrushColor = Value; }
  TBrushStyle GetBrushStyle() const override { return FBrushStyle; }
  void SetBrushStyle(TBrushStyle Value) override { FBrushStyle = Value; }
  TColor GetPenColor() const override { return FPenColor; }
  void SetPenColor(TColor Value) override {
    if (Value == FPenColor) return;
    Flush();
    FPenColor = Value;
  }
  int GetPenWidth() const override { return FPenWidth; }
  void SetPenWidth(int Value) override {
    Value = std::max(Value, 1);
    if (Value == FPenWidth) return;
    Flush();
    FPenWidth = Value;
  }

  TPoint GetPenPos() const override { return FPenPos; }
  void MoveTo(int X, int Y) override {
    FPenPos = {X, Y};
    FPenPlaced = false;
  }
  void LineTo(int X, int Y) override {
    cairo_t* c = Context();
    if (!c) return void(FPenPos = {X, Y});
    const double d = PenOffset();
    if (!FPenPlaced) cairo_move_to(c, Coordinate(FPenPos.X + d), Coordinate(FPenPos.Y + d));
    cairo_line_to(c, Coordinate(X + d), Coordinate(Y + d));
    FPenPos = {X, Y};
    FPenPlaced = FPathPending = true;
  }

  void FillRect(const TRect& R) override {
    if (FBrushStyle == TBrushStyle::bsClear) return;
    Flush();
    FOwner.FPixels.FillRect(R, ColorToPixel32(FBrushColor));
  }

  void RoundRect(int X1, int Y1, int X2, int Y2, int CornerWidth, int CornerHeight) override {
    cairo_t* c = Context();
    if (!c) return;
    Flush();
    const double d = PenOffset();
    const double left = Coordinate(X1 + d), top = Coordinate(Y1 + d);
    const double right = Coordinate(X2 - d), bottom = Coordinate(Y2 - d);
    const double rx = std::min(std::abs(CornerWidth) / 2.0, (right - left) / 2.0);
    const double ry = std::min(std::abs(CornerHeight) / 2.0, (bottom - top) / 2.0);
    cairo_new_path(c);
    if (rx <= 0 || ry <= 0) {
      cairo_rectangle(c, left, top, right - left, bottom - top);
    } else {
      // Elliptic corners: unit arcs in a scaled space.
      const auto corner = [c, rx, ry](double X, double Y, double From) {
        cairo_save(c);
        cairo_translate(c, X, Y);
        cairo_scale(c, rx, ry);
        cairo_arc(c, 0, 0, 1, From, From + M_PI / 2);
        cairo_restore(c);
      };
      corner(right - rx, top + ry, -M_PI / 2);
      corner(right - rx, bottom - ry, 0);
      corner(left + rx, bottom - ry, M_PI / 2);
      corner(left + rx, top + ry, M_PI);
      cairo_close_path(c);
    }
    if (FBrushStyle == TBrushStyle::bsSolid) {
      SetSourceColor(c, FBrushColor);
      cairo_fill_preserve(c);
    }
    SetSourceColor(c, FPenColor);
    cairo_set_line_width(c, FPenWidth);
    cairo_set_line_join(c, CAIRO_LINE_JOIN_MITER);
    cairo_stroke(c);
    cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
    FPenPlaced = false;
  }

  void Draw(int X, int Y, const TBitmap& Source) override {
    Flush();
    Source.Settle();
    FOwner.FPixels.Draw(static_cast<const TGuiBitmap&>(Source), X, Y);
  }

  TFont& GetFont() override { return FFont; }
  void SetFont(const TFont& Value) override { FFont.Assign(Value); }

  void TextOut(int X, int Y, std::string_view Text) override {
    Flush();
    TGuiSimpleGDIFont& renderer = Renderer();
    const TSize extent = renderer.TextExtend(Text);
    if (extent.cx <= 0 || extent.cy <= 0) return;
    if (FBrushStyle == TBrushStyle::bsSolid)
      FOwner.FPixels.FillRect(Rect(X, Y, ClampedSum(X, extent.cx), ClampedSum(Y, extent.cy)), ColorToPixel32(FBrushColor));
    renderer.TextOut(Text, FOwner.FPixels, X, Y);
  }
  int TextWidth(std::string_view Text) override { return Renderer().TextExtend(Text).cx; }
  int TextHeight(std::string_view Text) override { return Renderer().TextExtend(Text).cy; }

  void Flush() override {
    if (!FPathPending) return;
    FPathPending = FPenPlaced = false;
    SetSourceColor(FContext, FPenColor);
    cairo_set_line_width(FContext, FPenWidth);
    cairo_stroke(FContext);
    cairo_surface_flush(FSurface);
  }

  // Forgets the surface (the storage moves with a size change); gathered
  // lines are laid first.
  void Release() {
    Flush();
    if (FContext) cairo_destroy(FContext);
    if (FSurface) cairo_surface_destroy(FSurface);
    FContext = nullptr;
    FSurface = nullptr;
    FPenPlaced = false;
  }

 private:
  double PenOffset() const { return (FPenWidth & 1) ? 0.5 : 0.0; }

  // The text renderer, made at the first text (most bitmaps draw none) and
  // given the font's settings after each change.
  TGuiSimpleGDIFont& Renderer() {
    if (!FRenderer) {
      FRenderer = std::make_unique<TGuiSimpleGDIFont>();
      FFontChanged = true;
    }
    if (FFontChanged) {
      FRenderer->SetFont(FFont);
      FFontChanged = false;
    }
    return *FRenderer;
  }

  // The drawing context over the current storage, told that the pixels may
  // have been written directly since; null without pixels.
  cairo_t* Context() {
    if (FContext) {
      if (!FPathPending) cairo_surface_mark_dirty(FSurface);
      return FContext;
    }
    TGuiCustomPixelMap& map = FOwner.FPixels;
    if (!map.DataPointer()) return nullptr;
    FSurface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(map.DataPointer()),
                                                   CAIRO_FORMAT_ARGB32, map.Width(), map.Height(), map.Width() * 4);
    if (cairo_surface_status(FSurface) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(FSurface);
      FSurface = nullptr;
      return nullptr;
    }
    FContext = cairo_create(FSurface);
    cairo_set_antialias(FContext, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_cap(FContext, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(FContext, CAIRO_LINE_JOIN_ROUND);
    cairo_set_operator(FContext, CAIRO_OPERATOR_OVER);
    return FContext;
  }

  static int ClampedSum(int A, int B) { return static_cast<int>(std::min<std::int64_t>(std::int64_t{A} + B, INT_MAX)); }

  TBitmap& FOwner;
  TFont FFont;
  bool FFontChanged = false;
  std::unique_ptr<TGuiSimpleGDIFont> FRenderer;
  TColor FBrushColor = 0xFFFFFF;
  TBrushStyle FBrushStyle = TBrushStyle::bsSolid;
  TColor FPenColor = 0;
  int FPenWidth = 1;
  TPoint FPenPos;
  bool FPenPlaced = false;   // the path's current point is FPenPos
  bool FPathPending = false; // lines gathered but not yet stroked
  cairo_surface_t* FSurface = nullptr;
  cairo_t* FContext = nullptr;
};

TBitmap::TBitmap() : FCanvas(std::make_unique<TCairoCanvas>(*this)) {}

TBitmap::TBitmap(int Width, int Height) : TBitmap() { SetSize(Width, Height); }

TBitmap::~TBitmap() = default;

void TBitmap::SetSize(int Width, int Height) {
  if (Width == this->Width() && Height == this->Height()) return;
  FCanvas->Release();
  // The map zeroes new storage itself, but keeps the bytes when their count stays.
  const bool sameBytes = std::int64_t{Width} * Height * 4 == FPixels.DataSize();
  FPixels.SetSize(Width, Height);
  if (sameBytes) FPixels.Clear();
}

TBitmapCanvas& TBitmap::Canvas() { return *FCanvas; }

void TBitmap::Settle() const { FCanvas->Flush(); }

const std::uint8_t* TBitmap::ScanLine(int Y) const {
  Settle();
  return reinterpret_cast<const std::uint8_t*>(FPixels.ScanLine(Y));
}

TPixel32* TBitmap::ScanLine32(int Y) {
  Settle();
  return FPixels.ScanLine(Y);
}

TGuiCustomPixelMap& TBitmap::PixelMap() {
  Settle();
  return FPixels;
}

bool TBitmap::ConvertTo32(TPixel32* Dest, int DestStride) const {
  Settle();
  for (int y = 0; y < Height(); ++y)
    std::memcpy(Dest + static_cast<std::ptrdiff_t>(y) * DestStride, FPixels.ScanLine(y),
                sizeof(TPixel32) * static_cast<std::size_t>(Width()));
  return true;
}

bool TBitmap::ConvertToGrey8(std::uint8_t* Dest, int DestStride) const {
  Settle();
  for (int y = 0; y < Height(); ++y) {
    const TPixel32* row = FPixels.ScanLine(y);
    std::uint8_t* target = Dest + static_cast<std::ptrdiff_t>(y) * DestStride;
    for (int x = 0; x < Width(); ++x) target[x] = static_cast<std::uint8_t>((row[x].R * 77 + row[x].G * 150 + row[x].B * 29 + 128) >> 8);
  }
  return true;
}

void TBitmap::Assign(const TBitmap& Source) {
  if (&Source == this) return;
  Source.Settle();
  SetSize(Source.Width(), Source.Height());
  FCanvas->Flush();
  if (!Empty()) std::memcpy(FPixels.DataPointer(), Source.FPixels.DataPointer(), static_cast<std::size_t>(FPixels.DataSize()));
}

void TBitmap::PaintTo(TGuiCanvas& Target, int X, int Y) {
  Settle();
  FPixels.PaintTo(Target, X, Y);
}

}  // namespace kiv
