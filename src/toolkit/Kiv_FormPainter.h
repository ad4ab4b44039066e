#pragma once
// How a tree of controls is painted into a pixel map: the form's composition
// and the parent images of transparent controls share these steps.
// Internal to the form system.

#include <algorithm>

#include "toolkit/Kiv_Controls.h"

namespace kiv {

class TFormPainter {
 public:
  // Control's client origin in Target is Origin; Clip (Target coordinates)
  // limits everything drawn.
  // A windowed control with its children.
  static void PaintTree(TWinControl& Control, TGuiCustomPixelMap& Target, TPoint Origin, TRect Clip);
  // A windowed control's own picture: erase with its colour unless opaque,
  // then its Paint.
  static void PaintSelf(TWinControl& Control, TGuiCustomPixelMap& Target, TPoint Origin, TRect Clip);
  // A graphic control.
  static void PaintGraphic(TControl& Control, TGuiCustomPixelMap& Target, TPoint Origin, TRect Clip);
};

// Binds a control's canvas for the time of a paint and restores the
// previous binding afterwards (paints nest: a parent image painted while
// a control paints).
class TCanvasScope {
 public:
  TCanvasScope(TControlCanvas& Canvas, int& PaintDepth, const TControlCanvas::TBinding& Binding)
      : FCanvas(Canvas), FDepth(PaintDepth), FOld(Canvas.Binding()) {
    FCanvas.Bind(Binding);
    ++FDepth;
  }
  ~TCanvasScope() {
    FCanvas.Bind(FOld);
    --FDepth;
  }
  TCanvasScope(const TCanvasScope&) = delete;
  TCanvasScope& operator=(const TCanvasScope&) = delete;

 private:
  TControlCanvas& FCanvas;
  int& FDepth;
  TControlCanvas::TBinding FOld;
};

inline TRect Intersect(const TRect& A, const TRect& B) {
  TRect r{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right), std::min(A.Bottom, B.Bottom)};
  return r.IsEmpty() ? TRect{} : r;
}

inline TRect Offset(const TRect& R, TPoint By) {
  return TRect{R.Left + By.X, R.Top + By.Y, R.Right + By.X, R.Bottom + By.Y};
}

inline bool ContainsRect(const TRect& Outer, const TRect& Inner) {
  return Inner.Left >= Outer.Left && Inner.Top >= Outer.Top && Inner.Right <= Outer.Right &&
         Inner.Bottom <= Outer.Bottom;
}

}  // namespace kiv
