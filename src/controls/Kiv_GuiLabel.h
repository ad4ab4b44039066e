#pragma once
// A one-line text label drawn with the oversampled font and its optional
// soft shadow, over a solid or transparent background (the buffering of
// TCustomGuiGraphicControl). The caption is never clipped or wrapped: a
// caption wider than the label runs past its right edge (left-justified)
// or starts left of it.
//
//   auto* label = new TGuiLabel(&form);
//   label->SetParent(&form);
//   label->SetBounds(88, 107, 61, 12);
//   label->GetFont().SetName("Trebuchet MS");
//   label->SetFontOversampling(TFontOversampling::fo4x);
//   label->SetAlignment(TAlignment::taCenter);
//   label->SetCaption("1 kHz");   // drawn once at the next paint
//
// The control's font (GetFont, the platform notification FontChanged) is
// copied into the font object; a change of the font object itself (its
// shadow, say) runs GuiFontChanged. User-interface thread only.

#include <memory>
#include <string>

#include "controls/Kiv_GuiGraphicControl.h"
#include "rendering/Kiv_GuiFont.h"

namespace kiv {

class TCustomGuiLabel : public TCustomGuiGraphicControl {
 public:
  explicit TCustomGuiLabel(TComponent* AOwner);
  ~TCustomGuiLabel() override;

  TAlignment GetAlignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  // 8-bit text (Windows-1252).
  const std::string& GetCaption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  TFontOversampling GetFontOversampling() const { return FGuiFont->FontOversampling(); }
  // Passed to the font object; the text is redrawn even when unchanged.
  void SetFontOversampling(TFontOversampling Value);
  // The font object's shadow; SetShadow copies every setting into it.
  TGuiShadow& GetShadow() { return FGuiFont->Shadow(); }
  void SetShadow(const TGuiShadow& Value);
  const TGuiOversampledGDIFont& GetGuiFont() const { return *FGuiFont; }

 protected:
  void UpdateBuffer() override;
  void FontChanged() override;
  virtual void GuiFontChanged();
  virtual void AlignmentChanged();
  virtual void CaptionChanged();

  std::unique_ptr<TGuiOversampledGDIFont> FGuiFont;
  TAlignment FAlignment = TAlignment::taLeftJustify;
  std::string FCaption;
};

class TGuiLabel : public TCustomGuiLabel {
 public:
  explicit TGuiLabel(TComponent* AOwner) : TCustomGuiLabel(AOwner) {}
};

}  // namespace kiv
