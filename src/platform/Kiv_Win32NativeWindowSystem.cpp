/*
 * Supplies the Win32 window system, or null when Open cannot register its class.
 */
#include "platform/Kiv_NativeWindowSystem.h"

#include "platform/Kiv_Win32WindowSystem.h"

namespace kiv {

std::unique_ptr<TWindowSystem> CreateNativeWindowSystem() { return TWin32WindowSystem::Open(); }

}  // namespace kiv
