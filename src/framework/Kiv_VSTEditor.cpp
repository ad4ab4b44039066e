#include "framework/Kiv_VSTEditor.h"

#include <array>
#include <cmath>

namespace kiv {

namespace {

// Toolkit key code by VST virtual key number; 0 where none is defined.
constexpr std::array<std::uint8_t, 58> kWinKeyByVirt = {
    0,                                                           // 0: no virtual key
    8,   9,   12,  13,  19,  27,  32,                            // back, tab, clear, return, pause, escape, space
    34,  35,  36,  37,  38,  39,  40,                            // next, end, home, left, up, right, down
    38,  40,                                                     // page up and page down map to up and down
    41,  42,  13,  44,  45,  46,  47,                            // select, print, enter, snapshot, insert, delete, help
    48,  49,  50,  51,  52,  53,  54,  55,  56,  57,             // numeric pad 0..9 as digits
    106, 107, 108, 109, 110, 111,                                // multiply, add, separator, subtract, decimal, divide
    112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123,  // F1..F12
    144, 145, 16,  17,  18,  93,                                 // num lock, scroll, shift, control, alt, apps
};

constexpr int kMinEditorHeight = 128;
constexpr int kMinEditorWidth = 64;

}  // namespace

int VstKeyToWinKey(const TVstKeyCode& KeyCode) {
  if (KeyCode.Character != 0) return (KeyCode.Modifier & vkmShift) ? KeyCode.Character - 32 : KeyCode.Character;
  return KeyCode.Virt < kWinKeyByVirt.size() ? kWinKeyByVirt[KeyCode.Virt] : 0;
}

TVstKeyCode MakeVstKeyCode(std::int32_t Index, std::intptr_t Value, float Opt) {
  TVstKeyCode keyCode{};
  keyCode.Character = Index;
  keyCode.Virt = static_cast<std::uint8_t>(Value & 0xFF);
  // Rounds halves to even (the default rounding mode); values a host could
  // not mean as modifiers give none rather than an undefined conversion.
  double rounded = std::nearbyint(static_cast<double>(Opt));
  if (std::isfinite(rounded) && std::fabs(rounded) < 2147483648.0)
    keyCode.Modifier = static_cast<std::uint8_t>(static_cast<std::int64_t>(rounded) & 0xFF);
  return keyCode;
}

TVSTEditorHost::~TVSTEditorHost() = default;

bool TVSTEditorHost::Open(TCustomVSTModule* Owner, const TEditorFormClass& FormClass, const TEditOpenEvent& OnEditOpen,
                          TPlatformWindow ParentWindow) {
  // A second opening without closing reuses the open form: one window only.
  if (FormClass && !(FOpen && FForm)) {
    std::unique_ptr<TCustomEditorForm> created = FormClass(Owner);
    if (FForm) FKeptForms.push_back(std::move(FForm));
    FForm = std::move(created);
  }
  if (OnEditOpen) OnEditOpen(Owner, FForm, ParentWindow);
  FOpen = FForm != nullptr;
  if (!FForm) return false;
  try {
    FForm->SetParentWindow(ParentWindow);
    FForm->SetVisible(true);
    FForm->SetBorderStyle(TFormBorderStyle::bsNone);
    FForm->SetBounds(0, 0, FForm->GetWidth(), FForm->GetHeight());
    FForm->Invalidate();
  } catch (...) {
    // The form exists and stays the editor; the host gets its answer.
  }
  return true;
}

void TVSTEditorHost::Close(TCustomVSTModule* Owner, const TEditCloseEvent& OnEditClose) {
  bool destroyForm = true;
  if (OnEditClose) OnEditClose(Owner, destroyForm);
  if (destroyForm) FForm.reset();
  FOpen = false;
}

bool TVSTEditorHost::UpdateRect() {
  FRect.Top = 0;
  FRect.Left = 0;
  int width = FAnnouncedWidth, height = FAnnouncedHeight;
  if (FForm) {
    width = FForm->GetClientWidth();
    height = FForm->GetClientHeight();
  } else if (width <= 0 || height <= 0) {
    return false;
  }
  FRect.Bottom = static_cast<std::int16_t>(std::min(std::max(height, kMinEditorHeight), 32767));
  FRect.Right = static_cast<std::int16_t>(std::min(std::max(width, kMinEditorWidth), 32767));
  return true;
}

void TVSTEditorHost::SetAnnouncedSize(int Width, int Height) {
  FAnnouncedWidth = Width;
  FAnnouncedHeight = Height;
}

void TVSTEditorHost::SendKey(const TVstKeyCode& KeyCode, bool KeyDown) {
  if (!FForm) return;
  auto key = static_cast<std::uintptr_t>(static_cast<std::intptr_t>(VstKeyToWinKey(KeyCode)));
  TKeyMessageTarget* target = FForm->GetActiveControl();
  if (!target) target = FForm.get();
  std::intptr_t keyData = KeyCode.Virt != 0 ? kKeyDataVirtual : 0;
  bool alternate = (KeyCode.Modifier & vkmAlternate) != 0;
  if (KeyDown) {
    if (alternate)
      target->Perform(kmSysKeyDown, key, kKeyDataAltContext);
    else
      target->Perform(kmKeyDown, key, keyData);
    target->Perform(kmChar, key, keyData);
  } else if (alternate) {
    target->Perform(kmSysKeyUp, key, kKeyDataAltContext);
  } else {
    target->Perform(kmKeyUp, key, keyData);
  }
}

}  // namespace kiv
