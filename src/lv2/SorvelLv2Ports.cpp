/*
 * Turns a parameter index into the texts LV2 hosts and the editor see, by looking up its row in
 * the parameter table and choosing by the row's kind. The display and label functions answer an
 * index outside the table with an empty text.
 */
#include "lv2/SorvelLv2Ports.h"

#include "common/Kiv_NumberText.h"
#include "equalizer/core/QuennetEqualizerDisplays.h"

namespace kiv {

// Does no range check, so Index must lie inside the table. Bands count from 0 in the table and
// from 1 in symbols: the gain row of band 0 gives band1_gain.
std::string Lv2ParameterSymbol(int Index) {
  const TEqParameterRow& row = EqParameterRows()[static_cast<std::size_t>(Index)];
  const std::string band = "band" + std::to_string(row.Band + 1) + "_";
  switch (row.Kind) {
    case TEqParameterKind::Input: return "input_gain";
    case TEqParameterKind::Output: return "output_gain";
    case TEqParameterKind::Enabled: return band + "enabled";
    case TEqParameterKind::Frequency: return band + "frequency";
    case TEqParameterKind::Bandwidth: return band + "bandwidth";
    case TEqParameterKind::Gain: return band + "gain";
    case TEqParameterKind::Type: return band + "type";
  }
  return {};
}

std::string Lv2ParameterDisplay(int Index, float Value) {
  if (Index < 0 || Index >= kEqParameterCount) return {};
  switch (EqParameterRows()[static_cast<std::size_t>(Index)].Kind) {
    case TEqParameterKind::Type: return EqTypeDisplay(Value);
    case TEqParameterKind::Frequency: return EqFrequencyDisplay(Value);
    // Exactly 0.5 reads as Off.
    case TEqParameterKind::Enabled: return Value > 0.5f ? "On" : "Off";
    default: return FormatGeneral(Value, 4, 4);
  }
}

std::string Lv2ParameterLabel(int Index, float Value) {
  if (Index < 0 || Index >= kEqParameterCount) return {};
  const TEqParameterRow& row = EqParameterRows()[static_cast<std::size_t>(Index)];
  // The frequency's unit depends on the value as well as on the row; the other kinds use the
  // table's unit as it stands.
  if (row.Kind == TEqParameterKind::Frequency) return EqFrequencyLabel(Value, row.Units);
  return std::string(row.Units);
}

}  // namespace kiv
