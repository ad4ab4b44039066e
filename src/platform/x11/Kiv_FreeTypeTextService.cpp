/*
 * Measures UTF-16 text and draws it into byte maps with FreeType, from font faces held in memory.
 * CreateFont opens a face, turns the requested height into an em size and hands both to a font
 * object. TextExtent and TextOut then walk the text by code point and fetch glyph images through a
 * per-font cache that renders on a miss. The service and its fonts share one FreeType library and
 * its mutex: the public entry points take the lock, and the private helpers below them rely on it
 * being held. A static initialiser at the end registers the service at load.
 */
#include "platform/x11/Kiv_FreeTypeTextService.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "common/Kiv_Exception.h"
#include "platform/Kiv_EmbeddedFaces.h"
#include "platform/Kiv_EmbeddedFontCache.h"
#include "rendering/Kiv_GuiByteMap.h"

// Named by the build as a symbol every program linking kiv_platform needs,
// so a static link keeps this object and its registration at load.
extern "C" {
// A namespace-scope const has internal linkage in C++; declaring it extern first gives the
// definition below an external symbol the linker can look for.
extern const int kKivFreeTypeTextServiceLink;
const int kKivFreeTypeTextServiceLink = 1;
}

namespace kiv::platform {

namespace {

constexpr int kMaxEm = 2048;
// Used when the description's height is zero.
constexpr int kDefaultEm = 12;
// Pinned so that every machine hints alike: FreeType's own auto-hinter,
// light (vertical only) for grey text, full for monochrome; no bitmaps.
constexpr FT_Int32 kGreyLoadFlags = FT_LOAD_TARGET_LIGHT | FT_LOAD_FORCE_AUTOHINT | FT_LOAD_NO_BITMAP;
constexpr FT_Int32 kMonoLoadFlags = FT_LOAD_TARGET_MONO | FT_LOAD_FORCE_AUTOHINT | FT_LOAD_NO_BITMAP;
// Glyph images up to this many bytes stay cached, up to this many bytes and
// glyphs per font; a full cache starts afresh.
constexpr std::size_t kMaxCachedGlyphBytes = 64 * 1024;
constexpr std::size_t kMaxCacheBytes = 4 * 1024 * 1024;
constexpr std::size_t kMaxCachedGlyphs = 1024;

// One FreeType library made without reading FREETYPE_PROPERTIES, so the
// environment cannot change how text is drawn. Everything FreeType does
// runs under its lock.
class TFreeTypeLibrary {
 public:
  TFreeTypeLibrary() {
    if (FT_New_Library(&FreeTypeMemory(), &FLibrary) != 0) throw Exception("Can't initialise FreeType");
    // The modules must be added before the property is set, since FT_Property_Set looks the
    // auto-hinter up by name among those registered.
    FT_Add_Default_Modules(FLibrary);
    FT_Bool noDarkening = 1;
    FT_Property_Set(FLibrary, "autofitter", "no-stem-darkening", &noDarkening);
  }
  ~TFreeTypeLibrary() { FT_Done_Library(FLibrary); }
  TFreeTypeLibrary(const TFreeTypeLibrary&) = delete;
  TFreeTypeLibrary& operator=(const TFreeTypeLibrary&) = delete;

  FT_Library Handle() const { return FLibrary; }
  std::mutex& Lock() { return FLock; }

 private:
  static FT_MemoryRec_& FreeTypeMemory() {
    // FT_New_Library keeps a pointer to this record and allocates through it until
    // FT_Done_Library, so it is static rather than local. The reallocation callback gets the old
    // size before the new one, and realloc needs just the latter.
    static FT_MemoryRec_ memory{
        nullptr, [](FT_Memory, long Size) { return std::malloc(static_cast<std::size_t>(Size)); },
        [](FT_Memory, void* Block) { std::free(Block); },
        [](FT_Memory, long, long Size, void* Block) { return std::realloc(Block, static_cast<std::size_t>(Size)); }};
    return memory;
  }

  FT_Library FLibrary = nullptr;
  std::mutex FLock;
};

// A glyph that cannot be rendered keeps empty Coverage and zero Rows, so it draws nothing, yet its
// Advance, if it loaded, still moves the pen.
struct TGlyphImage {
  int Advance = 0;  // pixels
  int Left = 0;     // from the pen to the image's first column
  int Top = 0;      // from the baseline up to the image's first row
  int Width = 0, Rows = 0;
  std::vector<std::uint8_t> Coverage;  // Rows x Width, 0..255
};

// Rounds to the nearest pixel: 1000 units at em 12 with 2048 units per em is 5.86, giving 6.
// UnitsPerEm must not be zero.
int Scaled(int FontUnits, int Em, int UnitsPerEm) {
  return static_cast<int>(std::lround(static_cast<double>(FontUnits) * Em / UnitsPerEm));
}

class TFreeTypeFont final : public TGuiTextFont {
 public:
  // Takes over Face (opened from Data, sized by the caller).
  TFreeTypeFont(std::shared_ptr<TFreeTypeLibrary> Library, FT_Face Face, const TGuiFontDescription& Description, int Em)
      : FLibrary(std::move(Library)),
        FFace(Face),
        FItalic(Description.Italic),
        FUnderline(Description.Underline),
        FStrikeOut(Description.StrikeOut),
        FMono(Description.Quality == TGuiFontQuality::NonAntialiased) {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(Face, FT_SFNT_OS2));
    const int upem = Face->units_per_EM > 0 ? Face->units_per_EM : 2048;
    // Without an OS/2 table the face's own metrics serve. FreeType's descender is negative below
    // the baseline while usWinDescent is positive there, hence the sign change.
    const int winAscent = os2 ? os2->usWinAscent : Face->ascender;
    const int winDescent = os2 ? os2->usWinDescent : -Face->descender;
    FAscent = Scaled(winAscent, Em, upem);
    FDescent = Scaled(winDescent, Em, upem);
    FLineThickness = std::max(1, Scaled(Face->underline_thickness, Em, upem));
    // Offsets here count pixels downwards from the baseline, whereas font units count upwards. A
    // position of -200 and thickness of 100 at em 20 with 2048 units per em scale to -2 and 1, so
    // the line starts 2 rows below the baseline.
    FUnderlineTop = -Scaled(Face->underline_position, Em, upem) - FLineThickness / 2;
    FStrikeOutTop = -Scaled(os2 ? os2->yStrikeoutPosition : upem / 4, Em, upem);
    FStrikeOutThickness = std::max(1, os2 ? Scaled(os2->yStrikeoutSize, Em, upem) : FLineThickness);
  }

  ~TFreeTypeFont() override {
    // The face is closed in the body, before the FLibrary member lets go of its reference, so the
    // library still exists. The mutex is not recursive: a thread holding it must not drop the last
    // reference to a font.
    std::lock_guard lock(FLibrary->Lock());
    FT_Done_Face(FFace);
  }

  TSize TextExtent(std::u16string_view Text) const override {
    if (Text.empty()) return {};
    std::lock_guard lock(FLibrary->Lock());
    // Advances are summed in 64 bits and clamped, so a very long text cannot overflow int. The
    // width is that of the pen's travel; a slanted glyph may reach past it.
    std::int64_t width = 0;
    ForEachCode(Text, [&](char32_t Code) { width += Glyph(Code).Advance; });
    return TSize{static_cast<int>(std::clamp<std::int64_t>(width, 0, INT_MAX)), FAscent + FDescent};
  }

  void TextOut(TGuiCustomByteMap& Target, int X, int Y, std::u16string_view Text) const override {
    if (Text.empty() || !Target.DataPointer()) return;
    std::lock_guard lock(FLibrary->Lock());
    // Y is the top of the text cell, so the baseline lies FAscent rows below it.
    const std::int64_t baseline = std::int64_t{Y} + FAscent;
    std::int64_t pen = X;
    ForEachCode(Text, [&](char32_t Code) {
      const TGlyphImage& glyph = Glyph(Code);
      Blit(Target, glyph, pen + glyph.Left, baseline - glyph.Top);
      pen += glyph.Advance;
    });
    // Drawn after the loop because pen has by then reached the right end of the text.
    if (FUnderline) FillRows(Target, X, pen, baseline + FUnderlineTop, FLineThickness);
    if (FStrikeOut) FillRows(Target, X, pen, baseline + FStrikeOutTop, FStrikeOutThickness);
  }

 private:
  // UTF-16 code points; a lone surrogate stands for itself (no glyph).
  template <typename F>
  static void ForEachCode(std::u16string_view Text, F&& Visit) {
    for (std::size_t i = 0; i < Text.size(); ++i) {
      char32_t code = Text[i];
      // A valid pair is joined and the index moved past its second half: D83D DE00 gives 0x10000 +
      // (0x3D << 10) + 0x200 = 0x1F600.
      if (code >= 0xD800 && code < 0xDC00 && i + 1 < Text.size() && Text[i + 1] >= 0xDC00 && Text[i + 1] < 0xE000)
        code = 0x10000 + ((code - 0xD800) << 10) + (Text[++i] - 0xDC00);
      Visit(code);
    }
  }

  // The reference holds until the next call, which may clear the cache or overwrite FLargeGlyph;
  // callers finish with one glyph before asking for another.
  const TGlyphImage& Glyph(char32_t Code) const {
    if (auto found = FGlyphs.find(Code); found != FGlyphs.end()) return found->second;
    TGlyphImage image = RenderGlyph(Code);
    // An image of 256 x 256 bytes is still cached; a larger one sits in the single FLargeGlyph
    // slot, so it does not push out the small glyphs.
    if (image.Coverage.size() > kMaxCachedGlyphBytes) {
      FLargeGlyph = std::move(image);
      return FLargeGlyph;
    }
    if (FGlyphs.size() >= kMaxCachedGlyphs || FCachedBytes + image.Coverage.size() > kMaxCacheBytes) {
      FGlyphs.clear();
      FCachedBytes = 0;
    }
    FCachedBytes += image.Coverage.size();
    return FGlyphs.emplace(Code, std::move(image)).first->second;
  }

  TGlyphImage RenderGlyph(char32_t Code) const {
    TGlyphImage image;
    // A code the face lacks gives index 0, and the face's missing-glyph image is loaded for it.
    const FT_UInt index = FT_Get_Char_Index(FFace, Code);
    if (FT_Load_Glyph(FFace, index, FMono ? kMonoLoadFlags : kGreyLoadFlags) != 0) return image;
    FT_GlyphSlot slot = FFace->glyph;
    // Advances are in 1/64 pixel, rounded here to whole pixels: 608 (9.5) gives 10, 607 gives 9.
    // It is read before slanting and rendering, so italics do not alter it and a failed render
    // keeps it.
    image.Advance = static_cast<int>((slot->advance.x + 32) >> 6);
    // The slant works on the outline, so it has to come before FT_Render_Glyph turns that into a
    // bitmap.
    if (FItalic) FT_GlyphSlot_Oblique(slot);
    if (FT_Render_Glyph(slot, FMono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_LIGHT) != 0) return image;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pitch < 0) return image;
    image.Left = slot->bitmap_left;
    image.Top = slot->bitmap_top;
    image.Width = static_cast<int>(bitmap.width);
    image.Rows = static_cast<int>(bitmap.rows);
    image.Coverage.resize(static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Rows));
    for (int row = 0; row < image.Rows; ++row) {
      const std::uint8_t* source = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
      std::uint8_t* target = image.Coverage.data() + static_cast<std::ptrdiff_t>(row) * image.Width;
      // Monochrome rows pack eight pixels a byte, leftmost in the high bit: column 10 is byte 1
      // shifted right by 5. They widen to 0 or 255, so Blit handles both kinds alike.
      for (int column = 0; column < image.Width; ++column)
        target[column] = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                             ? ((source[column >> 3] >> (7 - (column & 7))) & 1 ? 255 : 0)
                             : source[column];
    }
    return image;
  }

  // The larger of the map's byte and the glyph's coverage, clipped.
  static void Blit(TGuiCustomByteMap& Target, const TGlyphImage& Glyph, std::int64_t Left, std::int64_t Top) {
    const std::int64_t x0 = std::max<std::int64_t>(Left, 0),
                       x1 = std::min<std::int64_t>(Left + Glyph.Width, Target.Width());
    const std::int64_t y0 = std::max<std::int64_t>(Top, 0),
                       y1 = std::min<std::int64_t>(Top + Glyph.Rows, Target.Height());
    for (std::int64_t y = y0; y < y1; ++y) {
      std::uint8_t* row = Target.ScanLine(static_cast<int>(y));
      // Shifted by Left so that one x indexes both rows: with Left at -3, x = 0 reads the glyph's
      // column 3.
      const std::uint8_t* source = Glyph.Coverage.data() + (y - Top) * Glyph.Width - Left;
      for (std::int64_t x = x0; x < x1; ++x) row[x] = std::max(row[x], source[x]);
    }
  }

  static void FillRows(TGuiCustomByteMap& Target, std::int64_t Left, std::int64_t Right, std::int64_t Top, int Rows) {
    const std::int64_t x0 = std::max<std::int64_t>(Left, 0), x1 = std::min<std::int64_t>(Right, Target.Width());
    const std::int64_t y0 = std::max<std::int64_t>(Top, 0), y1 = std::min<std::int64_t>(Top + Rows, Target.Height());
    for (std::int64_t y = y0; y < y1; ++y)
      std::fill(Target.ScanLine(static_cast<int>(y)) + x0, Target.ScanLine(static_cast<int>(y)) + x1, 255);
  }

  std::shared_ptr<TFreeTypeLibrary> FLibrary;
  FT_Face FFace;
  bool FItalic, FUnderline, FStrikeOut, FMono;
  int FAscent = 0, FDescent = 0;
  int FLineThickness = 1, FUnderlineTop = 0, FStrikeOutTop = 0, FStrikeOutThickness = 1;
  // Filled from const methods, so even measuring text changes it; the library lock guards it, not
  // constness.
  mutable std::unordered_map<char32_t, TGlyphImage> FGlyphs;
  mutable std::size_t FCachedBytes = 0;
  mutable TGlyphImage FLargeGlyph;
};

class TFreeTypeTextService final : public TGuiTextService {
 public:
  TFreeTypeTextService() : FLibrary(std::make_shared<TFreeTypeLibrary>()) {}

  TGuiTextFontHandle CreateFont(const TGuiFontDescription& Description) override {
    // Held while the font is built too, since opening, sizing and reading tables all call
    // FreeType. The TFreeTypeFont constructor therefore must not lock.
    std::lock_guard lock(FLibrary->Lock());
    return FFonts.Find(Description, [&](const TEmbeddedFace& Face) {
      FT_Face handle = nullptr;
      // FreeType reads the face from this memory without copying it, so the bytes must outlive the
      // font.
      if (FT_New_Memory_Face(FLibrary->Handle(), Face.Data.data(), static_cast<FT_Long>(Face.Data.size()), 0,
                             &handle) != 0)
        throw Exception("Can't open the font face");
      const int em = EmSize(handle, Description.Height);
      FT_Set_Pixel_Sizes(handle, 0, static_cast<FT_UInt>(em));
      return std::make_shared<TFreeTypeFont>(FLibrary, handle, Description, em);
    });
  }

  std::string DefaultFaceName() const override { return "Tahoma"; }

 private:
  // Negative heights are the em; positive ones the cell, ascent + descent.
  static int EmSize(FT_Face Face, int Height) {
    std::int64_t em = kDefaultEm;
    if (Height < 0) {
      // Widened before negating, as the lowest int has no positive counterpart.
      em = -std::int64_t{Height};
    } else if (Height > 0) {
      const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(Face, FT_SFNT_OS2));
      const std::int64_t cell = os2 ? os2->usWinAscent + os2->usWinDescent : Face->height;
      // Rounded to nearest: height 16 with a cell of 2472 units and 2048 units per em gives (32768
      // + 1236) / 2472 = 13.
      if (cell > 0) em = (std::int64_t{Height} * Face->units_per_EM + cell / 2) / cell;
    }
    return static_cast<int>(std::clamp<std::int64_t>(em, 1, kMaxEm));
  }

  std::shared_ptr<TFreeTypeLibrary> FLibrary;
  TEmbeddedFontCache<TFreeTypeFont> FFonts;
};

}  // namespace

std::unique_ptr<TGuiTextService> CreateFreeTypeTextService() { return std::make_unique<TFreeTypeTextService>(); }

// Uninstalled when the library unloads; fonts still alive keep FreeType
// alive through their own reference.
void RegisterFreeTypeTextService() { InstallTextService<CreateFreeTypeTextService>(); }

namespace {

// The comma expression runs the registration during static initialisation and leaves true as the
// value.
const bool kTextServiceRegistered = (RegisterFreeTypeTextService(), true);

}  // namespace

}  // namespace kiv::platform
