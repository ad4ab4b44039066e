/*
 * Turns parameter values into display text. The frequency number and its unit test the same 1000
 * threshold separately, so they agree only when both get the same value. Numbers are first rounded
 * in scientific form, and either a fixed or an exponent layout is built from those digits.
 */
#include "equalizer/QuennetEqualizerDisplays.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "equalizer/QuennetEqualizerParameters.h"

namespace kiv {

std::string EqTypeDisplay(float value) { return std::string(EqBandTypeText(EqBandTypeOf(value))); }

std::string EqFrequencyDisplay(float value) {
  double shown = value >= 1000.0f ? static_cast<double>(value) * 0.001 : static_cast<double>(value);
  return FormatGeneral(shown, 4, 4);
}

std::string EqFrequencyLabel(float value, std::string_view units) {
  return value >= 1000.0f ? std::string("kHz") : std::string(units);
}

// NaN, infinities and zero leave early, because the digit handling below needs a finite, nonzero
// value.
std::string FormatGeneral(double value, int precision, int exponentDigits) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  if (value == 0.0) return "0";
  if (precision < 1) precision = 1;
  if (precision > 18) precision = 18;

  // "%.*e" does the rounding to Precision digits: d.ddde[+-]x.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, value);
  std::string text(buffer);
  bool negative = text[0] == '-';
  std::size_t start = negative ? 1 : 0;
  std::size_t ePos = text.find('e');
  int exponent = std::atoi(text.c_str() + ePos + 1);
  // The digits lose their point and trailing zeros: 250 at precision 4 prints as 2.500e+02 and
  // leaves "25".
  std::string digits;
  for (std::size_t i = start; i < ePos; ++i)
    if (text[i] != '.') digits += text[i];
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = negative ? "-" : "";
  // Digits before the decimal point; -3 to precision gives the fixed layout. 250 has 3, so "25" is
  // padded to "250"; 0.00012 has -3 and gives "0.00012".
  int beforePoint = exponent + 1;
  if (beforePoint >= -3 && beforePoint <= precision) {
    if (beforePoint <= 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-beforePoint), '0');
      out += digits;
    } else if (static_cast<int>(digits.size()) <= beforePoint) {
      out += digits;
      out.append(static_cast<std::size_t>(beforePoint) - digits.size(), '0');
    } else {
      out += digits.substr(0, static_cast<std::size_t>(beforePoint));
      out += '.';
      out += digits.substr(static_cast<std::size_t>(beforePoint));
    }
    return out;
  }
  out += digits[0];
  if (digits.size() > 1) {
    out += '.';
    out += digits.substr(1);
  }
  out += 'E';
  if (exponent < 0) out += '-';
  std::string magnitude = std::to_string(std::abs(exponent));
  // Pads the exponent with zeros: 0.00001 with 4 exponent digits gives "1E-0005". A width above 4
  // turns padding off.
  if (exponentDigits <= 4 && static_cast<int>(magnitude.size()) < exponentDigits)
    out.append(static_cast<std::size_t>(exponentDigits) - magnitude.size(), '0');
  out += magnitude;
  return out;
}

}  // namespace kiv
