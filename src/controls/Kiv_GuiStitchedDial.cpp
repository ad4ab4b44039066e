/*
 * Turns drags, wheel steps and assigned values into a dial value and picks the glyph that shows
 * it. A value between FMin and FMax is scaled to a position from 0 to 1, bent by the curve
 * exponent and rounded to a glyph. Mouse input goes the other way: it moves the position, which is
 * converted back to a value and handed to SetValue. FRange, its reciprocal and FCurveMappingExp
 * are kept ready for these conversions and have to follow the fields they come from.
 */
#include "controls/Kiv_GuiStitchedDial.h"

#include <climits>
#include <cmath>

#include "common/Kiv_Exception.h"

namespace kiv {

namespace {

// To the nearest integer, ties to the even one, whatever rounding mode the
// host left set; held in the int range.
int RoundHalfEven(double Value) {
  // Written as a negation so that not a number ends here too. Within the range, 2.5 gives 2 and
  // 3.5 gives 4.
  if (!(Value > INT_MIN)) return INT_MIN;
  if (!(Value < INT_MAX)) return INT_MAX;
  const double lower = std::floor(Value), fraction = Value - lower;
  const bool up = fraction > 0.5 || (fraction == 0.5 && std::fmod(lower, 2.0) != 0);
  return static_cast<int>(lower) + (up ? 1 : 0);
}

[[noreturn]] void RefuseRange(int Lower, int Upper) {
  throw EInvalidOperation(Format("Value must be between %d and %d", Lower, Upper));
}

// sign(X) |X|^Exponent
double SignedPower(double X, double Exponent) {
  // A negative base with a fractional exponent has no real power, so the sign is put back
  // afterwards: -0.25 with exponent 0.5 gives -0.5.
  const double magnitude = std::pow(std::fabs(X), Exponent);
  return X < 0 ? -magnitude : magnitude;
}

}  // namespace

TCustomGuiStitchedDial::TCustomGuiStitchedDial(TComponent* AOwner) : TGuiCustomStitchedControl(AOwner) {
  CalculateRange();
}

void TCustomGuiStitchedDial::CalculateRange() {
  FRange = FMax - FMin;
  // An empty range would divide by zero; with 1, a value at FMin gives position 0.
  FRangeReciprocal = FRange == 0 ? 1.0f : static_cast<float>(1.0 / FRange);
}

void TCustomGuiStitchedDial::SetCurveMapping(float Value) {
  if (Value == FCurveMapping) return;
  FCurveMapping = Value;
  CurveMappingChanged();
}

void TCustomGuiStitchedDial::CurveMappingChanged() {
  // Mapping 0 gives exponent 1, a straight line; 1 gives 2 and -1 gives 0.5.
  FCurveMappingExp = static_cast<float>(std::exp2(static_cast<double>(FCurveMapping)));
  BufferChanged();
}

void TCustomGuiStitchedDial::SetDefaultValue(float Value) {
  if (Value == FDefaultValue) return;
  FDefaultValue = Value;
  DefaultValueChanged();
}

void TCustomGuiStitchedDial::SetMax(float Value) {
  if (Value == FMax) return;
  // Not checked while loading, so the bounds may be read in either order.
  if (Value < FMin && !IsLoading()) RefuseRange(RoundHalfEven(double{FMin} + 1), INT_MAX);
  FMax = Value;
  MaxChanged();
}

void TCustomGuiStitchedDial::MaxChanged() {
  if (FValue > FMax) FValue = FMax;
  CalculateRange();
  BufferChanged();
}

void TCustomGuiStitchedDial::SetMin(float Value) {
  if (Value == FMin) return;
  if (Value > FMax && !IsLoading()) RefuseRange(-INT_MAX, RoundHalfEven(double{FMax} - 1));
  FMin = Value;
  MinChanged();
}

void TCustomGuiStitchedDial::MinChanged() {
  if (FValue < FMin) FValue = FMin;
  CalculateRange();
  BufferChanged();
}

void TCustomGuiStitchedDial::SetValue(float Value) {
  // Not a number would never compare equal, and each setting would raise OnChange anew.
  if (std::isnan(Value)) return;
  if (Value < FMin) Value = FMin;
  if (Value > FMax) Value = FMax;
  if (Value == FValue) return;
  FValue = Value;
  ValueChanged();
}

void TCustomGuiStitchedDial::ReadStoredZero(TStoredZero Which) {
  // Plain stores without clamping or events; Loaded brings the range up to date afterwards.
  switch (Which) {
    case TStoredZero::Max: FMax = 0; break;
    case TStoredZero::DefaultValue: FDefaultValue = 0; break;
    case TStoredZero::Value: FValue = 0; break;
  }
}

float TCustomGuiStitchedDial::ValueToPosition(float Value) const {
  // With bounds 0 and 10 and exponent 2, value 5 becomes 0.5 and then 0.25; PositionToValue takes
  // 0.25 back to 5.
  const double normalized = (double{Value} - FMin) * FRangeReciprocal;
  return static_cast<float>(SignedPower(normalized, FCurveMappingExp));
}

float TCustomGuiStitchedDial::PositionToValue(float Position) const {
  const double normalized = SignedPower(Position, 1.0 / FCurveMappingExp);
  return static_cast<float>(normalized * FRange + FMin);
}

int TCustomGuiStitchedDial::PositionToGlyph(float Position) const {
  // Needs an item, which the callers check. With 5 glyphs, position 0.55 gives 2.2 and so glyph 2.
  return RoundHalfEven((GetGlyphCount() - 1) * double{Position});
}

void TCustomGuiStitchedDial::ValueChanged() {
  FNormalizedPosition = ValueToPosition(FValue);
  // Once per change: through the new glyph's DoChange, else directly.
  const int before = FGlyphIndex;
  if (FStitchedItem) SetGlyphIndex(PositionToGlyph(FNormalizedPosition));
  if (FGlyphIndex == before && OnChange && !IsLoading()) OnChange(this);
  BufferChanged();
}

void TCustomGuiStitchedDial::ChangeNormalizedPosition(float Delta) {
  double position = double{FNormalizedPosition} + Delta;
  if (std::isnan(position)) return;  // a zero ScrollRange gives 0 / 0
  if (position < 0) position = 0;
  if (position > 1) position = 1;
  // Kept even if SetValue finds the value unchanged, so very small moves add up.
  FNormalizedPosition = static_cast<float>(position);
  SetValue(PositionToValue(FNormalizedPosition));
}

void TCustomGuiStitchedDial::Loaded() {
  TGuiCustomStitchedControl::Loaded();
  // A stored zero reaches its field without the setter.
  CalculateRange();
  if (!FStitchedItem) return;
  FNormalizedPosition = ValueToPosition(FValue);
  // Set directly to raise no event, replacing the stored glyph with the one that fits the value.
  FGlyphIndex = GetGlyphCount() == 0 ? -1 : PositionToGlyph(FNormalizedPosition);
}

void TCustomGuiStitchedDial::SetCursorHidden(bool Hidden) {
  FCursorHidden = Hidden;
  SetScreenCursorHidden(Hidden);
}

void TCustomGuiStitchedDial::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == TMouseButton::mbLeft) {
    SetFocus();
    FOldMousePos = {X, Y};
    Click();
  } else if (Button == TMouseButton::mbRight && (Shift & ssCtrl)) {
    SetValue(FDefaultValue);
  }
  if (GetEnabled()) TGuiCustomStitchedControl::MouseDown(Button, Shift, X, Y);
}

void TCustomGuiStitchedDial::MouseMove(TShiftState Shift, int X, int Y) {
  TGuiCustomStitchedControl::MouseMove(Shift, X, Y);
  if (FIgnoreNextMouseMove) {
    FIgnoreNextMouseMove = false;
    return;
  }
  const bool dragging = (Shift & ssLeft) != 0;
  if (dragging) {
    if (FLockCursor) SetCursorHidden(true);
    // Upward movement is positive. With FScrollRange 200, 20 pixels up add 0.1, or 0.01 with
    // Shift.
    double delta = static_cast<double>(FOldMousePos.Y) - Y;  // any coordinates, no overflow
    if (Shift & ssShift) delta *= 0.1;
    ChangeNormalizedPosition(static_cast<float>(delta / FScrollRange));
  }
  if (dragging && FLockCursor) {
    FOldMousePos = Centre();
    // Set before the pointer is put back to the centre, because that causes a mouse move of its
    // own, which must not count as dragging.
    FIgnoreNextMouseMove = true;
    SetScreenCursorPos(ClientToScreen(FOldMousePos));
  } else {
    FOldMousePos = {X, Y};
  }
}

void TCustomGuiStitchedDial::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == TMouseButton::mbLeft) {
    FOldMousePos = {X, Y};
    // Moved while still hidden, so the pointer reappears at the control's centre.
    if (FLockCursor && FCursorHidden) SetScreenCursorPos(ClientToScreen(Centre()));
    SetCursorHidden(false);
  }
  if (GetEnabled()) TGuiCustomStitchedControl::MouseUp(Button, Shift, X, Y);
}

bool TCustomGuiStitchedDial::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  double step = static_cast<double>(WheelDelta) * FWheelStep;
  if (Shift & ssShift) step *= 0.1;
  // With FWheelStep 1 and FScrollRange 200, a WheelDelta of 120 moves the position by 0.005.
  ChangeNormalizedPosition(static_cast<float>(step / (120.0 * FScrollRange)));
  return TGuiCustomStitchedControl::DoMouseWheel(Shift, WheelDelta, MousePos);
}

}  // namespace kiv
