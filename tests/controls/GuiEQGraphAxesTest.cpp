/*
 * Checks the values behind the equalizer graph without painting: the level axis with its grid
 * step, the frequency axis with its logarithmic maps, the curve items and the graph's own
 * settings. The axis setters recompute derived values at once, so the tests set inputs and read
 * the results straight back. Rejected inputs are checked through the exception's message and
 * through the old values still being in place. Assignment is tested for axes, for curves and for a
 * whole graph.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "controls/Kiv_GuiEQGraph.h"

namespace kiv {
namespace {

// Runs the action and returns the message of the exception it throws, or an empty text if it
// throws none, so a setter that wrongly accepts a value fails the comparison. Exceptions not
// derived from std::exception pass through.
template <typename TAction>
std::string FailureOf(TAction&& Action) {
  try {
    Action();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

TEST(GuiEQGraphAxes, AutomaticGranularityIsTheNextStepAboveRangeOverLines) {
  // With a = range / lines and p = the power of ten at or below a, the step is (trunc(a / p) + 1)
  // * p, always above a: 3 gives 4, and 240 / 2 = 120 gives 200. The outer grid lines are the
  // levels divided by the step, truncated toward zero, times the step: -60 / 7 gives -8, so -56,
  // and 6 / 7 gives 0.
  const struct {
    float Lower, Upper;
    int Lines;
    float Granularity, LowerGridline, UpperGridline;
  } cases[] = {
      {-15, 15, 10, 4, -12, 12},  // a = 3
      {-18, 18, 4, 10, -10, 10},  // a = 9
      {-18, 18, 10, 4, -16, 16},  // a = 3.6
      {-60, 6, 10, 7, -56, 0},    // a = 6.6, truncation toward zero
      {-1, 1, 4, 1, -1, 1},       // a = 0.5: the power of ten truncates to 1
      {-100, 140, 2, 200, 0, 0},
  };
  for (const auto& c : cases) {
    TGuiEQGraphYAxis axis(nullptr);
    axis.SetMaximumGridLines(c.Lines);
    axis.SetLowerLevel(c.Lower);
    axis.SetUpperLevel(c.Upper);
    EXPECT_FLOAT_EQ(axis.GetGranularity(), c.Granularity) << c.Lower << ".." << c.Upper << " / " << c.Lines;
    EXPECT_FLOAT_EQ(axis.GetLowerGridline(), c.LowerGridline) << c.Lower << ".." << c.Upper;
    EXPECT_FLOAT_EQ(axis.GetUpperGridline(), c.UpperGridline) << c.Lower << ".." << c.Upper;
  }
  // A new axis runs from -15 to 15 with ten lines, so its step is the one of the first case.
  EXPECT_EQ(TGuiEQGraphYAxis(nullptr).GetGranularity(), 4);
  EXPECT_EQ(TGuiEQGraphYAxis(nullptr).GetRange(), 30);
}

TEST(GuiEQGraphAxes, GranularitySetterWaitsForAutoGranularityOff) {
  TGuiEQGraphYAxis axis(nullptr);
  // Ignored, because a new axis computes its step automatically.
  axis.SetGranularity(10);
  EXPECT_EQ(axis.GetGranularity(), 4);
  axis.SetAutoGranularity(false);
  axis.SetGranularity(10);
  EXPECT_EQ(axis.GetGranularity(), 10);
  // Range and line count recompute the step whatever AutoGranularity says.
  axis.SetMaximumGridLines(4);
  EXPECT_EQ(axis.GetGranularity(), 8);
  axis.SetGranularity(1);
  // The range is now -15 to 21: 36 / 4 = 9 gives 10 and overwrites the step of 1 set just before.
  axis.SetUpperLevel(21);
  EXPECT_EQ(axis.GetGranularity(), 10);
  axis.SetGranularity(1);
  // Switching the automatic step on recomputes it at once.
  axis.SetAutoGranularity(true);
  EXPECT_EQ(axis.GetGranularity(), 10);
}

TEST(GuiEQGraphAxes, MaximumGridLinesMustLeaveAStepInsideTheRange) {
  TGuiEQGraphYAxis axis(nullptr);
  for (int bad : {0, -1}) EXPECT_EQ(FailureOf([&] { axis.SetMaximumGridLines(bad); }), "Value must be larger than 0!");
  EXPECT_EQ(axis.GetMaximumGridLines(), 10);
  EXPECT_EQ(axis.GetGranularity(), 4);
  // One line would need a step above 30, which comes out as 40 and no longer fits the range of 30.
  // The assertion fires and the step in use stays 4.
  const std::string failure = FailureOf([&] { axis.SetMaximumGridLines(1); });
  EXPECT_NE(failure.find("Kiv_GuiEQGraph"), std::string::npos) << failure;
  EXPECT_EQ(axis.GetGranularity(), 4);
}

TEST(GuiEQGraphAxes, LevelAxisWithoutRangeKeepsItsStep) {
  TGuiEQGraphYAxis axis(nullptr);
  // The lower level is -15, so the range is empty and no step can be derived; the previous one
  // stays. With 25 the range is 40, and 40 / 10 = 4 gives 5.
  axis.SetUpperLevel(-15);
  EXPECT_EQ(axis.GetRange(), 0);
  EXPECT_EQ(axis.GetGranularity(), 4);
  axis.SetUpperLevel(25);
  EXPECT_EQ(axis.GetGranularity(), 5);
}

TEST(GuiEQGraphAxes, FrequencyMapsAreLogarithmicAndInverse) {
  TGuiEQGraphXAxis axis(nullptr);
  // The map is lower * (upper / lower)^v, with 20 to 20000 as the initial limits. The midpoint is
  // therefore the geometric mean, about 632 and not 10010, and 2000 maps back to log(100) /
  // log(1000) = 2/3.
  EXPECT_FLOAT_EQ(axis.LinearToLogarithmicFrequency(0), 20);
  EXPECT_FLOAT_EQ(axis.LinearToLogarithmicFrequency(1), 20000);
  EXPECT_NEAR(axis.LinearToLogarithmicFrequency(0.5), std::sqrt(20.0 * 20000), 1e-3);
  EXPECT_NEAR(axis.LogarithmicFrequencyToLinear(2000), 2.0 / 3, 1e-6);
  // 0.125 is exact in binary, so the loop does reach 1 and tests both ends.
  for (double v = 0; v <= 1; v += 0.125)
    EXPECT_NEAR(axis.LogarithmicFrequencyToLinear(axis.LinearToLogarithmicFrequency(v)), v, 1e-6);
  axis.SetLowerFrequency(10);
  axis.SetUpperFrequency(40);
  // 10 * (40 / 10)^0.5 = 20, so the new limits have reached the map.
  EXPECT_NEAR(axis.LinearToLogarithmicFrequency(0.5), 20, 1e-5);
}

TEST(GuiEQGraphAxes, FastFrequencyMapsFollowTheExactOnes) {
  TGuiEQGraphXAxis axis(nullptr);
  for (int i = 0; i <= 1000; ++i) {
    const float v = i / 1000.0f;
    const double f = axis.LinearToLogarithmicFrequency(v);
    // The tolerance is relative, since the values span three decades: 0.004 at 20 and 4 at 20000.
    // The inverse returns 0 to 1 and gets an absolute one.
    EXPECT_NEAR(axis.FastLinearToLogarithmicFrequency(v), f, 2e-4 * f) << v;
    EXPECT_NEAR(axis.FastLogarithmicFrequencyToLinear(static_cast<float>(f)), v, 1e-3) << v;
  }
}

TEST(GuiEQGraphAxes, ZeroFrequencyFailsAndIsNotStored) {
  TGuiEQGraphXAxis axis(nullptr);
  EXPECT_NE(FailureOf([&] { axis.SetLowerFrequency(0); }).find("Kiv_GuiEQGraph"), std::string::npos);
  EXPECT_NE(FailureOf([&] { axis.SetUpperFrequency(0); }).find("Kiv_GuiEQGraph"), std::string::npos);
  EXPECT_EQ(axis.GetLowerFrequency(), 20);
  EXPECT_EQ(axis.GetUpperFrequency(), 20000);
  // The map still works after the failures, so the rejected zeros did not reach the values it
  // computes from.
  EXPECT_FLOAT_EQ(axis.LinearToLogarithmicFrequency(1), 20000);
}

TEST(GuiEQGraphAxes, AssignmentCopiesSettingsBetweenAxesOfOneKind) {
  TGuiEQGraphXAxis x(nullptr), otherX(nullptr);
  otherX.SetLowerFrequency(10);
  otherX.SetUpperFrequency(1000);
  otherX.SetLabelPosition(TXAxisLabelPosition::xlpTop);
  otherX.SetUnitPosition(TUnitPosition::upSide);
  x.Assign(otherX);
  EXPECT_EQ(x.GetLowerFrequency(), 10);
  EXPECT_EQ(x.GetRange(), 990);
  EXPECT_EQ(x.GetLabelPosition(), TXAxisLabelPosition::xlpTop);
  EXPECT_EQ(x.GetUnitPosition(), TUnitPosition::upSide);
  // The geometric mean of 10 and 1000 shows that the map follows the assigned limits.
  EXPECT_NEAR(x.LinearToLogarithmicFrequency(0.5), 100, 1e-4);

  TGuiEQGraphYAxis y(nullptr), otherY(nullptr);
  otherY.SetAutoGranularity(false);
  otherY.SetLowerLevel(-18);
  otherY.SetUpperLevel(18);
  otherY.SetMaximumGridLines(4);
  // The step has to be set last, because each of the setters for levels and line count recomputes
  // it.
  otherY.SetGranularity(6);
  otherY.SetLabelPosition(TYAxisLabelPosition::ylpRight);
  y.Assign(otherY);
  EXPECT_EQ(y.GetRange(), 36);
  // The step of 6 is copied as it is; recomputing from 36 / 4 would give 10.
  EXPECT_EQ(y.GetGranularity(), 6);
  EXPECT_EQ(y.GetMaximumGridLines(), 4);
  EXPECT_EQ(y.GetLabelPosition(), TYAxisLabelPosition::ylpRight);
  // AutoGranularity is not copied: it is off in the source and still on in the target.
  EXPECT_TRUE(y.GetAutoGranularity());

  // The message names the source class first and then the target.
  EXPECT_EQ(FailureOf([&] { x.Assign(y); }), "Cannot assign a TGuiEQGraphYAxis to a TGuiEQGraphXAxis");
}

TEST(GuiEQGraphAxes, SeriesItemsStartRedAndCopyEverything) {
  TGuiEQGraph graph(nullptr);
  auto* curve = graph.GetFilterSeries().Add();
  EXPECT_EQ(curve->GetDisplayName(), "TGuiEQGraphSeriesCollectionItem");
  // 255 fills the low byte of a TColor, which is red.
  EXPECT_EQ(curve->GetColor(), 255);
  EXPECT_EQ(curve->GetLineWidth(), 2);
  EXPECT_FALSE(curve->OnGetFilterGain);

  auto* other = graph.GetFilterSeries().Add();
  other->SetColor(0xFAA505);
  other->SetLineWidth(3);
  other->SetDisplayName("Sum");
  other->OnGetFilterGain = [](TComponent*, float) { return 6.0f; };
  curve->Assign(*other);
  EXPECT_EQ(curve->GetColor(), 0xFAA505);
  EXPECT_EQ(curve->GetLineWidth(), 3);
  EXPECT_EQ(curve->GetDisplayName(), "Sum");
  ASSERT_TRUE(curve->OnGetFilterGain);
  EXPECT_EQ(curve->OnGetFilterGain(&graph, 100), 6.0f);
}

TEST(GuiEQGraphAxes, GraphStartsWithTheDocumentedSettings) {
  TGuiEQGraph graph(nullptr);
  EXPECT_FALSE(graph.GetAutoColor());
  EXPECT_TRUE(graph.GetShowGrid());
  EXPECT_EQ(graph.GetColorChart(), graph.GetColor());
  EXPECT_EQ(graph.GetBorderRadius(), 0);
  EXPECT_EQ(graph.GetBorderWidth(), 1);
  EXPECT_EQ(graph.GetBorderColor(), 0x202020);
  EXPECT_EQ(graph.GetGraphColorDark(), 0x303030);
  EXPECT_EQ(graph.GetGraphColorLight(), 0x606060);
  EXPECT_EQ(graph.GetFilterSeries().Count(), 0);
  EXPECT_EQ(graph.GetAntiAlias(), TGuiAntiAlias::gaaNone);
  EXPECT_EQ(graph.GetOSFactor(), 1);
  EXPECT_FALSE(graph.GetTransparent());
  EXPECT_TRUE(graph.GetOpaque());
  EXPECT_FALSE(graph.GetTabStop());

  const struct {
    TGuiAntiAlias AntiAlias;
    int Factor;
  } factors[] = {{TGuiAntiAlias::gaaLinear2x, 2}, {TGuiAntiAlias::gaaLinear3x, 3},   {TGuiAntiAlias::gaaLinear4x, 4},
                 {TGuiAntiAlias::gaaLinear8x, 8}, {TGuiAntiAlias::gaaLinear16x, 16}, {TGuiAntiAlias::gaaNone, 1}};
  // The list ends with gaaNone, so the way back from 16 to 1 is covered too.
  for (const auto& f : factors) {
    graph.SetAntiAlias(f.AntiAlias);
    EXPECT_EQ(graph.GetOSFactor(), f.Factor);
  }
}

TEST(GuiEQGraphAxes, ColorChartIgnoresAssignmentsWhileAutoColor) {
  TGuiEQGraph graph(nullptr);
  graph.SetColorChart(0x123456);
  graph.SetAutoColor(true);
  graph.SetColorChart(0xABCDEF);
  // The assignment was dropped, not kept for later: the old colour remains, and a new one is
  // accepted once AutoColor is off.
  EXPECT_EQ(graph.GetColorChart(), 0x123456);
  graph.SetAutoColor(false);
  graph.SetColorChart(0xABCDEF);
  EXPECT_EQ(graph.GetColorChart(), 0xABCDEF);
}

TEST(GuiEQGraphAxes, GraphAssignmentCopiesSettingsCurvesAndAxes) {
  TGuiEQGraph source(nullptr), target(nullptr);
  source.SetAntiAlias(TGuiAntiAlias::gaaLinear4x);
  source.SetTransparent(true);
  source.SetBorderWidth(0);
  source.SetBorderRadius(3);
  source.SetShowGrid(false);
  source.SetGraphColorDark(0x5F3D29);
  source.GetYAxis().SetLowerLevel(-18);
  source.GetXAxis().SetUpperFrequency(10000);
  // The target starts without curves, so the count of 1 below shows that assignment creates the
  // missing item.
  source.GetFilterSeries().Add()->SetColor(0xFAA505);
  target.Assign(source);
  EXPECT_EQ(target.GetOSFactor(), 4);
  EXPECT_TRUE(target.GetTransparent());
  EXPECT_EQ(target.GetBorderWidth(), 0);
  EXPECT_EQ(target.GetBorderRadius(), 3);
  EXPECT_FALSE(target.GetShowGrid());
  EXPECT_EQ(target.GetGraphColorDark(), 0x5F3D29);
  EXPECT_EQ(target.GetYAxis().GetLowerLevel(), -18);
  EXPECT_EQ(target.GetXAxis().GetUpperFrequency(), 10000);
  ASSERT_EQ(target.GetFilterSeries().Count(), 1);
  EXPECT_EQ(target.GetFilterSeries().Items(0)->GetColor(), 0xFAA505);
}

}  // namespace
}  // namespace kiv
