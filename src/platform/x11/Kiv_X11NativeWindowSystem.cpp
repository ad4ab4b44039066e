/*
 * Makes the X11 window system the one CreateNativeWindowSystem opens.
 */
#include "platform/Kiv_NativeWindowSystem.h"

#include "platform/x11/Kiv_X11WindowSystem.h"

namespace kiv {

std::unique_ptr<TWindowSystem> CreateNativeWindowSystem() { return TX11WindowSystem::Open(); }

}  // namespace kiv
