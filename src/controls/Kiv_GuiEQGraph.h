#pragma once
// A frequency-response graph: a logarithmic frequency axis, a linear level
// axis in dB, an optional grid with labels, a border with rounded corners
// and any number of curves, each asked point by point for its gain.
//
//   auto* graph = new TGuiEQGraph(&form);
//   graph->SetParent(&form);
//   graph->SetBounds(523, 58, 260, 120);
//   graph->GetYAxis().SetLowerLevel(-18);
//   graph->GetYAxis().SetUpperLevel(18);
//   graph->SetAntiAlias(TGuiAntiAlias::gaaLinear4x);
//   auto* curve = graph->GetFilterSeries().Add();
//   curve->OnGetFilterGain = [&](TComponent*, float Frequency) { return GainAt(Frequency); };
//   ...
//   graph->ChartChanged();   // after the curve's data changed
//
// The graph draws into its own buffer (the control's size) and redraws it
// only at the first paint after ChartChanged; other paints copy it. With
// anti-aliasing it draws at OSFactor times the size and averages the blocks
// (Kiv_GuiCommon); all pen widths, fonts and borders then scale with it.
// A curve's handler is called once per drawn column of every redraw, with
// the graph as sender; its exceptions leave Paint (the form's event
// processing stops them) and the next ChartChanged tries again.
//
// Open points decided here: a level axis without range (Upper == Lower)
// keeps its grid step and draws no level lines, labels or 0 dB line, its
// curves on the middle row; under xlfAuto the frequency labels are those of
// xlfThirdDecade when they fit side by side, else those of xlfDecade.
// User-interface thread only.

#include <functional>
#include <memory>
#include <string>

#include "platform/Kiv_PlatformBitmap.h"
#include "rendering/Kiv_GuiBlend.h"
#include "toolkit/Kiv_Components.h"
#include "toolkit/Kiv_Controls.h"

namespace kiv {

enum class TUnitPosition { upValue, upSide };
enum class TXAxisLabelPosition { xlpNone, xlpTop, xlpBottom };
enum class TYAxisLabelPosition { ylpNone, ylpLeft, ylpRight };
enum class TXAxisLabelFrequency { xlfDecade, xlfThirdDecade, xlfAuto };
enum class TGuiAntiAlias { gaaNone, gaaLinear2x, gaaLinear3x, gaaLinear4x, gaaLinear8x, gaaLinear16x };

// The curve's level in dB at Frequency (Hz).
using TGetFilterGainEvent = std::function<float(TComponent* Sender, float Frequency)>;

class TCustomGuiEQGraph;

class TCustomGuiEQGraphAxis : public TPersistent {
 public:
  // AOwner (not owned) is told of every change; it may be null.
  explicit TCustomGuiEQGraphAxis(TCustomGuiEQGraph* AOwner) : FOwner(AOwner) {}

  float GetRange() const { return FRange; }
  TUnitPosition GetUnitPosition() const { return FUnitPosition; }
  void SetUnitPosition(TUnitPosition Value);

 protected:
  virtual void Changed();  // the owner's ChartChanged
  virtual void CalculateRange() { FRange = FUpper - FLower; }
  virtual void UnitPositionChanged() { Changed(); }
  // Upper, Lower, Range and UnitPosition.
  void AssignAxis(const TCustomGuiEQGraphAxis& Source);

  TCustomGuiEQGraph* FOwner;
  float FUpper = 0, FLower = 0, FRange = 0;
  TUnitPosition FUnitPosition = TUnitPosition::upValue;
};

// The frequency axis, 20 Hz to 20 kHz at creation. A zero frequency fails a
// consistency check and is not stored.
class TCustomGuiEQGraphXAxis : public TCustomGuiEQGraphAxis {
 public:
  explicit TCustomGuiEQGraphXAxis(TCustomGuiEQGraph* AOwner);
  // From another frequency axis: range, unit and label position and the
  // derived values; the owner stays.
  void Assign(const TPersistent& Source) override;

  float GetLowerFrequency() const { return FLower; }
  void SetLowerFrequency(float Value);
  float GetUpperFrequency() const { return FUpper; }
  void SetUpperFrequency(float Value);
  TXAxisLabelPosition GetLabelPosition() const { return FLabelPosition; }
  void SetLabelPosition(TXAxisLabelPosition Value);
  TXAxisLabelFrequency GetLabelFrequency() const { return FLabelFrequency; }
  void SetLabelFrequency(TXAxisLabelFrequency Value);

  // 0..1 to Lower..Upper logarithmically: Lower * 2^(Value * log2(Upper / Lower)).
  double LinearToLogarithmicFrequency(double Value) const;
  // The inverse: log2(Value / Lower) / log2(Upper / Lower).
  double LogarithmicFrequencyToLinear(double Value) const;
  // Polynomial approximations of the two maps in single precision.
  float FastLinearToLogarithmicFrequency(float Value) const;
  float FastLogarithmicFrequencyToLinear(float Value) const;

 protected:
  virtual void LabelPositionChanged() { Changed(); }
  virtual void LabelFrequencyChanged() { Changed(); }
  virtual void LowerFrequencyChanged();
  virtual void UpperFrequencyChanged();

 private:
  void CalculateRatios();

  TXAxisLabelPosition FLabelPosition = TXAxisLabelPosition::xlpNone;
  TXAxisLabelFrequency FLabelFrequency = TXAxisLabelFrequency::xlfDecade;
  float FInvUpper = 0, FInvLower = 0, FLog2Ratio = 0, FInvLog2Ratio = 0;
};

// The level axis in dB, -15 to 15 at creation, with its grid step
// (Granularity): computed from the range and MaximumGridLines while
// AutoGranularity is on (the setter is ignored then), and after every change
// of the range or of MaximumGridLines whatever AutoGranularity says.
class TCustomGuiEQGraphYAxis : public TCustomGuiEQGraphAxis {
 public:
  explicit TCustomGuiEQGraphYAxis(TCustomGuiEQGraph* AOwner);
  // From another level axis: range, unit and label position, Granularity
  // and MaximumGridLines (not AutoGranularity); the owner stays.
  void Assign(const TPersistent& Source) override;

  float GetLowerLevel() const { return FLower; }
  void SetLowerLevel(float Value);
  float GetUpperLevel() const { return FUpper; }
  void SetUpperLevel(float Value);
  float GetGranularity() const { return FGranularity; }
  void SetGranularity(float Value);
  bool GetAutoGranularity() const { return FAutoGranularity; }
  void SetAutoGranularity(bool Value);
  int GetMaximumGridLines() const { return FMaximumGridLines; }
  // Below 1 throws "Value must be larger than 0!" and keeps the value; 1
  // fails the step's consistency check (the step always exceeds the range).
  void SetMaximumGridLines(int Value);
  TYAxisLabelPosition GetLabelPosition() const { return FLabelPosition; }
  void SetLabelPosition(TYAxisLabelPosition Value);
  // Lower and Upper truncated (toward zero) to multiples of Granularity.
  float GetLowerGridline() const;
  float GetUpperGridline() const;

 protected:
  void CalculateRange() override;
  // Step = (Trunc(a / p) + 1) * p with a = Range / MaximumGridLines and p
  // the power of ten of a: always strictly above a. Only for a positive
  // range; otherwise the step stays.
  void CalculateGranularity();
  virtual void AutoGranularityChanged();
  virtual void GranularityChanged() { Changed(); }
  virtual void LabelPositionChanged() { Changed(); }
  virtual void LowerLevelChanged();
  virtual void MaximumGridLinesChanged();
  virtual void UpperLevelChanged();

 private:
  TYAxisLabelPosition FLabelPosition = TYAxisLabelPosition::ylpNone;
  int FMaximumGridLines = 10;
  bool FAutoGranularity = true;
  float FGranularity = 0;
};

class TGuiEQGraphXAxis : public TCustomGuiEQGraphXAxis {
 public:
  using TCustomGuiEQGraphXAxis::TCustomGuiEQGraphXAxis;
};

class TGuiEQGraphYAxis : public TCustomGuiEQGraphYAxis {
 public:
  using TCustomGuiEQGraphYAxis::TCustomGuiEQGraphYAxis;
};

// One curve: its colour, line width and gain handler. A curve without
// handler draws nothing.
class TGuiEQGraphSeriesCollectionItem : public TCollectionItem {
 public:
  explicit TGuiEQGraphSeriesCollectionItem(TCollection* Collection);
  // From another curve: colour, line width, display name and handler.
  void Assign(const TPersistent& Source) override;

  std::string GetDisplayName() const override { return FDisplayName; }
  void SetDisplayName(const std::string& Value) { FDisplayName = Value; }
  TColor GetColor() const { return FColor; }
  void SetColor(TColor Value);
  int GetLineWidth() const { return FLineWidth; }
  void SetLineWidth(int Value);

  TGetFilterGainEvent OnGetFilterGain;

 protected:
  using TCollectionItem::Changed;
  virtual void ColorChanged() { Changed(); }
  virtual void LineWidthChanged() { Changed(); }
  // The series collection's Changed.
  virtual void Changed();

 private:
  std::string FDisplayName;
  TColor FColor = 255;
  int FLineWidth = 2;
};

// The graph's curves; every change, addition and removal redraws the graph.
class TGuiEQGraphSeriesCollection : public TCollectionOf<TGuiEQGraphSeriesCollectionItem> {
 public:
  explicit TGuiEQGraphSeriesCollection(TCustomGuiEQGraph* AOwner);
  ~TGuiEQGraphSeriesCollection() override;
  // The owning graph's ChartChanged.
  void Changed();

 protected:
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override;
  void Update(TCollectionItem* Item) override;

 private:
  TCustomGuiEQGraph* FGraph;
};

class TCustomGuiEQGraph : public TCustomControl {
 public:
  explicit TCustomGuiEQGraph(TComponent* AOwner);
  ~TCustomGuiEQGraph() override;
  // From another graph: colours, border, grid, OnPaint, the curves and both
  // axes.
  void Assign(const TPersistent& Source) override;

  // The picture must be redrawn: the curves' data or a setting changed.
  virtual void ChartChanged() { Invalidate(); }

  bool GetAutoColor() const { return FAutoColor; }
  void SetAutoColor(bool Value);
  TColor GetColorChart() const { return FChartColor; }
  // Ignored while AutoColor is on.
  void SetColorChart(TColor Value);
  TColor GetBorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor Value);
  int GetBorderRadius() const { return FBorderRadius; }
  void SetBorderRadius(int Value);
  int GetBorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int Value);
  TColor GetGraphColorDark() const { return FGraphColorDark; }
  void SetGraphColorDark(TColor Value);
  TColor GetGraphColorLight() const { return FGraphColorLight; }
  void SetGraphColorLight(TColor Value);
  bool GetShowGrid() const { return FShowGrid; }
  void SetShowGrid(bool Value);

  // The setters copy Value's settings.
  TGuiEQGraphSeriesCollection& GetFilterSeries() { return *FFilterSeries; }
  const TGuiEQGraphSeriesCollection& GetFilterSeries() const { return *FFilterSeries; }
  void SetFilterSeries(const TGuiEQGraphSeriesCollection& Value) { FFilterSeries->Assign(Value); }
  TGuiEQGraphXAxis& GetXAxis() { return *FXAxis; }
  const TGuiEQGraphXAxis& GetXAxis() const { return *FXAxis; }
  void SetXAxis(const TGuiEQGraphXAxis& Value) { FXAxis->Assign(Value); }
  TGuiEQGraphYAxis& GetYAxis() { return *FYAxis; }
  const TGuiEQGraphYAxis& GetYAxis() const { return *FYAxis; }
  void SetYAxis(const TGuiEQGraphYAxis& Value) { FYAxis->Assign(Value); }

  // After the buffer was copied to the control's canvas: draw on top.
  TNotifyEvent OnPaint;

 protected:
  virtual void AutoColorChanged();
  virtual void BorderRadiusChanged() { ChartChanged(); }
  virtual void BorderWidthChanged() { ChartChanged(); }
  virtual void BorderColorChanged() { ChartChanged(); }
  virtual void ColorChartChanged() { ChartChanged(); }
  virtual void ShowGridChanged() { ChartChanged(); }
  virtual void GraphColorDarkChanged() { ChartChanged(); }
  virtual void GraphColorLightChanged() { ChartChanged(); }

  bool FAutoColor = false;
  bool FShowGrid = true;
  TColor FChartColor;
  int FBorderRadius = 0;
  int FBorderWidth = 1;
  TColor FBorderColor = 0x202020;
  TColor FGraphColorDark = 0x303030;
  TColor FGraphColorLight = 0x606060;
  std::unique_ptr<TGuiEQGraphSeriesCollection> FFilterSeries;
  std::unique_ptr<TGuiEQGraphYAxis> FYAxis;
  std::unique_ptr<TGuiEQGraphXAxis> FXAxis;
};

class TGuiEQGraph : public TCustomGuiEQGraph {
 public:
  explicit TGuiEQGraph(TComponent* AOwner);
  // Also anti-aliasing, transparency and the buffer's picture from a
  // TGuiEQGraph.
  void Assign(const TPersistent& Source) override;
  void ChartChanged() override;

  TGuiAntiAlias GetAntiAlias() const { return FAntiAlias; }
  void SetAntiAlias(TGuiAntiAlias Value);
  // 1, 2, 3, 4, 8 or 16, after AntiAlias.
  int GetOSFactor() const { return FOSFactor; }
  // Shows the parent's picture (and the window-less controls beneath) behind
  // the grid and the curves instead of ColorChart.
  bool GetTransparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  const TBitmap& GetBuffer() const { return FBuffer; }

 protected:
  void Loaded() override;
  void Paint() override;
  void Resize() override;
  void FontChanged() override;
  virtual void AntiAliasChanged();
  // Draws background, grid and curves into the buffer.
  virtual void RedrawBuffer();
  virtual void TransparentChanged() { ChartChanged(); }
  virtual void DrawSeries(TBitmap& Bitmap);
  virtual void DrawParentBackground(TBitmap& Bitmap);
  void DrawGrid(TBitmap& Bitmap);
  // The same on any canvas of Width x Height pixels.
  void DrawSeries(TBitmapCanvas& Canvas, int Width, int Height);
  void DrawGrid(TBitmapCanvas& Canvas, int Width, int Height);

 private:
  // The grid's area in the bitmap being drawn and its level rows.
  struct TGridArea;
  void DrawLevelLines(TBitmapCanvas& Canvas, const TGridArea& Area);
  void DrawFrequencyLines(TBitmapCanvas& Canvas, const TGridArea& Area);
  void DrawFrequencyLabels(TBitmapCanvas& Canvas, const TGridArea& Area);
  void DrawLevelLabels(TBitmapCanvas& Canvas, const TGridArea& Area);

  TBitmap FBuffer;
  TGuiAntiAlias FAntiAlias = TGuiAntiAlias::gaaNone;
  int FOSFactor = 1;
  bool FTransparent = false;
  bool FChartChanged = false;
};

}  // namespace kiv
