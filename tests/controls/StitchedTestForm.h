#pragma once
// A form on a headless screen with an image list, for the stitched controls'
// tests: strips of known pixels, and the pointer driven in form coordinates.

#include <memory>

#include "../toolkit/FormTestSupport.h"
#include "controls/Kiv_GuiStitchedPngList.h"

namespace kiv::test {

// Glyph G's pixel at X, Y of a strip: opaque and distinct, except that every
// third pixel is fully transparent (the control's background shows there).
inline TPixel32 GlyphPixel(int G, int X, int Y) {
  if ((X + Y) % 3 == 0) return TPixel32(0);
  return TPixel32::FromARGB(255, static_cast<std::uint8_t>(40 + 50 * G), static_cast<std::uint8_t>(3 * X),
                            static_cast<std::uint8_t>(5 * Y));
}

// Paints Count glyphs of W x H stitched along Kind with GlyphPixel, as far
// as the map reaches.
inline void PaintGlyphs(TGuiCustomPixelMap& Strip, int Count, int W, int H,
                        TGuiStitchKind Kind = TGuiStitchKind::skHorizontal) {
  const bool horizontal = Kind == TGuiStitchKind::skHorizontal;
  for (int g = 0; g < Count; ++g)
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const int sx = horizontal ? g * W + x : x, sy = horizontal ? y : g * H + y;
        if (sx < Strip.Width() && sy < Strip.Height()) *Strip.PixelPointer(sx, sy) = GlyphPixel(g, x, y);
      }
}

// A map of exactly Count glyphs of W x H.
inline void PaintStrip(TGuiCustomPixelMap& Strip, int Count, int W, int H,
                       TGuiStitchKind Kind = TGuiStitchKind::skHorizontal) {
  const bool horizontal = Kind == TGuiStitchKind::skHorizontal;
  Strip.SetSize(horizontal ? W * Count : W, horizontal ? H : H * Count);
  PaintGlyphs(Strip, Count, W, H, Kind);
}

class TStitchedTestForm {
 public:
  static constexpr int kLeft = 100, kTop = 50;  // the form's place on the screen (the desk's host window)

  TStitchedTestForm() {
    Form = std::make_unique<TForm>(nullptr);
    Form->SetClientSize(200, 120);
    Form->SetColor(0x00302010);
    List = new TGuiStitchedPNGList(Form.get());
  }
  ~TStitchedTestForm() { Form.reset(); }

  // Opens the form's window on the screen and paints it once.
  void Show() { Desk.Open(*Form); }

  // An item of Count glyphs of W x H painted with GlyphPixel.
  TGuiCustomStitchedCollectionItem& AddStrip(int Count, int W, int H,
                                             TGuiStitchKind Kind = TGuiStitchKind::skHorizontal) {
    auto& item = List->GetStitchedPNGs().Add();
    item.SetStitchKind(Kind);
    item.SetGlyphCount(Count);
    PaintStrip(item.GetStitchedPixelMap(), Count, W, H, Kind);
    return item;
  }

  template <typename Control>
  Control* AddControl(int Left, int Top, int Width, int Height, int ImageIndex) {
    auto* control = new Control(Form.get());
    control->SetParent(Form.get());
    control->SetBounds(Left, Top, Width, Height);
    control->SetStitchedImageList(List);
    control->SetStitchedImageIndex(ImageIndex);
    return control;
  }

  // The pointer in form coordinates; each call ends with the form's event processing.
  void MoveTo(int X, int Y) {
    Screen.MovePointer(kLeft + X, kTop + Y);
    Form->ProcessMessages();
  }
  void Press(int Button, TShiftState Modifiers = 0) {
    Screen.SetModifiers(Modifiers);
    Screen.PressButton(Button);
    Form->ProcessMessages();
  }
  void Release(int Button) {
    Screen.ReleaseButton(Button);
    Form->ProcessMessages();
  }
  void Click(int X, int Y, int Button = 1, TShiftState Modifiers = 0) {
    MoveTo(X, Y);
    Press(Button, Modifiers);
    Release(Button);
  }
  void Wheel(int Delta, TShiftState Modifiers = 0) {
    Screen.SetModifiers(Modifiers);
    Screen.Wheel(Delta);
    Form->ProcessMessages();
  }

  TPixel32 Pixel(int X, int Y) const { return *Form->GetPicture().PixelPointer(X, Y); }

  THeadlessDesk Desk;
  THeadlessScreen& Screen = Desk.Screen;
  std::unique_ptr<TForm> Form;
  TGuiStitchedPNGList* List;
};

// Counts a control's OnChange and remembers the glyph seen at each.
struct TChangeLog {
  template <typename Control>
  void Watch(Control& C) {
    C.OnChange = [this, &C](TComponent*) { Glyphs.push_back(C.GetGlyphIndex()); };
  }
  int Count() const { return static_cast<int>(Glyphs.size()); }
  std::vector<int> Glyphs;
};

}  // namespace kiv::test
