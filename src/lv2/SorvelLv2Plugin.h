#pragma once
// One LV2 instance of Sorvel Lite: the format-neutral plug-in behind the
// ports. The host's port values are applied at the start of each run, the
// ones that changed since the last, in one batch; the values the plug-in
// keeps (in range) are what the state image and the texts read. A restored
// state holds until the host moves a port.
//
// Threads as LV2 says: Run on the audio thread, everything else in the
// instantiation class. Run allocates nothing; the only lock it takes is the
// engine's, which no editor holds while drawing (the editor is a UI binary
// of its own and never reaches the instance).

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "equalizer/core/QuennetEqualizerPlugin.h"
#include "lv2/SorvelLv2Ports.h"

namespace kiv {

class TSorvelLv2Instance final : public IQuennetEqualizerHost {
 public:
  // Opens the engine (allocates) and applies program 0.
  TSorvelLv2Instance(const TLv2Variant& Variant, double SampleRate);

  const TLv2Variant& Variant() const { return FVariant; }
  TQuennetEqualizerPlugin& Plugin() { return FPlugin; }

  void Connect(std::uint32_t Port, void* Data);
  void Run(std::uint32_t Frames);

  // The state image of the values kept, and its restore: false when the
  // bytes hold no program ("Stream read error" and the like raise).
  std::vector<std::uint8_t> SaveState() const;
  bool RestoreState(std::span<const std::uint8_t> Bytes);

  // IQuennetEqualizerHost.
  float StoredValue(int Index) const override;
  std::string DisplayText(int Index) override;
  std::string LabelText(int Index) override;
  // The DSP binary has no editor: the UI binary writes the ports itself.
  void BeginHostGesture(int) override {}
  void HostEdit(int Index, float Value) override;
  void EndHostGesture(int) override {}
  void FlushHostGestures() override {}

 private:
  void Store(int Index, float Value) KIV_REQUIRES(FPlugin.BatchLock());

  const TLv2Variant& FVariant;
  TQuennetEqualizerPlugin FPlugin{*this};
  std::array<const float*, kEqParameterCount> FControls{};
  // The host's port values last seen, bit for bit, and what the next run
  // does with them: apply them all (the first run), take them as seen
  // (after a restore), or apply the ones that moved.
  enum class TPorts : std::uint8_t { ApplyAll, Adopt, Seen };
  std::array<float, kEqParameterCount> FApplied{};
  TPorts FPorts = TPorts::ApplyAll;
  // The values kept, for every thread.
  std::array<std::atomic<float>, kEqParameterCount> FStored{};
  float* FLatency = nullptr;
  float* FInputLevel = nullptr;
  float* FOutputLevel = nullptr;
  std::array<const float*, 2> FInputs{};
  std::array<float*, 2> FOutputs{};
};

}  // namespace kiv
