#pragma once
// The buffering scheme shared by the control bases TCustomGuiGraphicControl
// (window-less) and TGuiCustomControl (windowed): a back buffer (a solid
// colour, or what lies behind the control when transparent) and a front
// buffer (the finished picture), both the control's size, rebuilt only when
// flagged and only at the next paint, then copied to the canvas in one step.
// Any number of changes between two paints costs one rebuild.
//
// Paint: the platform's paint; the back buffer if flagged; the front buffer
// if flagged; PaintBuffers (the window-less base raises OnPaint there); the
// front buffer to the canvas. The control is opaque to the platform (it
// covers its rectangle). User-interface thread only.

#include <cstring>
#include <memory>

#include "common/Kiv_Exception.h"
#include "rendering/Kiv_GuiPixelMap.h"
#include "toolkit/Kiv_Controls.h"

namespace kiv {

// TTraits::OpaqueBackground: the back buffer's alpha is set to 255 after
// each rebuild; TTraits::Unit: the unit a failed consistency check names.
template <typename TBase, typename TTraits>
class TGuiBufferedControl : public TBase {
 public:
  explicit TGuiBufferedControl(TComponent* AOwner)
      : TBase(AOwner),
        FBuffer(std::make_unique<TGuiPixelMapMemory>()),
        FBackBuffer(std::make_unique<TGuiPixelMapMemory>()) {
    this->SetOpaque(true);
  }

  bool GetTransparent() const { return FTransparent; }
  void SetTransparent(bool Value) {
    if (Value == FTransparent) return;
    FTransparent = Value;
    TransparentChanged();
  }

  // Rebuild the front buffer (or the background, and through it the front
  // buffer) at the next paint.
  void BufferChanged() {
    FUpdateBuffer = true;
    this->Invalidate();
  }
  void BackBufferChanged() {
    FUpdateBackBuffer = true;
    this->Invalidate();
  }

  // End of loading: the buffers get their size (Resize).
  void Loaded() override {
    TBase::Loaded();
    Resize();
  }

 protected:
  void Paint() override {
    TBase::Paint();
    if (!FBuffer) return;
    if (FUpdateBackBuffer) UpdateBackBuffer();
    if (FUpdateBuffer) UpdateBuffer();
    PaintBuffers();
    FBuffer->PaintTo(this->GetCanvas());
  }

  // Both buffers take the control's size; the background is rebuilt.
  void Resize() override {
    if (FBuffer) FBuffer->SetSize(this->GetWidth(), this->GetHeight());
    if (FBackBuffer) FBackBuffer->SetSize(this->GetWidth(), this->GetHeight());
    BackBufferChanged();
    TBase::Resize();
  }

  void ColorChanged() override {
    TBase::ColorChanged();
    if (!FTransparent) BackBufferChanged();
  }

  // After the buffers are up to date, before the front buffer is shown.
  virtual void PaintBuffers() {}

  virtual void UpdateBackBuffer() {
    FUpdateBackBuffer = false;
    if (FTransparent) {
      FBackBuffer->CopyParentImage(*this);
    } else {
      FBackBuffer->FillRect(this->GetClientRect(), ColorToPixel32(this->GetColor()));
    }
    if (TTraits::OpaqueBackground) FBackBuffer->MakeOpaque();
    FUpdateBuffer = true;
  }

  // The background into the front buffer.
  virtual void UpdateBuffer() {
    FUpdateBuffer = false;
    if (!FBuffer || !FBackBuffer) AssertionFailed("FBuffer && FBackBuffer", TTraits::Unit, __LINE__);
    if (FBuffer->Width() != FBackBuffer->Width() || FBuffer->Height() != FBackBuffer->Height())
      AssertionFailed("buffers of equal size", TTraits::Unit, __LINE__);
    if (FBuffer->DataPointer() && FBackBuffer->DataPointer())
      std::memcpy(
          FBuffer->DataPointer(), FBackBuffer->DataPointer(),
          static_cast<std::size_t>(FBuffer->Width()) * static_cast<std::size_t>(FBuffer->Height()) * sizeof(TPixel32));
  }

  virtual void TransparentChanged() { BackBufferChanged(); }

  bool FUpdateBackBuffer = false;
  bool FUpdateBuffer = false;
  bool FTransparent = false;
  std::unique_ptr<TGuiCustomPixelMap> FBuffer;
  std::unique_ptr<TGuiCustomPixelMap> FBackBuffer;
};

}  // namespace kiv
