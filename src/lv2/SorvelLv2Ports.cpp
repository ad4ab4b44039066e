#include "lv2/SorvelLv2Ports.h"

namespace kiv {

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

}  // namespace kiv
