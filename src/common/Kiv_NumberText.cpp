/*
 * Turns numbers into display text and display text back into numbers. Formatting lets snprintf
 * round once in scientific form, then lays out the resulting digits and exponent itself as fixed
 * or E notation. Parsing trims, drops the unit, cuts out one run of number characters, and
 * multiplies it by the factor of a scale letter found behind that run. Neither direction keeps
 * state between calls.
 */
#include "common/Kiv_NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kiv {

std::string FormatGeneral(double Value, int Precision, int Digits) {
  if (std::isnan(Value)) return "NAN";
  if (std::isinf(Value)) return Value < 0 ? "-INF" : "INF";
  if (Value == 0.0) return "0";
  if (Precision < 1) Precision = 1;
  if (Precision > 18) Precision = 18;

  // d.ddd...e+x with Precision significant digits, rounded once.
  char buffer[64];
  // For 1234.5678 with Precision 6 this prints 1.23457e+03: the digits become 123457, the exponent
  // 3, before is 4, and the result is 1234.57.
  std::snprintf(buffer, sizeof(buffer), "%.*e", Precision - 1, Value);
  std::string text(buffer);
  bool negative = text[0] == '-';
  if (negative) text.erase(0, 1);
  std::size_t ePos = text.find('e');
  int exponent = std::atoi(text.c_str() + ePos + 1);
  std::string digits;
  for (std::size_t i = 0; i < ePos; ++i)
    if (text[i] != '.') digits += text[i];
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string result = negative ? "-" : "";
  int before = exponent + 1;  // digits before the decimal point
  // The lower bound admits 0.0001: exponent -4 gives before -3, so three zeros follow "0." ahead
  // of the digit 1.
  if (before >= -3 && before <= Precision) {
    if (before <= 0) {
      result += "0." + std::string(static_cast<std::size_t>(-before), '0') + digits;
    } else {
      std::size_t whole = static_cast<std::size_t>(before);
      if (digits.size() <= whole) {
        result += digits + std::string(whole - digits.size(), '0');
      } else {
        result += digits.substr(0, whole) + "." + digits.substr(whole);
      }
    }
    return result;
  }
  result += digits.substr(0, 1);
  if (digits.size() > 1) result += "." + digits.substr(1);
  result += "E";
  if (exponent < 0) result += "-";
  std::string magnitude = std::to_string(exponent < 0 ? -exponent : exponent);
  if (Digits <= 4 && static_cast<int>(magnitude.size()) < Digits)
    magnitude.insert(0, static_cast<std::size_t>(Digits) - magnitude.size(), '0');
  return result + magnitude;
}

namespace {

constexpr std::string_view kNumberStart = "+,-.0123456789";
constexpr std::string_view kNumberRest = ",.0123456789E";

// The find in ParseParameterText is case-sensitive, so k and K are separate entries with different
// factors.
struct TScale {
  char Letter;
  double Factor;
};
// In this order the first letter found at or after the number decides.
constexpr TScale kScales[] = {{'k', 1000.0}, {'K', 1024.0},  {'G', 1048576.0},
                              {'m', 0.001},  {'\xB5', 1e-6}, {'c', 0.01}};

std::optional<double> ReadNumber(std::string_view Text) {
  // std::from_chars does not accept a leading plus, so one is removed first. The whole run must
  // then be consumed: "1,5" stops at the comma and gives no value.
  if (!Text.empty() && Text[0] == '+') Text.remove_prefix(1);
  if (Text.empty() || Text[0] == '+') return std::nullopt;
  double value = 0.0;
  auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), value);
  if (error != std::errc() || end != Text.data() + Text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<float> ParseParameterText(std::string_view Text, std::string_view Units) {
  std::size_t first = 0, last = Text.size();
  while (first < last && static_cast<unsigned char>(Text[first]) <= 32) ++first;
  while (last > first && static_cast<unsigned char>(Text[last - 1]) <= 32) --last;
  std::string s(Text.substr(first, last - first));
  if (!Units.empty()) {
    std::size_t at = s.find(Units);
    if (at != std::string::npos) s.erase(at, Units.size());
  }
  std::size_t i = s.find_first_of(kNumberStart);
  if (i == std::string::npos) return std::nullopt;
  std::size_t j = i + 1;
  while (j < s.size() && kNumberRest.find(s[j]) != std::string_view::npos) ++j;

  double scale = 1.0;
  for (const TScale& candidate : kScales) {
    std::size_t at = s.find(candidate.Letter);
    // With Units "Hz", "2.5 kHz" becomes "2.5 k"; the number ends at j = 3, k stands at 4, and the
    // result is 2500. A letter whose first occurrence lies before the number is passed over.
    if (at != std::string::npos && at >= j) {
      scale = candidate.Factor;
      break;
    }
  }
  std::optional<double> number = ReadNumber(std::string_view(s).substr(i, j - i));
  if (!number) return std::nullopt;
  return static_cast<float>(*number * scale);
}

}  // namespace kiv
