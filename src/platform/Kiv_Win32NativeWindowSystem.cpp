#include "platform/Kiv_NativeWindowSystem.h"

namespace kiv {

// No native backend yet on Windows: the forms use the headless one.
std::unique_ptr<TWindowSystem> CreateNativeWindowSystem() { return nullptr; }

}  // namespace kiv
