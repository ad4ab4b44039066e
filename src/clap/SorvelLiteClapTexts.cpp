/*
 * Turns a parameter value into the text a host shows and reads such text back. Both directions
 * choose their path by the parameter's kind in the same row table and give an empty result for an
 * index outside it.
 */
#include "clap/SorvelLiteClapTexts.h"

#include <algorithm>
#include <cctype>

#include "common/Kiv_NumberText.h"
#include "equalizer/core/QuennetEqualizerDisplays.h"
#include "equalizer/core/QuennetEqualizerParameters.h"

namespace kiv {
namespace {

// The sizes are compared first because std::equal reads B for as long as A lasts.
bool SameLetters(std::string_view A, std::string_view B) {
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) {
           return std::tolower(static_cast<unsigned char>(X)) == std::tolower(static_cast<unsigned char>(Y));
         });
}

std::string_view Trimmed(std::string_view Text) {
  while (!Text.empty() && std::isspace(static_cast<unsigned char>(Text.front()))) Text.remove_prefix(1);
  while (!Text.empty() && std::isspace(static_cast<unsigned char>(Text.back()))) Text.remove_suffix(1);
  return Text;
}

}  // namespace

std::string ClapParameterText(int Index, double Value) {
  if (Index < 0 || Index >= kEqParameterCount) return {};
  const TEqParameterRow& row = EqParameterRows()[static_cast<std::size_t>(Index)];
  const auto value = static_cast<float>(Value);
  std::string text, label(row.Units);
  switch (row.Kind) {
    case TEqParameterKind::Type: return EqTypeDisplay(value);
    case TEqParameterKind::Frequency:
      text = EqFrequencyDisplay(value);
      // The unit depends on the value here, so it replaces the row's fixed one.
      label = EqFrequencyLabel(value, row.Units);
      break;
    default: text = FormatGeneral(value, 4, 4); break;
  }
  return label.empty() ? text : text + " " + label;
}

std::optional<double> ClapParameterValue(int Index, std::string_view Text) {
  if (Index < 0 || Index >= kEqParameterCount) return {};
  const TEqParameterRow& row = EqParameterRows()[static_cast<std::size_t>(Index)];
  if (row.Kind == TEqParameterKind::Type) {
    // For " notch " the blanks go and case is ignored, so it gives the number of the Notch type;
    // text that matches no name falls through to the numeric reading below.
    const std::string_view text = Trimmed(Text);
    for (int type = 0; type <= static_cast<int>(TEqBandType::Allpass); ++type)
      if (SameLetters(text, EqBandTypeText(static_cast<TEqBandType>(type)))) return type;
  }
  if (std::optional<float> value = ParseParameterText(Text, row.Units)) return *value;
  return {};
}

}  // namespace kiv
