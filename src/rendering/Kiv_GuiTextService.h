#pragma once
// What the font objects need of a platform text renderer, declared here so
// that rendering stays free of platform headers: a logical font description
// in the platform's conventions, a realised font that measures a line of
// text and draws its coverage (0..255) into a byte map, and the process-wide
// service that realises descriptions. The platform layer implements the
// service (FreeType with built-in faces) and installs it at load.
//
// Threads: realised fonts and the service may be used from any thread; the
// implementation serialises what needs it. The installed service must live
// as long as the process.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kiv {

struct TSize {
  int cx = 0, cy = 0;
  constexpr bool operator==(const TSize&) const = default;
};

enum class TGuiFontQuality : std::uint8_t { Antialiased, NonAntialiased };

constexpr int kFontWeightNormal = 400;
constexpr int kFontWeightBold = 700;

struct TGuiFontDescription {
  // Matched without regard to case; an unknown name gets the default face.
  std::string FaceName = "Default";
  // Negative: the character (em) height in pixels; positive: the cell height
  // (ascent + descent); 0: the service's default height.
  int Height = 0;
  int Weight = kFontWeightNormal;  // 100..900; 600 and above draw bold
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  TGuiFontQuality Quality = TGuiFontQuality::Antialiased;

  bool operator==(const TGuiFontDescription&) const = default;
};

class TGuiCustomByteMap;

// A font made from a description; immutable once made.
class TGuiTextFont {
 public:
  virtual ~TGuiTextFont() = default;
  // Width: the sum of the glyphs' rounded advances (no kerning), clamped to
  // the int range; height: ascent + descent. (0, 0) for an empty text.
  virtual TSize TextExtent(std::u16string_view Text) const = 0;
  // Draws Text with the top-left of its cell at (X, Y) as white on a
  // transparent background: each pixel keeps the larger of its byte and the
  // glyph coverage. Clipped to the map.
  virtual void TextOut(TGuiCustomByteMap& Target, int X, int Y, std::u16string_view Text) const = 0;
};

using TGuiTextFontHandle = std::shared_ptr<const TGuiTextFont>;

class TGuiTextService {
 public:
  virtual ~TGuiTextService() = default;
  // Never null; equal descriptions may share one font.
  virtual TGuiTextFontHandle CreateFont(const TGuiFontDescription& Description) = 0;
  // The face name that "Default" stands for.
  virtual std::string DefaultFaceName() const = 0;
};

// The installed service, or null when none is (fonts then measure (0, 0)
// and draw nothing). Installing replaces the previous one.
void SetTextService(TGuiTextService* Service);
TGuiTextService* GetTextService();

// 8-bit texts of the system are Windows-1252 ("\xB5" is the micro sign).
std::u16string Windows1252ToUtf16(std::string_view Text);

}  // namespace kiv
