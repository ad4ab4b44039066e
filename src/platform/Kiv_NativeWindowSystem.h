#pragma once
// The platform's own window system, the default of CreateWindowSystem: on
// Linux the X11 backend when a display can be opened (x11/), on Windows the
// Win32 one (win32/). Null when there is none; the forms then fall back to
// the headless backend.

#include <memory>

#include "toolkit/Kiv_WindowSystem.h"

namespace kiv {

std::unique_ptr<TWindowSystem> CreateNativeWindowSystem();

}  // namespace kiv
