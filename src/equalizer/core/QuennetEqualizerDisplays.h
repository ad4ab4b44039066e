#pragma once
// Display texts of the equalizer's custom parameters: the band type name and
// the frequency shown in Hz or kHz.

#include <string>
#include <string_view>

namespace kiv {

// Text of a Type parameter value ("Bypass", "Lopass", ...).
std::string EqTypeDisplay(float Value);

// A frequency in Hz as shown: values from 1000 on in kHz, 4 significant digits.
std::string EqFrequencyDisplay(float Value);

// "kHz" from 1000 on, otherwise the parameter's own unit. The switch looks at
// the unformatted value, so 999.96 shows "1000" with "Hz".
std::string EqFrequencyLabel(float Value, std::string_view Units);

}  // namespace kiv
