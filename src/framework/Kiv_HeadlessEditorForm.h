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
  void Perform(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
  THeadlessFormLog Log;
};

class THeadlessEditorForm : public TCustomEditorForm {
 public:
  explicit THeadlessEditorForm(TCustomVSTModule* owner, int clientWidth = 854, int clientHeight = 357);
  ~THeadlessEditorForm() override;

  // The module that made the form.
  TCustomVSTModule* GetOwner() const { return FOwner; }

  void SetParentWindow(TPlatformWindow parent) override;
  void SetVisible(bool visible) override;
  void SetBorderStyle(TFormBorderStyle style) override;
  void SetBounds(int left, int top, int width, int height) override;
  int GetWidth() const override { return FWidth; }
  int GetHeight() const override { return FHeight; }
  int GetClientWidth() const override { return FWidth; }
  int GetClientHeight() const override { return FHeight; }
  void Invalidate() override;
  TKeyMessageTarget* GetActiveControl() const override { return FActiveControl; }
  void Perform(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
  void Idle() override;

  void SetActiveControl(TKeyMessageTarget* control) { FActiveControl = control; }
  // Makes every later request throw, to check that the hosting survives it.
  void SetFailing(bool failing) { FFailing = failing; }

  TPlatformWindow GetParentWindow() const { return FParent; }
  bool GetVisible() const { return FVisible; }
  TFormBorderStyle GetBorderStyle() const { return FBorderStyle; }

  THeadlessFormLog Log;
  // Live headless forms in this process; a check for leaked or doubled windows.
  static int LiveCount();

 private:
  void Record(const char* what, std::int64_t a = 0, std::int64_t b = 0, std::int64_t c = 0, std::int64_t d = 0);

  TCustomVSTModule* FOwner;
  TKeyMessageTarget* FActiveControl = nullptr;
  TPlatformWindow FParent = 0;
  TFormBorderStyle FBorderStyle = TFormBorderStyle::bsSizeable;
  int FWidth, FHeight;
  bool FVisible = false;
  bool FFailing = false;
};

}  // namespace kiv
