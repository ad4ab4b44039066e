/*
 * Provides the drawing tools for the editor's pictures, working in layout units on cairo surfaces.
 * One scale is shared by everything here: a surface fixes its pixel size from it when constructed,
 * and the snapping, text and shadow code reads it again while drawing. It must therefore be set
 * first and stay unchanged until a picture is finished. Painters draw through a canvas or write
 * pixels directly, and the result leaves as straight-alpha bytes.
 */
#include "ArtworkPainter.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "rendering/Kiv_GuiScaling.h"

namespace kiv::artwork {

namespace {
double gScale = 1.0;
}  // namespace

void SetScale(double Scale) { gScale = Scale; }
double Scale() { return gScale; }
int ScaledLength(double Length) { return ScaledPixels(Length, gScale); }
double Snapped(double Position) { return ScaledLength(Position) / gScale; }
double LineWidth() { return ScaledLength(1) / gScale; }
// Adds half a line's width to the unit's first pixel. If unit 5 starts at pixel 8 and a line is 2
// pixels wide at scale 1.5, the centre is (8 + 1) / 1.5 = 6, and a stroke of LineWidth() covers
// exactly pixels 8 and 9.
double LineCentre(double Unit) { return (ScaledLength(Unit) + ScaledLength(1) * 0.5) / gScale; }

// One frame is scaled first and then multiplied, so frame k starts at exactly k whole frame
// widths; scaling the total could leave a width that does not divide evenly. Width should be a
// multiple of Frames, as in 2560 / 64 = 40, because the division drops a remainder.
TSurface::TSurface(int Width, int Height, int Frames)
    : FWidth(Width),
      FHeight(Height),
      FPixelWidth(Frames * ScaledLength(Width / Frames)),
      FPixelHeight(ScaledLength(Height)) {
  FSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, FPixelWidth, FPixelHeight);
  if (cairo_surface_status(FSurface) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot create a surface");
  // One scale both ways: a layout unit is as wide as the editor's.
  if (gScale != 1.0) cairo_surface_set_device_scale(FSurface, gScale, gScale);
}

TSurface::~TSurface() { cairo_surface_destroy(FSurface); }

// X and Y count pixels, not layout units. The flush makes cairo finish pending drawing before the
// bytes are read.
const std::uint8_t* TSurface::Pixel(int X, int Y) const {
  cairo_surface_flush(FSurface);
  return cairo_image_surface_get_data(FSurface) + Y * cairo_image_surface_get_stride(FSurface) + 4 * X;
}

// The bytes are premultiplied, so no colour may exceed its alpha. After writing, the caller has to
// call cairo_surface_mark_dirty, or cairo may go on using what it has cached.
std::uint8_t* TSurface::MutablePixel(int X, int Y) {
  return cairo_image_surface_get_data(FSurface) + Y * cairo_image_surface_get_stride(FSurface) + 4 * X;
}

std::vector<std::uint8_t> TSurface::StraightBGRA() const {
  std::vector<std::uint8_t> result(static_cast<std::size_t>(FPixelWidth) * FPixelHeight * 4);
  std::uint8_t* out = result.data();
  for (int y = 0; y < FPixelHeight; ++y) {
    for (int x = 0; x < FPixelWidth; ++x, out += 4) {
      const std::uint8_t* p = Pixel(x, y);
      const int a = p[3];
      // Undoes the premultiplication, with a / 2 added to round to nearest: colour 64 at alpha 128
      // gives (16320 + 64) / 128 = 128. Alpha 0 would divide by zero and has no colour left to
      // recover, so it becomes black.
      for (int c = 0; c < 3; ++c)
        out[c] = a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255, (p[c] * 255 + a / 2) / a));
      out[3] = static_cast<std::uint8_t>(a);
    }
  }
  return result;
}

TCanvas::TCanvas(const TSurface& Surface) : FContext(cairo_create(Surface.Get())) {}
TCanvas::~TCanvas() { cairo_destroy(FContext); }

struct TFonts::TImpl {
  FT_Library Library = nullptr;
  cairo_font_face_t* CairoFaces[3] = {};
};

namespace {

// cairo may keep a face in its caches after we let go of it; the FreeType
// face goes with cairo's last reference.
const cairo_user_data_key_t kFreeTypeFaceKey = {};

void DoneFace(void* Face) { FT_Done_Face(static_cast<FT_Face>(Face)); }

}  // namespace

TFonts::TFonts(const std::string& Regular, const std::string& Bold, const std::string& CondensedBold)
    : FImpl(std::make_unique<TImpl>()) {
  if (FT_Init_FreeType(&FImpl->Library) != 0) throw std::runtime_error("FreeType does not start");
  const std::string* paths[3] = {&Regular, &Bold, &CondensedBold};
  for (int i = 0; i < 3; ++i) {
    FT_Face face = nullptr;
    if (FT_New_Face(FImpl->Library, paths[i]->c_str(), 0, &face) != 0)
      throw std::runtime_error("cannot open the font " + *paths[i]);
    FImpl->CairoFaces[i] = cairo_ft_font_face_create_for_ft_face(face, 0);
    // Cairo identifies this entry by the key's address, not its contents. From here on nothing
    // else may call FT_Done_Face on the face, or it would be freed twice.
    cairo_font_face_set_user_data(FImpl->CairoFaces[i], &kFreeTypeFaceKey, face, DoneFace);
  }
}

// The FreeType library itself stays for the rest of the run: cairo's caches
// may still hold faces of it until the program ends.
TFonts::~TFonts() {
  for (cairo_font_face_t* face : FImpl->CairoFaces) cairo_font_face_destroy(face);
}

// The style's numeric value is the index, so it has to follow the constructor's order: regular,
// bold, condensed bold. The caller only borrows the face and needs its own reference to keep it
// longer than this object.
cairo_font_face_t* TFonts::Face(TFontStyle Style) const { return FImpl->CairoFaces[static_cast<int>(Style)]; }

void SetColour(cairo_t* Cr, const TColour& Colour) {
  cairo_set_source_rgba(Cr, Colour.R, Colour.G, Colour.B, Colour.A);
}

namespace {

void SelectFont(cairo_t* Cr, const TFonts& Fonts, const TTextStyle& Style) {
  cairo_set_font_face(Cr, Fonts.Face(Style.Font));
  cairo_set_font_size(Cr, Style.Size);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  cairo_set_font_options(Cr, options);
  cairo_font_options_destroy(options);
}

// Shows the text letter by letter when it is tracked.
void ShowText(cairo_t* Cr, const TTextStyle& Style, const std::string& Text, double X, double Y) {
  if (Style.Tracking == 0.0) {
    cairo_move_to(Cr, X, Y);
    cairo_show_text(Cr, Text.c_str());
    return;
  }
  for (std::size_t i = 0; i < Text.size();) {
    // A letter is a lead byte plus its continuation bytes (10xxxxxx), since cairo needs whole
    // UTF-8 sequences: the plus-minus sign is C2 B1, so length becomes 2.
    std::size_t length = 1;
    while (i + length < Text.size() && (static_cast<unsigned char>(Text[i + length]) & 0xC0) == 0x80) ++length;
    const std::string letter = Text.substr(i, length);
    cairo_text_extents_t extents;
    cairo_text_extents(Cr, letter.c_str(), &extents);
    cairo_move_to(Cr, X, Y);
    cairo_show_text(Cr, letter.c_str());
    X += extents.x_advance + Style.Tracking;
    i += length;
  }
}

}  // namespace

double TextWidth(cairo_t* Cr, const TFonts& Fonts, const TTextStyle& Style, const std::string& Text) {
  cairo_save(Cr);
  SelectFont(Cr, Fonts, Style);
  cairo_text_extents_t extents;
  cairo_text_extents(Cr, Text.c_str(), &extents);
  std::size_t letters = 0;
  // Counts lead bytes only, so letters rather than bytes. Tracking stands between letters: three
  // letters get two gaps, an empty text none.
  for (unsigned char c : Text) letters += (c & 0xC0) != 0x80;
  cairo_restore(Cr);
  return extents.x_advance + Style.Tracking * (letters > 0 ? static_cast<double>(letters - 1) : 0.0);
}

void DrawText(cairo_t* Cr, const TFonts& Fonts, const TTextStyle& Style, const std::string& Text, double X, double Y,
              TAlign Align) {
  const double width = TextWidth(Cr, Fonts, Style, Text);
  if (Align == TAlign::Centre) X -= width * 0.5;
  if (Align == TAlign::Right) X -= width;
  // Whole pixels keep small captions crisp.
  X = Snapped(std::round(X));
  Y = Snapped(std::round(Y));
  cairo_save(Cr);
  SelectFont(Cr, Fonts, Style);
  if (Style.Engraved) {
    cairo_set_source_rgba(Cr, 1, 1, 1, 0.55 * Style.Colour.A);
    ShowText(Cr, Style, Text, X, Y + Snapped(1));
  }
  SetColour(Cr, Style.Colour);
  ShowText(Cr, Style, Text, X, Y);
  cairo_restore(Cr);
}

void RoundedRectangle(cairo_t* Cr, double X, double Y, double W, double H, double Radius) {
  // Beyond half the shorter side the corner arcs would overlap; a radius of 3 on a 20 x 4
  // rectangle becomes 2.
  const double r = std::min(Radius, std::min(W, H) * 0.5);
  cairo_new_sub_path(Cr);
  cairo_arc(Cr, X + W - r, Y + r, r, -M_PI / 2, 0);
  cairo_arc(Cr, X + W - r, Y + H - r, r, 0, M_PI / 2);
  cairo_arc(Cr, X + r, Y + H - r, r, M_PI / 2, M_PI);
  cairo_arc(Cr, X + r, Y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(Cr);
}

// The caller owns the pattern and may destroy it right after cairo_set_source, because the context
// holds its own reference. Beyond Y0 and Y1 the end colours continue.
cairo_pattern_t* VerticalGradient(double Y0, double Y1, const TColour& Top, const TColour& Bottom) {
  cairo_pattern_t* pattern = cairo_pattern_create_linear(0, Y0, 0, Y1);
  cairo_pattern_add_color_stop_rgba(pattern, 0, Top.R, Top.G, Top.B, Top.A);
  cairo_pattern_add_color_stop_rgba(pattern, 1, Bottom.R, Bottom.G, Bottom.B, Bottom.A);
  return pattern;
}

namespace {

// One box-blur pass along rows or columns of an A8 surface.
void BoxBlur(std::vector<float>& Values, int Width, int Height, int Radius, bool AlongRows) {
  std::vector<float> line(static_cast<std::size_t>(std::max(Width, Height)));
  const int outer = AlongRows ? Height : Width;
  const int inner = AlongRows ? Width : Height;
  for (int o = 0; o < outer; ++o) {
    auto at = [&](int I) -> float& { return AlongRows ? Values[o * Width + I] : Values[I * Width + o]; };
    for (int i = 0; i < inner; ++i) {
      float sum = 0;
      for (int k = -Radius; k <= Radius; ++k) {
        const int j = i + k;
        // Neighbours outside the surface add nothing but still count in the divisor, so shapes
        // fade towards the border: with radius 1, an edge pixel and its one neighbour, both 90,
        // give 60.
        if (j >= 0 && j < inner) sum += at(j);
      }
      line[i] = sum / static_cast<float>(2 * Radius + 1);
    }
    // Copied back only once the line is complete; writing in place would feed blurred values into
    // the next sums.
    for (int i = 0; i < inner; ++i) at(i) = line[i];
  }
}

}  // namespace

// Draw paints the shape into an alpha mask, which is blurred and then used as a stencil for
// Colour. Width and Height bound the mask from the origin of Cr, so a shadow reaching past them is
// cut off.
void SoftShadow(cairo_t* Cr, int Width, int Height, double OffsetX, double OffsetY, double Radius,
                const TColour& Colour, const std::function<void(cairo_t*)>& Draw) {
  // The mask in pixels, drawn in layout units.
  const double scale = Scale();
  const int layoutWidth = Width, layoutHeight = Height;
  Width = ScaledLength(layoutWidth);
  Height = ScaledLength(layoutHeight);
  // The blur works on raw pixels, so the radius is scaled by hand; the offsets stay in layout
  // units because the mask's device scale converts them.
  Radius *= scale;
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, Width, Height);
  if (scale != 1.0) cairo_surface_set_device_scale(mask, scale, scale);
  cairo_t* mc = cairo_create(mask);
  cairo_translate(mc, OffsetX, OffsetY);
  cairo_set_source_rgba(mc, 0, 0, 0, 1);
  Draw(mc);
  cairo_destroy(mc);
  cairo_surface_flush(mask);
  unsigned char* data = cairo_image_surface_get_data(mask);
  const int stride = cairo_image_surface_get_stride(mask);
  std::vector<float> values(static_cast<std::size_t>(Width) * Height);
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) values[y * Width + x] = data[y * stride + x];
  // Three box passes come close to a Gaussian.
  const int box = std::max(1, static_cast<int>(std::lround(Radius / 1.7)));
  // The box reaches at least one pixel to each side: a radius of 2.4 gives 1 at scale 1, and at
  // scale 2 it gives 4.8 / 1.7, rounded to 3.
  for (int pass = 0; pass < 3; ++pass) {
    BoxBlur(values, Width, Height, box, true);
    BoxBlur(values, Width, Height, box, false);
  }
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x)
      data[y * stride + x] = static_cast<unsigned char>(std::clamp(std::lround(values[y * Width + x]), 0L, 255L));
  cairo_surface_mark_dirty(mask);
  SetColour(Cr, Colour);
  cairo_mask_surface(Cr, mask, 0, 0);
  cairo_surface_destroy(mask);
}

// A hash, so the same arguments give the same grain on every run. Unsigned arithmetic wraps, which
// makes negative X usable, as FillBrushedMetal needs. The low 24 bits are mapped to about -1 to 1.
double Noise(int X, int Y, std::uint32_t Seed) {
  std::uint32_t h =
      static_cast<std::uint32_t>(X) * 0x8DA6B343u ^ static_cast<std::uint32_t>(Y) * 0xD8163841u ^ Seed * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  h ^= h >> 15;
  return static_cast<double>(h & 0xFFFFFF) / static_cast<double>(0x7FFFFF) - 1.0;
}

void FillBrushedMetal(TSurface& Surface, double MeanGrey, double TopLift, double BottomDrop, std::uint32_t Seed) {
  const int w = Surface.PixelWidth();
  const int h = Surface.PixelHeight();
  std::vector<double> row(static_cast<std::size_t>(w));
  for (int y = 0; y < h; ++y) {
    // Streaks: fine noise smeared along the row (a running mean), as long at every scale.
    const int smear = ScaledLength(24);
    // Prefix sums turn each mean into one subtraction. The noise extends smear columns past both
    // ends, so edge pixels average as many samples as the middle: with smear 24, row[0] covers
    // columns -24 to 24, 49 samples.
    std::vector<double> prefix(static_cast<std::size_t>(w + 2 * smear + 1), 0.0);
    for (int i = 0; i < w + 2 * smear; ++i) prefix[i + 1] = prefix[i] + Noise(i - smear, y, Seed);
    for (int x = 0; x < w; ++x) row[x] = (prefix[x + 2 * smear + 1] - prefix[x]) / (2 * smear + 1);
    const double rowOffset = 0.9 * Noise(0, y, Seed + 1) + 0.5 * Noise(1, y / 3, Seed + 2);
    // Runs from 0 at the top row to 1 at the bottom, shading from MeanGrey + TopLift to MeanGrey -
    // BottomDrop; a single row takes 0 instead of dividing by zero.
    const double t = h > 1 ? static_cast<double>(y) / (h - 1) : 0.0;
    const double base = MeanGrey + TopLift * (1 - t) - BottomDrop * t;
    for (int x = 0; x < w; ++x) {
      const double v = base + 14.0 * row[x] + rowOffset + 0.6 * Noise(x, y, Seed + 3);
      std::uint8_t* p = Surface.MutablePixel(x, y);
      const auto grey = static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0)));
      // A faint cool cast, as anodised aluminium has.
      p[0] = static_cast<std::uint8_t>(std::min(255, grey + 2));
      p[1] = static_cast<std::uint8_t>(std::min(255, grey + 1));
      p[2] = static_cast<std::uint8_t>(grey);
      p[3] = 255;
    }
  }
  cairo_surface_mark_dirty(Surface.Get());
}

}  // namespace kiv::artwork
