#pragma once
// The figures of the platform bitmap's canvas, drawn by the platform's
// graphics library (cairo; GDI on Windows) straight onto the bitmap's
// pixels: aliased and opaque, lines gathered into a path until stroked.
// The canvas keeps the pen, brush and path state; this draws.

#include <memory>

#include "rendering/Kiv_GuiBlend.h"
#include "rendering/Kiv_GuiPixelMap.h"
#include "rendering/Kiv_GuiTypes.h"

namespace kiv {

class TBitmapFigures {
 public:
  virtual ~TBitmapFigures() = default;
  // Ready to draw on the pixels; false when there are none (or they are too
  // large). Without a path pending, the pixels may have changed since.
  virtual bool Begin(bool PathPending) = 0;
  // Adds a line from From to To to the path; a new sub-path unless Joined.
  virtual void AddLine(TPoint From, TPoint To, bool Joined, int PenWidth) = 0;
  // Strokes the path (round ends and joins) and empties it.
  virtual void Stroke(TColor Pen, int PenWidth) = 0;
  // The canvas's rounded rectangle (see TBitmapCanvas::RoundRect); Brush
  // null for no fill. After Begin, with no path pending.
  virtual void RoundRect(int X1, int Y1, int X2, int Y2, int CornerWidth, int CornerHeight, TColor Pen, int PenWidth,
                         const TColor* Brush) = 0;
  // Forgets the pixels (their storage moves with a size change).
  virtual void Release() = 0;
};

std::unique_ptr<TBitmapFigures> CreateBitmapFigures(TGuiCustomPixelMap& Pixels);

}  // namespace kiv
