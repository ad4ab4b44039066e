#include "equalizer/QuennetEqualizerEditorScale.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "equalizer/QuennetEqualizerEditorSettings.h"
#include "equalizer/QuennetEqualizerGUI.h"
#include "equalizer/artwork/QuennetEqualizerArtwork.h"

namespace kiv {

double EditorScaleFor(double Factor) {
  double best = 1.0;
  if (!(Factor > 0)) return best;
  Factor = std::min(Factor, kQuennetEqualizerScales.back());
  // Ties go to the smaller scale: an editor a little small rather than too large for the screen.
  for (double scale : kQuennetEqualizerScales)
    if (std::abs(scale - Factor) < std::abs(best - Factor) - 1e-9) best = scale;
  return best;
}

double TEditorScaleSource::Opening(double HostFactor) {
  if (HostFactor > 0 && std::isfinite(HostFactor)) return Host(HostFactor);
  const std::optional<double> remembered = RememberedEditorScale();
  FUserScaled = remembered.has_value();
  return EditorScaleFor(remembered ? *remembered : SystemEditorScale());
}

double TEditorScaleSource::Host(double Factor) {
  FHostScaled = true;
  return EditorScaleFor(Factor);
}

void TEditorScaleSource::Watch(TFmQuennetEqualizer& Form) {
  Form.OnScaleChosen = [this](double Scale) { FChosen = Scale; };
  // Every form made anew reports its window's scale again: only a new one is
  // a change, so a host that refused the last size is not asked again.
  Form.OnContentScale = [this](TComponent*, double Factor) {
    const double scale = EditorScaleFor(Factor);
    if (scale != FWindowSeen) FWindow = FWindowSeen = scale;
  };
}

double TEditorScaleSource::TakeChange() {
  const double window = std::exchange(FWindow, 0.0);
  if (const double chosen = std::exchange(FChosen, 0.0); chosen > 0) {
    FUserScaled = true;
    RememberEditorScale(chosen);
    return chosen;
  }
  return window > 0 && !FHostScaled && !FUserScaled ? window : 0.0;
}

}  // namespace kiv
