#pragma once
// The description of a soft drop shadow under text: blur radius, colour,
// opacity, offset, edge steepness (Saturation) and visibility. Setters raise
// OnChange only when the value differs (singles compared exactly).
// User-interface thread only.

#include <cstdint>
#include <functional>

#include "rendering/Kiv_GuiBlend.h"
#include "rendering/Kiv_GuiTypes.h"

namespace kiv {

class TGuiShadow {
 public:
  TGuiShadow() = default;
  virtual ~TGuiShadow() = default;
  TGuiShadow(const TGuiShadow&) = delete;
  TGuiShadow& operator=(const TGuiShadow&) = delete;

  float Blur() const { return FBlur; }
  // Below 0, or NaN: "Must be positive!", and the blur stays. 0 is accepted.
  void SetBlur(float Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TPoint Offset() const { return FOffset; }
  // One OnChange when either coordinate differs.
  void SetOffset(TPoint Value);
  int OffsetX() const { return FOffset.X; }
  void SetOffsetX(int Value);
  int OffsetY() const { return FOffset.Y; }
  void SetOffsetY(int Value);
  std::uint8_t Opacity() const { return FOpacity; }
  void SetOpacity(std::uint8_t Value);
  float Saturation() const { return FSaturation; }
  void SetSaturation(float Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);

  // Takes Source's settings without notifying either side. OnChange stays
  // this shadow's own, so whoever listens to it keeps hearing it.
  void Assign(const TGuiShadow& Source);

  std::function<void(TGuiShadow& Sender)> OnChange;

 protected:
  virtual void Changed();

 private:
  template <typename T>
  void Store(T& Field, const T& Value);

  float FBlur = 0.0f;
  TColor FColor = 0;
  TPoint FOffset{1, 1};
  std::uint8_t FOpacity = 255;
  bool FVisible = false;
  float FSaturation = 0.0f;
};

}  // namespace kiv
