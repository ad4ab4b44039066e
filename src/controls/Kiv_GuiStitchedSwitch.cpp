/*
 * Steps the glyph index on mouse presses and fills the buffer with a flat colour when there is no
 * strip to draw.
 */
#include "controls/Kiv_GuiStitchedSwitch.h"

namespace kiv {

void TCustomGuiStitchedSwitch::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (!FReadOnly) {
    if (!FStitchedItem) {
      SetGlyphIndex(-1);
    } else {
      const int last = GetGlyphCount() - 1;
      // With 4 glyphs, a left press at 3 goes to 0 and a right press at 0 goes to 3.
      if (Button == TMouseButton::mbLeft) SetGlyphIndex(FGlyphIndex >= last ? 0 : FGlyphIndex + 1);
      if (Button == TMouseButton::mbRight) SetGlyphIndex(FGlyphIndex <= 0 ? last : FGlyphIndex - 1);
    }
  }
  // Read-only switches still pass the press to the base.
  TGuiCustomStitchedControl::MouseDown(Button, Shift, X, Y);
}

void TCustomGuiStitchedSwitch::UpdateBuffer() {
  TGuiCustomStitchedControl::UpdateBuffer();
  if (FStitchedList && GetStitchedImageIndex() >= 0) return;
  const TPixel32 colour = FGlyphIndex == 0 ? TPixel32::FromARGB(255, 0, 255, 0) : TPixel32::FromARGB(255, 255, 0, 0);
  FBuffer->FillRect(FBuffer->ClientRect(), colour);
}

}  // namespace kiv
