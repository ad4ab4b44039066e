// The EQ graph control: settings, painting, grid, labels and curves.

#include "controls/Kiv_GuiEQGraph.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/Kiv_NumberText.h"
#include "controls/Kiv_GuiCommon.h"
#include "controls/Kiv_GuiPropertyStore.h"
#include "rendering/Kiv_GuiPlatformFont.h"

namespace kiv {

namespace {

// To the nearest integer, ties to even; NaN gives 0 and anything beyond
// +-2^30 is pulled in, so odd axes and curves cannot overflow a coordinate.
int RoundToInt(double Value) {
  // A NaN passes through std::clamp unchanged, and casting it to int is undefined, so it has to be
  // caught first.
  if (std::isnan(Value)) return 0;
  // In the default rounding mode 2.5 gives 2 and 3.5 gives 4. The clamp must come before the cast,
  // and its limit leaves room in an int for the offsets that callers add.
  return static_cast<int>(std::nearbyint(std::clamp(Value, -1073741824.0, 1073741824.0)));
}

// Grid loops stop here whatever the step: more lines than pixels show nothing.
constexpr int kMaxGridLines = 10000;

// The brush style is set each time because DrawSeries can leave the canvas with a clear brush
// after drawing the border.
void Fill(TBitmap& Bitmap, TColor Color) {
  TBitmapCanvas& canvas = Bitmap.Canvas();
  canvas.SetBrushStyle(TBrushStyle::bsSolid);
  canvas.SetBrushColor(Color);
  canvas.FillRect(Rect(0, 0, Bitmap.Width(), Bitmap.Height()));
}

// Uses whatever pen colour and width the caller has set.
void DrawLine(TBitmapCanvas& Canvas, int X1, int Y1, int X2, int Y2) {
  Canvas.MoveTo(X1, Y1);
  Canvas.LineTo(X2, Y2);
}

// Level values from the lower gridline while below Upper, one step apart.
template <typename TVisit>
void ForEachLevel(const TCustomGuiEQGraphYAxis& Axis, TVisit&& Visit) {
  const double step = Axis.GetGranularity();
  // Written as a negation so that a NaN step is refused along with zero and negative ones.
  if (!(step > 0)) return;
  const double first = Axis.GetLowerGridline();
  for (int i = 0; i < kMaxGridLines; ++i) {
    // Each level is computed from the index instead of being added up, so rounding errors do not
    // build up. With levels -15 to 15, a step of 4 and a first gridline of -12, the visits are
    // -12, -8, -4, 0, 4, 8 and 12; 16 ends the loop.
    const double v = first + i * step;
    if (!(v < Axis.GetUpperLevel())) break;
    // Either zero becomes +0.0, so no label is formatted from a negative zero.
    Visit(v == 0 ? 0.0 : v);
  }
}

// Frequencies k * decade (k = 1..9) from Lower while below Upper, starting
// after Lower when it is such a frequency itself. Dark tells how the grid
// pen changes before the line: true after a decade was completed, false
// otherwise, empty for a first line that does not follow Lower.
template <typename TVisit>
void ForEachFrequency(const TCustomGuiEQGraphXAxis& Axis, TVisit&& Visit) {
  const double lower = Axis.GetLowerFrequency();
  // Below 0.1 Hz the power of ten would round to 0 and never grow.
  double decade = std::max(1.0, std::nearbyint(std::pow(10.0, std::trunc(std::log10(std::abs(lower))))));
  // For Lower = 20 the decade is 10 and k is 2. As 2 * 10 equals Lower, the walk starts at 30,
  // goes on to 90, then 100, 200 and so forth; with Upper = 20000 the last visit is 10000.
  double k = std::nearbyint(lower / decade);
  // Returns true when k wraps from 9 to 1, as in the step from 90 to 100. That result becomes Dark
  // for the next line, which is how decade lines get the dark pen.
  const auto advance = [&] {
    k += 1;
    if (k < 10) return false;
    decade *= 10;
    k = 1;
    return true;
  };
  std::optional<bool> dark;
  if (lower == k * decade) dark = advance();
  for (int i = 0; i < kMaxGridLines && k * decade < Axis.GetUpperFrequency(); ++i) {
    Visit(k * decade, static_cast<int>(k), dark);
    dark = advance();
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// TCustomGuiEQGraph

TCustomGuiEQGraph::TCustomGuiEQGraph(TComponent* AOwner)
    : TCustomControl(AOwner),
      FChartColor(GetColor()),
      FFilterSeries(std::make_unique<TGuiEQGraphSeriesCollection>(this)),
      FYAxis(std::make_unique<TGuiEQGraphYAxis>(this)),
      FXAxis(std::make_unique<TGuiEQGraphXAxis>(this)) {
  SetOpaque(true);
  SetTabStop(false);
}

// The curves and axes go while the control is still whole, and tell it
// nothing any more.
TCustomGuiEQGraph::~TCustomGuiEQGraph() {
  Destroying();
  FFilterSeries.reset();
  FXAxis.reset();
  FYAxis.reset();
}

void TCustomGuiEQGraph::Assign(const TPersistent& Source) {
  const auto* graph = dynamic_cast<const TCustomGuiEQGraph*>(&Source);
  // A source of another kind is left to the base class; for a graph the base's Assign is not
  // called, so what is copied is the list below.
  if (!graph) return TCustomControl::Assign(Source);
  if (graph == this) return;
  // The fields are written directly because SetColorChart would drop the colour once AutoColor had
  // been copied as on.
  FAutoColor = graph->FAutoColor;
  FChartColor = graph->FChartColor;
  FBorderColor = graph->FBorderColor;
  FBorderRadius = graph->FBorderRadius;
  FBorderWidth = graph->FBorderWidth;
  FGraphColorDark = graph->FGraphColorDark;
  FGraphColorLight = graph->FGraphColorLight;
  FShowGrid = graph->FShowGrid;
  OnPaint = graph->OnPaint;
  FFilterSeries->Assign(*graph->FFilterSeries);
  FXAxis->Assign(*graph->FXAxis);
  FYAxis->Assign(*graph->FYAxis);
  ChartChanged();
}

void TCustomGuiEQGraph::SetAutoColor(bool Value) {
  StoreProperty(FAutoColor, Value, [this] { AutoColorChanged(); });
}

void TCustomGuiEQGraph::AutoColorChanged() {
  // Switching AutoColor off asks for no redraw.
  if (FAutoColor) ChartChanged();
}

void TCustomGuiEQGraph::SetColorChart(TColor Value) {
  if (FAutoColor) return;
  StoreProperty(FChartColor, Value, [this] { ColorChartChanged(); });
}

void TCustomGuiEQGraph::SetBorderColor(TColor Value) {
  StoreProperty(FBorderColor, Value, [this] { BorderColorChanged(); });
}

void TCustomGuiEQGraph::SetBorderRadius(int Value) {
  StoreProperty(FBorderRadius, Value, [this] { BorderRadiusChanged(); });
}

void TCustomGuiEQGraph::SetBorderWidth(int Value) {
  StoreProperty(FBorderWidth, Value, [this] { BorderWidthChanged(); });
}

void TCustomGuiEQGraph::SetGraphColorDark(TColor Value) {
  StoreProperty(FGraphColorDark, Value, [this] { GraphColorDarkChanged(); });
}

void TCustomGuiEQGraph::SetGraphColorLight(TColor Value) {
  StoreProperty(FGraphColorLight, Value, [this] { GraphColorLightChanged(); });
}

void TCustomGuiEQGraph::SetShowGrid(bool Value) {
  StoreProperty(FShowGrid, Value, [this] { ShowGridChanged(); });
}

// ---------------------------------------------------------------------------
// TGuiEQGraph

TGuiEQGraph::TGuiEQGraph(TComponent* AOwner) : TCustomGuiEQGraph(AOwner) {
  FBuffer.Canvas().SetBrushColor(GetColor());
  // Labels are measured and drawn in the canvas's font, which the oversampled bitmap also starts
  // from. It is therefore set here and again in FontChanged.
  FBuffer.Canvas().SetFont(GetFont());
}

void TGuiEQGraph::Assign(const TPersistent& Source) {
  TCustomGuiEQGraph::Assign(Source);
  const auto* graph = dynamic_cast<const TGuiEQGraph*>(&Source);
  if (!graph || graph == this) return;
  FAntiAlias = graph->FAntiAlias;
  // The factor has to be copied along with FAntiAlias, since AntiAliasChanged, which derives it,
  // does not run here.
  FOSFactor = graph->FOSFactor;
  FTransparent = graph->FTransparent;
  FBuffer.Assign(graph->FBuffer);
  ChartChanged();
}

void TGuiEQGraph::ChartChanged() {
  // Paint clears this flag, so several changes between two paints cost one redraw.
  FChartChanged = true;
  TCustomGuiEQGraph::ChartChanged();
}

void TGuiEQGraph::SetAntiAlias(TGuiAntiAlias Value) {
  StoreProperty(FAntiAlias, Value, [this] { AntiAliasChanged(); });
}

void TGuiEQGraph::AntiAliasChanged() {
  // Indexed by the enumerator, so the order must match TGuiAntiAlias. Each factor above 1 must
  // also be one that UpsampleBitmap and DownsampleBitmap accept, otherwise they throw.
  static constexpr int kFactors[] = {1, 2, 3, 4, 8, 16};
  FOSFactor = kFactors[static_cast<int>(FAntiAlias)];
  ChartChanged();
}

void TGuiEQGraph::SetTransparent(bool Value) {
  StoreProperty(FTransparent, Value, [this] { TransparentChanged(); });
}

void TGuiEQGraph::Loaded() {
  TCustomGuiEQGraph::Loaded();
  Resize();
}

void TGuiEQGraph::Paint() {
  // With an empty buffer the flag stays set, so the redraw happens at the first paint after the
  // buffer has a size.
  if (!FBuffer.Empty()) {
    if (FChartChanged) {
      // Cleared before the redraw so that a ChartChanged called by a gain handler meanwhile is
      // kept for the next paint. If a handler throws, the flag stays cleared and later paints copy
      // the buffer as it is.
      FChartChanged = false;
      RedrawBuffer();
    }
    FBuffer.PaintTo(GetCanvas(), 0, 0);
  }
  TCustomGuiEQGraph::Paint();
  // The handler draws on the control's canvas and not into the buffer, so it must run at every
  // paint, even when no redraw was due.
  if (OnPaint) OnPaint(this);
}

void TGuiEQGraph::Resize() {
  TCustomGuiEQGraph::Resize();
  FBuffer.SetSize(GetWidth(), GetHeight());
  FBuffer.Canvas().SetBrushColor(GetColor());
  ChartChanged();
}

// The labels are drawn in the font: they follow it at the next paint.
void TGuiEQGraph::FontChanged() {
  TCustomGuiEQGraph::FontChanged();
  FBuffer.Canvas().SetFont(GetFont());
  ChartChanged();
}

// Layers go down in the order background, grid, curves and border. At factor 1 they are drawn
// straight into the buffer, otherwise into a larger temporary bitmap that is then reduced.
void TGuiEQGraph::RedrawBuffer() {
  if (GetWidth() < 1 || GetHeight() < 1) return;
  if (FOSFactor == 1) {
    if (FTransparent) {
      // Where the parent paints nothing the buffer is as empty as the
      // oversampled bitmap below, not the last picture.
      FBuffer.PixelMap().Clear();
      DrawParentBackground(FBuffer);
    } else {
      Fill(FBuffer, FChartColor);
    }
    if (FShowGrid) DrawGrid(FBuffer);
    DrawSeries(FBuffer);
    return;
  }
  // A size beyond int is refused by the bitmap as too large.
  const auto scaled = [this](int Size) {
    // The product is formed in 64 bits: 200000000 * 16 would already overflow an int.
    return static_cast<int>(std::min<std::int64_t>(std::int64_t{Size} * FOSFactor, INT_MAX));
  };
  TBitmap oversampled(scaled(FBuffer.Width()), scaled(FBuffer.Height()));
  TFont& font = oversampled.Canvas().GetFont();
  font.Assign(FBuffer.Canvas().GetFont());
  // Must follow Assign, which would overwrite the size. A size of 12 becomes 48 at factor 4 and is
  // back at its normal scale after the averaging.
  font.SetSize(font.Size() * FOSFactor);
  if (FTransparent) {
    // The parent's picture fills just the control-size corner, which the upsampling then spreads
    // over the whole bitmap. Averaging a block of equal pixels gives the same pixel back, so the
    // background comes through unchanged wherever nothing is drawn on it.
    DrawParentImage(*this, oversampled);
    UpsampleBitmap(oversampled, FOSFactor);
  } else {
    Fill(oversampled, FChartColor);
  }
  if (FShowGrid) DrawGrid(oversampled);
  DrawSeries(oversampled);
  DownsampleBitmap(oversampled, FOSFactor);
  // The reduced picture is the top-left corner of the large bitmap; the rest falls outside the
  // buffer.
  FBuffer.Canvas().Draw(0, 0, oversampled);
}

// The platform paints the parent's picture with the window-less controls
// beneath, as with anti-aliasing.
void TGuiEQGraph::DrawParentBackground(TBitmap& Bitmap) { DrawParentImage(*this, Bitmap); }

// ---------------------------------------------------------------------------
// Grid

struct TGuiEQGraph::TGridArea {
  TRect R;  // the bitmap shrunk by the oversampling factor
  int W;    // its width
  int O;    // the oversampling factor
  double Lower, Range;

  // The row of level V; empty for an axis without range.
  std::optional<int> Row(double V) const {
    // Without this check a level axis whose ends are equal would divide by zero.
    if (Range == 0) return std::nullopt;
    // Rows grow downwards, so the share is taken off the bottom. With rows 1 to 119 and levels -15
    // to 15, level 0 gives 119 - 59 = 60.
    return R.Bottom - RoundToInt((V - Lower) / Range * (R.Bottom - R.Top));
  }
};

void TGuiEQGraph::DrawGrid(TBitmap& Bitmap) { DrawGrid(Bitmap.Canvas(), Bitmap.Width(), Bitmap.Height()); }

void TGuiEQGraph::DrawGrid(TBitmapCanvas& Canvas, int Width, int Height) {
  const int o = FOSFactor;
  // Leaves one final pixel free on each side: a 1040 pixel wide bitmap at factor 4 has its grid
  // from 4 to 1036.
  const TRect r = Rect(o, o, Width - o, Height - o);
  const TGridArea area{r, r.Right - r.Left, o, GetYAxis().GetLowerLevel(), GetYAxis().GetRange()};
  Canvas.SetBrushColor(FChartColor);
  Canvas.SetBrushStyle(TBrushStyle::bsSolid);
  Canvas.SetPenWidth(o);
  // Later steps paint over earlier ones: light level lines, frequency lines, the dark 0 dB line,
  // then the labels on top.
  DrawLevelLines(Canvas, area);
  DrawFrequencyLines(Canvas, area);
  if (const auto y = area.Row(0)) {
    Canvas.SetPenColor(FGraphColorDark);
    DrawLine(Canvas, r.Left, *y, r.Right, *y);
  }
  DrawFrequencyLabels(Canvas, area);
  DrawLevelLabels(Canvas, area);
}

void TGuiEQGraph::DrawLevelLines(TBitmapCanvas& Canvas, const TGridArea& Area) {
  // Guards the unchecked dereference of Row below, which is empty for a zero range.
  if (Area.Range == 0) return;
  Canvas.SetPenColor(FGraphColorLight);
  ForEachLevel(GetYAxis(), [&](double V) {
    // DrawGrid draws this line itself, later and in the dark colour.
    if (V == 0) return;
    const int y = *Area.Row(V);
    DrawLine(Canvas, Area.R.Left, y, Area.R.Right, y);
  });
}

void TGuiEQGraph::DrawFrequencyLines(TBitmapCanvas& Canvas, const TGridArea& Area) {
  ForEachFrequency(GetXAxis(), [&](double F, int, std::optional<bool> Dark) {
    // An empty Dark keeps the pen from the step before, which is the light one after
    // DrawLevelLines has set it.
    if (Dark) Canvas.SetPenColor(*Dark ? FGraphColorDark : FGraphColorLight);
    // From 20 Hz to 20 kHz, 200 Hz lies at a third of the axis; with W = 258 and Left = 1 that is
    // column 87.
    const int x = RoundToInt(GetXAxis().LogarithmicFrequencyToLinear(F) * Area.W + Area.R.Left);
    DrawLine(Canvas, x, Area.R.Top, x, Area.R.Bottom);
  });
}

void TGuiEQGraph::DrawFrequencyLabels(TBitmapCanvas& Canvas, const TGridArea& Area) {
  const TCustomGuiEQGraphXAxis& axis = GetXAxis();
  const TXAxisLabelPosition position = axis.GetLabelPosition();
  if (position != TXAxisLabelPosition::xlpTop && position != TXAxisLabelPosition::xlpBottom) return;
  struct TLabel {
    std::string Text;
    int X, Width, K;
  };
  std::vector<TLabel> labels;
  // Candidates are collected first because the automatic choice needs all their positions and
  // widths before the first one is drawn.
  ForEachFrequency(axis, [&](double F, int K, std::optional<bool>) {
    if (K != 1 && K != 2 && K != 5) return;
    std::string text = FormatGeneral(F, 5, 0);
    if (axis.GetUnitPosition() == TUnitPosition::upValue) text += " Hz";
    const int width = Canvas.TextWidth(text);
    // Centres the text on its grid line.
    const int x = RoundToInt(axis.LogarithmicFrequencyToLinear(F) * Area.W + Area.R.Left) - width / 2;
    labels.push_back({std::move(text), x, width, K});
  });
  // Under xlfAuto one pair of neighbours closer than one final pixel is enough to fall back to
  // decades. At factor 1 a label at X = 10 with width 20 needs the next one at 31 or later.
  bool decadesOnly = axis.GetLabelFrequency() == TXAxisLabelFrequency::xlfDecade;
  if (axis.GetLabelFrequency() == TXAxisLabelFrequency::xlfAuto) {
    // Third decades when no two labels touch.
    for (std::size_t i = 1; i < labels.size(); ++i)
      if (labels[i - 1].X + labels[i - 1].Width + Area.O > labels[i].X) decadesOnly = true;
  }
  // Halved before scaling, so the inset is a whole number of final pixels: a border width of 3
  // gives 1 at factor 1 and 4 at factor 4.
  const int inset = (FBorderWidth / 2) * Area.O;
  for (const TLabel& label : labels) {
    if (decadesOnly && label.K != 1) continue;
    const int y = position == TXAxisLabelPosition::xlpTop ? Area.R.Top + inset
                                                          : Area.R.Bottom - Canvas.TextHeight(label.Text) - inset;
    Canvas.TextOut(label.X, y, label.Text);
  }
}

void TGuiEQGraph::DrawLevelLabels(TBitmapCanvas& Canvas, const TGridArea& Area) {
  const TCustomGuiEQGraphYAxis& axis = GetYAxis();
  const TYAxisLabelPosition position = axis.GetLabelPosition();
  if (position != TYAxisLabelPosition::ylpLeft && position != TYAxisLabelPosition::ylpRight) return;
  // Row is dereferenced below without a check, so an axis without range must stop here.
  if (Area.Range == 0) return;
  const int inset = (FBorderWidth / 2) * Area.O;
  ForEachLevel(axis, [&](double V) {
    // Zero and positive levels get a plus sign here; negative ones bring their own from the number
    // formatting.
    std::string text = (V >= 0 ? "+" : "") + FormatGeneral(V, 5, 0);
    if (axis.GetUnitPosition() == TUnitPosition::upValue) text += " dB";
    const int y = *Area.Row(V) - Canvas.TextHeight(text) / 2;
    const int x =
        position == TYAxisLabelPosition::ylpLeft ? Area.R.Left + inset : Area.R.Right - inset - Canvas.TextWidth(text);
    Canvas.TextOut(x, y, text);
  });
}

// ---------------------------------------------------------------------------
// Curves and border

void TGuiEQGraph::DrawSeries(TBitmap& Bitmap) { DrawSeries(Bitmap.Canvas(), Bitmap.Width(), Bitmap.Height()); }

void TGuiEQGraph::DrawSeries(TBitmapCanvas& Canvas, int Width, int Height) {
  const int o = FOSFactor, bw = o * FBorderWidth;
  const TCustomGuiEQGraphYAxis& levels = GetYAxis();
  const TCustomGuiEQGraphXAxis& frequencies = GetXAxis();
  // Read once before any handler runs, so a handler that changes the level axis cannot bend a
  // curve halfway through.
  const double lower = levels.GetLowerLevel(), range = levels.GetRange();
  const auto row = [&](float Gain) {
    // Share 0 is the bottom and 1 the top, within the height less the border. With a height of
    // 120, a border of 1 and levels -15 to 15, a gain of 0 gives 59.5, rounded to row 60.
    const double share = range == 0 ? 0.5 : (Gain - lower) / range;
    return RoundToInt((Height - bw) * (1 - share) + bw / 2);
  };
  // A bitmap no wider than both margins would make the divisor zero or negative. The step is then
  // 0 and goes unused, as the column loop below has nothing to run over.
  const float step = Width > 2 * o ? 1.0f / static_cast<float>(Width - 2 * o) : 0.0f;
  for (int i = 0; i < GetFilterSeries().Count(); ++i) {
    const TGuiEQGraphSeriesCollectionItem& curve = *GetFilterSeries().Items(i);
    Canvas.SetPenColor(curve.GetColor());
    Canvas.SetPenWidth(curve.GetLineWidth() * o);
    if (!curve.OnGetFilterGain) continue;
    const TGetFilterGainEvent gain = curve.OnGetFilterGain;  // the handler may change the curve
    // The first point takes the lower frequency itself, the loop the columns after it. At factor 4
    // a control 260 pixels wide has 1040 columns less 8 of margin, so the handler is called 1032
    // times per curve.
    Canvas.MoveTo(o, row(gain(this, frequencies.GetLowerFrequency())));
    for (int x = o + 1; x < Width - o; ++x) {
      const float f = static_cast<float>(frequencies.LinearToLogarithmicFrequency(static_cast<float>(x - o) * step));
      Canvas.LineTo(x, row(gain(this, f)));
    }
  }
  if (FBorderWidth <= 0) return;
  Canvas.SetPenColor(FBorderColor);
  Canvas.SetPenWidth(bw);
  // A filled rectangle would cover the grid and the curves already drawn.
  Canvas.SetBrushStyle(TBrushStyle::bsClear);
  // The pen is centred on the outline, so moving it in by half the border width keeps the border
  // inside the bitmap.
  Canvas.RoundRect(bw / 2, bw / 2, Width - bw / 2, Height - bw / 2, o * FBorderRadius, o * FBorderRadius);
}

}  // namespace kiv
