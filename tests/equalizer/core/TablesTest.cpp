// The parameter table, type and frequency displays, factory presets.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <string_view>

#include "equalizer/core/QuennetEqualizerDisplays.h"
#include "equalizer/core/QuennetEqualizerParameters.h"
#include "equalizer/core/QuennetEqualizerPresets.h"

namespace kiv {
namespace {

// Pins down the fixed tables and texts that hosts and users see. The parameter rows are checked
// for their order, distinct names and usable ranges, the displays for rounding and odd input, and
// the factory programs for their values. All of them rest on one index layout: input at 0, five
// parameters for each band from 1 + 5 * band, output last at 26. Moving a row therefore breaks the
// index functions and the program values along with the table.
TEST(EqParameterTable, RowsFollowTheBandLayout) {
  const auto& rows = EqParameterRows();
  EXPECT_EQ(rows[0].DisplayName, "Input");
  EXPECT_EQ(rows[26].DisplayName, "Output");
  const char* names[] = {"Enabled", "Frequency", "Bandwidth", "Gain", "Type"};
  const char* labels[] = {"Enabled", "Freq", "BW", "Gain", "Type"};
  for (int band = 0; band < kEqBandCount; ++band)
    for (int k = 0; k < 5; ++k) {
      // The last band, 4, with k = 4 gives 25, just before the output row.
      const TEqParameterRow& row = rows[static_cast<std::size_t>(1 + 5 * band + k)];
      EXPECT_EQ(row.DisplayName, std::to_string(band + 1) + " " + names[k]);
      EXPECT_EQ(row.ShortLabel, labels[k]);
      EXPECT_EQ(row.Band, band);
      EXPECT_EQ(row.Category, EqCategoryNames()[static_cast<std::size_t>(band)]);
      EXPECT_EQ(EqBandOfIndex(1 + 5 * band + k), band);
    }
  EXPECT_EQ(EqCategoryNames()[8], "I/O");
  // 1 + 5 * 1 + 3 = 9, as Gain is the fourth of a band's five parameters.
  EXPECT_EQ(EqBandParameterIndex(1, TEqParameterKind::Gain), 9);
}

// Hosts key saved settings and automation by name: no two names may be
// alike, not even cut to the 7 characters of the old 8-byte limit.
TEST(EqParameterTable, EveryNameDiffersEvenCutToTheOldLimit) {
  // Sets drop duplicates, so a size equal to the row count proves that no two names are alike.
  std::set<std::string_view> names;
  std::set<std::string_view> cut;
  for (const TEqParameterRow& row : EqParameterRows()) {
    EXPECT_LE(row.DisplayName.size(), 24u) << row.DisplayName;
    names.insert(row.DisplayName);
    // "1 Frequency" becomes "1 Frequ": the band number in front keeps the bands apart after the
    // cut, and the first letters keep the kinds apart.
    cut.insert(row.DisplayName.substr(0, 7));
  }
  EXPECT_EQ(names.size(), static_cast<std::size_t>(kEqParameterCount));
  EXPECT_EQ(cut.size(), static_cast<std::size_t>(kEqParameterCount));
}

// What a host can use of every row: a range, steps in order, labels that fit
// the VST 2 record's fields with their terminating zero, and each band row
// at the index its band and kind name.
TEST(EqParameterTable, EveryRowIsUsableByAHost) {
  const auto& rows = EqParameterRows();
  for (int i = 0; i < kEqParameterCount; ++i) {
    const TEqParameterRow& row = rows[static_cast<std::size_t>(i)];
    SCOPED_TRACE(::testing::Message() << "row " << i << " (" << row.DisplayName << ")");
    EXPECT_LT(row.Min, row.Max);
    if (row.Flags & eq_flags::kUsesIntegerMinMax) {
      EXPECT_LT(row.MinInteger, row.MaxInteger);
    }
    EXPECT_LE(row.SmallStepFloat, row.StepFloat);
    EXPECT_LE(row.StepFloat, row.LargeStepFloat);
    EXPECT_LE(row.StepInteger, row.LargeStepInteger);
    if (row.Flags & eq_flags::kIsSwitch) {
      EXPECT_TRUE(row.Min == 0.0f && row.Max == 1.0f);
      if (row.Flags & eq_flags::kUsesIntegerMinMax) {
        EXPECT_EQ(row.MaxInteger, 1) << "a switch's integer range";
      }
    }
    EXPECT_LT(row.DisplayName.size(), 64u);
    EXPECT_LT(row.ShortLabel.size(), 8u);
    EXPECT_LT(row.Category.size(), 24u);
    EXPECT_GT(row.CurveFactor, 0.0f);
    // Rows with a negative Band belong to no band, so the band formula cannot give their index.
    if (row.Band >= 0) {
      EXPECT_EQ(EqBandParameterIndex(row.Band, row.Kind), i);
    }
  }
}

// Ties show the rounding: 2.5 goes to 2 and 3.5 to 4, where rounding halves up would turn 2.5 into
// 3. 13.5 becomes 14, which has no type and so reads Bypass. NaN and infinity need catching before
// any conversion to an integer, which C++ leaves undefined for them.
TEST(EqTypeDisplay, RoundsTiesToEvenAndFallsBackToBypass) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {{0, "Bypass"},
               {14, "Bypass"},
               {15, "Bypass"},
               {-1, "Bypass"},
               {6, "Peak*"},
               {2.5f, "Hipass"},
               {3.5f, "HiShelf"},
               {13, "Allpass"},
               {13.5f, "Bypass"},
               {0.5f, "Bypass"},
               {1, "Lopass"},
               {11, "Bandp."},
               {std::numeric_limits<float>::quiet_NaN(), "Bypass"},
               {std::numeric_limits<float>::infinity(), "Bypass"}};
  for (const Case& c : cases) EXPECT_EQ(EqTypeDisplay(c.value), c.text) << c.value;
}

TEST(EqFrequencyDisplay, SwitchesToKilohertzAtTheRawValue) {
  struct Case {
    float value;
    const char* text;
    const char* label;
  } cases[] = {{999, "999", "Hz"},      {1000, "1", "kHz"},        {12500, "12.5", "kHz"}, {20, "20", "Hz"},
               {999.96f, "1000", "Hz"}, {1234.6f, "1.235", "kHz"}, {20000, "20", "kHz"},   {63.25f, "63.25", "Hz"}};
  for (const Case& c : cases) {
    // Text and label come from separate functions that must switch at the same value, or a number
    // would stand beside the wrong unit.
    EXPECT_EQ(EqFrequencyDisplay(c.value), c.text) << c.value;
    EXPECT_EQ(EqFrequencyLabel(c.value, "Hz"), c.label) << c.value;
  }
}

TEST(EqFactoryPresets, ProgramsShareAllButTheFrequencies) {
  // Input first, then enabled, frequency, bandwidth, gain and type for each band, and output last.
  const TEqProgramValues expected2 = {0, 1, 63, 2,    0, 3, 1, 400, 2,     0, 6, 1, 1600, 2,
                                      0, 6, 1,  5000, 2, 0, 6, 1,   12500, 2, 0, 4, 0};
  EXPECT_EQ(EqFactoryPrograms()[1], expected2);
  EXPECT_EQ(EqFactoryPrograms()[0], EqStartValues());
  // Index 2 is the frequency of band 0, and 22 = 1 + 5 * 4 + 1 that of band 4.
  EXPECT_EQ(EqFactoryPrograms()[2][2], 100.0f);
  EXPECT_EQ(EqFactoryPrograms()[2][22], 10000.0f);
}

}  // namespace
}  // namespace kiv
