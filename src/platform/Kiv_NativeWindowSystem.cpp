#include "platform/Kiv_NativeWindowSystem.h"

namespace kiv {

// No native backend is built in yet.
std::unique_ptr<TWindowSystem> CreateNativeWindowSystem() { return nullptr; }

}  // namespace kiv
