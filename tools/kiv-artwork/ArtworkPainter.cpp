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

void SetScale(double scale) { gScale = scale; }
double Scale() { return gScale; }
int ScaledLength(double Length) { return ScaledPixels(Length, gScale); }
double Snapped(double Position) { return ScaledLength(Position) / gScale; }
double LineWidth() { return ScaledLength(1) / gScale; }
double LineCentre(double Unit) { return (ScaledLength(Unit) + ScaledLength(1) * 0.5) / gScale; }

TSurface::TSurface(int width, int height, int frames)
    : FWidth(width),
      FHeight(height),
      FPixelWidth(frames * ScaledLength(width / frames)),
      FPixelHeight(ScaledLength(height)) {
  FSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, FPixelWidth, FPixelHeight);
  if (cairo_surface_status(FSurface) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot create a surface");
  // One scale both ways: a layout unit is as wide as the editor's.
  if (gScale != 1.0) cairo_surface_set_device_scale(FSurface, gScale, gScale);
}

TSurface::~TSurface() { cairo_surface_destroy(FSurface); }

const std::uint8_t* TSurface::Pixel(int x, int y) const {
  cairo_surface_flush(FSurface);
  return cairo_image_surface_get_data(FSurface) + y * cairo_image_surface_get_stride(FSurface) + 4 * x;
}

std::uint8_t* TSurface::MutablePixel(int x, int y) {
  return cairo_image_surface_get_data(FSurface) + y * cairo_image_surface_get_stride(FSurface) + 4 * x;
}

std::vector<std::uint8_t> TSurface::StraightBGRA() const {
  std::vector<std::uint8_t> result(static_cast<std::size_t>(FPixelWidth) * FPixelHeight * 4);
  std::uint8_t* out = result.data();
  for (int y = 0; y < FPixelHeight; ++y) {
    for (int x = 0; x < FPixelWidth; ++x, out += 4) {
      const std::uint8_t* p = Pixel(x, y);
      const int a = p[3];
      for (int c = 0; c < 3; ++c)
        out[c] = a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255, (p[c] * 255 + a / 2) / a));
      out[3] = static_cast<std::uint8_t>(a);
    }
  }
  return result;
}

TCanvas::TCanvas(const TSurface& surface) : FContext(cairo_create(surface.Get())) {}
TCanvas::~TCanvas() { cairo_destroy(FContext); }

struct TFonts::TImpl {
  FT_Library Library = nullptr;
  cairo_font_face_t* CairoFaces[3] = {};
};

namespace {

// cairo may keep a face in its caches after we let go of it; the FreeType
// face goes with cairo's last reference.
const cairo_user_data_key_t kFreeTypeFaceKey = {};

void DoneFace(void* face) { FT_Done_Face(static_cast<FT_Face>(face)); }

}  // namespace

TFonts::TFonts(const std::string& regular, const std::string& bold, const std::string& condensedBold)
    : FImpl(std::make_unique<TImpl>()) {
  if (FT_Init_FreeType(&FImpl->Library) != 0) throw std::runtime_error("FreeType does not start");
  const std::string* paths[3] = {&regular, &bold, &condensedBold};
  for (int i = 0; i < 3; ++i) {
    FT_Face face = nullptr;
    if (FT_New_Face(FImpl->Library, paths[i]->c_str(), 0, &face) != 0)
      throw std::runtime_error("cannot open the font " + *paths[i]);
    FImpl->CairoFaces[i] = cairo_ft_font_face_create_for_ft_face(face, 0);
    cairo_font_face_set_user_data(FImpl->CairoFaces[i], &kFreeTypeFaceKey, face, DoneFace);
  }
}

// The FreeType library itself stays for the rest of the run: cairo's caches
// may still hold faces of it until the program ends.
TFonts::~TFonts() {
  for (cairo_font_face_t* face : FImpl->CairoFaces) cairo_font_face_destroy(face);
}

cairo_font_face_t* TFonts::Face(TFontStyle style) const { return FImpl->CairoFaces[static_cast<int>(style)]; }

void SetColour(cairo_t* cr, const TColour& colour) {
  cairo_set_source_rgba(cr, colour.R, colour.G, colour.B, colour.A);
}

namespace {

void SelectFont(cairo_t* cr, const TFonts& fonts, const TTextStyle& style) {
  cairo_set_font_face(cr, fonts.Face(style.Font));
  cairo_set_font_size(cr, style.Size);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
}

// Shows the text letter by letter when it is tracked.
void ShowText(cairo_t* cr, const TTextStyle& style, const std::string& text, double x, double y) {
  if (style.Tracking == 0.0) {
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text.c_str());
    return;
  }
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 1;
    while (i + length < text.size() && (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80) ++length;
    const std::string letter = text.substr(i, length);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, letter.c_str(), &extents);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, letter.c_str());
    x += extents.x_advance + style.Tracking;
    i += length;
  }
}

}  // namespace

double TextWidth(cairo_t* cr, const TFonts& fonts, const TTextStyle& style, const std::string& text) {
  cairo_save(cr);
  SelectFont(cr, fonts, style);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  std::size_t letters = 0;
  for (unsigned char c : text) letters += (c & 0xC0) != 0x80;
  cairo_restore(cr);
  return extents.x_advance + style.Tracking * (letters > 0 ? static_cast<double>(letters - 1) : 0.0);
}

void DrawText(cairo_t* cr, const TFonts& fonts, const TTextStyle& style, const std::string& text, double x, double y,
              TAlign align) {
  const double width = TextWidth(cr, fonts, style, text);
  if (align == TAlign::Centre) x -= width * 0.5;
  if (align == TAlign::Right) x -= width;
  // Whole pixels keep small captions crisp.
  x = Snapped(std::round(x));
  y = Snapped(std::round(y));
  cairo_save(cr);
  SelectFont(cr, fonts, style);
  if (style.Engraved) {
    cairo_set_source_rgba(cr, 1, 1, 1, 0.55 * style.Colour.A);
    ShowText(cr, style, text, x, y + Snapped(1));
  }
  SetColour(cr, style.Colour);
  ShowText(cr, style, text, x, y);
  cairo_restore(cr);
}

void RoundedRectangle(cairo_t* cr, double x, double y, double w, double h, double radius) {
  const double r = std::min(radius, std::min(w, h) * 0.5);
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

cairo_pattern_t* VerticalGradient(double y0, double y1, const TColour& top, const TColour& bottom) {
  cairo_pattern_t* pattern = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgba(pattern, 0, top.R, top.G, top.B, top.A);
  cairo_pattern_add_color_stop_rgba(pattern, 1, bottom.R, bottom.G, bottom.B, bottom.A);
  return pattern;
}

namespace {

// One box-blur pass along rows or columns of an A8 surface.
void BoxBlur(std::vector<float>& values, int width, int height, int radius, bool alongRows) {
  std::vector<float> line(static_cast<std::size_t>(std::max(width, height)));
  const int outer = alongRows ? height : width;
  const int inner = alongRows ? width : height;
  for (int o = 0; o < outer; ++o) {
    auto at = [&](int i) -> float& { return alongRows ? values[o * width + i] : values[i * width + o]; };
    for (int i = 0; i < inner; ++i) {
      float sum = 0;
      for (int k = -radius; k <= radius; ++k) {
        const int j = i + k;
        if (j >= 0 && j < inner) sum += at(j);
      }
      line[i] = sum / static_cast<float>(2 * radius + 1);
    }
    for (int i = 0; i < inner; ++i) at(i) = line[i];
  }
}

}  // namespace

void SoftShadow(cairo_t* cr, int width, int height, double offsetX, double offsetY, double radius,
                const TColour& colour, const std::function<void(cairo_t*)>& draw) {
  // The mask in pixels, drawn in layout units.
  const double scale = Scale();
  const int layoutWidth = width, layoutHeight = height;
  width = ScaledLength(layoutWidth);
  height = ScaledLength(layoutHeight);
  radius *= scale;
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
  if (scale != 1.0) cairo_surface_set_device_scale(mask, scale, scale);
  cairo_t* mc = cairo_create(mask);
  cairo_translate(mc, offsetX, offsetY);
  cairo_set_source_rgba(mc, 0, 0, 0, 1);
  draw(mc);
  cairo_destroy(mc);
  cairo_surface_flush(mask);
  unsigned char* data = cairo_image_surface_get_data(mask);
  const int stride = cairo_image_surface_get_stride(mask);
  std::vector<float> values(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) values[y * width + x] = data[y * stride + x];
  // Three box passes come close to a Gaussian.
  const int box = std::max(1, static_cast<int>(std::lround(radius / 1.7)));
  for (int pass = 0; pass < 3; ++pass) {
    BoxBlur(values, width, height, box, true);
    BoxBlur(values, width, height, box, false);
  }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      data[y * stride + x] = static_cast<unsigned char>(std::clamp(std::lround(values[y * width + x]), 0L, 255L));
  cairo_surface_mark_dirty(mask);
  SetColour(cr, colour);
  cairo_mask_surface(cr, mask, 0, 0);
  cairo_surface_destroy(mask);
}

double Noise(int x, int y, std::uint32_t seed) {
  std::uint32_t h =
      static_cast<std::uint32_t>(x) * 0x8DA6B343u ^ static_cast<std::uint32_t>(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  h ^= h >> 15;
  return static_cast<double>(h & 0xFFFFFF) / static_cast<double>(0x7FFFFF) - 1.0;
}

void FillBrushedMetal(TSurface& surface, double meanGrey, double topLift, double bottomDrop, std::uint32_t seed) {
  const int w = surface.PixelWidth();
  const int h = surface.PixelHeight();
  std::vector<double> row(static_cast<std::size_t>(w));
  for (int y = 0; y < h; ++y) {
    // Streaks: fine noise smeared along the row (a running mean), as long at every scale.
    const int smear = ScaledLength(24);
    std::vector<double> prefix(static_cast<std::size_t>(w + 2 * smear + 1), 0.0);
    for (int i = 0; i < w + 2 * smear; ++i) prefix[i + 1] = prefix[i] + Noise(i - smear, y, seed);
    for (int x = 0; x < w; ++x) row[x] = (prefix[x + 2 * smear + 1] - prefix[x]) / (2 * smear + 1);
    const double rowOffset = 0.9 * Noise(0, y, seed + 1) + 0.5 * Noise(1, y / 3, seed + 2);
    const double t = h > 1 ? static_cast<double>(y) / (h - 1) : 0.0;
    const double base = meanGrey + topLift * (1 - t) - bottomDrop * t;
    for (int x = 0; x < w; ++x) {
      const double v = base + 14.0 * row[x] + rowOffset + 0.6 * Noise(x, y, seed + 3);
      std::uint8_t* p = surface.MutablePixel(x, y);
      const auto grey = static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0)));
      // A faint cool cast, as anodised aluminium has.
      p[0] = static_cast<std::uint8_t>(std::min(255, grey + 2));
      p[1] = static_cast<std::uint8_t>(std::min(255, grey + 1));
      p[2] = static_cast<std::uint8_t>(grey);
      p[3] = 255;
    }
  }
  cairo_surface_mark_dirty(surface.Get());
}

}  // namespace kiv::artwork
