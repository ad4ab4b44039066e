#include "equalizer/QuennetEqualizerEditorScale.h"

#include <memory>
#include <optional>

#include "equalizer/QuennetEqualizerEditorSettings.h"
#include "equalizer/QuennetEqualizerGUI.h"
#include "equalizer/artwork/QuennetEqualizerArtwork.h"
#include "toolkit/Kiv_WindowSystem.h"

namespace kiv {

double InitialEditorScale() {
  if (const std::optional<int> remembered = ReadEditorScalePercent(EditorSettingsPath())) return *remembered / 100.0;
  if (const std::optional<int> system = EnvironmentScale()) return *system;
  try {
    if (const std::unique_ptr<TWindowSystem> windows = CreateWindowSystem()) return windows->GetContentScale();
  } catch (...) {
    // No window system: the editor cannot open anyway.
  }
  return 1.0;
}

int EditorScaleFor(double Factor) {
  int scale = 1;
  for (int candidate : kQuennetEqualizerScales)
    if (TFmQuennetEqualizer::SupportedScale(candidate) && Factor >= candidate) scale = candidate;
  return scale;
}

}  // namespace kiv
