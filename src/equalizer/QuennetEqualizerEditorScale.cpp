#include "equalizer/QuennetEqualizerEditorScale.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "equalizer/QuennetEqualizerEditorSettings.h"
#include "equalizer/artwork/QuennetEqualizerArtwork.h"
#include "toolkit/Kiv_WindowSystem.h"

namespace kiv {

std::optional<double> RememberedEditorScale() {
  if (const std::optional<int> percent = ReadEditorScalePercent(EditorSettingsPath())) return *percent / 100.0;
  return std::nullopt;
}

double SystemEditorScale() {
  if (const std::optional<int> system = EnvironmentScale()) return *system;
  try {
    if (const std::unique_ptr<TWindowSystem> windows = CreateWindowSystem()) return windows->GetContentScale();
  } catch (...) {
    // No window system: the editor cannot open anyway.
  }
  return 1.0;
}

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
