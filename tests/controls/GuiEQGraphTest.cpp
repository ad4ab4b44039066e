/*
 * Checks the geometry of the graph's drawing by handing DrawGrid and DrawSeries a canvas that
 * records calls and produces no pixels. The fixture sets up a known level axis and colours, a test
 * adjusts the graph and calls one of the two methods, and the recorded lines, texts and rounded
 * rectangles are compared with computed coordinates. Sizes are passed in oversampled pixels, so a
 * test for 4x multiplies the width and height itself. Text has fixed measures, which makes label
 * positions predictable on any machine.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "controls/Kiv_GuiEQGraph.h"
#include "rendering/Kiv_GuiPlatformFont.h"

namespace kiv {
namespace {

// Records what is drawn; text is 6 pixels a character and 10 high.
class TRecordingCanvas : public TBitmapCanvas {
 public:
  // One LineTo, with the pen as it was at that moment, since the graph changes colour and width
  // between lines.
  struct TLine {
    int X1, Y1, X2, Y2;
    TColor Color;
    int Width;
  };
  struct TText {
    int X, Y;
    std::string Text;
  };
  struct TRoundRect {
    int X1, Y1, X2, Y2, Corner;
    TColor Color;
    int Width;
    TBrushStyle Brush;
  };

  TColor GetBrushColor() const override { return FBrushColor; }
  void SetBrushColor(TColor Value) override { FBrushColor = Value; }
  TBrushStyle GetBrushStyle() const override { return FBrushStyle; }
  void SetBrushStyle(TBrushStyle Value) override { FBrushStyle = Value; }
  TColor GetPenColor() const override { return FPenColor; }
  void SetPenColor(TColor Value) override { FPenColor = Value; }
  int GetPenWidth() const override { return FPenWidth; }
  void SetPenWidth(int Value) override { FPenWidth = Value; }
  TPoint GetPenPos() const override { return FPos; }
  void MoveTo(int X, int Y) override {
    FPos = {X, Y};
    Moves.push_back(FPos);
  }
  // Draws from the current position and then moves there, so a curve is one MoveTo followed by a
  // chain of LineTo calls.
  void LineTo(int X, int Y) override {
    Lines.push_back({FPos.X, FPos.Y, X, Y, FPenColor, FPenWidth});
    FPos = {X, Y};
  }
  void FillRect(const TRect&) override {}
  // Records the brush style too, because a solid brush would paint over the chart inside the
  // border.
  void RoundRect(int X1, int Y1, int X2, int Y2, int CornerWidth, int CornerHeight) override {
    EXPECT_EQ(CornerWidth, CornerHeight);
    RoundRects.push_back({X1, Y1, X2, Y2, CornerWidth, FPenColor, FPenWidth, FBrushStyle});
  }
  void Draw(int, int, const TBitmap&) override {}
  TFont& GetFont() override { return FFont; }
  void SetFont(const TFont& Value) override { FFont.Assign(Value); }
  void TextOut(int X, int Y, std::string_view Text) override {
    // Text is drawn on the brush colour, so each label has to be written with the chart's colour
    // as background. A test sets the expected value before any text is drawn.
    EXPECT_EQ(FBrushColor, ExpectedTextBrush);
    Texts.push_back({X, Y, std::string(Text)});
  }
  // "100 Hz" is thus 36 wide, whatever the font.
  int TextWidth(std::string_view Text) override { return 6 * static_cast<int>(Text.size()); }
  int TextHeight(std::string_view) override { return 10; }
  void Flush() override {}

  std::vector<TPoint> Moves;
  std::vector<TLine> Lines;
  std::vector<TText> Texts;
  std::vector<TRoundRect> RoundRects;
  TColor ExpectedTextBrush = 0;

  // Selects by coordinates alone, so a flat curve would count as well; the tests use it on
  // canvases that have received just the grid.
  std::vector<TLine> Horizontal() const {
    return Where([](const TLine& L) { return L.Y1 == L.Y2; });
  }
  std::vector<TLine> Vertical() const {
    return Where([](const TLine& L) { return L.X1 == L.X2; });
  }
  std::vector<std::string> TextsOnly() const {
    std::vector<std::string> texts;
    for (const TText& t : Texts) texts.push_back(t.Text);
    return texts;
  }

 private:
  // Keeps the order of drawing, which lets tests address lines by index.
  template <typename TTest>
  std::vector<TLine> Where(TTest&& Test) const {
    std::vector<TLine> lines;
    for (const TLine& l : Lines)
      if (Test(l)) lines.push_back(l);
    return lines;
  }

  TColor FBrushColor = 0xFFFFFF, FPenColor = 0;
  TBrushStyle FBrushStyle = TBrushStyle::bsSolid;
  int FPenWidth = 1;
  TPoint FPos;
  TFont FFont;
};

// Makes the inherited drawing methods callable from the tests.
class TTestGraph : public TGuiEQGraph {
 public:
  using TGuiEQGraph::DrawGrid;
  using TGuiEQGraph::DrawSeries;
  using TGuiEQGraph::TGuiEQGraph;
};

constexpr TColor kLight = 0x5F3D29, kDark = 0x202020, kChart = 0xDEDEDE;

// A graph with the editor's level axis: -18..18 dB, four grid lines.
struct GraphFixture : ::testing::Test {
  TTestGraph Graph{nullptr};
  TRecordingCanvas Canvas;
  std::vector<float> Frequencies;

  GraphFixture() {
    Graph.GetYAxis().SetLowerLevel(-18);
    Graph.GetYAxis().SetUpperLevel(18);
    // 36 / 4 = 9 gives a grid step of 10, so the lines fall at -10, 0 and 10.
    Graph.GetYAxis().SetMaximumGridLines(4);
    Graph.SetGraphColorLight(kLight);
    Graph.SetGraphColorDark(kDark);
    Graph.SetColorChart(kChart);
    Canvas.ExpectedTextBrush = kChart;
  }
  // One curve at a constant level, recording the frequencies asked for.
  TGuiEQGraphSeriesCollectionItem& AddCurve(float Level) {
    auto* curve = Graph.GetFilterSeries().Add();
    // The handler keeps a reference to the fixture and appends on each request, so Frequencies
    // lists the columns from left to right.
    curve->OnGetFilterGain = [this, Level](TComponent* Sender, float Frequency) {
      EXPECT_EQ(Sender, &Graph);
      Frequencies.push_back(Frequency);
      return Level;
    };
    return *curve;
  }
};

TEST_F(GraphFixture, CurveAt4xMovesToColumn4AndDrawsToColumn1035) {
  Graph.SetAntiAlias(TGuiAntiAlias::gaaLinear4x);
  AddCurve(0).SetColor(0xFAA505);
  Graph.DrawSeries(Canvas, 4 * 260, 4 * 120);
  // The columns run from 4 to 1035, one whole pixel in from either side: 1040 - 8 = 1032 requests.
  // The first column takes the MoveTo and the other 1031 a LineTo.
  ASSERT_EQ(Frequencies.size(), 1032u);
  ASSERT_EQ(Canvas.Moves.size(), 1u);
  EXPECT_EQ(Canvas.Moves[0].X, 4);
  ASSERT_EQ(Canvas.Lines.size(), 1031u);
  for (std::size_t i = 0; i < Canvas.Lines.size(); ++i) {
    EXPECT_EQ(Canvas.Lines[i].X2, static_cast<int>(5 + i));
    // The initial line width of 2 times the factor of 4.
    EXPECT_EQ(Canvas.Lines[i].Width, 8);
    EXPECT_EQ(Canvas.Lines[i].Color, 0xFAA505);
  }
  EXPECT_EQ(Frequencies.front(), 20);
  for (std::size_t i = 1; i < Frequencies.size(); ++i) EXPECT_GT(Frequencies[i], Frequencies[i - 1]);
  // The first column stands for the lower limit exactly, while the last stays one step short of
  // the upper one: 20 * 1000^(1031 / 1032) is about 19867.
  EXPECT_LT(Frequencies.back(), 20000);
  EXPECT_GT(Frequencies.back(), 19800);
}

TEST_F(GraphFixture, LevelMapSpansTheHeightInsideTheBorder) {
  // The map is inset by half the scaled border: 1 * 4 / 2 = 2 rows leaves 2 to 478 of 480, and a
  // border of 2 without oversampling leaves 1 to 119. Levels beyond the axis are not clamped: 36
  // dB lands at -60, above the bitmap.
  const struct {
    int BorderWidth, Factor;
    float Level;
    int Row;
  } cases[] = {
      {0, 1, 18, 0}, {0, 1, -18, 120}, {0, 1, 0, 60}, {0, 1, 36, -60},
      {1, 4, 18, 2}, {1, 4, -18, 478}, {2, 1, 18, 1}, {2, 1, -18, 119},
  };
  for (const auto& c : cases) {
    TTestGraph graph(nullptr);
    graph.GetYAxis().SetLowerLevel(-18);
    graph.GetYAxis().SetUpperLevel(18);
    graph.SetBorderWidth(c.BorderWidth);
    graph.SetAntiAlias(c.Factor == 4 ? TGuiAntiAlias::gaaLinear4x : TGuiAntiAlias::gaaNone);
    graph.GetFilterSeries().Add()->OnGetFilterGain = [&](TComponent*, float) { return c.Level; };
    TRecordingCanvas canvas;
    graph.DrawSeries(canvas, 260 * c.Factor, 120 * c.Factor);
    ASSERT_FALSE(canvas.Moves.empty());
    EXPECT_EQ(canvas.Moves[0].Y, c.Row) << "border " << c.BorderWidth << " level " << c.Level;
    // The last point sits on the same row as the first, as the level is constant.
    EXPECT_EQ(canvas.Lines.back().Y2, c.Row);
  }
}

TEST_F(GraphFixture, BorderIsARoundedRectangleInsideTheBitmap) {
  Graph.SetAntiAlias(TGuiAntiAlias::gaaLinear4x);
  Graph.SetBorderRadius(3);
  Graph.SetBorderColor(0xC0C0C0);
  Graph.DrawSeries(Canvas, 1040, 480);
  ASSERT_EQ(Canvas.RoundRects.size(), 1u);
  const auto& r = Canvas.RoundRects[0];
  // The pen is 4 wide and centred on its path, so an inset of 2 keeps its outer edge on the edge
  // of 1040 by 480. The radius scales as well: 3 * 4 = 12.
  EXPECT_EQ((std::vector<int>{r.X1, r.Y1, r.X2, r.Y2, r.Corner, r.Width}), (std::vector<int>{2, 2, 1038, 478, 12, 4}));
  EXPECT_EQ(r.Color, 0xC0C0C0);
  EXPECT_EQ(r.Brush, TBrushStyle::bsClear);

  TRecordingCanvas none;
  Graph.SetBorderWidth(0);
  AddCurve(0);  // a curve alone
  Graph.DrawSeries(none, 1040, 480);
  EXPECT_TRUE(none.RoundRects.empty());
  EXPECT_EQ(none.Lines.size(), 1031u);
}

TEST_F(GraphFixture, CurveWithoutHandlerDrawsNothing) {
  Graph.GetFilterSeries().Add();
  Graph.SetBorderWidth(0);
  Graph.DrawSeries(Canvas, 260, 120);
  EXPECT_TRUE(Canvas.Lines.empty());
  EXPECT_TRUE(Canvas.Moves.empty());
}

TEST_F(GraphFixture, GridHasLevelLinesAtTheStepAndDarkZeroAndDecadeLines) {
  EXPECT_EQ(Graph.GetYAxis().GetGranularity(), 10);
  EXPECT_EQ(Graph.GetYAxis().GetLowerGridline(), -10);
  Graph.DrawGrid(Canvas, 260, 120);
  // Area 1..259 x 1..119: level v at row 119 - Round((v + 18) / 36 * 118).
  const auto horizontal = Canvas.Horizontal();
  // Zero is left out of the run of stepped lines and drawn once, last, in the dark colour;
  // otherwise there would be four lines. For -10: 8 / 36 * 118 rounds to 26, and 119 - 26 = 93.
  ASSERT_EQ(horizontal.size(), 3u);
  EXPECT_EQ(horizontal[0].Y1, 93);  // -10 dB
  EXPECT_EQ(horizontal[1].Y1, 27);  // +10 dB
  EXPECT_EQ(horizontal[2].Y1, 60);  // 0 dB
  EXPECT_EQ(horizontal[0].Color, kLight);
  EXPECT_EQ(horizontal[1].Color, kLight);
  EXPECT_EQ(horizontal[2].Color, kDark);
  for (const auto& line : horizontal) {
    EXPECT_EQ(line.X1, 1);
    EXPECT_EQ(line.X2, 259);
  }

  std::vector<double> expected;
  // The axis ends at 20 and 20000 get no line, so the list starts at 30 and stops at 10000, with
  // 26 lines in all.
  for (double decade : {10.0, 100.0, 1000.0})
    for (int k = decade == 10 ? 3 : 1; k <= 9; ++k) expected.push_back(k * decade);
  expected.push_back(10000);
  const auto vertical = Canvas.Vertical();
  ASSERT_EQ(vertical.size(), expected.size());
  for (std::size_t i = 0; i < vertical.size(); ++i) {
    const double f = expected[i];
    // For 100 Hz: log2(5) / log2(1000) = 0.233, times 258 plus 1 gives column 61.
    EXPECT_EQ(vertical[i].X1, std::lround(std::log2(f / 20) / std::log2(1000.0) * 258 + 1)) << f;
    EXPECT_EQ(vertical[i].Y1, 1);
    EXPECT_EQ(vertical[i].Y2, 119);
    const bool decade = f == 100 || f == 1000 || f == 10000;
    EXPECT_EQ(vertical[i].Color, decade ? kDark : kLight) << f;
  }
  // Labels are off until a label position is chosen.
  EXPECT_TRUE(Canvas.Texts.empty());
}

TEST_F(GraphFixture, GridPenScalesWithTheOversampling) {
  Graph.SetAntiAlias(TGuiAntiAlias::gaaLinear4x);
  Graph.DrawGrid(Canvas, 1040, 480);
  for (const auto& line : Canvas.Lines) EXPECT_EQ(line.Width, 4);
  // The area is inset by one whole pixel, four columns at this factor: 4 to 1036 of 1040.
  EXPECT_EQ(Canvas.Horizontal().front().X1, 4);
  EXPECT_EQ(Canvas.Horizontal().front().X2, 1036);
}

TEST_F(GraphFixture, FrequencyLabelsFollowTheLabelFrequency) {
  Graph.GetXAxis().SetLabelPosition(TXAxisLabelPosition::xlpBottom);
  Graph.GetXAxis().SetLabelFrequency(TXAxisLabelFrequency::xlfThirdDecade);
  Graph.DrawGrid(Canvas, 260, 120);
  // Third decades are 1, 2 and 5 times a power of ten. 20 and 20000 would qualify too, but as ends
  // of the axis they have no label.
  EXPECT_EQ(Canvas.TextsOnly(), (std::vector<std::string>{"50 Hz", "100 Hz", "200 Hz", "500 Hz", "1000 Hz", "2000 Hz",
                                                          "5000 Hz", "10000 Hz"}));
  // Centred on its line, above the bottom of the area.
  const TRecordingCanvas::TText& hundred = Canvas.Texts[1];
  // Column 61 less half of the 36 pixels that "100 Hz" takes.
  EXPECT_EQ(hundred.X, 61 - 18);
  EXPECT_EQ(hundred.Y, 119 - 10);

  TRecordingCanvas decades;
  decades.ExpectedTextBrush = kChart;
  Graph.GetXAxis().SetLabelFrequency(TXAxisLabelFrequency::xlfDecade);
  Graph.GetXAxis().SetLabelPosition(TXAxisLabelPosition::xlpTop);
  Graph.GetXAxis().SetUnitPosition(TUnitPosition::upSide);
  Graph.SetBorderWidth(4);
  Graph.DrawGrid(decades, 260, 120);
  // With the unit position at the side, the numbers stand without "Hz".
  EXPECT_EQ(decades.TextsOnly(), (std::vector<std::string>{"100", "1000", "10000"}));
  EXPECT_EQ(decades.Texts[0].Y, 1 + 2);
}

TEST_F(GraphFixture, AutomaticLabelFrequencyTakesThirdDecadesWhereTheyFit) {
  Graph.GetXAxis().SetLabelPosition(TXAxisLabelPosition::xlpBottom);
  Graph.GetXAxis().SetLabelFrequency(TXAxisLabelFrequency::xlfAuto);
  Graph.DrawGrid(Canvas, 260, 120);
  // The step from 1 to 2 in a decade is 0.301 of it, about 26 pixels at this width and less than a
  // 36-pixel label. At a width of 2000 it is about 200, so the third decades fit.
  EXPECT_EQ(Canvas.TextsOnly(), (std::vector<std::string>{"100 Hz", "1000 Hz", "10000 Hz"}));
  TRecordingCanvas wide;
  wide.ExpectedTextBrush = kChart;
  Graph.DrawGrid(wide, 2000, 120);
  EXPECT_EQ(wide.Texts.size(), 8u);
}

TEST_F(GraphFixture, LevelLabelsCarrySignAndUnit) {
  Graph.GetYAxis().SetLabelPosition(TYAxisLabelPosition::ylpLeft);
  Graph.DrawGrid(Canvas, 260, 120);
  // Labels come in ascending order, unlike the lines, where zero is drawn last. Zero carries a
  // plus sign.
  EXPECT_EQ(Canvas.TextsOnly(), (std::vector<std::string>{"-10 dB", "+0 dB", "+10 dB"}));
  EXPECT_EQ(Canvas.Texts[1].X, 1);
  // Centred on the 0 dB line at row 60 by half the text height.
  EXPECT_EQ(Canvas.Texts[1].Y, 60 - 5);

  TRecordingCanvas right;
  right.ExpectedTextBrush = kChart;
  Graph.GetYAxis().SetLabelPosition(TYAxisLabelPosition::ylpRight);
  Graph.GetYAxis().SetUnitPosition(TUnitPosition::upSide);
  Graph.DrawGrid(right, 260, 120);
  EXPECT_EQ(right.TextsOnly(), (std::vector<std::string>{"-10", "+0", "+10"}));
  // Right-aligned: "-10" is 18 wide and ends at the area's edge, 259.
  EXPECT_EQ(right.Texts[0].X, 259 - 18);
}

TEST_F(GraphFixture, LevelAxisWithoutRangeDrawsNoLevelLinesAndCurvesInTheMiddle) {
  Graph.GetYAxis().SetLowerLevel(6);
  // The range passes through 6 to 18 before it closes to zero, and from then on no spacing or
  // position can be derived by division.
  Graph.GetYAxis().SetUpperLevel(6);
  Graph.GetYAxis().SetLabelPosition(TYAxisLabelPosition::ylpLeft);
  Graph.DrawGrid(Canvas, 260, 120);
  EXPECT_TRUE(Canvas.Horizontal().empty());
  EXPECT_TRUE(Canvas.Texts.empty());
  AddCurve(6);
  Graph.SetBorderWidth(0);
  TRecordingCanvas curve;
  Graph.DrawSeries(curve, 260, 120);
  // With an empty range the curve falls back to half the height.
  EXPECT_EQ(curve.Moves[0].Y, 60);
}

TEST_F(GraphFixture, OddAxesStayBounded) {
  Graph.GetYAxis().SetAutoGranularity(false);
  // Taken literally, this step would mean 36 million lines over 36 dB. The limit below checks that
  // the grid loop is cut off or skipped.
  Graph.GetYAxis().SetGranularity(1e-6f);
  Graph.GetXAxis().SetLowerFrequency(0.001f);
  // The frequency axis now spans 33 decades, about 300 lines at nine a decade.
  Graph.GetXAxis().SetUpperFrequency(1e30f);
  Graph.GetXAxis().SetLabelPosition(TXAxisLabelPosition::xlpTop);
  Graph.DrawGrid(Canvas, 260, 120);
  EXPECT_LE(Canvas.Lines.size(), 30000u);
  // A gain that is not a number has no row. The test only asks that drawing returns normally, and
  // sets no expectation on the lines.
  AddCurve(NAN);
  Graph.DrawSeries(Canvas, 260, 120);
}

}  // namespace
}  // namespace kiv
