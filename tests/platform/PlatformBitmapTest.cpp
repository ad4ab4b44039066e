/*
 * Draws on small bitmaps in memory and compares the pixels, often as a text picture with one
 * character a pixel. The canvas holds the pen, brush, font and pen position, so a test sets these
 * first, draws, and then reads the pixels back through ScanLine32. A line has to be in the pixels
 * by the time they are read, in the pen it was drawn with, even if the pen has changed since.
 */
#include "platform/Kiv_PlatformBitmap.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace kiv {
namespace {

// A TColor has red in its low byte, a TPixel32 above green and blue, with alpha on top, so
// 0x0000FF is stored as 0xFFFF0000.
constexpr TColor kRed = 0x0000FF;
const TPixel32 kRedPixel = TPixel32(0xFFFF0000);
const TPixel32 kWhitePixel = TPixel32(0xFFFFFFFF);

// A bitmap cleared to white.
struct WhiteBitmap : TBitmap {
  WhiteBitmap(int W, int H) : TBitmap(W, H) {
    Canvas().SetBrushColor(0xFFFFFF);
    Canvas().FillRect(Rect(0, 0, W, H));
    Canvas().SetPenColor(kRed);
  }
  // The pixels as text, one row a line: '#' red, '.' white, '?' other.
  std::string Picture() {
    std::string text;
    for (int y = 0; y < Height(); ++y) {
      const TPixel32* row = ScanLine32(y);
      for (int x = 0; x < Width(); ++x) text += row[x] == kRedPixel ? '#' : row[x] == kWhitePixel ? '.' : '?';
      text += '\n';
    }
    return text;
  }
  // Rows covered in column X.
  std::vector<int> RowsAt(int X) {
    std::vector<int> rows;
    for (int y = 0; y < Height(); ++y)
      if (ScanLine32(y)[X] == kRedPixel) rows.push_back(y);
    return rows;
  }
};

TEST(PlatformBitmap, FillRectStoresTheBrushColourAndClearBrushLeavesPixels) {
  WhiteBitmap bitmap(6, 4);
  bitmap.Canvas().SetBrushColor(kRed);
  bitmap.Canvas().FillRect(Rect(1, 1, 3, 4));
  // Black would show as '?', so an unchanged picture means the clear brush painted nothing.
  bitmap.Canvas().SetBrushColor(0);
  bitmap.Canvas().SetBrushStyle(TBrushStyle::bsClear);
  bitmap.Canvas().FillRect(Rect(0, 0, 6, 4));
  EXPECT_EQ(bitmap.Picture(), "......\n.##...\n.##...\n.##...\n");
}

TEST(PlatformBitmap, PenWidthGivesThatManyRowsAndColumns) {
  // Odd widths are centred on the given pixel, even ones on its top-left corner.
  const struct {
    int Width;
    // The first row is 10 - Width / 2 in whole numbers: 9 for width 3, 8 for width 4.
    std::vector<int> Rows;
  } cases[] = {{1, {10}}, {2, {9, 10}}, {3, {9, 10, 11}}, {4, {8, 9, 10, 11}}, {8, {6, 7, 8, 9, 10, 11, 12, 13}}};
  for (const auto& c : cases) {
    WhiteBitmap h(40, 20), v(20, 40);
    h.Canvas().SetPenWidth(c.Width);
    h.Canvas().MoveTo(5, 10);
    h.Canvas().LineTo(30, 10);
    v.Canvas().SetPenWidth(c.Width);
    v.Canvas().MoveTo(10, 5);
    v.Canvas().LineTo(10, 30);
    EXPECT_EQ(h.RowsAt(15), c.Rows) << "width " << c.Width;
    std::vector<int> columns;
    for (int x = 0; x < 20; ++x)
      if (v.ScanLine32(15)[x] == kRedPixel) columns.push_back(x);
    EXPECT_EQ(columns, c.Rows) << "width " << c.Width;
  }
}

TEST(PlatformBitmap, ThinLineCoversBothEndPixelsAndNothingElse) {
  WhiteBitmap bitmap(8, 3);
  bitmap.Canvas().MoveTo(1, 1);
  bitmap.Canvas().LineTo(5, 1);
  EXPECT_EQ(bitmap.Picture(), "........\n.#####..\n........\n");
  EXPECT_EQ(bitmap.Canvas().GetPenPos(), (TPoint{5, 1}));
}

TEST(PlatformBitmap, PenChangeLaysTheLinesDrawnSoFarInTheOldPen) {
  WhiteBitmap bitmap(6, 3);
  bitmap.Canvas().MoveTo(0, 0);
  bitmap.Canvas().LineTo(5, 0);
  // White on white is invisible, so the second line adds nothing; had the first taken the new pen,
  // row 0 would be blank too.
  bitmap.Canvas().SetPenColor(0xFFFFFF);
  bitmap.Canvas().MoveTo(0, 2);
  bitmap.Canvas().LineTo(5, 2);
  EXPECT_EQ(bitmap.Picture(), "######\n......\n......\n");
}

TEST(PlatformBitmap, RoundRectOutlinesInsideItsRectangle) {
  WhiteBitmap thin(6, 5);
  thin.Canvas().SetBrushStyle(TBrushStyle::bsClear);
  thin.Canvas().RoundRect(0, 0, 6, 5, 0, 0);
  EXPECT_EQ(thin.Picture(), "######\n#....#\n#....#\n#....#\n######\n");

  // A pen of 4 on a rectangle inset by 2 covers exactly the outer 4 pixels.
  WhiteBitmap thick(12, 11);
  thick.Canvas().SetBrushStyle(TBrushStyle::bsClear);
  thick.Canvas().SetPenWidth(4);
  // The pen reaches 2 pixels to either side of the outline, 0 to 3 on the left and 8 to 11 on the
  // right, leaving columns 4 to 7 and rows 4 to 6.
  thick.Canvas().RoundRect(2, 2, 10, 9, 0, 0);
  EXPECT_EQ(thick.Picture(),
            "############\n############\n############\n############\n"
            "####....####\n####....####\n####....####\n"
            "############\n############\n############\n############\n");

  // Round corners leave the corner pixels; the brush fills the inside.
  WhiteBitmap round(9, 9);
  round.Canvas().SetBrushColor(kRed);
  round.Canvas().RoundRect(0, 0, 9, 9, 6, 6);
  const std::string picture = round.Picture();
  EXPECT_EQ(picture[0], '.');
  EXPECT_EQ(picture[4], '#');
  // A row takes 10 characters, 9 pixels and the line end, so index 44 is the middle pixel of row
  // 4.
  EXPECT_EQ(picture[4 * 10 + 4], '#');
}

TEST(PlatformBitmap, DrawCopiesPixelsClippedToTheTarget) {
  TBitmap source(3, 2);
  // The row is in the upper hex digit and the column in the lower, so 0x12 is row 1, column 2.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) source.ScanLine32(y)[x] = TPixel32(0x80000000u + 16 * y + x);
  TBitmap target(4, 3);
  target.Canvas().Draw(2, 1, source);
  EXPECT_EQ(target.ScanLine32(1)[2].ARGB, 0x80000000u);
  EXPECT_EQ(target.ScanLine32(2)[3].ARGB, 0x80000011u);
  EXPECT_EQ(target.ScanLine32(0)[2].ARGB, 0u);
  // Only the source's last pixel, row 1, column 2, lands inside the target, at its top-left.
  target.Canvas().Draw(-2, -1, source);
  EXPECT_EQ(target.ScanLine32(0)[0].ARGB, 0x80000012u);
}

TEST(PlatformBitmap, ResizeClearsPixelsAndKeepsSettings) {
  WhiteBitmap bitmap(4, 4);
  bitmap.Canvas().SetPenWidth(3);
  bitmap.Canvas().MoveTo(0, 1);
  bitmap.Canvas().LineTo(3, 1);
  bitmap.SetSize(5, 3);
  EXPECT_EQ(bitmap.ScanLine32(0)[0].ARGB, 0u);
  EXPECT_EQ(bitmap.Canvas().GetPenWidth(), 3);
  // The new pixels are 0, which Picture would show as '?'. The kept pen of 3 then covers rows 0 to
  // 2, the whole height.
  bitmap.Canvas().SetBrushColor(0xFFFFFF);
  bitmap.Canvas().FillRect(Rect(0, 0, 5, 3));
  bitmap.Canvas().MoveTo(0, 1);
  bitmap.Canvas().LineTo(4, 1);
  EXPECT_EQ(bitmap.Picture(), "#####\n#####\n#####\n");
}

TEST(PlatformBitmap, EmptyBitmapsAndFarCoordinatesDrawNothingOutside) {
  TBitmap empty;
  empty.Canvas().MoveTo(0, 0);
  empty.Canvas().LineTo(10, 10);
  empty.Canvas().RoundRect(0, 0, 5, 5, 2, 2);
  empty.Canvas().FillRect(Rect(0, 0, 5, 5));
  EXPECT_TRUE(empty.Empty());

  TBitmap wide(40000, 1);
  wide.Canvas().MoveTo(0, 0);
  wide.Canvas().LineTo(10, 0);
  // The line passes over pixel 5, which must stay 0: drawing it on a bitmap this wide has no
  // effect.
  EXPECT_EQ(wide.ScanLine32(0)[5].ARGB, 0u);

  WhiteBitmap bitmap(5, 3);
  // The distance between these ends does not fit in an int, so the clipping can't rest on their
  // plain int difference.
  bitmap.Canvas().MoveTo(INT_MIN, 1);
  bitmap.Canvas().LineTo(INT_MAX, 1);
  bitmap.Canvas().SetBrushStyle(TBrushStyle::bsClear);
  bitmap.Canvas().RoundRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, INT_MAX);
  bitmap.Canvas().FillRect(Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX));
  EXPECT_EQ(bitmap.Picture(), ".....\n#####\n.....\n");
}

TEST(PlatformBitmap, TextOutFillsItsCellWithTheBrushUnlessClear) {
  for (TBrushStyle style : {TBrushStyle::bsSolid, TBrushStyle::bsClear}) {
    WhiteBitmap bitmap(60, 30);
    TBitmapCanvas& canvas = bitmap.Canvas();
    canvas.GetFont().SetHeight(-12);
    canvas.GetFont().SetColor(0x000000);
    canvas.SetBrushColor(kRed);
    canvas.SetBrushStyle(style);
    const int w = canvas.TextWidth("10 Hz"), h = canvas.TextHeight("10 Hz");
    ASSERT_GT(w, 12);
    ASSERT_GT(h, 8);
    EXPECT_EQ(canvas.TextWidth(""), 0);
    canvas.TextOut(5, 3, "10 Hz");
    int ink = 0, outside = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 60; ++x) {
        const TPixel32 p = bitmap.ScanLine32(y)[x];
        const bool inCell = x >= 5 && x < 5 + w && y >= 3 && y < 3 + h;
        if (!inCell) outside += p != kWhitePixel;
        // White and the red brush both have R at 255, so a low R marks the black text in either
        // style.
        if (inCell && p.R < 128) ++ink;
      }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(ink, 10);
    EXPECT_EQ(bitmap.ScanLine32(3)[5], style == TBrushStyle::bsSolid ? kRedPixel : kWhitePixel);
  }
}

TEST(PlatformBitmap, AssignCopiesSizeAndPixels) {
  WhiteBitmap source(3, 2);
  source.Canvas().MoveTo(0, 0);
  source.Canvas().LineTo(2, 0);
  // Starting at 1 by 1 shows that Assign takes over the size too.
  WhiteBitmap copy(1, 1);
  copy.Assign(source);
  EXPECT_EQ(copy.Picture(), "###\n...\n");
}

}  // namespace
}  // namespace kiv
