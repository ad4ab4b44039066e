/*
 * Passes the paint step of the buffered base on to an optional handler.
 */
#include "controls/Kiv_GuiGraphicControl.h"

namespace kiv {

void TCustomGuiGraphicControl::PaintBuffers() {
  if (OnPaint) OnPaint(this);
}

}  // namespace kiv
