// The parameter table, type and frequency displays, factory presets.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <string_view>

#include "equalizer/QuennetEqualizerDisplays.h"
#include "equalizer/QuennetEqualizerParameters.h"
#include "equalizer/QuennetEqualizerPresets.h"

namespace kiv {
namespace {

// Row 0 is the input, row 26 the output, and between them stand five rows per band at 1 + 5 * band
// + k. Band 1's gain (k = 3) is therefore row 1 + 5 + 3 = 9, the index expected at the end.
TEST(EqParameterTable, RowsFollowTheBandLayout) {
  const auto& rows = EqParameterRows();
  EXPECT_EQ(rows[0].DisplayName, "Input");
  EXPECT_EQ(rows[26].DisplayName, "Output");
  const char* names[] = {"Enabled", "Frequency", "Bandwidth", "Gain", "Type"};
  const char* labels[] = {"Enabled", "Freq", "BW", "Gain", "Type"};
  for (int band = 0; band < kEqBandCount; ++band)
    for (int k = 0; k < 5; ++k) {
      const TEqParameterRow& row = rows[static_cast<std::size_t>(1 + 5 * band + k)];
      // Names count the bands from 1, while Band and the index functions count from 0.
      EXPECT_EQ(row.DisplayName, std::to_string(band + 1) + " " + names[k]);
      EXPECT_EQ(row.ShortLabel, labels[k]);
      EXPECT_EQ(row.Band, band);
      EXPECT_EQ(row.Category, EqCategoryNames()[static_cast<std::size_t>(band)]);
      EXPECT_EQ(EqBandOfIndex(1 + 5 * band + k), band);
    }
  EXPECT_EQ(EqCategoryNames()[8], "I/O");
  EXPECT_EQ(EqBandParameterIndex(1, TEqParameterKind::Gain), 9);
}

// Hosts key saved settings and automation by name: no two names may be
// alike, not even cut to the 7 characters of the old 8-byte limit.
TEST(EqParameterTable, EveryNameDiffersEvenCutToTheOldLimit) {
  // A set drops duplicates, so two equal names show up as a size below kEqParameterCount.
  std::set<std::string_view> names;
  std::set<std::string_view> cut;
  for (const TEqParameterRow& row : EqParameterRows()) {
    EXPECT_LE(row.DisplayName.size(), 24u) << row.DisplayName;
    names.insert(row.DisplayName);
    // "1 Frequency" is cut to "1 Frequ". The band number in front keeps the bands apart, so it has
    // to stay within the first 7 characters.
    cut.insert(row.DisplayName.substr(0, 7));
  }
  EXPECT_EQ(names.size(), static_cast<std::size_t>(kEqParameterCount));
  EXPECT_EQ(cut.size(), static_cast<std::size_t>(kEqParameterCount));
}

TEST(EqParameterTable, IrregularRowsKeepTheirDifferences) {
  const auto& rows = EqParameterRows();
  // Input: no display index, no VST 2 properties; output has both.
  EXPECT_FALSE(rows[0].ReportVST2Properties);
  EXPECT_FALSE(rows[0].Flags & eq_flags::SupportsDisplayIndex);
  EXPECT_TRUE(rows[26].ReportVST2Properties);
  EXPECT_TRUE(rows[26].Flags & eq_flags::SupportsDisplayIndex);
  // Band 1's switch keeps the framework's step defaults, but its integer
  // maximum is a switch's, as in the other bands.
  EXPECT_EQ(rows[1].MaxInteger, 1);
  // Rows 1 and 6 are the switches of the first two bands: the first has steps 0.5 and 10, the
  // second 1 and 1.
  EXPECT_EQ(rows[1].SmallStepFloat, 0.5f);
  EXPECT_EQ(rows[1].LargeStepInteger, 10);
  EXPECT_EQ(rows[6].MaxInteger, 1);
  EXPECT_EQ(rows[6].SmallStepFloat, 1.0f);
  EXPECT_EQ(rows[6].LargeStepInteger, 1);
  // Rows 2, 3 and 5 are the first band's frequency, bandwidth and type.
  EXPECT_EQ(rows[3].Min, 0.1f);
  EXPECT_EQ(rows[2].ShortLabel, "Freq");
  EXPECT_EQ(rows[5].Max, 14.0f);
}

// The ties tell the rounding rules apart: 2.5 goes down to 2 (Hipass) but 3.5 up to 4 (HiShelf),
// and 0.5 goes to 0 (Bypass) where rounding up would give Lopass. Values that round outside the
// named types, NaN and infinity must all give Bypass.
TEST(EqTypeDisplay, RoundsTiesToEvenAndFallsBackToBypass) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {{0, "Bypass"},     {14, "Bypass"},  {15, "Bypass"},   {-1, "Bypass"},
               {6, "Peak*"},      {2.5f, "Hipass"}, {3.5f, "HiShelf"}, {13, "Allpass"},
               {13.5f, "Bypass"}, {0.5f, "Bypass"}, {1, "Lopass"},     {11, "Bandp."},
               {std::numeric_limits<float>::quiet_NaN(), "Bypass"},
               {std::numeric_limits<float>::infinity(), "Bypass"}};
  for (const Case& c : cases) EXPECT_EQ(EqTypeDisplay(c.value), c.text) << c.value;
}

// The unit is chosen before rounding: 999.96 is below 1000 and stays in Hz, although its text
// rounds to "1000". Texts carry four significant digits without trailing zeros, so 1234.6 reads
// 1.235 and 12500 reads 12.5.
TEST(EqFrequencyDisplay, SwitchesToKilohertzAtTheRawValue) {
  struct Case {
    float value;
    const char* text;
    const char* label;
  } cases[] = {{999, "999", "Hz"},      {1000, "1", "kHz"},    {12500, "12.5", "kHz"},
               {20, "20", "Hz"},        {999.96f, "1000", "Hz"}, {1234.6f, "1.235", "kHz"},
               {20000, "20", "kHz"},    {63.25f, "63.25", "Hz"}};
  for (const Case& c : cases) {
    EXPECT_EQ(EqFrequencyDisplay(c.value), c.text) << c.value;
    // Number and unit come from separate functions, which must switch at the same value; otherwise
    // the display would be off by a factor of 1000.
    EXPECT_EQ(EqFrequencyLabel(c.value, "Hz"), c.label) << c.value;
  }
}

TEST(EqFactoryPresets, ProgramsShareAllButTheFrequencies) {
  // In table order: the input gain, then enabled, frequency, bandwidth, gain and type for each
  // band, then the output gain.
  const TEqProgramValues expected2 = {0, 1, 63,   2, 0, 3, 1, 400,   2, 0, 6, 1, 1600, 2,
                                      0, 6, 1, 5000, 2, 0, 6, 1, 12500, 2, 0, 4, 0};
  EXPECT_EQ(EqFactoryPrograms()[1], expected2);
  // The first program has to equal the start values, so a change to one needs the same change to
  // the other.
  EXPECT_EQ(EqFactoryPrograms()[0], EqStartValues());
  EXPECT_EQ(EqFactoryPrograms()[2][2], 100.0f);
  // Index 22 is 1 + 5 * 4 + 1, the last band's frequency.
  EXPECT_EQ(EqFactoryPrograms()[2][22], 10000.0f);
}

}  // namespace
}  // namespace kiv
