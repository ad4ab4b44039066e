/*
 * Holds two process-wide factories, one installed by hand and one for the platform, and creates
 * window systems from the first that is set. The timers' steady clock sits beside them.
 */
#include "toolkit/Kiv_WindowSystem.h"

#include <chrono>

#include "common/Kiv_Exception.h"

namespace kiv {

namespace {

// Being local to a function, the factory is built on first use, so a setter called during static
// initialization finds it ready.
TWindowSystemFactory& InstalledFactory() {
  static TWindowSystemFactory factory;
  return factory;
}

TWindowSystemFactory& DefaultFactory() {
  static TWindowSystemFactory factory;
  return factory;
}

}  // namespace

void SetWindowSystemFactory(TWindowSystemFactory Factory) { InstalledFactory() = std::move(Factory); }

void SetDefaultWindowSystemFactory(TWindowSystemFactory Factory) { DefaultFactory() = std::move(Factory); }

std::unique_ptr<TWindowSystem> CreateWindowSystem() {
  if (const auto& factory = InstalledFactory()) return factory();
  if (const auto& factory = DefaultFactory()) return factory();
  throw Exception("No window system: the platform layer is not linked");
}

std::uint64_t MonotonicMilliseconds() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace kiv
