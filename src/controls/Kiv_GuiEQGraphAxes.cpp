// The EQ graph's axes and curves.

#include <bit>
#include <cmath>
#include <cstdint>

#include "common/Kiv_Exception.h"
#include "controls/Kiv_GuiEQGraph.h"
#include "controls/Kiv_GuiPropertyStore.h"

namespace kiv {

// ---------------------------------------------------------------------------
// Axes

void TCustomGuiEQGraphAxis::SetUnitPosition(TUnitPosition Value) {
  StoreProperty(FUnitPosition, Value, [this] { UnitPositionChanged(); });
}

void TCustomGuiEQGraphAxis::Changed() {
  // A null owner is allowed. An owner already being destroyed is skipped, because ChartChanged is
  // virtual and would act on a graph that is partly torn down.
  if (FOwner && !FOwner->IsDestroying()) FOwner->ChartChanged();
}

// Copies the range as it stands and neither runs the virtual CalculateRange nor reports a change.
// The caller copies its own derived values next and then calls Changed once.
void TCustomGuiEQGraphAxis::AssignAxis(const TCustomGuiEQGraphAxis& Source) {
  FUpper = Source.FUpper;
  FLower = Source.FLower;
  FRange = Source.FRange;
  FUnitPosition = Source.FUnitPosition;
}

TCustomGuiEQGraphXAxis::TCustomGuiEQGraphXAxis(TCustomGuiEQGraph* AOwner) : TCustomGuiEQGraphAxis(AOwner) {
  FUpper = 20000;
  FLower = 20;
  CalculateRange();
  FInvUpper = 1 / FUpper;
  FInvLower = 1 / FLower;
  CalculateRatios();
}

void TCustomGuiEQGraphXAxis::Assign(const TPersistent& Source) {
  const auto* axis = dynamic_cast<const TCustomGuiEQGraphXAxis*>(&Source);
  // A source that is no frequency axis is left to the base class before any field here is touched.
  if (!axis) return TCustomGuiEQGraphAxis::Assign(Source);
  AssignAxis(*axis);
  FLabelPosition = axis->FLabelPosition;
  FInvUpper = axis->FInvUpper;
  FInvLower = axis->FInvLower;
  FLog2Ratio = axis->FLog2Ratio;
  FInvLog2Ratio = axis->FInvLog2Ratio;
  Changed();
}

void TCustomGuiEQGraphXAxis::SetLowerFrequency(float Value) {
  if (Value == FLower) return;
  KIV_ASSERT(Value != 0);
  FLower = Value;
  LowerFrequencyChanged();
}

void TCustomGuiEQGraphXAxis::SetUpperFrequency(float Value) {
  if (Value == FUpper) return;
  KIV_ASSERT(Value != 0);
  FUpper = Value;
  UpperFrequencyChanged();
}

void TCustomGuiEQGraphXAxis::SetLabelPosition(TXAxisLabelPosition Value) {
  StoreProperty(FLabelPosition, Value, [this] { LabelPositionChanged(); });
}

void TCustomGuiEQGraphXAxis::SetLabelFrequency(TXAxisLabelFrequency Value) {
  StoreProperty(FLabelFrequency, Value, [this] { LabelFrequencyChanged(); });
}

// FLog2Ratio is the width of the axis in octaves: 20 Hz to 20 kHz gives log2(1000), about 9.966,
// and an inverse of about 0.1003. It reads FInvLower, so that must be up to date first.
void TCustomGuiEQGraphXAxis::CalculateRatios() {
  FLog2Ratio = static_cast<float>(std::log2(static_cast<double>(FUpper) * FInvLower));
  FInvLog2Ratio = 1 / FLog2Ratio;
}

void TCustomGuiEQGraphXAxis::LowerFrequencyChanged() {
  CalculateRange();
  // Must come before CalculateRatios, which would otherwise use the reciprocal of the old lower
  // frequency. Changed comes last so that the owner sees a consistent axis.
  FInvLower = 1 / FLower;
  CalculateRatios();
  Changed();
}

void TCustomGuiEQGraphXAxis::UpperFrequencyChanged() {
  CalculateRange();
  FInvUpper = 1 / FUpper;
  CalculateRatios();
  Changed();
}

// With the default range, 0.5 gives 20 * 2^4.983, about 632.5 Hz, the geometric mean of both ends.
// Values outside 0..1 are not clamped and continue the curve beyond the axis.
double TCustomGuiEQGraphXAxis::LinearToLogarithmicFrequency(double Value) const {
  return FLower * std::exp2(Value * FLog2Ratio);
}

// With the default range, 2000 Hz gives log2(100) / log2(1000), about 0.667. Zero yields minus
// infinity and a negative Value yields NaN.
double TCustomGuiEQGraphXAxis::LogarithmicFrequencyToLinear(double Value) const {
  return std::log2(Value * FInvLower) * FInvLog2Ratio;
}

float TCustomGuiEQGraphXAxis::FastLogarithmicFrequencyToLinear(float Value) const {
  // log2(x) from the exponent field and a parabola through the mantissa
  // taken as a value in [1, 2); the parabola carries the exponent's offset.
  constexpr float c0 = -0.34523761f, c1 = 2.0257235f, c2 = -0.67556721f;
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(Value * FInvLower);
  // Clears the exponent field and puts in that of 1.0, which leaves a positive input's mantissa as
  // a number in [1, 2).
  const float m = std::bit_cast<float>((bits & 0x807FFFFFu) + 0x3F800000u);
  // Subtracts 128 instead of the float bias 127, since the parabola yields about log2(m) + 1. For
  // 40 Hz over a lower limit of 20, m is 1, e is 0 and the parabola gives 1.005 where the exact
  // logarithm is 1.
  const int e = static_cast<int>((bits >> 23) & 0xFF) - 128;
  return static_cast<float>(((c0 * double{m} + c1) * m + c2 + e) * FInvLog2Ratio);
}

float TCustomGuiEQGraphXAxis::FastLinearToLogarithmicFrequency(float Value) const {
  // 2^x as 2^i (built in the exponent field) times a cubic in the rest f,
  // -0.5 <= f <= 0.5.
  constexpr float d0 = 0.69329268f, d1 = 0.24216297f, d2 = 0.054866884f;
  const double x = double{Value} * FLog2Ratio;
  // An infinite or NaN exponent cannot be split into i and f, so the exact version handles it.
  if (!std::isfinite(x)) return static_cast<float>(LinearToLogarithmicFrequency(Value));
  // Rounding to the nearest integer, not down, keeps f within the half-octave either side that the
  // cubic covers. For 0.5 on the default axis, x is 4.983, so i is 5, f is -0.017 and the result
  // is about 632.5 Hz.
  const double i = std::nearbyint(x), f = x - i;
  // Only -126 to 127 give a biased exponent of 1 to 254, that of a normal float. Outside that
  // range the shifted bits would not form the wanted power, so exp2 computes it.
  const float power = i >= -126 && i <= 127 ? std::bit_cast<float>(static_cast<std::uint32_t>(i + 127) << 23)
                                            : static_cast<float>(std::exp2(i));
  return static_cast<float>((((d2 * f + d1) * f + d0) * f + 1) * power * FLower);
}

TCustomGuiEQGraphYAxis::TCustomGuiEQGraphYAxis(TCustomGuiEQGraph* AOwner) : TCustomGuiEQGraphAxis(AOwner) {
  FUpper = 15;
  FLower = -15;
  // Runs this class's override, which also sets the first grid step: 30 dB over 10 lines gives 4
  // dB.
  CalculateRange();
}

void TCustomGuiEQGraphYAxis::Assign(const TPersistent& Source) {
  const auto* axis = dynamic_cast<const TCustomGuiEQGraphYAxis*>(&Source);
  if (!axis) return TCustomGuiEQGraphAxis::Assign(Source);
  AssignAxis(*axis);
  FLabelPosition = axis->FLabelPosition;
  // The step is copied, not recalculated, so one set by hand in the source survives.
  FGranularity = axis->FGranularity;
  FMaximumGridLines = axis->FMaximumGridLines;
  Changed();
}

void TCustomGuiEQGraphYAxis::SetLowerLevel(float Value) {
  StoreProperty(FLower, Value, [this] { LowerLevelChanged(); });
}

void TCustomGuiEQGraphYAxis::SetUpperLevel(float Value) {
  StoreProperty(FUpper, Value, [this] { UpperLevelChanged(); });
}

void TCustomGuiEQGraphYAxis::SetGranularity(float Value) {
  if (FAutoGranularity) return;
  StoreProperty(FGranularity, Value, [this] { GranularityChanged(); });
}

void TCustomGuiEQGraphYAxis::SetAutoGranularity(bool Value) {
  StoreProperty(FAutoGranularity, Value, [this] { AutoGranularityChanged(); });
}

void TCustomGuiEQGraphYAxis::SetMaximumGridLines(int Value) {
  if (Value < 1) throw Exception("Value must be larger than 0!");
  StoreProperty(FMaximumGridLines, Value, [this] { MaximumGridLinesChanged(); });
}

void TCustomGuiEQGraphYAxis::SetLabelPosition(TYAxisLabelPosition Value) {
  StoreProperty(FLabelPosition, Value, [this] { LabelPositionChanged(); });
}

// With -15 and a step of 4, -3.75 truncates to -3 and the line lies at -12, inside the range. A
// lower level of 5 gives 4, which is below it.
float TCustomGuiEQGraphYAxis::GetLowerGridline() const {
  return static_cast<float>(std::trunc(double{FLower} / FGranularity) * FGranularity);
}

float TCustomGuiEQGraphYAxis::GetUpperGridline() const {
  return static_cast<float>(std::trunc(double{FUpper} / FGranularity) * FGranularity);
}

void TCustomGuiEQGraphYAxis::CalculateRange() {
  TCustomGuiEQGraphAxis::CalculateRange();
  CalculateGranularity();
}

void TCustomGuiEQGraphYAxis::CalculateGranularity() {
  // Written as a negation so that a NaN range also returns here, along with zero and negative
  // ones, before the logarithm.
  if (!(FRange > 0)) return;
  const double a = double{FRange} / FMaximumGridLines;
  // The exponent truncates toward zero, so p is at most a when a is 1 or more, but can exceed it
  // below 1. A range of 240 with 10 lines gives a = 24, p = 10 and a step of 30; a range of 5
  // gives a = 0.5, p = 1 and a step of 1.
  const double p = std::pow(10.0, std::trunc(std::log10(std::abs(a))));
  const double granularity = (std::trunc(a / p) + 1) * p;
  KIV_ASSERT(granularity >= a);
  KIV_ASSERT(granularity < FRange);
  FGranularity = static_cast<float>(granularity);
}

void TCustomGuiEQGraphYAxis::AutoGranularityChanged() {
  // Switching to automatic replaces a step set by hand; switching it off keeps the current step as
  // the starting value.
  if (FAutoGranularity) CalculateGranularity();
  Changed();
}

void TCustomGuiEQGraphYAxis::LowerLevelChanged() {
  CalculateRange();
  Changed();
}

void TCustomGuiEQGraphYAxis::MaximumGridLinesChanged() {
  CalculateGranularity();
  Changed();
}

void TCustomGuiEQGraphYAxis::UpperLevelChanged() {
  CalculateRange();
  Changed();
}

// ---------------------------------------------------------------------------
// Curves

TGuiEQGraphSeriesCollectionItem::TGuiEQGraphSeriesCollectionItem(TCollection* Collection)
    : TCollectionItem(Collection), FDisplayName("TGuiEQGraphSeriesCollectionItem") {}

void TGuiEQGraphSeriesCollectionItem::Assign(const TPersistent& Source) {
  const auto* item = dynamic_cast<const TGuiEQGraphSeriesCollectionItem*>(&Source);
  if (!item) return TCollectionItem::Assign(Source);
  FColor = item->FColor;
  FLineWidth = item->FLineWidth;
  FDisplayName = item->FDisplayName;
  // Copies the function object, so whatever its captures refer to is shared by both curves.
  // Assigning this public member directly reports no change; the caller must then call
  // ChartChanged.
  OnGetFilterGain = item->OnGetFilterGain;
  Changed();
}

void TGuiEQGraphSeriesCollectionItem::SetColor(TColor Value) {
  StoreProperty(FColor, Value, [this] { ColorChanged(); });
}

void TGuiEQGraphSeriesCollectionItem::SetLineWidth(int Value) {
  StoreProperty(FLineWidth, Value, [this] { LineWidthChanged(); });
}

void TGuiEQGraphSeriesCollectionItem::Changed() {
  // A curve without a collection, or in one of another type, fails the cast and reports nothing.
  if (auto* series = dynamic_cast<TGuiEQGraphSeriesCollection*>(GetCollection())) series->Changed();
}

TGuiEQGraphSeriesCollection::TGuiEQGraphSeriesCollection(TCustomGuiEQGraph* AOwner)
    : TCollectionOf<TGuiEQGraphSeriesCollectionItem>(AOwner), FGraph(AOwner) {}

// Removals report to Notify, which is not virtual any more in the base's
// destructor: the items go while this class is still whole.
TGuiEQGraphSeriesCollection::~TGuiEQGraphSeriesCollection() { Clear(); }

void TGuiEQGraphSeriesCollection::Changed() {
  // The collection's destructor clears the curves, which can lead here while the graph itself is
  // being destroyed; the check stops the report then.
  if (FGraph && !FGraph->IsDestroying()) FGraph->ChartChanged();
}

void TGuiEQGraphSeriesCollection::Notify(TCollectionItem* Item, TCollectionNotification Action) {
  TCollectionOf<TGuiEQGraphSeriesCollectionItem>::Notify(Item, Action);
  // The deleting notification alone asks for no redraw; other actions do, after the base class has
  // handled them.
  if (Action != TCollectionNotification::cnDeleting) Changed();
}

void TGuiEQGraphSeriesCollection::Update(TCollectionItem* Item) {
  TCollectionOf<TGuiEQGraphSeriesCollectionItem>::Update(Item);
  Changed();
}

}  // namespace kiv
