/*
 * Holds the settings of a text shadow; setters pass through Store, which calls Changed only for a
 * new value.
 */
#include "rendering/Kiv_GuiShadow.h"

#include "common/Kiv_Exception.h"

namespace kiv {

template <typename T>
void TGuiShadow::Store(T& Field, const T& Value) {
  if (Field == Value) return;
  Field = Value;
  Changed();
}

void TGuiShadow::SetBlur(float Value) {
  // Written as a negation because NaN fails every comparison and so is refused too.
  if (!(Value >= 0)) throw Exception("Must be positive!");
  Store(FBlur, Value);
}

void TGuiShadow::SetColor(TColor Value) { Store(FColor, Value); }
void TGuiShadow::SetOffset(TPoint Value) { Store(FOffset, Value); }
// Passes the other coordinate along, so SetOffset compares and stores whole points.
void TGuiShadow::SetOffsetX(int Value) { SetOffset(TPoint{Value, FOffset.Y}); }
void TGuiShadow::SetOffsetY(int Value) { SetOffset(TPoint{FOffset.X, Value}); }
void TGuiShadow::SetOpacity(std::uint8_t Value) { Store(FOpacity, Value); }
void TGuiShadow::SetSaturation(float Value) { Store(FSaturation, Value); }
void TGuiShadow::SetVisible(bool Value) { Store(FVisible, Value); }

void TGuiShadow::Assign(const TGuiShadow& Source) {
  // Written directly, bypassing Store, so that Changed is not called.
  FBlur = Source.FBlur;
  FColor = Source.FColor;
  FOffset = Source.FOffset;
  FOpacity = Source.FOpacity;
  FSaturation = Source.FSaturation;
  FVisible = Source.FVisible;
}

void TGuiShadow::Changed() {
  if (OnChange) OnChange(*this);
}

}  // namespace kiv
