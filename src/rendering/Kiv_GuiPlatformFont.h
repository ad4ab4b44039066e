#pragma once
// The platform font object the font renderers and controls are configured
// with: face name, height, style, colour and the rest of a logical font, as
// the platform's font class holds them, and the realised font (Handle) made
// from them through the installed text service.
//
//   TFont font;                 // "Tahoma", height -11, window-text colour
//   font.SetName("Trebuchet MS");
//   font.SetHeight(-9);         // negative: character height in pixels
//   TSize size = font.Handle()->TextExtent(u"Value");
//
// Size is in points at 96 pixels per inch and converts to and from Height
// with the platform's rounding (halves away from zero): Height -9 is Size 7,
// Size 28 is Height -37. Every setter raises OnChange when the value
// differs; Assign raises it once. User-interface thread only.

#include <cstdint>
#include <functional>
#include <string>

#include "common/Kiv_EnumSet.h"
#include "rendering/Kiv_GuiBlend.h"
#include "rendering/Kiv_GuiTextService.h"

namespace kiv {

enum class TFontStyle : std::uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TEnumSet<TFontStyle, std::uint8_t>;

enum class TFontPitch : std::uint8_t { fpDefault, fpVariable, fpFixed };

// The platform's quality values; only fqNonAntialiased draws without
// antialiasing.
enum class TFontQuality : std::uint8_t {
  fqDefault = 0,
  fqDraft = 1,
  fqProof = 2,
  fqNonAntialiased = 3,
  fqAntialiased = 4,
  fqClearType = 5,
  fqClearTypeNatural = 6,
};

constexpr TColor clWindowText = static_cast<TColor>(0xFF000008);
constexpr std::uint8_t DEFAULT_CHARSET = 1;

// a * b / c rounded to nearest, halves away from zero; -1 when c is 0.
int MulDiv(int A, int B, int C);

class TFont {
 public:
  static constexpr int PixelsPerInch = 96;

  TFont() = default;
  TFont(const TFont&) = delete;
  TFont& operator=(const TFont&) = delete;

  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value);
  int Height() const { return FHeight; }
  void SetHeight(int Value);
  int Size() const { return -MulDiv(FHeight, 72, PixelsPerInch); }
  void SetSize(int Value) { SetHeight(-MulDiv(Value, PixelsPerInch, 72)); }
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TFontPitch Pitch() const { return FPitch; }
  void SetPitch(TFontPitch Value);
  std::uint8_t Charset() const { return FCharset; }
  void SetCharset(std::uint8_t Value);
  // Tenths of a degree; kept for the description, text is drawn level.
  int Orientation() const { return FOrientation; }
  void SetOrientation(int Value);
  TFontQuality Quality() const { return FQuality; }
  void SetQuality(TFontQuality Value);

  // Takes every setting of Source (not its OnChange); one OnChange when
  // anything differed.
  void Assign(const TFont& Source);

  // The logical description the text service realises.
  TGuiFontDescription Description() const;
  // Made at first use after a change; null while no text service is
  // installed.
  TGuiTextFontHandle Handle() const;

  std::function<void(TFont& Sender)> OnChange;

 private:
  template <typename T>
  void Store(T& Field, const T& Value);
  void Changed();

  std::string FName = "Tahoma";
  int FHeight = -11;
  TFontStyles FStyle;
  TColor FColor = clWindowText;
  TFontPitch FPitch = TFontPitch::fpDefault;
  std::uint8_t FCharset = DEFAULT_CHARSET;
  int FOrientation = 0;
  TFontQuality FQuality = TFontQuality::fqDefault;
  mutable TGuiTextFontHandle FHandle;
};

}  // namespace kiv
