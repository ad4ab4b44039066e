#include <algorithm>
#include <cmath>

#include "Artwork.h"

namespace kiv::artwork {

namespace {

constexpr double kSweepDegrees = 270.0;

// Dial angles run clockwise from twelve o'clock; cairo's from three o'clock.
double CairoAngle(double Degrees) { return (Degrees - 90.0) * M_PI / 180.0; }

// Dark anodised cap with the two highlights a turned (conic) surface shows
// under a light from the top left; it looks the same at every rotation.
std::unique_ptr<TSurface> ConicCap(int Size, double Cx, double Cy, double Radius) {
  auto cap = std::make_unique<TSurface>(Size, Size);
  for (int y = 0; y < cap->PixelHeight(); ++y) {
    for (int x = 0; x < cap->PixelWidth(); ++x) {
      const double dx = cap->LayoutX(x) - Cx;
      const double dy = cap->LayoutY(y) - Cy;
      const double r = std::hypot(dx, dy);
      const double theta = std::atan2(dy, dx);
      const double lobe = std::pow(std::fabs(std::cos(theta + M_PI / 4)), 5.0);
      const double rings = 2.0 * Noise(static_cast<int>(r * 3.0), 0, 77);
      double v = 46 + 50 * lobe + rings - 8.0 * std::min(1.0, r / Radius);
      // The lobe toward the light is the brighter one.
      if (std::cos(theta + M_PI * 3 / 4) > 0) v += 10 * lobe;
      const auto grey = static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
      std::uint8_t* p = cap->MutablePixel(x, y);
      p[0] = static_cast<std::uint8_t>(std::min(255, grey + 3));
      p[1] = static_cast<std::uint8_t>(std::min(255, grey + 1));
      p[2] = grey;
      p[3] = 255;
    }
  }
  cairo_surface_mark_dirty(cap->Get());
  return cap;
}

void PaintDialFrame(cairo_t* Cr, double Angle, TDialArc Arc, const TSurface& Cap) {
  constexpr double cx = 20, cy = 20;
  constexpr double arcRadius = 17.0, knobRadius = 13.0, capRadius = 9.5;
  const double start = Arc == TDialArc::FromCentre ? 0.0 : -kSweepDegrees / 2;

  // The scale's groove.
  cairo_set_line_cap(Cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(Cr, 3.0);
  cairo_arc(Cr, cx, cy, arcRadius, CairoAngle(-135), CairoAngle(135));
  cairo_set_source_rgba(Cr, 0, 0, 0, 0.30);
  cairo_stroke(Cr);
  cairo_set_line_width(Cr, 1.0);
  cairo_arc(Cr, cx, cy, arcRadius + 1.9, CairoAngle(-135), CairoAngle(135));
  cairo_set_source_rgba(Cr, 1, 1, 1, 0.35);
  cairo_stroke(Cr);

  // The value: from the start to the pointer, lit.
  const double from = std::min(start, Angle), to = std::max(start, Angle);
  // Frames 31 and 32 stand within a hair of the centre: no arc there.
  if (to - from > 2.5) {
    cairo_set_line_cap(Cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_width(Cr, 2.6);
    cairo_arc(Cr, cx, cy, arcRadius, CairoAngle(from), CairoAngle(to));
    SetColour(Cr, kAccent);
    cairo_stroke(Cr);
  }

  SoftShadow(Cr, 40, 40, 0.8, 1.6, 2.4, Rgb(0, 0, 0, 0.6),
             [&](cairo_t* M) { cairo_arc(M, cx, cy, knobRadius, 0, 2 * M_PI), cairo_fill(M); });

  // Skirt: dark, lit from the top left, with a fine rim highlight.
  cairo_pattern_t* skirt =
      cairo_pattern_create_linear(cx - knobRadius, cy - knobRadius, cx + knobRadius, cy + knobRadius);
  cairo_pattern_add_color_stop_rgb(skirt, 0, 0.36, 0.37, 0.39);
  cairo_pattern_add_color_stop_rgb(skirt, 1, 0.09, 0.09, 0.10);
  cairo_arc(Cr, cx, cy, knobRadius, 0, 2 * M_PI);
  cairo_set_source(Cr, skirt);
  cairo_fill(Cr);
  cairo_pattern_destroy(skirt);
  cairo_pattern_t* rim =
      cairo_pattern_create_linear(cx - knobRadius, cy - knobRadius, cx + knobRadius * 0.3, cy + knobRadius * 0.3);
  cairo_pattern_add_color_stop_rgba(rim, 0, 1, 1, 1, 0.45);
  cairo_pattern_add_color_stop_rgba(rim, 1, 1, 1, 1, 0.0);
  cairo_set_line_width(Cr, 1.0);
  cairo_arc(Cr, cx, cy, knobRadius - 0.5, 0, 2 * M_PI);
  cairo_set_source(Cr, rim);
  cairo_stroke(Cr);
  cairo_pattern_destroy(rim);

  // Grip ridges on the skirt; they turn with the knob.
  cairo_set_line_width(Cr, 0.9);
  for (int i = 0; i < 32; ++i) {
    const double a = CairoAngle(Angle + i * 360.0 / 32);
    const double ux = std::cos(a), uy = std::sin(a);
    cairo_move_to(Cr, cx + ux * 10.6, cy + uy * 10.6);
    cairo_line_to(Cr, cx + ux * 12.6, cy + uy * 12.6);
  }
  cairo_set_source_rgba(Cr, 0, 0, 0, 0.35);
  cairo_stroke(Cr);

  // Cap, sunk a little into the skirt.
  cairo_arc(Cr, cx, cy, capRadius, 0, 2 * M_PI);
  cairo_set_source_surface(Cr, Cap.Get(), 0, 0);
  cairo_fill(Cr);
  cairo_pattern_t* edge = cairo_pattern_create_linear(cx - capRadius, cy - capRadius, cx + capRadius, cy + capRadius);
  cairo_pattern_add_color_stop_rgba(edge, 0, 0, 0, 0, 0.65);
  cairo_pattern_add_color_stop_rgba(edge, 1, 1, 1, 1, 0.22);
  cairo_set_line_width(Cr, 1.0);
  cairo_arc(Cr, cx, cy, capRadius, 0, 2 * M_PI);
  cairo_set_source(Cr, edge);
  cairo_stroke(Cr);
  cairo_pattern_destroy(edge);

  // Pointer: a white line from near the centre across the skirt.
  const double a = CairoAngle(Angle);
  const double ux = std::cos(a), uy = std::sin(a);
  cairo_set_line_cap(Cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(Cr, 2.0);
  cairo_move_to(Cr, cx + ux * 3.5 + 0.4, cy + uy * 3.5 + 0.6);
  cairo_line_to(Cr, cx + ux * 11.5 + 0.4, cy + uy * 11.5 + 0.6);
  cairo_set_source_rgba(Cr, 0, 0, 0, 0.45);
  cairo_stroke(Cr);
  cairo_move_to(Cr, cx + ux * 3.5, cy + uy * 3.5);
  cairo_line_to(Cr, cx + ux * 11.5, cy + uy * 11.5);
  cairo_set_source_rgb(Cr, 0.96, 0.96, 0.95);
  cairo_stroke(Cr);
}

// A frame of an opaque control: the hole's colour first, then the part.
void FillWell(cairo_t* Cr, double X, double Y, double W, double H) {
  cairo_rectangle(Cr, X, Y, W, H);
  SetColour(Cr, kWellColour);
  cairo_fill(Cr);
  // The hole's inner walls: shadowed at the top and left.
  cairo_pattern_t* wall = cairo_pattern_create_linear(X, Y, X, Y + 4);
  cairo_pattern_add_color_stop_rgba(wall, 0, 0, 0, 0, 0.55);
  cairo_pattern_add_color_stop_rgba(wall, 1, 0, 0, 0, 0.0);
  cairo_rectangle(Cr, X, Y, W, 4);
  cairo_set_source(Cr, wall);
  cairo_fill(Cr);
  cairo_pattern_destroy(wall);
}

// A key cap of light aluminium; pressed it sits lower and catches less light.
void PaintKeyCap(cairo_t* Cr, double X, double Y, double W, double H, bool Pressed) {
  SoftShadow(Cr, static_cast<int>(X + W + 4), static_cast<int>(Y + H + 4), 0, Pressed ? 0.5 : 1.5, Pressed ? 1.0 : 1.8,
             Rgb(0, 0, 0, 0.8), [&](cairo_t* M) {
               RoundedRectangle(M, X, Y, W, H, 3);
               cairo_fill(M);
             });
  const double dy = Pressed ? 0.6 : 0.0;
  RoundedRectangle(Cr, X, Y + dy, W, H - dy, 3);
  cairo_pattern_t* face = Pressed ? VerticalGradient(Y, Y + H, Rgb(186, 189, 193), Rgb(210, 212, 215))
                                  : VerticalGradient(Y, Y + H, Rgb(242, 243, 244), Rgb(196, 198, 202));
  cairo_set_source(Cr, face);
  cairo_fill_preserve(Cr);
  cairo_pattern_destroy(face);
  cairo_set_line_width(Cr, 1.0);
  cairo_set_source_rgba(Cr, 0, 0, 0, 0.55);
  cairo_stroke(Cr);
  // The lit top edge.
  if (!Pressed) {
    cairo_move_to(Cr, X + 3, Y + 1.5);
    cairo_line_to(Cr, X + W - 3, Y + 1.5);
    cairo_set_source_rgba(Cr, 1, 1, 1, 0.9);
    cairo_stroke(Cr);
  }
}

void PaintLed(cairo_t* Cr, double Cx, double Cy, bool Lit) {
  cairo_arc(Cr, Cx, Cy, 3.6, 0, 2 * M_PI);
  cairo_set_source_rgba(Cr, 0, 0, 0, 0.45);
  cairo_fill(Cr);
  if (Lit) {
    cairo_pattern_t* glow = cairo_pattern_create_radial(Cx, Cy, 1.0, Cx, Cy, 8.0);
    cairo_pattern_add_color_stop_rgba(glow, 0, kAccent.R, kAccent.G, kAccent.B, 0.55);
    cairo_pattern_add_color_stop_rgba(glow, 1, kAccent.R, kAccent.G, kAccent.B, 0.0);
    cairo_arc(Cr, Cx, Cy, 8.0, 0, 2 * M_PI);
    cairo_set_source(Cr, glow);
    cairo_fill(Cr);
    cairo_pattern_destroy(glow);
  }
  cairo_pattern_t* body = cairo_pattern_create_radial(Cx - 0.8, Cy - 0.9, 0.3, Cx, Cy, 2.8);
  if (Lit) {
    cairo_pattern_add_color_stop_rgb(body, 0, 0.85, 0.97, 1.0);
    cairo_pattern_add_color_stop_rgb(body, 0.45, kAccent.R, kAccent.G, kAccent.B);
    cairo_pattern_add_color_stop_rgb(body, 1, 0.0, 0.42, 0.75);
  } else {
    cairo_pattern_add_color_stop_rgb(body, 0, 0.42, 0.45, 0.50);
    cairo_pattern_add_color_stop_rgb(body, 1, 0.14, 0.16, 0.19);
  }
  cairo_arc(Cr, Cx, Cy, 2.8, 0, 2 * M_PI);
  cairo_set_source(Cr, body);
  cairo_fill(Cr);
  cairo_pattern_destroy(body);
}

}  // namespace

std::unique_ptr<TSurface> PaintDialStrip(TDialArc Arc) {
  auto strip = std::make_unique<TSurface>(kDialSize * kDialFrames, kDialSize, kDialFrames);
  const auto cap = ConicCap(kDialSize, 20, 20, 9.5);
  for (int k = 0; k < kDialFrames; ++k) {
    TSurface frame(kDialSize, kDialSize);
    {
      TCanvas cr(frame);
      PaintDialFrame(cr, -kSweepDegrees / 2 + kSweepDegrees * k / (kDialFrames - 1), Arc, *cap);
    }
    TCanvas cr(*strip);
    cairo_set_source_surface(cr, frame.Get(), k * frame.CoveredWidth(), 0);
    cairo_paint(cr);
  }
  return strip;
}

namespace {

// A strip of two opaque frames of a control in its hole in the panel.
std::unique_ptr<TSurface> PaintTwoFrames(const TRect& Control, const std::function<void(cairo_t*, bool)>& Paint) {
  auto strip = std::make_unique<TSurface>(Control.Width * 2, Control.Height, 2);
  TCanvas cr(*strip);
  for (int frame = 0; frame < 2; ++frame) {
    cairo_save(cr);
    // Each frame on its own whole pixels, the well over all of them.
    cairo_translate(cr, frame * Snapped(Control.Width), 0);
    FillWell(cr, 0, 0, Snapped(Control.Width), Snapped(Control.Height));
    Paint(cr, frame == 1);
    cairo_restore(cr);
  }
  return strip;
}

}  // namespace

std::unique_ptr<TSurface> PaintEnableSwitchStrip(const TFonts& Fonts) {
  const TRect r = EnableSwitchRect(1);
  return PaintTwoFrames(r, [&](cairo_t* Cr, bool AOn) {
    PaintKeyCap(Cr, 2, 2, r.Width - 4, r.Height - 4.5, AOn);
    PaintLed(Cr, 15.5, 13.5, AOn);
    const TTextStyle text{TFontStyle::Condensed, 9.5, AOn ? Rgb(12, 92, 150) : Rgb(100, 103, 108), 1.0, true};
    DrawText(Cr, Fonts, text, "ON", 37.5, 17.5, TAlign::Centre);
  });
}

std::unique_ptr<TSurface> PaintMeterSwitchStrip(const TFonts& Fonts) {
  return PaintTwoFrames(kMeterSwitch, [&](cairo_t* Cr, bool Output) {
    const TColour lit = kAccent, dim = Rgb(120, 124, 130);
    DrawText(Cr, Fonts, {TFontStyle::Condensed, 8.5, Output ? dim : lit, 0, false}, "IN", 11.5, 10, TAlign::Centre);
    DrawText(Cr, Fonts, {TFontStyle::Condensed, 8.5, Output ? lit : dim, 0, false}, "OUT", 11.5, 53, TAlign::Centre);
    // The slot and the thumb that slides in it.
    RoundedRectangle(Cr, 9, 15, 5, 28, 2.5);
    cairo_set_source_rgb(Cr, 0.05, 0.05, 0.06);
    cairo_fill(Cr);
    const double top = Output ? 29.5 : 14.5;
    PaintKeyCap(Cr, 4.5, top, 14, 13, false);
    // One grip groove across the thumb, lit on its lower lip.
    cairo_set_line_width(Cr, 1.0);
    cairo_move_to(Cr, 7, std::floor(top + 6) + 0.5);
    cairo_line_to(Cr, 16, std::floor(top + 6) + 0.5);
    cairo_set_source_rgba(Cr, 0, 0, 0, 0.45);
    cairo_stroke(Cr);
    cairo_move_to(Cr, 7, std::floor(top + 7) + 0.5);
    cairo_line_to(Cr, 16, std::floor(top + 7) + 0.5);
    cairo_set_source_rgba(Cr, 1, 1, 1, 0.7);
    cairo_stroke(Cr);
  });
}

std::unique_ptr<TSurface> PaintInvertButtonStrip(const TFonts& Fonts) {
  const TRect r = InvertButtonRect(1);
  return PaintTwoFrames(r, [&](cairo_t* Cr, bool Pressed) {
    PaintKeyCap(Cr, 2, 2, r.Width - 4, r.Height - 4.5, Pressed);
    DrawText(Cr, Fonts, {TFontStyle::Bold, 11, Pressed ? Rgb(20, 96, 150) : Rgb(70, 72, 76), 0, true}, "\u00B1", 11.5,
             Pressed ? 16.5 : 16, TAlign::Centre);
  });
}

std::unique_ptr<TSurface> PaintNeedle() {
  auto needle = std::make_unique<TSurface>(kNeedleSize.Width, kNeedleSize.Height);
  TCanvas cr(*needle);
  // A soft glow around a bright orange core three columns wide, on whole
  // pixels around the pixels of the centre column: as many as come nearest
  // to three columns with the centre's evenness.
  const double x = LineCentre(kNeedleCentre);
  int pixels = ScaledLength(3);
  if ((pixels - ScaledLength(1)) % 2 != 0) pixels += pixels < 3 * Scale() ? 1 : -1;
  const double half = 0.5 * pixels / Scale();
  SoftShadow(cr, kNeedleSize.Width, kNeedleSize.Height, 0, 0, 1.8, Rgb(255, 120, 20, 0.75), [&](cairo_t* M) {
    cairo_rectangle(M, x - half, 2, 2 * half, 16);
    cairo_fill(M);
  });
  RoundedRectangle(cr, x - half, 1.5, 2 * half, 17, half);
  cairo_pattern_t* core = cairo_pattern_create_linear(x - half, 0, x + half, 0);
  cairo_pattern_add_color_stop_rgb(core, 0, 1.0, 0.45, 0.10);
  cairo_pattern_add_color_stop_rgb(core, 0.5, 1.0, 0.86, 0.62);
  cairo_pattern_add_color_stop_rgb(core, 1, 0.92, 0.35, 0.05);
  cairo_set_source(cr, core);
  cairo_fill(cr);
  cairo_pattern_destroy(core);
  return needle;
}

std::unique_ptr<TSurface> PaintGlass() {
  auto glass = std::make_unique<TSurface>(kGlassSize.Width, kGlassSize.Height);
  TCanvas cr(*glass);
  const double w = kGlassSize.Width, h = kGlassSize.Height - 1;  // the last row is cut off
  // Depth: the window's edge throws a shadow onto the scale.
  cairo_pattern_t* shade = VerticalGradient(0, 6, Rgb(0, 0, 0, 0.55), Rgb(0, 0, 0, 0));
  cairo_rectangle(cr, 0, 0, w, 6);
  cairo_set_source(cr, shade);
  cairo_fill(cr);
  cairo_pattern_destroy(shade);
  cairo_pattern_t* side = cairo_pattern_create_linear(0, 0, 5, 0);
  cairo_pattern_add_color_stop_rgba(side, 0, 0, 0, 0, 0.4);
  cairo_pattern_add_color_stop_rgba(side, 1, 0, 0, 0, 0);
  cairo_rectangle(cr, 0, 0, 5, h);
  cairo_set_source(cr, side);
  cairo_fill(cr);
  cairo_pattern_destroy(side);
  // Gloss over the upper half, a thin reflex below.
  cairo_pattern_t* gloss = VerticalGradient(1, h * 0.5, Rgb(255, 255, 255, 0.16), Rgb(255, 255, 255, 0.03));
  RoundedRectangle(cr, 2, 1, w - 4, h * 0.5, 2);
  cairo_set_source(cr, gloss);
  cairo_fill(cr);
  cairo_pattern_destroy(gloss);
  cairo_rectangle(cr, 1, h - 1, w - 2, 1);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.10);
  cairo_fill(cr);
  return glass;
}

std::unique_ptr<TSurface> PaintReflection() {
  auto reflection = std::make_unique<TSurface>(kReflectionSize.Width, kReflectionSize.Height);
  // The screen's glass begins at row 15 of this picture; the sheen is a soft
  // diagonal band that fades out before every other edge.
  constexpr int glassTop = 50 - kReflectionTop;
  const double w = kReflectionSize.Width, h = kReflectionSize.Height;
  // The first row on the glass once the editor has placed the picture at its pixels.
  const int firstRow = ScaledLength(kReflectionTop + glassTop) - ScaledLength(kReflectionTop);
  for (int y = firstRow; y < reflection->PixelHeight(); ++y) {
    for (int x = 0; x < reflection->PixelWidth(); ++x) {
      const double u = reflection->LayoutX(x) / w, v = (reflection->LayoutY(y) - glassTop) / (h - glassTop);
      // Distance across the band (running from the top right down to the left).
      const double across = (u - 0.62) + 0.55 * (v - 0.25);
      const double band =
          std::exp(-across * across / 0.010) * 0.11 + std::exp(-std::pow(across + 0.16, 2) / 0.0012) * 0.05;
      const double fade = std::sin(M_PI * std::clamp(u, 0.0, 1.0)) * std::pow(std::max(0.0, 1.0 - v), 0.8);
      const double alpha = std::clamp(band * fade, 0.0, 1.0);
      std::uint8_t* p = reflection->MutablePixel(x, y);
      const auto a = static_cast<std::uint8_t>(std::lround(alpha * 255));
      p[0] = p[1] = p[2] = a;  // white, premultiplied
      p[3] = a;
    }
  }
  cairo_surface_mark_dirty(reflection->Get());
  return reflection;
}

}  // namespace kiv::artwork
