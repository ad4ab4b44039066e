// Installs the platform's window system as the toolkit's default at load:
// the native one when it can connect (an X11 display on Linux), else the
// headless backend.

#include <memory>

#include "platform/Kiv_NativeWindowSystem.h"
#include "platform/headless/Kiv_HeadlessWindowSystem.h"

// Named by the build as a symbol every program linking kiv_platform needs,
// so a static link keeps this object and its installation at load.
extern "C" {
extern const int kKivDefaultWindowSystemLink;
const int kKivDefaultWindowSystemLink = 1;
}

namespace kiv {

namespace {

std::unique_ptr<TWindowSystem> CreateDefaultWindowSystem() {
  if (auto native = CreateNativeWindowSystem()) return native;
  return std::make_unique<THeadlessWindowSystem>(THeadlessScreen::Default());
}

const bool kInstalled = (SetDefaultWindowSystemFactory(CreateDefaultWindowSystem), true);

}  // namespace

}  // namespace kiv
