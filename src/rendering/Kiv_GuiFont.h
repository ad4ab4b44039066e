#pragma once
// Text renderers: one line of text drawn with a platform font (TFont,
// realised by the installed text service) into an 8-bit coverage buffer and
// laid in the font's colour over a pixel map, optionally above a soft
// shadow made with the stack blur and saturation filters.
//
//   TGuiOversampledGDIFont font;             // what the labels use
//   font.Font().SetName("Trebuchet MS");
//   font.Font().SetHeight(-9);
//   font.SetFontOversampling(TFontOversampling::fo4x);
//   font.Shadow().SetBlur(3);
//   font.Shadow().SetVisible(true);
//   TSize size = font.TextExtend("Value");   // pixels at the font's size
//   font.TextOut("Value", map, x, y);        // blended into map
//
// The oversampled font draws at F times the font's point size and reduces
// the buffer with box filters, so its edges are smooth whatever the
// platform's antialiasing. 8-bit texts are Windows-1252. The text measured
// sets the buffer size (kept and only cleared while unchanged); a size that
// cannot be stored is refused ("Map size too large (%d x %d)") before
// anything is allocated.
//
// The renderers need a text service: link kiv_platform (which installs its
// FreeType service at load) or install one with SetTextService. Without one
// texts measure (0, 0) and nothing is drawn. User-interface thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "rendering/Kiv_GuiBlend.h"
#include "rendering/Kiv_GuiByteMap.h"
#include "rendering/Kiv_GuiFilters.h"
#include "rendering/Kiv_GuiPlatformFont.h"
#include "rendering/Kiv_GuiShadow.h"
#include "rendering/Kiv_GuiTextService.h"

namespace kiv {

class TGuiCustomPixelMap;

enum class TFontOversampling : std::uint8_t { foNone, fo2x, fo3x, fo4x, fo6x, fo8x, fo12x, fo16x };

// The factor F: 1, 2, 3, 4, 6, 8, 12 or 16.
int OversamplingFactor(TFontOversampling Value);

class TGuiCustomFont {
 public:
  TGuiCustomFont();
  virtual ~TGuiCustomFont() = default;
  TGuiCustomFont(const TGuiCustomFont&) = delete;
  TGuiCustomFont& operator=(const TGuiCustomFont&) = delete;

  bool Antialiasing() const { return FAntiAliasing; }
  void SetAntialiasing(bool Value);
  TGuiShadow& Shadow() { return *FShadow; }
  const TGuiShadow& Shadow() const { return *FShadow; }
  // Takes Value's settings; one OnChange.
  void SetShadow(const TGuiShadow& Value);
  // The colour the shadow mask is laid in: the shadow's colour and opacity.
  TPixel32 ShadowColor() const { return FShadowColor; }

  // Width and height in pixels of Text in this font.
  virtual TSize TextExtend(std::u16string_view Text) = 0;
  TSize TextExtend(std::string_view Text) { return TextExtend(Windows1252ToUtf16(Text)); }
  // Draws Text with its top-left corner at (X, Y), blended into PixelMap,
  // the shadow beneath when Shadow().Visible(). Without a map the masks are
  // made and nothing is laid.
  virtual void TextOut(std::u16string_view Text, TGuiCustomPixelMap* PixelMap, int X, int Y) = 0;
  void TextOut(std::string_view Text, TGuiCustomPixelMap* PixelMap, int X, int Y) {
    TextOut(Windows1252ToUtf16(Text), PixelMap, X, Y);
  }
  void TextOut(std::u16string_view Text, TGuiCustomPixelMap& PixelMap, int X, int Y) { TextOut(Text, &PixelMap, X, Y); }
  void TextOut(std::string_view Text, TGuiCustomPixelMap& PixelMap, int X, int Y) {
    TextOut(Windows1252ToUtf16(Text), &PixelMap, X, Y);
  }

  std::function<void(TGuiCustomFont& Sender)> OnChange;

 protected:
  virtual void AntiAliasingChanged() { Changed(); }
  // Follows every change of the shadow: colour, opacity, saturation value.
  virtual void ShadowChanged();
  virtual void Changed();

  bool FAntiAliasing = false;
  std::unique_ptr<TGuiShadow> FShadow;
  TPixel32 FShadowColor{0xFF000000};
  TGuiSaturationFilter FSaturation;
  TGuiStackBlurFilter FBlurFilter;
};

// Realises Font with the given quality (the platform's font creation from a
// logical description): a face named "Default" (any case) takes the text
// service's default face name; Font's OnChange follows what differed.
void ApplyFontQuality(TFont& Font, TFontQuality Quality);

class TGuiCustomGDIFont : public TGuiCustomFont {
 public:
  TGuiCustomGDIFont();

  TFont& Font() { return *FFont; }
  const TFont& Font() const { return *FFont; }
  // Takes Value's settings (not its handler), then FontChanged.
  void SetFont(const TFont& Value);

  // The render target, for inspection: its size is the last text's buffer.
  const TGuiCustomByteMap& Buffer() const { return FBuffer; }

 protected:
  virtual void FontChanged(TFont& Sender) = 0;
  virtual void SelectBufferFont() = 0;
  void AntiAliasingChanged() override;

  // Identifies the buffer's storage; null when it has none.
  const void* BufferHandle() const { return FBuffer.DataPointer(); }
  // The extent of Text in the buffer's font; (0, 0) without storage or font.
  TSize BufferTextExtent(std::u16string_view Text);
  // Sizes the buffer W x H and leaves it zeroed with the font selected.
  void PrepareBuffer(std::int64_t Width, std::int64_t Height);
  // Draws Text at (X, Y) into the buffer and, with a visible shadow, copies
  // the result into the shadow buffer and blurs it with Radius.
  void DrawBufferText(std::u16string_view Text, int X, int Y);
  void MakeShadowMask(float Radius);
  TPixel32 TextColor() const { return ColorToPixel32(FFont->Color()); }

  std::unique_ptr<TFont> FFont;
  TGuiByteMapDIB FBuffer;
  std::unique_ptr<TGuiByteMapMemory> FShadowBuffer;
  const void* FOldHandle = nullptr;
  TGuiTextFontHandle FFontHandle;
};

class TGuiCustomSimpleGDIFont : public TGuiCustomGDIFont {
 public:
  TGuiCustomSimpleGDIFont();
  using TGuiCustomFont::TextExtend;
  using TGuiCustomFont::TextOut;
  TSize TextExtend(std::u16string_view Text) override;
  void TextOut(std::u16string_view Text, TGuiCustomPixelMap* PixelMap, int X, int Y) override;

 protected:
  void FontChanged(TFont& Sender) override;
  void SelectBufferFont() override;
};

class TGuiCustomOversampledGDIFont : public TGuiCustomGDIFont {
 public:
  TGuiCustomOversampledGDIFont();
  using TGuiCustomFont::TextExtend;
  using TGuiCustomFont::TextOut;
  TSize TextExtend(std::u16string_view Text) override;
  void TextOut(std::u16string_view Text, TGuiCustomPixelMap* PixelMap, int X, int Y) override;

  TFontOversampling FontOversampling() const { return FFontOversampling; }
  void SetFontOversampling(TFontOversampling Value);
  int OversamplingFactor() const { return FOSFactor; }
  // The font actually drawn with: Font at F times its point size.
  const TFont& ScaledFont() const { return *FScaledFont; }

  // Runs the reduction steps of FontOversampling in place; the top-left
  // (Width div F) x (Height div F) bytes then hold the reduced mask.
  virtual void DownsampleByteMap(TGuiCustomByteMap& ByteMap);

 protected:
  void FontChanged(TFont& Sender) override;
  void SelectBufferFont() override;
  virtual void FontOversamplingChanged();
  virtual void UpdateScaledFont();

  TFontOversampling FFontOversampling = TFontOversampling::foNone;
  int FOSFactor = 1;
  std::unique_ptr<TFont> FScaledFont;
};

class TGuiSimpleGDIFont : public TGuiCustomSimpleGDIFont {};
class TGuiOversampledGDIFont : public TGuiCustomOversampledGDIFont {};

}  // namespace kiv
