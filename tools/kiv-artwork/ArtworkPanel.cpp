#include <cmath>
#include <cstdio>
#include <string>

#include "Artwork.h"

namespace kiv::artwork {

namespace {

constexpr TColour kCaption = Rgb(64, 66, 70);
constexpr TColour kScaleText = Rgb(92, 95, 100);
constexpr TColour kScreenText = Rgb(112, 128, 146);
constexpr int kDividerX = 488;

// The centre of the meter's mark for a level: on the pixels the needle's
// centre column takes, the needle placed as the editor places it (the meter
// box, the needle in it and its centre column each rounded on their own).
double MeterMarkCentre(double LevelDb) {
  const int column = ScaledLength(kMeterBox.Left) + ScaledLength(NeedleLeft(LevelDb)) + ScaledLength(kNeedleCentre);
  return (column + 0.5 * ScaledLength(1)) / Scale();
}

// The panel's outline: a dark edge, a lit top and left, a shaded bottom and right.
void PaintPanelEdges(cairo_t* Cr) {
  // On the picture's whole pixels, which end a little off 854 x 357 at fractional scales.
  const double l = LineWidth(), w = Snapped(kFormWidth), h = Snapped(kFormHeight);
  cairo_set_line_width(Cr, l);
  cairo_rectangle(Cr, 0.5 * l, 0.5 * l, w - l, h - l);
  cairo_set_source_rgba(Cr, 0, 0, 0, 0.6);
  cairo_stroke(Cr);
  cairo_move_to(Cr, 1.5 * l, h - 1.5 * l);
  cairo_line_to(Cr, 1.5 * l, 1.5 * l);
  cairo_line_to(Cr, w - 1.5 * l, 1.5 * l);
  cairo_set_source_rgba(Cr, 1, 1, 1, 0.8);
  cairo_stroke(Cr);
  cairo_move_to(Cr, w - 1.5 * l, 1.5 * l);
  cairo_line_to(Cr, w - 1.5 * l, h - 1.5 * l);
  cairo_line_to(Cr, 1.5 * l, h - 1.5 * l);
  cairo_set_source_rgba(Cr, 0, 0, 0, 0.22);
  cairo_stroke(Cr);
}

void PaintScrew(cairo_t* Cr, double Cx, double Cy) {
  SoftShadow(Cr, kFormWidth, kFormHeight, 0.7, 1.2, 1.4, Rgb(0, 0, 0, 0.5), [&](cairo_t* M) {
    cairo_arc(M, Cx, Cy, 4.5, 0, 2 * M_PI);
    cairo_fill(M);
  });
  cairo_pattern_t* head = cairo_pattern_create_linear(Cx - 4, Cy - 4, Cx + 4, Cy + 4);
  cairo_pattern_add_color_stop_rgb(head, 0, 0.93, 0.93, 0.94);
  cairo_pattern_add_color_stop_rgb(head, 1, 0.55, 0.56, 0.58);
  cairo_arc(Cr, Cx, Cy, 4.5, 0, 2 * M_PI);
  cairo_set_source(Cr, head);
  cairo_fill_preserve(Cr);
  cairo_pattern_destroy(head);
  cairo_set_line_width(Cr, 0.8);
  cairo_set_source_rgba(Cr, 0, 0, 0, 0.45);
  cairo_stroke(Cr);
  // A hex socket, turned a little so the screws do not all look alike.
  const double turn = std::fmod(Cx * 0.37 + Cy * 0.11, 1.0);
  for (int i = 0; i < 6; ++i) {
    const double a = (i + turn) * M_PI / 3;
    (i == 0 ? cairo_move_to : cairo_line_to)(Cr, Cx + 2.1 * std::cos(a), Cy + 2.1 * std::sin(a));
  }
  cairo_close_path(Cr);
  cairo_set_source_rgba(Cr, 0.12, 0.12, 0.13, 0.85);
  cairo_fill(Cr);
}

// An engraved line: a dark groove with its lit far wall beside it.
void PaintGroove(cairo_t* Cr, double X0, double Y0, double X1, double Y1) {
  const bool vertical = X0 == X1;
  // Both lines on whole pixels: the groove on the pixels of its 1x column
  // (or row), the wall on the next.
  const double across = vertical ? X0 : Y0;
  const double groove = LineCentre(across), wall = groove + LineWidth();
  cairo_set_line_width(Cr, LineWidth());
  const auto stroke = [&](double At, double Shade, double Alpha) {
    if (vertical) {
      cairo_move_to(Cr, At, Y0 + 0.5);
      cairo_line_to(Cr, At, Y1 + 0.5);
    } else {
      cairo_move_to(Cr, X0 + 0.5, At);
      cairo_line_to(Cr, X1 + 0.5, At);
    }
    cairo_set_source_rgba(Cr, Shade, Shade, Shade, Alpha);
    cairo_stroke(Cr);
  };
  stroke(groove, 0, 0.20);
  stroke(wall, 1, 0.75);
}

// A hole for an opaque control, exactly its rectangle, with a chamfer around.
void PaintWell(cairo_t* Cr, const TRect& R) {
  // The pixels the editor gives the control at the scale, so its opaque
  // frames cover the hole to the pixel, and the chamfer's lines beside them.
  const double left = Snapped(R.Left), top = Snapped(R.Top);
  const double right = left + Snapped(R.Width), bottom = top + Snapped(R.Height);
  const double half = 0.5 * LineWidth();
  cairo_set_line_width(Cr, LineWidth());
  cairo_move_to(Cr, left - half, bottom + half);
  cairo_line_to(Cr, left - half, top - half);
  cairo_line_to(Cr, right + half, top - half);
  cairo_set_source_rgba(Cr, 0, 0, 0, 0.30);
  cairo_stroke(Cr);
  cairo_move_to(Cr, right + half, top - half);
  cairo_line_to(Cr, right + half, bottom + half);
  cairo_line_to(Cr, left - half, bottom + half);
  cairo_set_source_rgba(Cr, 1, 1, 1, 0.85);
  cairo_stroke(Cr);
  cairo_rectangle(Cr, left, top, right - left, bottom - top);
  SetColour(Cr, kWellColour);
  cairo_fill(Cr);
}

// A recessed dark window (screen or meter) inside a bevelled frame.
void PaintWindow(cairo_t* Cr, double X, double Y, double W, double H, double Radius) {
  // The frame's outer chamfer.
  RoundedRectangle(Cr, X - 3.5, Y - 3.5, W + 7, H + 7, Radius + 3);
  cairo_pattern_t* chamfer = cairo_pattern_create_linear(0, Y - 4, 0, Y + H + 4);
  cairo_pattern_add_color_stop_rgba(chamfer, 0, 0, 0, 0, 0.28);
  cairo_pattern_add_color_stop_rgba(chamfer, 1, 1, 1, 1, 0.9);
  cairo_set_source(Cr, chamfer);
  cairo_set_line_width(Cr, 1.0);
  cairo_stroke(Cr);
  cairo_pattern_destroy(chamfer);
  RoundedRectangle(Cr, X - 3, Y - 3, W + 6, H + 6, Radius + 2.5);
  cairo_pattern_t* frame = VerticalGradient(Y - 3, Y + H + 3, Rgb(150, 153, 158), Rgb(205, 207, 211));
  cairo_set_source(Cr, frame);
  cairo_fill(Cr);
  cairo_pattern_destroy(frame);
  RoundedRectangle(Cr, X, Y, W, H, Radius);
  cairo_pattern_t* face = VerticalGradient(Y, Y + H, Rgb(30, 35, 43), Rgb(17, 20, 25));
  cairo_set_source(Cr, face);
  cairo_fill(Cr);
  cairo_pattern_destroy(face);
}

std::string FormatLevel(int Db) {
  char text[16];
  std::snprintf(text, sizeof text, Db > 0 ? "+%d" : "%d", Db);
  return text;
}

// The ends of a dial's sweep, beside its lower corners (clear of the value
// label that shows below a hovered dial), and its centre for a gain dial.
void PaintDialScale(cairo_t* Cr, const TFonts& Fonts, const TRect& Dial, const char* Low, const char* High,
                    bool Centre) {
  const TTextStyle scale{TFontStyle::Regular, 7.0, kScaleText, 0.0, true};
  const double cx = Dial.CentreX(), cy = Dial.CentreY();
  DrawText(Cr, Fonts, scale, Low, cx - 15, cy + 17, TAlign::Right);
  DrawText(Cr, Fonts, scale, High, cx + 15, cy + 17, TAlign::Left);
  if (Centre) DrawText(Cr, Fonts, scale, "0", cx, Dial.Top - 1.5, TAlign::Centre);
}

void PaintBandColumns(cairo_t* Cr, const TFonts& Fonts) {
  const TTextStyle legend{TFontStyle::Condensed, 9.0, kCaption, 1.0, true};
  const TTextStyle number{TFontStyle::Bold, 10.0, kCaption, 0.0, true};

  // Row legends at the left, one per row of controls.
  struct TLegend {
    const char* Text;
    double CentreY;
  } legends[] = {{"BAND", 28.0},
                 {"FREQUENCY", kFrequencyDialTop + 20.0},
                 {"BANDWIDTH", kBandwidthDialTop + 20.0},
                 {"GAIN", kGainDialTop + 20.0},
                 {"INVERT", 300.5},
                 {"TYPE", 327.0}};
  for (const TLegend& l : legends) DrawText(Cr, Fonts, legend, l.Text, 72, l.CentreY + 3.5, TAlign::Right);

  for (int band = 1; band <= kBandCount; ++band) {
    const double cx = BandDialLeft(band) + 20.0;
    DrawText(Cr, Fonts, number, std::to_string(band), cx, 56, TAlign::Centre);
    struct TScale {
      int Top;
      const char* Low;
      const char* High;
      bool Centre;
    } scales[] = {{kFrequencyDialTop, "20", "20k", false},
                  {kBandwidthDialTop, "0.1", "10", false},
                  {kGainDialTop, "-15", "+15", true}};
    for (const TScale& s : scales) {
      PaintDialScale(Cr, Fonts, {BandDialLeft(band), s.Top, kDialSize, kDialSize}, s.Low, s.High, s.Centre);
    }
    PaintWell(Cr, EnableSwitchRect(band));
    PaintWell(Cr, InvertButtonRect(band));

    // The type label's plate: a shallow recess that opens the type menu.
    const TRect t = TypeLabelRect(band);
    RoundedRectangle(Cr, t.Left - 5.5, t.Top - 2.5, t.Width + 11, t.Height + 5, 3);
    cairo_pattern_t* plate = VerticalGradient(t.Top - 3, t.Bottom() + 3, Rgb(204, 206, 209), Rgb(232, 233, 235));
    cairo_set_source(Cr, plate);
    cairo_fill_preserve(Cr);
    cairo_pattern_destroy(plate);
    cairo_pattern_t* rim = VerticalGradient(t.Top - 3, t.Bottom() + 3, Rgb(0, 0, 0, 0.35), Rgb(255, 255, 255, 0.9));
    cairo_set_source(Cr, rim);
    cairo_set_line_width(Cr, 1.0);
    cairo_stroke(Cr);
    cairo_pattern_destroy(rim);
    // A small arrow: the label opens a menu.
    const double ax = t.Right() + 1.5, ay = t.CentreY() - 1;
    cairo_move_to(Cr, ax - 3, ay - 1.5);
    cairo_line_to(Cr, ax + 3, ay - 1.5);
    cairo_line_to(Cr, ax, ay + 2);
    cairo_close_path(Cr);
    cairo_set_source_rgba(Cr, 0.35, 0.36, 0.38, 0.9);
    cairo_fill(Cr);
  }

  PaintGroove(Cr, 78, 12, 78, kFormHeight - 13);
  for (int band = 1; band < kBandCount; ++band) PaintGroove(Cr, band * 80 + 78, 12, band * 80 + 78, kFormHeight - 13);
  PaintGroove(Cr, kDividerX, 12, kDividerX, kFormHeight - 13);
}

void PaintScreen(cairo_t* Cr, const TFonts& Fonts) {
  const TRect g = kGraph;
  PaintWindow(Cr, 513, 50, 320, 142, 5);

  cairo_set_line_width(Cr, LineWidth());
  // Frequency lines: every 10, 100, 1000 Hz step, decades brighter.
  for (double decade = 10; decade <= 10000; decade *= 10) {
    for (int k = 1; k <= 9; ++k) {
      const double f = k * decade;
      if (f <= 20 || f >= 20000) continue;
      const double x = LineCentre(std::floor(GraphColumnOfFrequency(f)));
      cairo_move_to(Cr, x, g.Top);
      cairo_line_to(Cr, x, g.Bottom());
      cairo_set_source_rgba(Cr, 0.45, 0.55, 0.68, k == 1 ? 0.30 : 0.12);
      cairo_stroke(Cr);
    }
  }
  // Level lines every 6 dB, the 0 dB line brightest.
  for (int db = -12; db <= 12; db += 6) {
    const double y = LineCentre(std::floor(GraphRowOfLevel(db)));
    cairo_move_to(Cr, g.Left, y);
    cairo_line_to(Cr, g.Right(), y);
    cairo_set_source_rgba(Cr, 0.45, 0.55, 0.68, db == 0 ? 0.55 : 0.18);
    cairo_stroke(Cr);
    DrawText(Cr, Fonts, {TFontStyle::Regular, 7.0, kScreenText, 0, false}, FormatLevel(db) + (db == 0 ? " dB" : ""),
             g.Right() + 5, y + 3, TAlign::Left);
  }
  struct TFrequencyLabel {
    double Hz;
    const char* Text;
  } labels[] = {{20, "20 Hz"}, {100, "100"}, {1000, "1k"}, {10000, "10k"}};
  for (const TFrequencyLabel& l : labels) {
    const double x = LineCentre(std::floor(GraphColumnOfFrequency(l.Hz)));
    const TAlign align = l.Hz == 20 ? TAlign::Left : l.Hz == 20000 ? TAlign::Right : TAlign::Centre;
    DrawText(Cr, Fonts, {TFontStyle::Regular, 7.0, kScreenText, 0, false}, l.Text,
             align == TAlign::Left    ? g.Left + 1
             : align == TAlign::Right ? g.Right() - 1
                                      : x,
             g.Bottom() + 9, align);
  }
}

void PaintMeter(cairo_t* Cr, const TFonts& Fonts) {
  const TRect m = kMeterBox;
  PaintWindow(Cr, m.Left, m.Top, m.Width, m.Height, 3);
  PaintWell(Cr, kMeterSwitch);
  cairo_set_line_width(Cr, LineWidth());
  for (int db = -25; db <= 0; ++db) {
    const bool major = db % 5 == 0;
    const double x = MeterMarkCentre(db);
    const double length = major ? 7 : 3.5;
    cairo_move_to(Cr, x, m.Bottom() - 3);
    cairo_line_to(Cr, x, m.Bottom() - 3 - length);
    if (db > -5) {
      cairo_set_source_rgba(Cr, 1.0, 0.42, 0.25, major ? 0.95 : 0.8);
    } else {
      cairo_set_source_rgba(Cr, 0.78, 0.84, 0.92, major ? 0.9 : 0.5);
    }
    cairo_stroke(Cr);
    if (major) {
      DrawText(Cr, Fonts, {TFontStyle::Regular, 7.0, kScaleText, 0, true}, std::to_string(db), x, m.Top - 6,
               TAlign::Centre);
    }
  }
  // The scale's base line, red over the last five decibels.
  const double y = LineCentre(m.Bottom() - 3), half = 0.5 * LineWidth();
  cairo_move_to(Cr, MeterMarkCentre(-25) - half, y);
  cairo_line_to(Cr, MeterMarkCentre(-5) + half, y);
  cairo_set_source_rgba(Cr, 0.78, 0.84, 0.92, 0.5);
  cairo_stroke(Cr);
  cairo_move_to(Cr, MeterMarkCentre(-5) + half, y);
  cairo_line_to(Cr, MeterMarkCentre(0) + half, y);
  cairo_set_source_rgba(Cr, 1.0, 0.42, 0.25, 0.9);
  cairo_stroke(Cr);
  DrawText(Cr, Fonts, {TFontStyle::Regular, 7.0, kScaleText, 0, true}, "dB", MeterMarkColumn(0) + 14.5, m.Top - 6,
           TAlign::Centre);
}

void PaintInputOutput(cairo_t* Cr, const TFonts& Fonts) {
  const TTextStyle caption{TFontStyle::Condensed, 9.0, kCaption, 1.0, true};
  const TRect dials[] = {kInputDial, kOutputDial};
  const char* names[] = {"INPUT", "OUTPUT"};
  for (int i = 0; i < 2; ++i) {
    const double cx = dials[i].CentreX(), cy = dials[i].CentreY();
    PaintDialScale(Cr, Fonts, dials[i], "-15", "+15", true);
    DrawText(Cr, Fonts, caption, names[i], cx, cy + 33, TAlign::Centre);
  }
}

void PaintTitle(cairo_t* Cr, const TFonts& Fonts) {
  DrawText(Cr, Fonts, {TFontStyle::Bold, 17.0, Rgb(48, 50, 54), 2.0, true}, "SORVEL", 512, 35, TAlign::Left);
  const double w = TextWidth(Cr, Fonts, {TFontStyle::Bold, 17.0, Rgb(48, 50, 54), 2.0, true}, "SORVEL ");
  DrawText(Cr, Fonts, {TFontStyle::Regular, 17.0, kAccent, 2.0, true}, "LITE", 512 + w + 2, 35, TAlign::Left);
  DrawText(Cr, Fonts, {TFontStyle::Condensed, 8.0, kScaleText, 1.0, true}, "PARAMETRIC EQUALIZER", 834, 34,
           TAlign::Right);
  PaintGroove(Cr, 752, 326, 834, 326);
  DrawText(Cr, Fonts, {TFontStyle::Condensed, 8.0, kScaleText, 2.0, true}, "KIV PROJECT", 834, 340, TAlign::Right);
}

}  // namespace

std::unique_ptr<TSurface> PaintBackground(const TFonts& Fonts) {
  auto panel = std::make_unique<TSurface>(kFormWidth, kFormHeight);
  FillBrushedMetal(*panel, 222.5, 2.5, 2.5, 1);
  TCanvas cr(*panel);
  PaintPanelEdges(cr);
  for (double x : {11.0, kFormWidth - 11.0})
    for (double y : {11.0, kFormHeight - 11.0}) PaintScrew(cr, x, y);
  PaintBandColumns(cr, Fonts);
  PaintScreen(cr, Fonts);
  PaintMeter(cr, Fonts);
  PaintInputOutput(cr, Fonts);
  PaintTitle(cr, Fonts);
  return panel;
}

}  // namespace kiv::artwork
