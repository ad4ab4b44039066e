#include "platform/Kiv_ControlFont.h"

#include <utility>

#include "rendering/Kiv_GuiPlatformFont.h"

namespace kiv {

TFont* NewControlFont() { return new TFont(); }

void DeleteControlFont(TFont* Font) { delete Font; }

// TFont::Assign raises OnChange once when anything differed: that answer is
// caught on the way, then the font's own handler runs.
bool AssignControlFont(TFont& Font, const TFont& Source) {
  bool changed = false;
  auto handler = std::exchange(Font.OnChange, [&changed](TFont&) { changed = true; });
  Font.Assign(Source);
  Font.OnChange = std::move(handler);
  if (changed && Font.OnChange) Font.OnChange(Font);
  return changed;
}

void SetControlFontChangeHandler(TFont* Font, std::function<void()> Handler) {
  if (!Font) return;
  Font->OnChange = [Handler = std::move(Handler)](TFont&) {
    if (Handler) Handler();
  };
}

}  // namespace kiv
