#pragma once
// The buffered window-less control base: a back buffer (a solid colour, or
// what lies behind the control when transparent) and a front buffer (the
// finished picture), both the control's size, rebuilt only when flagged and
// only at the next paint, then copied to the screen in one step.
//
//   class TMeter : public TCustomGuiGraphicControl {
//     void UpdateBuffer() override {
//       TCustomGuiGraphicControl::UpdateBuffer();  // background into the front buffer
//       FBuffer->FillRect(...);
//     }
//   };
//   meter->BufferChanged();  // redrawn at the next paint, however often called
//
// Paint: the platform's paint; the back buffer if flagged; the front buffer
// if flagged; OnPaint; the front buffer to the canvas. The control is opaque
// to the platform (it covers its rectangle). User-interface thread only.

#include <memory>

#include "platform/Kiv_Controls.h"
#include "rendering/Kiv_GuiPixelMap.h"

namespace kiv {

class TCustomGuiGraphicControl : public TGraphicControl {
 public:
  explicit TCustomGuiGraphicControl(TComponent* AOwner);
  ~TCustomGuiGraphicControl() override;

  bool GetTransparent() const { return FTransparent; }
  void SetTransparent(bool Value);

  // Rebuild the front buffer (or the background, and through it the front
  // buffer) at the next paint.
  void BufferChanged();
  void BackBufferChanged();

  void Loaded() override;

  // After the buffers are up to date, before the front buffer is shown.
  TNotifyEvent OnPaint;

 protected:
  void Paint() override;
  void Resize() override;
  void ColorChanged() override;

  virtual void UpdateBackBuffer();
  virtual void UpdateBuffer();
  virtual void TransparentChanged();

  bool FUpdateBackBuffer = false;
  bool FUpdateBuffer = false;
  bool FTransparent = false;
  std::unique_ptr<TGuiCustomPixelMap> FBuffer;
  std::unique_ptr<TGuiCustomPixelMap> FBackBuffer;
};

}  // namespace kiv
