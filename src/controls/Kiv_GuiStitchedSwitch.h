#pragma once
// A switch drawn from a strip: each press steps to the next glyph (left
// button) or the previous one (right button), wrapping around. Without an
// image it shows plain green for glyph 0 and red otherwise.
// User-interface thread only.

#include "controls/Kiv_GuiStitchedControls.h"

namespace kiv {

class TCustomGuiStitchedSwitch : public TGuiCustomStitchedControl {
 public:
  using TGuiCustomStitchedControl::TGuiCustomStitchedControl;

  using TGuiCustomStitchedControl::SetDefaultGlyphIndex;
  using TGuiCustomStitchedControl::SetGlyphIndex;
  bool GetReadOnly() const { return FReadOnly; }
  // A read-only switch ignores presses; GlyphIndex may still be set.
  void SetReadOnly(bool Value) { FReadOnly = Value; }

 protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void UpdateBuffer() override;

  bool FReadOnly = false;
};

class TGuiStitchedSwitch : public TCustomGuiStitchedSwitch {
 public:
  using TCustomGuiStitchedSwitch::TCustomGuiStitchedSwitch;
};

}  // namespace kiv
