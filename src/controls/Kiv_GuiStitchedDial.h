#pragma once
// A knob drawn from a strip: a floating-point value in Min .. Max, mapped
// through a curve onto the glyphs, turned by vertical drags and the wheel.
//
//   normalised n = (Value - Min) / (Max - Min)
//   position   p = sign(n) |n|^(2^CurveMapping)        (0 .. 1 on the knob)
//   glyph        = round_half_even((GlyphCount - 1) p)
//
// CurveMapping 0 is linear; negative values spread the low end (a frequency
// knob uses -2.1). ScrollRange pixels of drag (or 120 * ScrollRange wheel
// units) sweep the whole position range; Shift makes both ten times finer.
// Ctrl with the right button restores DefaultValue. With LockCursor the
// pointer is hidden while dragging and held at the knob's centre.
//
// OnChange is raised once per change of Value, whatever caused it.
// Loading: a stored form sets Max and Min before Value (Value clamps to the
// range as it is then); Loaded() places the glyph from the value.
// User-interface thread only.

#include "common/Kiv_Exception.h"
#include "controls/Kiv_GuiStitchedControls.h"

namespace kiv {

// An operation refused in the control's current state.
class EInvalidOperation : public Exception {
 public:
  using Exception::Exception;
};

class TCustomGuiStitchedDial : public TGuiCustomStitchedControl {
 public:
  explicit TCustomGuiStitchedDial(TComponent* AOwner);

  float GetCurveMapping() const { return FCurveMapping; }
  void SetCurveMapping(float Value);
  float GetDefaultValue() const { return FDefaultValue; }
  void SetDefaultValue(float Value);
  bool GetLockCursor() const { return FLockCursor; }
  void SetLockCursor(bool Value) { FLockCursor = Value; }
  float GetMax() const { return FMax; }
  // Outside loading, a Max below Min (or a Min above Max) throws
  // EInvalidOperation "Value must be between %d and %d" and keeps the range.
  void SetMax(float Value);
  float GetMin() const { return FMin; }
  void SetMin(float Value);
  float GetScrollRange() const { return FScrollRange; }
  void SetScrollRange(float Value) { FScrollRange = Value; }
  // Clamped to Min .. Max; not-a-number is ignored.
  float GetValue() const { return FValue; }
  void SetValue(float Value);
  float GetWheelStep() const { return FWheelStep; }
  void SetWheelStep(float Value) { FWheelStep = Value; }
  // The knob position (0 .. 1) of the current value.
  float GetNormalizedPosition() const { return FNormalizedPosition; }

  // The extra stored values of the form: "Max", "DefaultValue" or "Value"
  // stored as exactly 0, which a reader assigns to the field directly.
  enum class TStoredZero { Max, DefaultValue, Value };
  void ReadStoredZero(TStoredZero Which);

  // Moves the knob by Delta (in position units, limited to 0 .. 1) and sets
  // the value of the new position.
  void ChangeNormalizedPosition(float Delta);

 protected:
  virtual void CalculateRange();
  virtual void CurveMappingChanged();
  virtual void DefaultValueChanged() {}
  virtual void MaxChanged();
  virtual void MinChanged();
  virtual void ValueChanged();

  void Loaded() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;

  float ValueToPosition(float Value) const;
  float PositionToValue(float Position) const;
  int PositionToGlyph(float Position) const;

  bool FLockCursor = false;
  float FMax = 100;
  float FMin = 0;
  float FNormalizedPosition = 0;
  bool FIgnoreNextMouseMove = false;
  float FValue = 0;
  float FDefaultValue = 0;
  float FRange = 100;
  float FRangeReciprocal = 0.01f;
  float FCurveMapping = 0;
  float FCurveMappingExp = 1;
  float FScrollRange = 400;
  float FWheelStep = 1;
  TPoint FOldMousePos;

 private:
  void SetCursorHidden(bool Hidden);
  TPoint Centre() const { return {GetWidth() / 2, GetHeight() / 2}; }
  bool FCursorHidden = false;
};

class TGuiStitchedDial : public TCustomGuiStitchedDial {
 public:
  using TCustomGuiStitchedDial::TCustomGuiStitchedDial;
};

}  // namespace kiv
