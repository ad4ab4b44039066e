// Numbers as text: the general format and the parameter-text parser.
#include "common/Kiv_NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace kiv {
namespace {

// Precision counts significant digits: 20000 needs five before the point, one more than 4, so it
// takes exponent form, and so does 9999.6, which rounds up to 10000.
TEST(NumberFormat, GeneralFormatWithSignificantAndExponentDigits) {
  struct Case {
    double Value;
    int Precision, Digits;
    const char* Text;
  };
  const Case cases[] = {
      {-15, 4, 4, "-15"},          {0.5, 4, 4, "0.5"},         {1000, 4, 4, "1000"},
      {20000, 4, 4, "2E0004"},     {0.00001, 4, 4, "1E-0005"}, {0, 4, 4, "0"},
      {0.0001, 4, 4, "0.0001"},    {12.5, 4, 4, "12.5"},       {9999.6, 4, 4, "1E0004"},
      {-0.25, 4, 4, "-0.25"},      {123456, 5, 5, "1.2346E5"}, {0.1f, 15, 0, "0.100000001490116"},
      {1.0 / 3.0, 4, 4, "0.3333"}, {NAN, 4, 4, "NAN"},         {-INFINITY, 4, 4, "-INF"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatGeneral(c.Value, c.Precision, c.Digits), c.Text) << c.Value;
}

// Case matters in scale letters: k is 1000, K is 1024 and G is 1024 * 1024, so 3G gives 3145728. A
// scale may stand before the unit: 12.5 kHz with unit Hz is 12500.
TEST(ParameterText, DefaultParserReadsNumbersUnitsAndScales) {
  struct Case {
    const char* Text;
    const char* Units;
    std::optional<float> Value;
  };
  const Case cases[] = {
      {"  -6 dB", "dB", -6.0f},     {"2.5k", "", 2500.0f},   {"1K", "", 1024.0f},       {"3G", "", 3145728.0f},
      {"5m", "", 0.005f},           {"x", "", std::nullopt}, {"1,5", "", std::nullopt}, {"+3", "", 3.0f},
      {"12.5 kHz", "Hz", 12500.0f}, {"1E3", "", 1000.0f},    {"-", "", std::nullopt},   {"", "", std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<float> value = ParseParameterText(c.Text, c.Units);
    // An ASSERT, so that a row whose text parses against expectation stops here, before the empty
    // c.Value is dereferenced below.
    ASSERT_EQ(value.has_value(), c.Value.has_value()) << c.Text;
    if (value) {
      EXPECT_FLOAT_EQ(*value, *c.Value) << c.Text;
    }
  }
}

}  // namespace
}  // namespace kiv
