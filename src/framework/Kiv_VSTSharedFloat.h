#pragma once
// A 32-bit float that threads read and write without a lock (relaxed atomic
// loads and stores: a single value needs no ordering). Copies take the value,
// so holders stay copyable.

#include <atomic>

namespace kiv {

class TSharedFloat {
 public:
  TSharedFloat(float Value = 0.0f) : FValue(Value) {}
  TSharedFloat(const TSharedFloat& Source) : FValue(Source.Load()) {}
  TSharedFloat& operator=(const TSharedFloat& Source) {
    Store(Source.Load());
    return *this;
  }

  float Load() const { return FValue.load(std::memory_order_relaxed); }
  void Store(float Value) { FValue.store(Value, std::memory_order_relaxed); }

 private:
  std::atomic<float> FValue;
};

}  // namespace kiv
