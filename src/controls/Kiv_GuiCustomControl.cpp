#include "controls/Kiv_GuiCustomControl.h"

#include <cstring>

namespace kiv {

TGuiCustomControl::TGuiCustomControl(TComponent* AOwner)
    : TCustomControl(AOwner),
      FBuffer(std::make_unique<TGuiPixelMapMemory>()),
      FBackBuffer(std::make_unique<TGuiPixelMapMemory>()) {
  SetOpaque(true);
}

TGuiCustomControl::~TGuiCustomControl() = default;

void TGuiCustomControl::SetTransparent(bool Value) {
  if (Value == FTransparent) return;
  FTransparent = Value;
  TransparentChanged();
}

void TGuiCustomControl::TransparentChanged() { BackBufferChanged(); }

void TGuiCustomControl::BufferChanged() {
  FUpdateBuffer = true;
  Invalidate();
}

void TGuiCustomControl::BackBufferChanged() {
  FUpdateBackBuffer = true;
  Invalidate();
}

void TGuiCustomControl::Loaded() {
  TCustomControl::Loaded();
  Resize();
}

void TGuiCustomControl::Resize() {
  if (FBuffer) FBuffer->SetSize(GetWidth(), GetHeight());
  if (FBackBuffer) FBackBuffer->SetSize(GetWidth(), GetHeight());
  BackBufferChanged();
  TCustomControl::Resize();
}

void TGuiCustomControl::ColorChanged() {
  TCustomControl::ColorChanged();
  if (!FTransparent) BackBufferChanged();
}

void TGuiCustomControl::ParentColorChanged() {
  TCustomControl::ParentColorChanged();
  if (!FTransparent) BackBufferChanged();
}

void TGuiCustomControl::Paint() {
  TCustomControl::Paint();
  if (!FBuffer) return;
  if (FUpdateBackBuffer) UpdateBackBuffer();
  if (FUpdateBuffer) UpdateBuffer();
  FBuffer->PaintTo(GetCanvas());
}

void TGuiCustomControl::UpdateBackBuffer() {
  FUpdateBackBuffer = false;
  if (FTransparent) {
    FBackBuffer->CopyParentImage(*this);
  } else {
    FBackBuffer->FillRect(GetClientRect(), ColorToPixel32(GetColor()));
  }
  FUpdateBuffer = true;
}

void TGuiCustomControl::UpdateBuffer() {
  FUpdateBuffer = false;
  KIV_ASSERT(FBuffer && FBackBuffer);
  KIV_ASSERT(FBuffer->Width() == FBackBuffer->Width() && FBuffer->Height() == FBackBuffer->Height());
  if (FBuffer->DataPointer() && FBackBuffer->DataPointer())
    std::memcpy(FBuffer->DataPointer(), FBackBuffer->DataPointer(),
                static_cast<std::size_t>(FBuffer->Width()) * static_cast<std::size_t>(FBuffer->Height()) * sizeof(TPixel32));
}

}  // namespace kiv
