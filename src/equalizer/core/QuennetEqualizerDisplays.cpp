/*
 * Formats band types and frequencies as text; number and unit switch at the same 1000 threshold,
 * so they must change together.
 */
#include "equalizer/core/QuennetEqualizerDisplays.h"

#include "common/Kiv_NumberText.h"
#include "equalizer/core/QuennetEqualizerParameters.h"

namespace kiv {

std::string EqTypeDisplay(float Value) { return std::string(EqBandTypeText(EqBandTypeOf(Value))); }

std::string EqFrequencyDisplay(float Value) {
  // 1500 becomes 1.5, multiplied in double before formatting.
  double shown = Value >= 1000.0f ? static_cast<double>(Value) * 0.001 : static_cast<double>(Value);
  return FormatGeneral(shown, 4, 4);
}

std::string EqFrequencyLabel(float Value, std::string_view Units) {
  return Value >= 1000.0f ? std::string("kHz") : std::string(Units);
}

}  // namespace kiv
