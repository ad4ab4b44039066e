/*
 * Picks a form's window system: an installed factory first, then the native system, then the
 * headless one; also supplies the timers' clock.
 */
#include "platform/Kiv_WindowSystem.h"

#include <chrono>

#include "platform/Kiv_HeadlessWindowSystem.h"
#include "platform/Kiv_NativeWindowSystem.h"

namespace kiv {

namespace {

TWindowSystemFactory& InstalledFactory() {
  static TWindowSystemFactory factory;
  return factory;
}

}  // namespace

void SetWindowSystemFactory(TWindowSystemFactory Factory) { InstalledFactory() = std::move(Factory); }

std::unique_ptr<TWindowSystem> CreateWindowSystem() {
  // An installed factory has the last word: even a null result from it is returned, with no
  // fallback.
  if (const auto& factory = InstalledFactory()) return factory();
  if (auto native = CreateNativeWindowSystem()) return native;
  return std::make_unique<THeadlessWindowSystem>(THeadlessScreen::Default());
}

std::uint64_t MonotonicMilliseconds() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace kiv
