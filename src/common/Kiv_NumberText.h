#pragma once
// Numbers as text, for the parameter displays of every plug-in format and the
// GUI's scales: the general number format and the default parser of texts a
// host sends for a parameter.

#include <optional>
#include <string>
#include <string_view>

namespace kiv {

// Value rounded to Precision significant digits, in fixed notation when
// 0.0001 <= |Value| < 10^Precision, else as d.dddE[-]xxxx with the exponent
// padded to Digits digits (no padding when Digits is above 4). The decimal
// separator is always a point: hosts' locales must not change stored texts.
std::string FormatGeneral(double Value, int Precision, int Digits);

// The default text-to-value rules: the number in Text (after trimming and
// removing the first occurrence of Units), scaled by a following k, K, G, m,
// micro or c. Empty when the text holds no readable number.
std::optional<float> ParseParameterText(std::string_view Text, std::string_view Units);

}  // namespace kiv
