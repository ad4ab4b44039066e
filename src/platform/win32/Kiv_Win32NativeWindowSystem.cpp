/*
 * Makes Win32 the native window system, or gives null when TWin32WindowSystem::Open fails.
 */
#include "platform/Kiv_NativeWindowSystem.h"

#include "platform/win32/Kiv_Win32WindowSystem.h"

namespace kiv {

std::unique_ptr<TWindowSystem> CreateNativeWindowSystem() { return TWin32WindowSystem::Open(); }

}  // namespace kiv
