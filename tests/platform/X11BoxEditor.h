#pragma once
// The editor of the X11 hosting test: a form of 320 x 160 with a red box at
// 20, 20 (40 x 40) that counts its clicks. Apart from the module, since the
// framework's module and the platform's controls do not share a unit.

#include "framework/Kiv_VSTEditor.h"

namespace kiv::test {

TEditorFormClass BoxEditorClass();
int& BoxEditorClicks();

}  // namespace kiv::test
