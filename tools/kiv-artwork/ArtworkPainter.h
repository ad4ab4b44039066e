#pragma once
// Drawing helpers over cairo for the artwork generator: image surfaces,
// fonts loaded from fixed files through FreeType (never a font lookup that
// depends on the machine), text, rounded shapes, soft shadows and the
// brushed-metal and noise textures. Light always falls from the top left.

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kiv::artwork {

struct TColour {
  double R, G, B, A = 1.0;
};
// From 0..255 components.
constexpr TColour Rgb(int R, int G, int B, double A = 1.0) { return {R / 255.0, G / 255.0, B / 255.0, A}; }

// The accent colour of values and lit states (the response curve's blue).
inline constexpr TColour kAccent = Rgb(5, 165, 250);

// The scale the pictures are drawn at, 1 unless set (before any drawing):
// every size and position stays in the units of the 1x layout, and a
// surface holds Scale() times as many pixels each way, rounded as the
// editor places its controls (ScaledPixels).
void SetScale(double Scale);
double Scale();
// Pixels of Length layout units at the scale.
int ScaledLength(double Length);
// The layout position of the pixel edge nearest to Position: crisp edges
// and text at fractional scales too (at whole scales whole units stay put).
double Snapped(double Position);
// A line of whole pixels: its width (the pixels of one unit), and the
// centre of such a line over the pixels that layout column or row Unit
// (a whole number) covers.
double LineWidth();
double LineCentre(double Unit);

// An ARGB32 image surface; pixels are premultiplied, as cairo keeps them.
// Width and Height are in layout units; the pixels are ScaledLength of them
// (a strip of Frames frames: Frames times a frame's, so that every frame has
// whole pixels), and cairo draws on it in layout units.
class TSurface {
 public:
  TSurface(int Width, int Height, int Frames = 1);
  ~TSurface();
  TSurface(const TSurface&) = delete;
  TSurface& operator=(const TSurface&) = delete;

  cairo_surface_t* Get() const { return FSurface; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  int PixelWidth() const { return FPixelWidth; }
  int PixelHeight() const { return FPixelHeight; }
  // Straight (not premultiplied) bytes B, G, R, A, rows from the top.
  std::vector<std::uint8_t> StraightBGRA() const;
  // Pixel (x, y) as premultiplied B, G, R, A bytes, in pixel coordinates.
  const std::uint8_t* Pixel(int X, int Y) const;
  std::uint8_t* MutablePixel(int X, int Y);
  // The layout position of pixel (x, y)'s centre.
  double LayoutX(int X) const { return (X + 0.5) / Scale(); }
  double LayoutY(int Y) const { return (Y + 0.5) / Scale(); }
  // The layout size of the whole pixels (a little more or less than Width()
  // and Height() at fractional scales).
  double CoveredWidth() const { return FPixelWidth / Scale(); }
  double CoveredHeight() const { return FPixelHeight / Scale(); }

 private:
  cairo_surface_t* FSurface;
  int FWidth, FHeight, FPixelWidth, FPixelHeight;
};

// A cairo context on a surface, destroyed with the object.
class TCanvas {
 public:
  explicit TCanvas(const TSurface& Surface);
  ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;
  operator cairo_t*() const { return FContext; }  // NOLINT: used as the cairo handle

 private:
  cairo_t* FContext;
};

enum class TFontStyle { Regular, Bold, Condensed };

// The caption fonts, opened from the files given at build time.
class TFonts {
 public:
  TFonts(const std::string& Regular, const std::string& Bold, const std::string& CondensedBold);
  ~TFonts();
  TFonts(const TFonts&) = delete;
  TFonts& operator=(const TFonts&) = delete;
  cairo_font_face_t* Face(TFontStyle Style) const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

enum class TAlign { Left, Centre, Right };

struct TTextStyle {
  TFontStyle Font = TFontStyle::Condensed;
  double Size = 9.0;
  TColour Colour = Rgb(70, 72, 76);
  // Extra spacing between letters in pixels.
  double Tracking = 0.0;
  // A light line one pixel below, as printed on a lit panel.
  bool Engraved = true;
};

// Draws a line of text with its baseline at y; x is its left edge, centre or
// right edge by the alignment.
void DrawText(cairo_t* Cr, const TFonts& Fonts, const TTextStyle& Style, const std::string& Text, double X, double Y,
              TAlign Align);
double TextWidth(cairo_t* Cr, const TFonts& Fonts, const TTextStyle& Style, const std::string& Text);

void SetColour(cairo_t* Cr, const TColour& Colour);
void RoundedRectangle(cairo_t* Cr, double X, double Y, double W, double H, double Radius);
// A vertical linear gradient from top to bottom colour over y0..y1.
cairo_pattern_t* VerticalGradient(double Y0, double Y1, const TColour& Top, const TColour& Bottom);

// A blurred copy of the alpha of what Draw paints, as a shadow of the given
// colour, offset and radius, composited onto cr.
void SoftShadow(cairo_t* Cr, int Width, int Height, double OffsetX, double OffsetY, double Radius,
                const TColour& Colour, const std::function<void(cairo_t*)>& Draw);

// Repeatable noise in -1..1 for a lattice point.
double Noise(int X, int Y, std::uint32_t Seed);

// Fills a surface with brushed metal of the given mean grey (0..255): streaks
// along x, a faint gradient from top to bottom.
void FillBrushedMetal(TSurface& Surface, double MeanGrey, double TopLift, double BottomDrop, std::uint32_t Seed);

}  // namespace kiv::artwork
