#include "controls/Kiv_GuiGraphicControl.h"

#include <cstring>

namespace kiv {

TCustomGuiGraphicControl::TCustomGuiGraphicControl(TComponent* AOwner)
    : TGraphicControl(AOwner),
      FBuffer(std::make_unique<TGuiPixelMapMemory>()),
      FBackBuffer(std::make_unique<TGuiPixelMapMemory>()) {
  SetOpaque(true);
}

TCustomGuiGraphicControl::~TCustomGuiGraphicControl() = default;

void TCustomGuiGraphicControl::SetTransparent(bool Value) {
  if (Value == FTransparent) return;
  FTransparent = Value;
  TransparentChanged();
}

void TCustomGuiGraphicControl::TransparentChanged() { BackBufferChanged(); }

void TCustomGuiGraphicControl::BufferChanged() {
  FUpdateBuffer = true;
  Invalidate();
}

void TCustomGuiGraphicControl::BackBufferChanged() {
  FUpdateBackBuffer = true;
  Invalidate();
}

void TCustomGuiGraphicControl::Loaded() {
  TGraphicControl::Loaded();
  Resize();
}

void TCustomGuiGraphicControl::Resize() {
  if (FBuffer) FBuffer->SetSize(GetWidth(), GetHeight());
  if (FBackBuffer) FBackBuffer->SetSize(GetWidth(), GetHeight());
  BackBufferChanged();
  TGraphicControl::Resize();
}

void TCustomGuiGraphicControl::ColorChanged() {
  TGraphicControl::ColorChanged();
  if (!FTransparent) BackBufferChanged();
}

void TCustomGuiGraphicControl::Paint() {
  TGraphicControl::Paint();
  if (!FBuffer) return;
  if (FUpdateBackBuffer) UpdateBackBuffer();
  if (FUpdateBuffer) UpdateBuffer();
  if (OnPaint) OnPaint(this);
  FBuffer->PaintTo(GetCanvas());
}

void TCustomGuiGraphicControl::UpdateBackBuffer() {
  FUpdateBackBuffer = false;
  if (FTransparent) {
    FBackBuffer->CopyParentImage(*this);
  } else {
    FBackBuffer->FillRect(GetClientRect(), ColorToPixel32(GetColor()));
  }
  FBackBuffer->MakeOpaque();
  FUpdateBuffer = true;
}

void TCustomGuiGraphicControl::UpdateBuffer() {
  FUpdateBuffer = false;
  KIV_ASSERT(FBuffer && FBackBuffer);
  KIV_ASSERT(FBuffer->Width() == FBackBuffer->Width() && FBuffer->Height() == FBackBuffer->Height());
  if (FBuffer->DataPointer() && FBackBuffer->DataPointer())
    std::memcpy(FBuffer->DataPointer(), FBackBuffer->DataPointer(),
                static_cast<std::size_t>(FBuffer->Width()) * static_cast<std::size_t>(FBuffer->Height()) * sizeof(TPixel32));
}

}  // namespace kiv
