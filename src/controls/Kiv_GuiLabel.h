#pragma once
// A one-line text label drawn with an oversampled font and an optional soft
// shadow, over a solid colour or, when transparent, over what lies behind it.
//
//   auto* label = new TGuiLabel(form);
//   label->SetAlignment(TAlignment::taCenter);
//   label->GetShadow().SetBlur(3);       // or SetShadow(settings)
//   label->SetCaption("1 kHz");         // redrawn at the next paint
//
// The caption is neither clipped nor wrapped: a wide one runs past the edges.
// User-interface thread only.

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
  const std::string& GetCaption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  TFontOversampling GetFontOversampling() const { return FGuiFont->FontOversampling(); }
  // Redraws even when unchanged.
  void SetFontOversampling(TFontOversampling Value);
  TGuiShadow& GetShadow() { return FGuiFont->Shadow(); }
  // Takes Value's settings.
  void SetShadow(const TGuiShadow& Value);
  TGuiOversampledGDIFont& GuiFont() { return *FGuiFont; }

 protected:
  void UpdateBuffer() override;
  // The platform font into the font object.
  void FontChanged() override;
  virtual void GuiFontChanged() { BufferChanged(); }
  virtual void AlignmentChanged() { BufferChanged(); }
  virtual void CaptionChanged() { BufferChanged(); }

 private:
  std::unique_ptr<TGuiOversampledGDIFont> FGuiFont;
  TAlignment FAlignment = TAlignment::taLeftJustify;
  std::string FCaption;
};

class TGuiLabel : public TCustomGuiLabel {
 public:
  using TCustomGuiLabel::TCustomGuiLabel;
};

}  // namespace kiv
