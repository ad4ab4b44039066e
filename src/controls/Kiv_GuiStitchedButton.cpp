/*
 * Chooses the glyph from the pointer, the mouse button and the enabled state, as far as the strip
 * has one for it. FMouseInRect is tracked even while disabled, so that EnabledChanged can pick the
 * hover glyph at once.
 */
#include "controls/Kiv_GuiStitchedButton.h"

namespace kiv {

void TCustomGuiStitchedButton::MouseDown(TMouseButton, TShiftState, int, int) {
  if (Active() && GetGlyphCount() > 1) SetGlyphIndex(1);
}

void TCustomGuiStitchedButton::MouseUp(TMouseButton, TShiftState, int, int) {
  if (!Active()) return;
  // Released outside, a hover-capable button shows its normal glyph rather
  // than staying pressed.
  SetGlyphIndex(GetGlyphCount() > 3 && FMouseInRect ? 3 : 0);
}

void TCustomGuiStitchedButton::MouseEnter() {
  FMouseInRect = true;
  // Only the normal glyph gives way to hover, so a pressed button stays pressed when the pointer
  // returns.
  if (Active() && GetGlyphCount() > 3 && FGlyphIndex == 0) SetGlyphIndex(3);
}

void TCustomGuiStitchedButton::MouseLeave() {
  FMouseInRect = false;
  if (Active() && FGlyphIndex == 3) SetGlyphIndex(0);
}

void TCustomGuiStitchedButton::EnabledChanged() {
  TGuiCustomStitchedControl::EnabledChanged();
  if (!FStitchedItem) return;
  const int count = GetGlyphCount();
  if (!GetEnabled() && count > 2)
    SetGlyphIndex(2);
  else if (count > 3 && FMouseInRect)
    SetGlyphIndex(3);
  else
    SetGlyphIndex(0);
}

void TCustomGuiStitchedButton::Click() {
  if (GetEnabled()) TGuiCustomStitchedControl::Click();
}

}  // namespace kiv
