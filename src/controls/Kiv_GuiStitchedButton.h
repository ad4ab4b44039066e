#pragma once
// A button drawn from a strip with up to four glyphs: 0 normal, 1 pressed,
// 2 disabled, 3 pointer over the button. Every glyph change raises OnChange,
// so a click of a two-glyph button raises it twice: GlyphIndex 1 on press,
// 0 on release. A button with hover glyph released outside shows glyph 0.
// Presses, releases, enter and leave do not raise OnMouseDown, OnMouseUp,
// OnMouseEnter and OnMouseLeave; OnClick comes only while enabled.
// User-interface thread only.

#include "controls/Kiv_GuiStitchedControls.h"

namespace kiv {

class TCustomGuiStitchedButton : public TGuiCustomStitchedControl {
 public:
  using TGuiCustomStitchedControl::TGuiCustomStitchedControl;

  using TGuiCustomStitchedControl::SetGlyphIndex;
  bool IsMouseInRect() const { return FMouseInRect; }

 protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void EnabledChanged() override;
  void Click() override;

  bool FMouseInRect = false;

 private:
  bool Active() const { return GetEnabled() && FStitchedItem; }
};

class TGuiStitchedButton : public TCustomGuiStitchedButton {
 public:
  using TCustomGuiStitchedButton::TCustomGuiStitchedButton;
};

}  // namespace kiv
