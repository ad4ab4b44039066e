#pragma once
// The buffered window-less control base (scheme: Kiv_GuiBufferedControl.h),
// with an OnPaint hook into the front buffer and a background made fully
// opaque.
//
//   class TMeter : public TCustomGuiGraphicControl {
//     void UpdateBuffer() override {
//       TCustomGuiGraphicControl::UpdateBuffer();  // background into the front buffer
//       FBuffer->FillRect(...);
//     }
//   };
//   meter->BufferChanged();  // redrawn at the next paint, however often called

#include "controls/Kiv_GuiBufferedControl.h"

namespace kiv {

struct TGuiGraphicControlTraits {
  static constexpr bool OpaqueBackground = true;
  static constexpr const char* Unit = "src/controls/Kiv_GuiGraphicControl";
};

class TCustomGuiGraphicControl : public TGuiBufferedControl<TGraphicControl, TGuiGraphicControlTraits> {
 public:
  explicit TCustomGuiGraphicControl(TComponent* AOwner) : TGuiBufferedControl(AOwner) {}

  // At every paint after the buffers are brought up to date, before the
  // front buffer is copied to the screen.
  TNotifyEvent OnPaint;

 protected:
  void PaintBuffers() override;
};

}  // namespace kiv
