/*
 * Draws and measures text with GDI, using the embedded faces, and writes the result as grey levels
 * into byte maps. The service hands out fonts through a cache; the fonts share one TGdiContext,
 * whose memory DC serves for measuring and whose lock guards the use of that DC. To draw, a font
 * measures the text, clips it to the map, lets GDI paint it white on black in a temporary DIB
 * section and merges the levels into the map. The service registers itself during static
 * initialization.
 */
#include "platform/win32/Kiv_Win32GdiTextService.h"

#include "platform/win32/Kiv_Win32Api.h"
#include "platform/win32/Kiv_Win32DibSection.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/Kiv_EmbeddedFaces.h"
#include "platform/Kiv_EmbeddedFontCache.h"
#include "rendering/Kiv_GuiByteMap.h"

// Named by the build as a symbol every program linking kiv_platform needs,
// so a static link keeps this object and its registration at load.
extern "C" {
// A const at namespace scope has internal linkage unless it is declared extern first, and the
// linker could not find the symbol without this line.
extern const int kKivGdiTextServiceLink;
const int kKivGdiTextServiceLink = 1;
}

namespace kiv::platform {

namespace {

constexpr int kMaxEm = 2048;
constexpr int kDefaultEm = 12;

// Each byte becomes one wide character without decoding, so the text has to be ASCII.
std::wstring Widened(std::string_view Text) { return std::wstring(Text.begin(), Text.end()); }

// One memory DC for measuring and drawing, and the faces loaded into the
// process; GDI objects of one DC are used under its lock.
class TGdiContext {
 public:
  TGdiContext() : FDC(CreateCompatibleDC(nullptr)) {
    for (const TEmbeddedFace& face : EmbeddedFaces()) {
      DWORD count = 0;
      // A face that GDI refuses is left out and the others still load; only handles that need
      // removing are kept.
      if (HANDLE h = AddFontMemResourceEx(const_cast<std::uint8_t*>(face.Data.data()),
                                          static_cast<DWORD>(face.Data.size()), nullptr, &count))
        FFaces.push_back(h);
    }
  }
  ~TGdiContext() {
    if (FDC) DeleteDC(FDC);
    for (HANDLE h : FFaces) RemoveFontMemResourceEx(h);
  }
  TGdiContext(const TGdiContext&) = delete;
  TGdiContext& operator=(const TGdiContext&) = delete;

  HDC DC() const { return FDC; }
  std::mutex& Lock() { return FLock; }

 private:
  HDC FDC;
  std::vector<HANDLE> FFaces;
  std::mutex FLock;
};

class TGdiFont final : public TGuiTextFont {
 public:
  TGdiFont(std::shared_ptr<TGdiContext> Context, const TGuiFontDescription& Description, const TEmbeddedFace& Face)
      : FContext(std::move(Context)) {
    // Height 0 becomes an em of 12 pixels. The clamp keeps the sign, which tells em from cell:
    // -3000 becomes -2048 and still means an em.
    int height = Description.Height == 0 ? -kDefaultEm : std::clamp(Description.Height, -kMaxEm, kMaxEm);
    const std::wstring family = Widened(Face.Family);
    FFont = CreateFontW(
        height, 0, 0, 0, Face.Bold ? FW_BOLD : FW_NORMAL, Description.Italic, Description.Underline,
        Description.StrikeOut, ANSI_CHARSET, OUT_TT_ONLY_PRECIS, CLIP_DEFAULT_PRECIS,
        Description.Quality == TGuiFontQuality::NonAntialiased ? NONANTIALIASED_QUALITY : ANTIALIASED_QUALITY,
        DEFAULT_PITCH, family.c_str());
    std::lock_guard lock(FContext->Lock());
    const HGDIOBJ old = SelectObject(FContext->DC(), FFont);
    TEXTMETRICW metrics{};
    GetTextMetricsW(FContext->DC(), &metrics);
    FCellHeight = metrics.tmHeight;
    // Slanted glyphs reach past their advance width, so italics get half the cell height as extra
    // room: 8 more pixels for a cell of 16.
    FOverhang = metrics.tmOverhang + (Description.Italic ? metrics.tmHeight / 2 : 0);
    SelectObject(FContext->DC(), old);
  }
  ~TGdiFont() override {
    // This runs before the FContext member lets go of the shared context, so the font is deleted
    // while its faces are still loaded.
    if (FFont) DeleteObject(FFont);
  }
  TGdiFont(const TGdiFont&) = delete;
  TGdiFont& operator=(const TGdiFont&) = delete;

  TSize TextExtent(std::u16string_view Text) const override {
    if (Text.empty()) return {};
    std::lock_guard lock(FContext->Lock());
    return Measure(Text);
  }

  void TextOut(TGuiCustomByteMap& Target, int X, int Y, std::u16string_view Text) const override {
    if (Text.empty()) return;
    std::lock_guard lock(FContext->Lock());
    const TSize extent = Measure(Text);
    const int width = extent.cx + FOverhang, height = extent.cy;
    if (width <= 0 || height <= 0) return;
    // Only the part inside the map is drawn.
    const int left = std::max(0, -X), top = std::max(0, -Y);
    // The four limits are in the text's own pixels. With X = -3, a width of 20 and a map 10 wide,
    // left is 3 and right is 13, so ten columns are drawn.
    const int right = std::min(width, Target.Width() - X), bottom = std::min(height, Target.Height() - Y);
    if (left >= right || top >= bottom) return;

    TDibSection section;
    if (!section.Make(right - left, bottom - top)) return;
    const HDC dc = section.DC();
    const HGDIOBJ oldFont = SelectObject(dc, FFont);
    // The content of a new section is undefined; on black, the white text leaves its coverage as
    // the level of each colour channel.
    std::memset(section.Bits(), 0, static_cast<std::size_t>(right - left) * (bottom - top) * 4);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    // The negative offset puts the first visible text pixel at the section's corner.
    TextOutW(dc, -left, -top, reinterpret_cast<LPCWSTR>(Text.data()), static_cast<int>(Text.size()));
    // GDI may batch its drawing, so it has to be finished before the bits are read.
    GdiFlush();
    const std::uint32_t* pixels = section.Bits();
    for (int y = top; y < bottom; ++y) {
      // Both row pointers are shifted so that the same x, counted in text pixels, indexes map and
      // section; they are only read or written from left on.
      std::uint8_t* row = Target.ScanLine(Y + y) + X;
      const std::uint32_t* source = pixels + static_cast<std::ptrdiff_t>(y - top) * (right - left) - left;
      // The larger of the old and the new level stays, so overlapping text does not erase what is
      // there.
      for (int x = left; x < right; ++x)
        row[x] = std::max(row[x], static_cast<std::uint8_t>((source[x] >> 8) & 0xFF));  // green: the grey level
    }
    SelectObject(dc, oldFont);
  }

 private:
  // Under the context's lock.
  TSize Measure(std::u16string_view Text) const {
    const HGDIOBJ old = SelectObject(FContext->DC(), FFont);
    SIZE size{};
    GetTextExtentPoint32W(FContext->DC(), reinterpret_cast<LPCWSTR>(Text.data()), static_cast<int>(Text.size()), &size);
    SelectObject(FContext->DC(), old);
    // The height is the font's cell height whatever the text, so lines of one font measure alike.
    return {static_cast<int>(size.cx), FCellHeight};
  }

  std::shared_ptr<TGdiContext> FContext;
  HFONT FFont = nullptr;
  int FCellHeight = 0;
  int FOverhang = 0;
};

class TGdiTextService final : public TGuiTextService {
 public:
  TGuiTextFontHandle CreateFont(const TGuiFontDescription& Description) override {
    // Guards the cache and the first creation of the context; the context's own lock is a separate
    // one, taken by the fonts.
    std::lock_guard lock(FLock);
    return FFonts.Find(Description, [&](const TEmbeddedFace& Face) {
      // Made at the first font, not at load: no GDI work under the loader lock.
      if (!FContext) FContext = std::make_shared<TGdiContext>();
      return std::make_shared<TGdiFont>(FContext, Description, Face);
    });
  }

  std::string DefaultFaceName() const override { return "Tahoma"; }

 private:
  std::shared_ptr<TGdiContext> FContext;
  std::mutex FLock;
  TEmbeddedFontCache<TGdiFont> FFonts;
};

}  // namespace

std::unique_ptr<TGuiTextService> CreateGdiTextService() { return std::make_unique<TGdiTextService>(); }

void RegisterGdiTextService() { InstallTextService<CreateGdiTextService>(); }

namespace {

// The comma expression turns a void call into an initializer, which makes the registration run
// when this object's statics are set up.
const bool kTextServiceRegistered = (RegisterGdiTextService(), true);

}  // namespace

}  // namespace kiv::platform
