#pragma once
// The buffered windowed control base (it can take the keyboard focus): the
// scheme of TCustomGuiGraphicControl - a back buffer (a solid colour, or what
// lies behind the control when transparent) and a front buffer, rebuilt only
// when flagged, at the next paint - without an OnPaint event, and with the
// background's alpha left as it came. The stitched controls derive from it.
// Opaque to the platform. User-interface thread only.

#include <memory>

#include "platform/Kiv_Controls.h"
#include "rendering/Kiv_GuiPixelMap.h"

namespace kiv {

class TGuiCustomControl : public TCustomControl {
 public:
  explicit TGuiCustomControl(TComponent* AOwner);
  ~TGuiCustomControl() override;

  bool GetTransparent() const { return FTransparent; }
  void SetTransparent(bool Value);

  // Rebuild the front buffer (or the background, and through it the front
  // buffer) at the next paint.
  void BufferChanged();
  void BackBufferChanged();

  void Loaded() override;

 protected:
  void Paint() override;
  void Resize() override;
  void ColorChanged() override;
  void ParentColorChanged() override;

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
