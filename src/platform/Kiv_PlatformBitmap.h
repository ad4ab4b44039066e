#pragma once
// The platform bitmap the controls draw off screen: 32-bit pixels (the
// layout of TPixel32, top row first) with a canvas of pens, brushes, lines,
// rectangles and text, like a device context selected into a bitmap. Text
// goes through the installed text service (rendering's fonts).
//
//   TBitmap bitmap(260, 120);
//   TBitmapCanvas& canvas = bitmap.Canvas();
//   canvas.SetBrushColor(0xDEDEDE);
//   canvas.FillRect(Rect(0, 0, 260, 120));
//   canvas.SetPenColor(0x0000FF);
//   canvas.SetPenWidth(2);
//   canvas.MoveTo(0, 60);
//   canvas.LineTo(259, 10);
//   TPixel32* row = bitmap.ScanLine32(10);
//
// Drawing is aliased: a pixel is covered when its centre lies inside the
// figure (controls that want smooth edges draw at a multiple of their size
// and reduce the picture). A pen of width W is centred on the pixel centres
// of the coordinates given (odd W) or on the pixel corners (even W), so it
// covers W rows of a horizontal line; line ends and the joins of a run of
// LineTo calls are round, rectangle corners square. Every figure is drawn in opaque colours (TColor has no alpha);
// pixels outside the bitmap are skipped. Lines are gathered until another
// kind of drawing, a pen change or pixel access needs them on the pixels.
// Lines and rounded rectangles are drawn by cairo (GDI on Windows), which takes bitmaps of
// up to 32767 pixels each way; larger ones get none (fills, copies and text
// still work).
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <string_view>

#include "rendering/Kiv_GuiBitmap.h"
#include "rendering/Kiv_GuiBlend.h"
#include "rendering/Kiv_GuiPixelMap.h"
#include "rendering/Kiv_GuiPlatformFont.h"
#include "rendering/Kiv_GuiTypes.h"

namespace kiv {

class TBitmap;

enum class TBrushStyle { bsSolid, bsClear };

class TBitmapCanvas {
 public:
  virtual ~TBitmapCanvas() = default;

  virtual TColor GetBrushColor() const = 0;
  virtual void SetBrushColor(TColor Value) = 0;
  virtual TBrushStyle GetBrushStyle() const = 0;
  // bsClear: rectangles and text leave their background as it is.
  virtual void SetBrushStyle(TBrushStyle Value) = 0;
  virtual TColor GetPenColor() const = 0;
  virtual void SetPenColor(TColor Value) = 0;
  virtual int GetPenWidth() const = 0;
  // Below 1 counts as 1.
  virtual void SetPenWidth(int Value) = 0;

  virtual TPoint GetPenPos() const = 0;
  virtual void MoveTo(int X, int Y) = 0;
  // A line in the pen from the pen position to (X, Y), which becomes the pen
  // position.
  virtual void LineTo(int X, int Y) = 0;
  // Left <= x < Right, Top <= y < Bottom in the brush (nothing for bsClear).
  virtual void FillRect(const TRect& R) = 0;
  // The rectangle X1 <= x < X2, Y1 <= y < Y2 outlined in the pen (centred on
  // its outermost pixels for odd widths, on its edges for even ones) with
  // corners of an ellipse CornerWidth x CornerHeight, filled with the brush
  // unless it is bsClear.
  virtual void RoundRect(int X1, int Y1, int X2, int Y2, int CornerWidth, int CornerHeight) = 0;
  // Copies Source's pixels (alpha included) with its top-left at (X, Y).
  virtual void Draw(int X, int Y, const TBitmap& Source) = 0;

  // The text font; its Height is in pixels of this bitmap.
  virtual TFont& GetFont() = 0;
  // Takes Value's settings.
  virtual void SetFont(const TFont& Value) = 0;
  // One line of 8-bit (Windows-1252) text in the font's colour with the
  // top-left of its cell at (X, Y), over the brush colour unless the brush
  // is bsClear; antialiased as the font says.
  virtual void TextOut(int X, int Y, std::string_view Text) = 0;
  // The size of Text's cell in pixels; 0 for an empty text.
  virtual int TextWidth(std::string_view Text) = 0;
  virtual int TextHeight(std::string_view Text) = 0;
  // Lays every gathered line on the pixels.
  virtual void Flush() = 0;
};

class TBitmap : public TGuiBitmap {
 public:
  TBitmap();
  TBitmap(int Width, int Height);
  ~TBitmap() override;
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  int Width() const override { return FPixels.Width(); }
  int Height() const override { return FPixels.Height(); }
  // New pixels are transparent black; the canvas keeps its settings. Sizes
  // follow the pixel maps' rules ("Width may not be negative!", ...).
  void SetSize(int Width, int Height);
  void SetWidth(int Value) { SetSize(Value, Height()); }
  void SetHeight(int Value) { SetSize(Width(), Value); }
  bool Empty() const { return Width() == 0 || Height() == 0; }

  TBitmapCanvas& Canvas();

  int BitsPerPixel() const override { return 32; }
  const std::uint8_t* ScanLine(int Y) const override;
  // Row Y (0 <= Y < Height), Width pixels; what was drawn is on it.
  TPixel32* ScanLine32(int Y);
  // The pixels as a map, for the rendering code (text, parent images); what
  // was drawn is on it.
  TGuiCustomPixelMap& PixelMap();
  bool ConvertTo32(TPixel32* Dest, int DestStride) const override;
  bool ConvertToGrey8(std::uint8_t* Dest, int DestStride) const override;

  // Takes Source's size and pixels (not its canvas settings).
  void Assign(const TBitmap& Source);
  // Hands the pixels to a device context at X, Y.
  void PaintTo(TGuiCanvas& Target, int X, int Y);

 private:
  class TPlatformCanvas;
  // Lays the canvas's gathered lines on the pixels (const: the picture
  // seen from outside does not change by it).
  void Settle() const;

  TGuiPixelMapMemory FPixels;
  std::unique_ptr<TPlatformCanvas> FCanvas;
};

}  // namespace kiv
