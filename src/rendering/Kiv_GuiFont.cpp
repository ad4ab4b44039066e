/*
 * Draws text as 8-bit coverage masks and blends them into a pixel map, with an optional shadow.
 * TextOut measures the text, prepares FBuffer, draws the glyphs there and, for a visible shadow,
 * blurs a copy in FShadowBuffer that is laid down before the text. One font class draws at the
 * font's own size; the other draws with a font enlarged by FOSFactor and averages the masks down.
 * Font, shadow and oversampling changes refresh the cached handle or colours first and raise
 * OnChange last.
 */
#include "rendering/Kiv_GuiFont.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>

#include "common/Kiv_Exception.h"
#include "rendering/Kiv_GuiPixelMap.h"

namespace kiv {

namespace {

// The next multiple of 4 above Value (1 to 4 more).
std::int64_t RoundUp4(std::int64_t Value) { return (Value & ~std::int64_t{3}) + 4; }

// Round to nearest with ties to even, held inside the int range.
std::int64_t RoundToInt(double Value) {
  const double rounded = std::nearbyint(Value);
  // The negated test also catches NaN, which compares false with everything and would be undefined
  // in the cast below.
  if (!(rounded > INT_MIN)) return INT_MIN;
  return rounded < INT_MAX ? static_cast<std::int64_t>(rounded) : INT_MAX;
}

int ClampToInt(std::int64_t Value) { return static_cast<int>(std::clamp<std::int64_t>(Value, INT_MIN, INT_MAX)); }

// The saturation filter's value for a shadow's Saturation: 2^n with n the
// rounded Saturation, held to the normal single-precision powers of two.
float SaturationValue(float Saturation) {
  // NaN is replaced first because clamp would pass it through to the integer cast. A Saturation of
  // 2.4 rounds to n = 2 and gives 4.
  const double n = std::isnan(Saturation) ? 0.0 : std::clamp(std::nearbyint(double{Saturation}), -126.0, 127.0);
  return std::ldexp(1.0f, static_cast<int>(n));
}

// One reduction by K in place: (j, i) takes the truncated mean of the K x K
// bytes at (K j .. K j + K - 1, K i .. K i + K - 1).
template <int K>
void ReduceByteMap(TGuiCustomByteMap& ByteMap) {
  std::uint8_t* data = ByteMap.DataPointer();
  if (!data) return;
  // The map is not resized, so w stays the row stride. The result fills only the top left w / K by
  // Height / K corner; the bytes outside it are leftovers.
  const int w = ByteMap.Width();
  for (int i = 0; i < ByteMap.Height() / K; ++i) {
    std::uint8_t* target = data + static_cast<std::ptrdiff_t>(i) * w;
    const std::uint8_t* source = data + static_cast<std::ptrdiff_t>(K * i) * w;
    for (int j = 0; j < w / K; ++j) {
      unsigned sum = 0;
      for (int row = 0; row < K; ++row)
        for (int column = 0; column < K; ++column) sum += source[static_cast<std::ptrdiff_t>(row) * w + K * j + column];
      // Working in place holds because (j, i) lies in a block that was read at this step or
      // earlier. With K = 2, the bytes 255, 255, 0, 0 give 510 / 4 = 127.
      target[j] = static_cast<std::uint8_t>(sum / (K * K));
    }
  }
}

}  // namespace

// The table is indexed by the enum's position, so a new value needs its entry at the same place. A
// value outside the table gives 1, so a division by the factor never meets zero.
int OversamplingFactor(TFontOversampling Value) {
  constexpr int kFactors[] = {1, 2, 3, 4, 6, 8, 12, 16};
  const auto index = static_cast<std::size_t>(Value);
  return index < std::size(kFactors) ? kFactors[index] : 1;
}

// ---------------------------------------------------------------------------

TGuiCustomFont::TGuiCustomFont() : FShadow(std::make_unique<TGuiShadow>()) {
  FShadow->OnChange = [this](TGuiShadow&) { ShadowChanged(); };
}

void TGuiCustomFont::SetAntialiasing(bool Value) {
  if (Value == FAntiAliasing) return;
  FAntiAliasing = Value;
  AntiAliasingChanged();
}

// The shadow's colour and saturation follow at once, so an assigned shadow
// is drawn as it reads.
void TGuiCustomFont::SetShadow(const TGuiShadow& Value) {
  FShadow->Assign(Value);
  ShadowChanged();
}

void TGuiCustomFont::ShadowChanged() {
  FShadowColor = ColorToPixel32(FShadow->Color());
  // Must follow the conversion, which overwrites the whole pixel, alpha included.
  FShadowColor.A = FShadow->Opacity();
  FSaturation.SetValue(SaturationValue(FShadow->Saturation()));
  Changed();
}

void TGuiCustomFont::Changed() {
  if (OnChange) OnChange(*this);
}

// ---------------------------------------------------------------------------

// The font made from the description comes back with the platform's own
// face name for "Default".
void ApplyFontQuality(TFont& Font, TFontQuality Quality) {
  std::string name = Font.Name();
  // Taking unsigned char keeps bytes above 127 from reaching tolower as negative values, which is
  // undefined.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char C) { return std::tolower(C); });
  const TGuiTextService* service = GetTextService();
  if (name == "default" && service) Font.SetName(service->DefaultFaceName());
  Font.SetQuality(Quality);
}

TGuiCustomGDIFont::TGuiCustomGDIFont() : FFont(std::make_unique<TFont>()) {
  FFont->OnChange = [this](TFont& Sender) { FontChanged(Sender); };
  FBuffer.SetSize(8, 8);
  FOldHandle = BufferHandle();
}

void TGuiCustomGDIFont::SetFont(const TFont& Value) {
  // With the handler detached, Assign cannot trigger FontChanged; the explicit call below then
  // runs it once, when the new description is complete.
  FFont->OnChange = nullptr;
  FFont->Assign(Value);
  FFont->OnChange = [this](TFont& Sender) { FontChanged(Sender); };
  FontChanged(*FFont);
}

void TGuiCustomGDIFont::AntiAliasingChanged() {
  TGuiCustomFont::AntiAliasingChanged();
  ApplyFontQuality(*FFont, FAntiAliasing ? TFontQuality::fqAntialiased : TFontQuality::fqNonAntialiased);
}

// Selects the font on demand. Without a handle the extent is empty, which makes TextOut return
// before it touches the buffer.
TSize TGuiCustomGDIFont::BufferTextExtent(std::u16string_view Text) {
  if (!BufferHandle()) return {};
  if (!FFontHandle) SelectBufferFont();
  return FFontHandle ? FFontHandle->TextExtent(Text) : TSize{};
}

void TGuiCustomGDIFont::PrepareBuffer(std::int64_t Width, std::int64_t Height) {
  // Clamping keeps an oversized request oversized, so SetSize refuses it instead of receiving a
  // wrapped, small size.
  FBuffer.SetSize(ClampToInt(Width), ClampToInt(Height));
  if (BufferHandle() != FOldHandle) {
    SelectBufferFont();
    FOldHandle = BufferHandle();
  } else {
    // The same storage may still hold the previous text: going from 12 x 8 to 8 x 12 leaves 96
    // bytes, which SetSize does not zero.
    FBuffer.Clear();
  }
}

void TGuiCustomGDIFont::DrawBufferText(std::u16string_view Text, int X, int Y) {
  if (FFontHandle) FFontHandle->TextOut(FBuffer, X, Y, Text);
}

void TGuiCustomGDIFont::MakeShadowMask(float Radius) {
  if (!FShadowBuffer) FShadowBuffer = std::make_unique<TGuiByteMapMemory>();
  FShadowBuffer->Assign(FBuffer);
  // SetRadius throws for 0, so an unblurred shadow stays a sharp copy of the text. FBuffer itself
  // is not blurred, as the text is drawn from it afterwards.
  if (FShadow->Blur() > 0) {
    FBlurFilter.SetRadius(Radius);
    FBlurFilter.Filter(*FShadowBuffer);
  }
}

// ---------------------------------------------------------------------------

TGuiCustomSimpleGDIFont::TGuiCustomSimpleGDIFont() { SelectBufferFont(); }

void TGuiCustomSimpleGDIFont::SelectBufferFont() {
  KIV_ASSERT(BufferHandle() != nullptr);
  // Keeps a handle that is already held, which is why FontChanged assigns the new one directly.
  if (!FFontHandle) FFontHandle = FFont->Handle();
}

void TGuiCustomSimpleGDIFont::FontChanged(TFont&) {
  KIV_ASSERT(BufferHandle() != nullptr);
  FFontHandle = FFont->Handle();
  Changed();
}

TSize TGuiCustomSimpleGDIFont::TextExtend(std::u16string_view Text) { return BufferTextExtent(Text); }

void TGuiCustomSimpleGDIFont::TextOut(std::u16string_view Text, TGuiCustomPixelMap* PixelMap, int X, int Y) {
  const TSize extent = BufferTextExtent(Text);
  if (extent.cx <= 0 || extent.cy <= 0) return;
  if (!FShadow->Visible()) {
    PrepareBuffer(RoundUp4(extent.cx), RoundUp4(extent.cy));
    DrawBufferText(Text, 0, 0);
    if (PixelMap) PixelMap->DrawByteMap(FBuffer, TextColor(), X, Y);
    return;
  }
  // The margin is never smaller than the blur's kernel, Round(Blur), so the blur has room on every
  // side: a Blur of 2.5 gives m = 3 for a kernel of 2.
  const std::int64_t m = RoundToInt(double{FShadow->Blur()} + 0.5);
  PrepareBuffer(RoundUp4(extent.cx + 2 * m), RoundUp4(extent.cy + 2 * m));
  DrawBufferText(Text, static_cast<int>(m), static_cast<int>(m));
  MakeShadowMask(FShadow->Blur());
  if (!PixelMap) return;
  const TPoint offset = FShadow->Offset();
  // Subtracting m undoes the margin inside the mask: with X = 10 and m = 3 the mask starts at 7
  // and its text at 10. The shadow goes first so that the text covers it.
  PixelMap->DrawByteMap(*FShadowBuffer, FShadowColor, ClampToInt(X + std::int64_t{offset.X} - m),
                        ClampToInt(Y + std::int64_t{offset.Y} - m));
  PixelMap->DrawByteMap(FBuffer, TextColor(), ClampToInt(X - m), ClampToInt(Y - m));
}

// ---------------------------------------------------------------------------

TGuiCustomOversampledGDIFont::TGuiCustomOversampledGDIFont() : FScaledFont(std::make_unique<TFont>()) {
  // Called here because a virtual call from the base constructor would not reach this class's
  // override, and FScaledFont would not exist yet.
  SelectBufferFont();
}

void TGuiCustomOversampledGDIFont::SelectBufferFont() {
  if (!FFontHandle) FFontHandle = FScaledFont->Handle();
}

void TGuiCustomOversampledGDIFont::UpdateScaledFont() {
  FScaledFont->Assign(*FFont);
  // Starts from FFont's size each time, so factors do not pile up: size 10 at 2x is 20, and a
  // change to 4x gives 40.
  FScaledFont->SetSize(FFont->Size() * FOSFactor);
  // Without the reset SelectBufferFont would keep the handle of the previous size.
  FFontHandle.reset();
  SelectBufferFont();
}

void TGuiCustomOversampledGDIFont::FontChanged(TFont&) {
  UpdateScaledFont();
  FFontHandle = FScaledFont->Handle();
  Changed();
}

void TGuiCustomOversampledGDIFont::SetFontOversampling(TFontOversampling Value) {
  if (Value == FFontOversampling) return;
  FFontOversampling = Value;
  FontOversamplingChanged();
}

void TGuiCustomOversampledGDIFont::FontOversamplingChanged() {
  // The factor has to be current before UpdateScaledFont multiplies by it.
  FOSFactor = kiv::OversamplingFactor(FFontOversampling);
  UpdateScaledFont();
  Changed();
}

TSize TGuiCustomOversampledGDIFont::TextExtend(std::u16string_view Text) {
  const TSize extent = BufferTextExtent(Text);
  // Brings the enlarged extent back to target pixels, truncating: 103 at 4x gives 25.
  return TSize{extent.cx / FOSFactor, extent.cy / FOSFactor};
}

void TGuiCustomOversampledGDIFont::TextOut(std::u16string_view Text, TGuiCustomPixelMap* PixelMap, int X, int Y) {
  const TSize extent = BufferTextExtent(Text);
  if (extent.cx <= 0 || extent.cy <= 0) return;
  const std::int64_t f = FOSFactor;
  if (!FShadow->Visible()) {
    const std::int64_t w = RoundUp4(extent.cx), h = RoundUp4(extent.cy);
    PrepareBuffer(w, h);
    DrawBufferText(Text, 0, 0);
    DownsampleByteMap(FBuffer);
    // The rectangle has the reduced size, w / f by h / f, because FBuffer still has its full size
    // after the reduction.
    if (PixelMap) PixelMap->DrawByteMap(FBuffer, TextColor(), Rect(X, Y, ClampToInt(X + w / f), ClampToInt(Y + h / f)));
    return;
  }
  const std::int64_t k = RoundToInt(FShadow->Blur());
  const std::int64_t m = k * f;
  const std::int64_t w = RoundUp4(extent.cx + 2 * m), h = RoundUp4(extent.cy + 2 * m);
  PrepareBuffer(w, h);
  DrawBufferText(Text, static_cast<int>(m), static_cast<int>(m));
  MakeShadowMask(static_cast<float>(f) * FShadow->Blur());
  // Tests the raw Saturation because 0 maps to the filter value 2^0 = 1, which would still lift
  // 128 to 192. The curve runs on the enlarged mask, before averaging.
  if (FShadow->Blur() > 0 && FShadow->Saturation() != 0) FSaturation.Filter(*FShadowBuffer);
  DownsampleByteMap(*FShadowBuffer);
  DownsampleByteMap(FBuffer);
  if (!PixelMap) return;
  // Where the reduced masks land: from (X - k, Y - k) to the reduced size.
  const auto area = [&](std::int64_t Dx, std::int64_t Dy) {
    // For an extent of 100, f = 4 and k = 3, m is 12 and w is 128: the area runs from X - 3 to X +
    // 29, which is 128 / 4 = 32 pixels.
    return Rect(ClampToInt(X + Dx - k), ClampToInt(Y + Dy - k), ClampToInt(X + Dx + (w - m) / f),
                ClampToInt(Y + Dy + (h - m) / f));
  };
  const TPoint offset = FShadow->Offset();
  PixelMap->DrawByteMap(*FShadowBuffer, FShadowColor, area(offset.X, offset.Y));
  PixelMap->DrawByteMap(FBuffer, TextColor(), area(0, 0));
}

void TGuiCustomOversampledGDIFont::DownsampleByteMap(TGuiCustomByteMap& ByteMap) {
  // The reductions in each case must multiply to the factor in OversamplingFactor, since TextOut
  // sizes its rectangles by that. In two-step cases the second pass reads the corner the first one
  // left, so 20 columns at 6x become 6 and then 3.
  switch (FFontOversampling) {
    case TFontOversampling::foNone: break;
    case TFontOversampling::fo2x: ReduceByteMap<2>(ByteMap); break;
    case TFontOversampling::fo3x: ReduceByteMap<3>(ByteMap); break;
    case TFontOversampling::fo4x: ReduceByteMap<4>(ByteMap); break;
    case TFontOversampling::fo6x:
      ReduceByteMap<3>(ByteMap);
      ReduceByteMap<2>(ByteMap);
      break;
    case TFontOversampling::fo8x:
      ReduceByteMap<4>(ByteMap);
      ReduceByteMap<2>(ByteMap);
      break;
    case TFontOversampling::fo12x:
      ReduceByteMap<4>(ByteMap);
      ReduceByteMap<3>(ByteMap);
      break;
    case TFontOversampling::fo16x:
      ReduceByteMap<4>(ByteMap);
      ReduceByteMap<4>(ByteMap);
      break;
  }
}

}  // namespace kiv
