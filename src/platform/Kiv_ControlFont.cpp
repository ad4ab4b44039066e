#include "platform/Kiv_ControlFont.h"

namespace kiv {

// Fonts arrive with the text services; until then controls have none.
TFont* NewControlFont() { return nullptr; }
void DeleteControlFont(TFont*) {}
bool AssignControlFont(TFont&, const TFont&) { return false; }
void SetControlFontChangeHandler(TFont*, std::function<void()>) {}

}  // namespace kiv
