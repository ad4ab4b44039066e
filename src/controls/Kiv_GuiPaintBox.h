#pragma once
// A buffered graphic control whose picture comes from its OnPaint handler,
// which draws into Buffer() over the background. Call BufferChanged() when
// the drawing changed: the front buffer is reset from the background only
// then, so later paints draw on top of the previous picture.
// User-interface thread only.

#include "controls/Kiv_GuiGraphicControl.h"

namespace kiv {

class TGuiCustomPaintBox : public TCustomGuiGraphicControl {
 public:
  using TCustomGuiGraphicControl::TCustomGuiGraphicControl;
};

class TGuiPaintBox : public TGuiCustomPaintBox {
 public:
  using TGuiCustomPaintBox::TGuiCustomPaintBox;
  TGuiCustomPixelMap& Buffer() const { return *FBuffer; }
};

}  // namespace kiv
