#include "equalizer/QuennetEqualizerEditorScale.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "equalizer/QuennetEqualizerEditorSettings.h"
#include "equalizer/artwork/QuennetEqualizerArtwork.h"

namespace kiv {

double InitialEditorScale() {
  if (const std::optional<double> remembered = RememberedEditorScale()) return *remembered;
  return SystemEditorScale();
}

double EditorScaleFor(double Factor) {
  double best = 1.0;
  if (!(Factor > 0)) return best;
  Factor = std::min(Factor, kQuennetEqualizerScales.back());
  // Ties go to the smaller scale: an editor a little small rather than too large for the screen.
  for (double scale : kQuennetEqualizerScales)
    if (std::abs(scale - Factor) < std::abs(best - Factor) - 1e-9) best = scale;
  return best;
}

}  // namespace kiv
