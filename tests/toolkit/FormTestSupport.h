#pragma once
// A headless screen with a host window, forms that live in it, and probe
// controls that fill their rectangle and log what the form system does to
// them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/Kiv_HeadlessWindowSystem.h"
#include "toolkit/Kiv_Controls.h"

namespace kiv::test {

// Every form made while it lives uses its screen.
class THeadlessDesk {
 public:
  THeadlessDesk() : Host(Screen.CreateHostWindow(100, 50, 400, 300)) {
    SetWindowSystemFactory([this] { return std::make_unique<THeadlessWindowSystem>(Screen); });
  }
  ~THeadlessDesk() { SetWindowSystemFactory({}); }
  // Shows Form in the host window.
  void Open(TCustomForm& Form) {
    Form.SetParentWindow(Host);
    Form.Show();
    Form.ProcessMessages();
  }
  THeadlessWindow* WindowOf(const TCustomForm& Form) const { return Screen.Window(Form.WindowHandle()); }

  THeadlessScreen Screen;
  std::uintptr_t Host;
};

inline std::vector<std::string>* gLog = nullptr;

inline void Log(const std::string& Text) {
  if (gLog) gLog->push_back(Text);
}

// Logs its handlers and fills its rectangle with Fill when painted.
template <typename TBase>
class TProbeOf : public TBase {
 public:
  explicit TProbeOf(TComponent* Owner, TColor AFill = 0) : TBase(Owner), Fill(AFill) {}
  TColor Fill;
  int Paints = 0;

  using TBase::ControlCanvas;

 protected:
  void Paint() override {
    ++Paints;
    this->ControlCanvas().FillRect(this->GetClientRect(), Fill);
  }
  void Click() override {
    Log(this->GetName() + " click");
    TBase::Click();
  }
  void DblClick() override {
    Log(this->GetName() + " dblclick");
    TBase::DblClick();
  }
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override {
    Log(this->GetName() + " down " + std::to_string(int(Button)) + " " + std::to_string(Shift) + " " +
        std::to_string(X) + "," + std::to_string(Y));
    TBase::MouseDown(Button, Shift, X, Y);
  }
  void MouseMove(TShiftState Shift, int X, int Y) override {
    Log(this->GetName() + " move " + std::to_string(Shift) + " " + std::to_string(X) + "," + std::to_string(Y));
    TBase::MouseMove(Shift, X, Y);
  }
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override {
    Log(this->GetName() + " up " + std::to_string(int(Button)) + " " + std::to_string(Shift) + " " + std::to_string(X) +
        "," + std::to_string(Y));
    TBase::MouseUp(Button, Shift, X, Y);
  }
  void MouseEnter() override {
    Log(this->GetName() + " enter");
    TBase::MouseEnter();
  }
  void MouseLeave() override {
    Log(this->GetName() + " leave");
    TBase::MouseLeave();
  }
};

using TGraphicProbe = TProbeOf<TGraphicControl>;
using TWinProbe = TProbeOf<TCustomControl>;

template <typename T>
T* Place(TCustomForm& Form, const std::string& Name, TRect Bounds, TColor Fill, TWinControl* Parent = nullptr) {
  auto* control = new T(&Form, Fill);
  control->SetName(Name);
  control->SetParent(Parent ? Parent : &Form);
  control->SetBounds(Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height());
  return control;
}

// 0x00BBGGRR as the picture stores it.
inline std::uint32_t Argb(TColor Color) { return ColorToPixel32(Color).ARGB; }

inline std::uint32_t PixelOf(const TGuiCustomPixelMap& Map, int X, int Y) { return Map.PixelPointer(X, Y)->ARGB; }

}  // namespace kiv::test
