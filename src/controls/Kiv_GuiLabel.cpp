/*
 * Draws one line of text into the front buffer and keeps the font object in step with the
 * control's font. The setters and notifications do not draw; they end in BufferChanged, and
 * UpdateBuffer later measures and places the text.
 */
#include "controls/Kiv_GuiLabel.h"

namespace kiv {

TCustomGuiLabel::TCustomGuiLabel(TComponent* AOwner)
    : TCustomGuiGraphicControl(AOwner), FGuiFont(std::make_unique<TGuiOversampledGDIFont>()) {
  FGuiFont->SetFont(GetFont());
  // Set after the first SetFont, so that copying the font during construction does not call
  // GuiFontChanged.
  FGuiFont->OnChange = [this](TGuiCustomFont&) { GuiFontChanged(); };
  SetAlignment(TAlignment::taLeftJustify);
}

// The handler captures this label, so it is cut off before the members are destroyed.
TCustomGuiLabel::~TCustomGuiLabel() { FGuiFont->OnChange = nullptr; }

void TCustomGuiLabel::SetAlignment(TAlignment Value) {
  if (Value == FAlignment) return;
  FAlignment = Value;
  AlignmentChanged();
}

void TCustomGuiLabel::SetCaption(const std::string& Value) {
  if (Value == FCaption) return;
  FCaption = Value;
  CaptionChanged();
}

void TCustomGuiLabel::SetFontOversampling(TFontOversampling Value) {
  FGuiFont->SetFontOversampling(Value);
  BufferChanged();
}

void TCustomGuiLabel::SetShadow(const TGuiShadow& Value) {
  FGuiFont->SetShadow(Value);
  BufferChanged();
}

void TCustomGuiLabel::FontChanged() {
  TCustomGuiGraphicControl::FontChanged();
  FGuiFont->SetFont(GetFont());
  BufferChanged();
}

void TCustomGuiLabel::GuiFontChanged() { BufferChanged(); }

void TCustomGuiLabel::AlignmentChanged() { BufferChanged(); }

void TCustomGuiLabel::CaptionChanged() { BufferChanged(); }

void TCustomGuiLabel::UpdateBuffer() {
  TCustomGuiGraphicControl::UpdateBuffer();
  const TSize extent = FGuiFont->TextExtend(FCaption);
  int x = 0;
  switch (FAlignment) {
    case TAlignment::taLeftJustify: break;
    case TAlignment::taRightJustify: x = GetWidth() - extent.cx; break;
    // With width 61, a text 30 wide starts at 15 and one 64 wide at -1.
    case TAlignment::taCenter: x = (GetWidth() - extent.cx) / 2; break;  // truncated toward zero
  }
  FGuiFont->TextOut(FCaption, *FBuffer, x, 0);
}

}  // namespace kiv
