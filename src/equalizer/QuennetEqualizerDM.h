#pragma once
// Sorvel Lite's module: its stored description (27 parameters, 9 categories,
// 4 programs), the parameter handlers that drive the engine, the factory
// presets and "FXP" preset resources, and the processing handlers.
//
// Threads: the dispatcher and parameter handlers run on host threads (user
// interface or automation); the processing handlers on the audio thread. The
// engine's lock serialises them: every parameter store with its handler, a
// program switch and a chunk restore hold it as one batch. The editor is
// told about the changes only after the lock is released, and only on its
// own thread.

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "equalizer/QuennetEqualizerEngine.h"
#include "framework/Kiv_VSTModule.h"
#include "platform/Kiv_Resources.h"

namespace kiv {

// What an editor form of this plug-in redraws when a parameter changes; the
// module calls it when its editor form implements it, on the editor's thread
// only.
class IQuennetEqualizerView {
 public:
  virtual void UpdateInputGain() = 0;
  virtual void UpdateOutputGain() = 0;
  virtual void UpdateEnabled(int Band) = 0;
  virtual void UpdateFrequency(int Band) = 0;
  virtual void UpdateBandwidth(int Band) = 0;
  virtual void UpdateGain(int Band) = 0;
  virtual void UpdateFilterType(int Band) = 0;

 protected:
  ~IQuennetEqualizerView() = default;
};

class TQuennetEqualizerDataModule : public TVSTModule {
 public:
  TQuennetEqualizerDataModule();
  ~TQuennetEqualizerDataModule() override;

  static const TVSTModuleDescription<TQuennetEqualizerDataModule>& Description();

  // Meter levels in dB; any thread, without the lock.
  float GetInputPeakLevel() const { return FEngine.InputPeakLevel(); }
  float GetOutputPeakLevel() const { return FEngine.OutputPeakLevel(); }
  // Copies of Band's switch, design and coefficients (a band outside 0..4
  // raises "Index out of bounds (%d)"), or of all five from one state, for
  // the editor's curve; and the switch alone. Any thread but the audio one.
  TBandSnapshot BandSnapshot(int Band) const { return FEngine.BandSnapshot(Band); }
  TBandSnapshots BandSnapshots() const { return FEngine.BandSnapshots(); }
  bool BandEnabled(int Band) const { return FEngine.BandEnabled(Band); }
  // Band's response in dB at real frequencies, evaluated outside the lock.
  void BandResponseLog10(int Band, const double* Frequencies, double* Decibels, int Count) const {
    FEngine.BandResponseLog10(Band, Frequencies, Decibels, Count);
  }
  const TQuennetEqualizerEngine& Engine() const { return FEngine; }

  // The editor's thread: the form calls this when it is made. Parameter
  // changes on other threads (audio, automation) do not touch the form:
  // they only mark its updates, lock-free and without allocation, and the
  // form applies them at its next idle call with ApplyPendingViewUpdates.
  void SetViewThread();
  void ApplyPendingViewUpdates();

  // The "FXP" resource names found at creation, in enumeration order.
  const std::vector<TResourceName>& PresetResources() const { return FAddPrograms; }
  // Fills Program from an fxProgram stream, or with Program < 0 writes the
  // values to the current parameters with host notification.
  void LoadFromFXPStream(TResourceStream& Stream, int Program);

 protected:
  void BeginParameterBatch() override KIV_ACQUIRE(FEngine.BatchLock());
  void EndParameterBatch() override KIV_RELEASE(FEngine.BatchLock());

 private:
  void VSTModuleCreate(TCustomVSTModule* Sender);
  void VSTModuleDestroy(TCustomVSTModule* Sender);
  void VSTModuleOpen(TCustomVSTModule* Sender);
  void VSTModuleClose(TCustomVSTModule* Sender);
  void VSTModuleSampleRateChange(TCustomVSTModule* Sender, float SampleRate);

  void ChooseProcess();
  void LoadFactoryPresets();
  void LoadPresetResources();

  // The handlers run inside a batch (the framework's TBatch).
  void ParameterInputChange(TCustomVSTModule* Sender, std::int32_t Index, float& Value)
      KIV_REQUIRES(FEngine.BatchLock());
  void ParameterOutputChange(TCustomVSTModule* Sender, std::int32_t Index, float& Value)
      KIV_REQUIRES(FEngine.BatchLock());
  void ParameterEnabledChange(TCustomVSTModule* Sender, std::int32_t Index, float& Value)
      KIV_REQUIRES(FEngine.BatchLock());
  void ParameterFrequencyChange(TCustomVSTModule* Sender, std::int32_t Index, float& Value)
      KIV_REQUIRES(FEngine.BatchLock());
  void ParameterBandwidthChange(TCustomVSTModule* Sender, std::int32_t Index, float& Value)
      KIV_REQUIRES(FEngine.BatchLock());
  void ParameterGainChange(TCustomVSTModule* Sender, std::int32_t Index, float& Value)
      KIV_REQUIRES(FEngine.BatchLock());
  void ParameterTypeChange(TCustomVSTModule* Sender, std::int32_t Index, float& Value)
      KIV_REQUIRES(FEngine.BatchLock());
  void ParameterTypeDisplay(TCustomVSTModule* Sender, std::int32_t Index, std::string& PreDefined);
  void ParameterFrequencyDisplay(TCustomVSTModule* Sender, std::int32_t Index, std::string& PreDefined);
  void ParameterFrequencyLabel(TCustomVSTModule* Sender, std::int32_t Index, std::string& PreDefined);

  IQuennetEqualizerView* View() const;
  // The editor's update for parameter Index, sent when the batch ends.
  void ViewNeedsUpdate(std::int32_t Index) KIV_REQUIRES(FEngine.BatchLock());
  void UpdateView(std::uint32_t Parameters);

  TQuennetEqualizerEngine FEngine;
  std::vector<TResourceName> FAddPrograms;
  // Batch nesting and the parameters whose editor update waits for its end.
  int FBatchDepth KIV_GUARDED_BY(FEngine.BatchLock()) = 0;
  std::uint32_t FViewUpdates KIV_GUARDED_BY(FEngine.BatchLock()) = 0;
  std::atomic<std::thread::id> FViewThread{};
  // Updates marked on other threads than the editor's, one bit a parameter.
  std::atomic<std::uint32_t> FPendingViewUpdates{0};
};

// Creates Sorvel Lite for a host with Channels inputs and outputs (1: the
// mono build, unique ID "Zmb1"; 2: the stereo build "Sorvel Lite Stereo",
// unique ID "Zmbt"). Nil on failure; never throws.
PVSTEffect CreateSorvelLiteEffect(TAudioMasterCallbackFunc AudioMaster, int Channels) noexcept;

}  // namespace kiv
