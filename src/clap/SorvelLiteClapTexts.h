#pragma once
// The texts a CLAP host shows for a parameter value and the values it reads
// back: the equalizer's own type and frequency texts, the general number
// format for the rest, each with its unit.

#include <optional>
#include <string>
#include <string_view>

namespace kiv {

// Index 0..26; Value in the parameter's units ("1.000 kHz", "Notch", "6.000 dB").
std::string ClapParameterText(int Index, double Value);
// What ClapParameterText shows, read back; a Type also takes its number.
// Empty when Text holds nothing readable.
std::optional<double> ClapParameterValue(int Index, std::string_view Text);

}  // namespace kiv
