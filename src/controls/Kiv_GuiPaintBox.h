#pragma once
// A buffered graphic control whose whole picture comes from its OnPaint
// handler, which draws into Buffer (the front buffer). The front buffer is
// reset from the background only after BufferChanged; without it, later
// paints draw the handler's output over the previous picture.
//
//   box->OnPaint = [&](TComponent*) { box->GetBuffer().DrawTransparent(needle, x, 5); };
//   timer->OnTimer = [&](TComponent*) { box->BufferChanged(); };

#include "controls/Kiv_GuiGraphicControl.h"

namespace kiv {

class TGuiCustomPaintBox : public TCustomGuiGraphicControl {
 public:
  explicit TGuiCustomPaintBox(TComponent* AOwner) : TCustomGuiGraphicControl(AOwner) {}
};

class TGuiPaintBox : public TGuiCustomPaintBox {
 public:
  explicit TGuiPaintBox(TComponent* AOwner) : TGuiCustomPaintBox(AOwner) {}
  TGuiCustomPixelMap& GetBuffer() const { return *FBuffer; }
};

}  // namespace kiv
