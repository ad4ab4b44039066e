#pragma once
// The framework's test plug-in: three parameters in two categories, three
// programs, a gain stage as processing. Built as kiv_test_plugin and linked
// into the framework tests.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/Kiv_VSTModule.h"

namespace kiv::test {

class TTestModule : public TVSTModule {
 public:
  enum : std::int32_t { kGain = 0, kFrequency = 1, kMix = 2 };
  // effVendorSpecific with this Index writes the VSTXML export beside the
  // library (answer 1, or -1 when writing failed).
  static constexpr std::int32_t kWriteVSTXML = 0x4B76586D;  // 'KvXm'

  TTestModule();

  static const TVSTModuleDescription<TTestModule>& Description();

  // What the handlers saw, for in-process tests.
  struct TChange {
    std::int32_t Index;
    float Value;
  };
  std::vector<TChange> Changes;
  // When set, the gain handler replaces every value with it.
  bool ReplaceGain = false;
  float ReplacementGain = 3.0f;
  // Batch nesting now, and the outermost batches so far.
  int BatchDepth = 0;
  int Batches = 0;

 protected:
  void BeginParameterBatch() override;
  void EndParameterBatch() override;

 private:
  void ModuleOpen(TCustomVSTModule* Sender);
  void GainChange(TCustomVSTModule* Sender, std::int32_t Index, float& Value);
  void FrequencyChange(TCustomVSTModule* Sender, std::int32_t Index, float& Value);
  void FrequencyDisplay(TCustomVSTModule* Sender, std::int32_t Index, std::string& PreDefined);

  float FGain = 1.0f;
};

}  // namespace kiv::test
