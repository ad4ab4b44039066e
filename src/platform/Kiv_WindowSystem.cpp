#include "platform/Kiv_WindowSystem.h"

#include <chrono>
#include <mutex>

#include "platform/Kiv_NativeWindowSystem.h"

namespace kiv {

namespace {

std::mutex FactoryMutex;
TWindowSystemFactory Factory;

}  // namespace

void SetWindowSystemFactory(TWindowSystemFactory NewFactory) {
  std::lock_guard<std::mutex> lock(FactoryMutex);
  Factory = std::move(NewFactory);
}

std::unique_ptr<TWindowSystem> CreateWindowSystem() {
  TWindowSystemFactory factory;
  {
    std::lock_guard<std::mutex> lock(FactoryMutex);
    factory = Factory;
  }
  if (factory) return factory();
  return CreateNativeWindowSystem();
}

std::uint64_t MonotonicMilliseconds() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace kiv
