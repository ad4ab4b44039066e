#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/Kiv_BitmapFigures.h"

namespace kiv {

namespace {

// Cairo keeps coordinates in 24.8 fixed point; farther ones are pulled in
// (the figure then bends outside the bitmap, where nothing is drawn).
constexpr double kFarthest = 1 << 22;

double Coordinate(double Value) { return std::clamp(Value, -kFarthest, kFarthest); }

// Odd pens are centred on pixel centres, even ones on pixel corners.
double PenOffset(int PenWidth) { return (PenWidth & 1) ? 0.5 : 0.0; }

void SetSourceColor(cairo_t* Context, TColor Color) {
  const TPixel32 p = ColorToPixel32(Color);
  cairo_set_source_rgb(Context, p.R / 255.0, p.G / 255.0, p.B / 255.0);
}

// Cairo draws straight onto the pixel map's storage (an ARGB32 image surface
// has TPixel32's layout). Cairo takes that storage as premultiplied, which
// does not matter here: every figure is opaque and aliased, so a covered
// pixel is replaced and an uncovered one left alone.
class TCairoFigures final : public TBitmapFigures {
 public:
  explicit TCairoFigures(TGuiCustomPixelMap& Pixels) : FPixels(Pixels) {}
  ~TCairoFigures() override { Release(); }

  // The drawing context over the current storage, told that the pixels may
  // have been written directly since.
  bool Begin(bool PathPending) override {
    if (FContext) {
      if (!PathPending) cairo_surface_mark_dirty(FSurface);
      return true;
    }
    if (!FPixels.DataPointer()) return false;
    FSurface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(FPixels.DataPointer()),
                                                   CAIRO_FORMAT_ARGB32, FPixels.Width(), FPixels.Height(),
                                                   FPixels.Width() * 4);
    if (cairo_surface_status(FSurface) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(FSurface);
      FSurface = nullptr;
      return false;
    }
    FContext = cairo_create(FSurface);
    cairo_set_antialias(FContext, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_cap(FContext, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(FContext, CAIRO_LINE_JOIN_ROUND);
    cairo_set_operator(FContext, CAIRO_OPERATOR_OVER);
    return true;
  }

  void AddLine(TPoint From, TPoint To, bool Joined, int PenWidth) override {
    const double d = PenOffset(PenWidth);
    if (!Joined) cairo_move_to(FContext, Coordinate(From.X + d), Coordinate(From.Y + d));
    cairo_line_to(FContext, Coordinate(To.X + d), Coordinate(To.Y + d));
  }

  void Stroke(TColor Pen, int PenWidth) override {
    SetSourceColor(FContext, Pen);
    cairo_set_line_width(FContext, PenWidth);
    cairo_stroke(FContext);
    cairo_surface_flush(FSurface);
  }

  void RoundRect(int X1, int Y1, int X2, int Y2, int CornerWidth, int CornerHeight, TColor Pen, int PenWidth,
                 const TColor* Brush) override {
    cairo_t* c = FContext;
    const double d = PenOffset(PenWidth);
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
    if (Brush) {
      SetSourceColor(c, *Brush);
      cairo_fill_preserve(c);
    }
    SetSourceColor(c, Pen);
    cairo_set_line_width(c, PenWidth);
    cairo_set_line_join(c, CAIRO_LINE_JOIN_MITER);
    cairo_stroke(c);
    cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
    cairo_surface_flush(FSurface);
  }

  void Release() override {
    if (FContext) cairo_destroy(FContext);
    if (FSurface) cairo_surface_destroy(FSurface);
    FContext = nullptr;
    FSurface = nullptr;
  }

 private:
  TGuiCustomPixelMap& FPixels;
  cairo_surface_t* FSurface = nullptr;
  cairo_t* FContext = nullptr;
};

}  // namespace

std::unique_ptr<TBitmapFigures> CreateBitmapFigures(TGuiCustomPixelMap& Pixels) {
  return std::make_unique<TCairoFigures>(Pixels);
}

}  // namespace kiv
