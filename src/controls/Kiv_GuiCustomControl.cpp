/*
 * Makes a non-transparent control rebuild its background when its parent's colour changes.
 */
#include "controls/Kiv_GuiCustomControl.h"

namespace kiv {

void TGuiCustomControl::ParentColorChanged() {
  TGuiBufferedControl::ParentColorChanged();
  if (!FTransparent) BackBufferChanged();
}

}  // namespace kiv
