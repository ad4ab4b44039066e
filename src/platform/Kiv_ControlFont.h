#pragma once
// The controls' font objects (TFont of the rendering side), kept out of
// Kiv_Controls.h so that controls need not see the text services.

#include <functional>

namespace kiv {

class TFont;

TFont* NewControlFont();
void DeleteControlFont(TFont* Font);
// Takes every setting of Source; true when anything differed.
bool AssignControlFont(TFont& Font, const TFont& Source);
// Handler runs after every change of Font.
void SetControlFontChangeHandler(TFont* Font, std::function<void()> Handler);

}  // namespace kiv
