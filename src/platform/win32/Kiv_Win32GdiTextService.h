#pragma once
// The text service of the Windows build: GDI over the same embedded faces
// as the FreeType service of the other platforms, loaded privately into the
// process (AddFontMemResourceEx), so the editor draws the same faces on every
// machine whatever fonts Windows has. Face names map as the FreeType
// service maps them; heights follow GDI's own convention (negative: the em,
// positive: the cell), which is the one the font renderers size by. Greys
// come from GDI's antialiased (not ClearType) quality. The library installs
// the service at load.

#include <memory>

#include "rendering/Kiv_GuiTextService.h"

namespace kiv::platform {

std::unique_ptr<TGuiTextService> CreateGdiTextService();

void RegisterGdiTextService();

}  // namespace kiv::platform
