/*
 * Keeps the settings of a logical font and realises them on demand. Setters and Assign store only
 * real differences, then Changed drops the realised font and raises OnChange. Handle builds a new
 * one from Description at the next request, so several changes in a row cost one creation if
 * nobody asks in between.
 */
#include "rendering/Kiv_GuiPlatformFont.h"

#include <cstdint>
#include <limits>

namespace kiv {

int MulDiv(int A, int B, int C) {
  if (C == 0) return -1;
  const std::int64_t n = std::int64_t{A} * B, d = C;
  // Rounds on magnitudes and restores the sign afterwards, so halves move away from zero: -10 * 72
  // / 96 is -7.5 and gives (720 + 48) / 96 = 8, then -8.
  std::int64_t q = ((n < 0 ? -n : n) + (d < 0 ? -d : d) / 2) / (d < 0 ? -d : d);
  if ((n < 0) != (d < 0)) q = -q;
  // A quotient outside int also returns -1, which a caller cannot tell from a true -1.
  if (q > std::numeric_limits<int>::max() || q < std::numeric_limits<int>::min()) return -1;
  return static_cast<int>(q);
}

template <typename T>
void TFont::Store(T& Field, const T& Value) {
  if (Field == Value) return;
  Field = Value;
  Changed();
}

void TFont::SetName(const std::string& Value) { Store(FName, Value); }
void TFont::SetHeight(int Value) { Store(FHeight, Value); }
void TFont::SetStyle(TFontStyles Value) { Store(FStyle, Value); }
void TFont::SetColor(TColor Value) { Store(FColor, Value); }
void TFont::SetPitch(TFontPitch Value) { Store(FPitch, Value); }
void TFont::SetCharset(std::uint8_t Value) { Store(FCharset, Value); }
void TFont::SetOrientation(int Value) { Store(FOrientation, Value); }
void TFont::SetQuality(TFontQuality Value) { Store(FQuality, Value); }

void TFont::Assign(const TFont& Source) {
  if (&Source == this) return;
  // A new setting must join both this comparison and the copies below, or a difference in it alone
  // would be ignored.
  const bool same = FName == Source.FName && FHeight == Source.FHeight && FStyle == Source.FStyle &&
                    FColor == Source.FColor && FPitch == Source.FPitch && FCharset == Source.FCharset &&
                    FOrientation == Source.FOrientation && FQuality == Source.FQuality;
  if (same) return;
  FName = Source.FName;
  FHeight = Source.FHeight;
  FStyle = Source.FStyle;
  FColor = Source.FColor;
  FPitch = Source.FPitch;
  FCharset = Source.FCharset;
  FOrientation = Source.FOrientation;
  FQuality = Source.FQuality;
  Changed();
}

void TFont::Changed() {
  // Dropped before the handler runs, so a handler that calls Handle gets a font with the new
  // settings.
  FHandle.reset();
  if (OnChange) OnChange(*this);
}

TGuiFontDescription TFont::Description() const {
  TGuiFontDescription description;
  description.FaceName = FName;
  description.Height = FHeight;
  description.Weight = FStyle.Contains(TFontStyle::fsBold) ? kFontWeightBold : kFontWeightNormal;
  description.Italic = FStyle.Contains(TFontStyle::fsItalic);
  description.Underline = FStyle.Contains(TFontStyle::fsUnderline);
  description.StrikeOut = FStyle.Contains(TFontStyle::fsStrikeOut);
  description.Quality =
      FQuality == TFontQuality::fqNonAntialiased ? TGuiFontQuality::NonAntialiased : TGuiFontQuality::Antialiased;
  return description;
}

TGuiTextFontHandle TFont::Handle() const {
  // A null result is not remembered as final: the next call tries again, so a text service
  // installed later is picked up.
  if (!FHandle) {
    if (TGuiTextService* service = GetTextService()) FHandle = service->CreateFont(Description());
  }
  return FHandle;
}

}  // namespace kiv
