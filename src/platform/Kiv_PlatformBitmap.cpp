/*
 * Draws lines, fills, copies and text into the pixel map that a TBitmap owns. Fills, copies and
 * text go straight to the pixels, while lines are collected in the figure drawer and stroked later
 * as one path. Drawing calls that touch the pixels and the pixel accessors of TBitmap flush that
 * path first, so later work lands on top of earlier lines. A size change has to pass through the
 * canvas's Release, since the figure drawer is tied to the old storage.
 */
#include "platform/Kiv_PlatformBitmap.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "platform/Kiv_BitmapFigures.h"
#include "rendering/Kiv_GuiFont.h"

namespace kiv {

class TBitmap::TPlatformCanvas : public TBitmapCanvas {
 public:
  explicit TPlatformCanvas(TBitmap& Owner) : FOwner(Owner), FFigures(CreateBitmapFigures(Owner.FPixels)) {
    FFont.OnChange = [this](TFont&) { FFontChanged = true; };
  }
  ~TPlatformCanvas() override { Release(); }

  TColor GetBrushColor() const override { return FBrushColor; }
  // The brush is read at the moment of a fill, so a change needs no flush; gathered lines depend
  // on the pen alone.
  void SetBrushColor(TColor Value) override { FBrushColor = Value; }
  TBrushStyle GetBrushStyle() const override { return FBrushStyle; }
  void SetBrushStyle(TBrushStyle Value) override { FBrushStyle = Value; }
  TColor GetPenColor() const override { return FPenColor; }
  void SetPenColor(TColor Value) override {
    if (Value == FPenColor) return;
    // One pen strokes the whole path, so the gathered lines are laid in the old colour before the
    // new one is stored.
    Flush();
    FPenColor = Value;
  }
  int GetPenWidth() const override { return FPenWidth; }
  void SetPenWidth(int Value) override {
    Value = std::max(Value, 1);
    if (Value == FPenWidth) return;
    Flush();
    FPenWidth = Value;
  }

  TPoint GetPenPos() const override { return FPenPos; }
  void MoveTo(int X, int Y) override {
    FPenPos = {X, Y};
    // Gathered lines stay pending; the next LineTo starts a separate run from here, without a
    // join.
    FPenPlaced = false;
  }
  void LineTo(int X, int Y) override {
    // When nothing can be drawn the line is dropped, but the pen position still moves.
    if (!FFigures->Begin(FPathPending)) return void(FPenPos = {X, Y});
    FFigures->AddLine(FPenPos, {X, Y}, FPenPlaced, FPenWidth);
    FPenPos = {X, Y};
    FPenPlaced = FPathPending = true;
  }

  void FillRect(const TRect& R) override {
    if (FBrushStyle == TBrushStyle::bsClear) return;
    Flush();
    FOwner.FPixels.FillRect(R, ColorToPixel32(FBrushColor));
  }

  void RoundRect(int X1, int Y1, int X2, int Y2, int CornerWidth, int CornerHeight) override {
    if (!FFigures->Begin(FPathPending)) return;
    Flush();
    FFigures->RoundRect(X1, Y1, X2, Y2, CornerWidth, CornerHeight, FPenColor, FPenWidth,
                        FBrushStyle == TBrushStyle::bsSolid ? &FBrushColor : nullptr);
    FPenPlaced = false;
  }

  void Draw(int X, int Y, const TBitmap& Source) override {
    Flush();
    Source.Settle();
    FOwner.FPixels.Draw(static_cast<const TGuiBitmap&>(Source), X, Y);
  }

  TFont& GetFont() override { return FFont; }
  void SetFont(const TFont& Value) override { FFont.Assign(Value); }

  void TextOut(int X, int Y, std::string_view Text) override {
    Flush();
    TGuiSimpleGDIFont& renderer = Renderer();
    const TSize extent = renderer.TextExtend(Text);
    if (extent.cx <= 0 || extent.cy <= 0) return;
    if (FBrushStyle == TBrushStyle::bsSolid)
      FOwner.FPixels.FillRect(Rect(X, Y, ClampedSum(X, extent.cx), ClampedSum(Y, extent.cy)),
                              ColorToPixel32(FBrushColor));
    renderer.TextOut(Text, FOwner.FPixels, X, Y);
  }
  int TextWidth(std::string_view Text) override { return Renderer().TextExtend(Text).cx; }
  int TextHeight(std::string_view Text) override { return Renderer().TextExtend(Text).cy; }

  void Flush() override {
    if (!FPathPending) return;
    // FPenPos stays, so a following LineTo goes on from the same point, but as a new run.
    FPathPending = FPenPlaced = false;
    FFigures->Stroke(FPenColor, FPenWidth);
  }

  // Forgets the pixels (the storage moves with a size change); gathered
  // lines are laid first.
  void Release() {
    Flush();
    FFigures->Release();
    FPenPlaced = false;
  }

 private:
  // The text renderer, made at the first text (most bitmaps draw none) and
  // given the font's settings after each change.
  TGuiSimpleGDIFont& Renderer() {
    if (!FRenderer) {
      FRenderer = std::make_unique<TGuiSimpleGDIFont>();
      // A new renderer needs the settings even if FFont was never touched.
      FFontChanged = true;
    }
    if (FFontChanged) {
      FRenderer->SetFont(FFont);
      FFontChanged = false;
    }
    return *FRenderer;
  }

  // Adds in 64 bits and caps the result, so a far edge does not wrap to a negative one: 2147483600
  // + 100 gives 2147483647.
  static int ClampedSum(int A, int B) { return static_cast<int>(std::min<std::int64_t>(std::int64_t{A} + B, INT_MAX)); }

  TBitmap& FOwner;
  TFont FFont;
  bool FFontChanged = false;
  std::unique_ptr<TGuiSimpleGDIFont> FRenderer;
  TColor FBrushColor = 0xFFFFFF;
  TBrushStyle FBrushStyle = TBrushStyle::bsSolid;
  TColor FPenColor = 0;
  int FPenWidth = 1;
  TPoint FPenPos;
  bool FPenPlaced = false;    // the path's current point is FPenPos
  bool FPathPending = false;  // lines gathered but not yet stroked
  std::unique_ptr<TBitmapFigures> FFigures;
};

// FPixels is declared before FCanvas, so the canvas is destroyed first and can still lay its last
// lines on the pixels.
TBitmap::TBitmap() : FCanvas(std::make_unique<TPlatformCanvas>(*this)) {}

TBitmap::TBitmap(int Width, int Height) : TBitmap() { SetSize(Width, Height); }

TBitmap::~TBitmap() = default;

void TBitmap::SetSize(int Width, int Height) {
  if (Width == this->Width() && Height == this->Height()) return;
  FCanvas->Release();
  // The map zeroes new storage itself, but keeps the bytes when their count stays.
  const bool sameBytes = std::int64_t{Width} * Height * 4 == FPixels.DataSize();
  FPixels.SetSize(Width, Height);
  // Going from 4 x 2 to 2 x 4 keeps 32 bytes, so the old pixels would reappear rearranged without
  // this.
  if (sameBytes) FPixels.Clear();
}

TBitmapCanvas& TBitmap::Canvas() { return *FCanvas; }

void TBitmap::Settle() const { FCanvas->Flush(); }

const std::uint8_t* TBitmap::ScanLine(int Y) const {
  Settle();
  return reinterpret_cast<const std::uint8_t*>(FPixels.ScanLine(Y));
}

TPixel32* TBitmap::ScanLine32(int Y) {
  Settle();
  return FPixels.ScanLine(Y);
}

TGuiCustomPixelMap& TBitmap::PixelMap() {
  Settle();
  return FPixels;
}

bool TBitmap::ConvertTo32(TPixel32* Dest, int DestStride) const {
  Settle();
  // DestStride counts pixels here, but bytes in ConvertToGrey8.
  for (int y = 0; y < Height(); ++y)
    std::memcpy(Dest + static_cast<std::ptrdiff_t>(y) * DestStride, FPixels.ScanLine(y),
                sizeof(TPixel32) * static_cast<std::size_t>(Width()));
  return true;
}

bool TBitmap::ConvertToGrey8(std::uint8_t* Dest, int DestStride) const {
  Settle();
  for (int y = 0; y < Height(); ++y) {
    const TPixel32* row = FPixels.ScanLine(y);
    std::uint8_t* target = Dest + static_cast<std::ptrdiff_t>(y) * DestStride;
    // The weights add up to 256, the divisor of the shift, and 128 rounds: white gives (65280 +
    // 128) >> 8 = 255, pure red (19635 + 128) >> 8 = 77. Alpha is ignored.
    for (int x = 0; x < Width(); ++x)
      target[x] = static_cast<std::uint8_t>((row[x].R * 77 + row[x].G * 150 + row[x].B * 29 + 128) >> 8);
  }
  return true;
}

void TBitmap::Assign(const TBitmap& Source) {
  if (&Source == this) return;
  Source.Settle();
  SetSize(Source.Width(), Source.Height());
  // SetSize returns early for equal sizes and leaves lines pending; unless laid now, they would
  // later be stroked over the copied picture.
  FCanvas->Flush();
  if (!Empty())
    std::memcpy(FPixels.DataPointer(), Source.FPixels.DataPointer(), static_cast<std::size_t>(FPixels.DataSize()));
}

void TBitmap::PaintTo(TGuiCanvas& Target, int X, int Y) {
  Settle();
  FPixels.PaintTo(Target, X, Y);
}

}  // namespace kiv
