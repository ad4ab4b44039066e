#pragma once
// An editor form without a window system: it records every request the
// editor hosting makes of it, so hosting can be checked without a display.
// User-interface thread only, like every form.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/Kiv_VSTEditor.h"

namespace kiv {

// One request made of a headless form or control, in the order made.
struct THeadlessFormEvent {
  std::string What;  // "parent", "visible", "border", "bounds", "invalidate", "message", "idle"
  std::int64_t A = 0, B = 0, C = 0, D = 0;
  bool operator==(const THeadlessFormEvent&) const = default;
};

using THeadlessFormLog = std::vector<THeadlessFormEvent>;

// A control that takes key messages and records them.
class THeadlessControl : public TKeyMessageTarget {
 public:
  void Perform(std::uint32_t Message, std::uintptr_t WParam, std::intptr_t LParam) override;
  THeadlessFormLog Log;
};

class THeadlessEditorForm : public TCustomEditorForm {
 public:
  explicit THeadlessEditorForm(TCustomVSTModule* Owner, int ClientWidth = 854, int ClientHeight = 357);
  ~THeadlessEditorForm() override;

  // The module that made the form.
  TCustomVSTModule* GetOwner() const { return FOwner; }

  void SetParentWindow(TPlatformWindow Parent) override;
  void SetVisible(bool Visible) override;
  void SetBorderStyle(TFormBorderStyle Style) override;
  void SetBounds(int Left, int Top, int Width, int Height) override;
  int GetWidth() const override { return FWidth; }
  int GetHeight() const override { return FHeight; }
  int GetClientWidth() const override { return FWidth; }
  int GetClientHeight() const override { return FHeight; }
  void Invalidate() override;
  TKeyMessageTarget* GetActiveControl() const override { return FActiveControl; }
  void Perform(std::uint32_t Message, std::uintptr_t WParam, std::intptr_t LParam) override;
  void Idle() override;

  void SetActiveControl(TKeyMessageTarget* Control) { FActiveControl = Control; }
  // Makes every later request throw, to check that the hosting survives it.
  void SetFailing(bool Failing) { FFailing = Failing; }

  TPlatformWindow GetParentWindow() const { return FParent; }
  bool GetVisible() const { return FVisible; }
  TFormBorderStyle GetBorderStyle() const { return FBorderStyle; }

  THeadlessFormLog Log;
  // Live headless forms in this process; a check for leaked or doubled windows.
  static int LiveCount();

 private:
  void Record(const char* What, std::int64_t A = 0, std::int64_t B = 0, std::int64_t C = 0, std::int64_t D = 0);

  TCustomVSTModule* FOwner;
  TKeyMessageTarget* FActiveControl = nullptr;
  TPlatformWindow FParent = 0;
  TFormBorderStyle FBorderStyle = TFormBorderStyle::bsSizeable;
  int FWidth, FHeight;
  bool FVisible = false;
  bool FFailing = false;
};

}  // namespace kiv
