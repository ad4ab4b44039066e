#include "equalizer/core/QuennetEqualizerDisplays.h"

#include "common/Kiv_NumberText.h"
#include "equalizer/core/QuennetEqualizerParameters.h"

namespace kiv {

std::string EqTypeDisplay(float value) { return std::string(EqBandTypeText(EqBandTypeOf(value))); }

std::string EqFrequencyDisplay(float value) {
  double shown = value >= 1000.0f ? static_cast<double>(value) * 0.001 : static_cast<double>(value);
  return FormatGeneral(shown, 4, 4);
}

std::string EqFrequencyLabel(float value, std::string_view units) {
  return value >= 1000.0f ? std::string("kHz") : std::string(units);
}

}  // namespace kiv
