#pragma once
// Sorvel Lite's module: its stored description (27 parameters, 9 categories,
// 4 programs), the parameter handlers that drive the engine, the factory
// presets and "FXP" preset resources, the processing handlers, and the
// editor's controller (the editor's gestures go to the host by the route
// the host needs, TVSTEditRoute).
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

#include "common/Kiv_Resources.h"
#include "equalizer/QuennetEqualizerController.h"
#include "equalizer/QuennetEqualizerEngine.h"
#include "framework/Kiv_VSTEditRoute.h"
#include "framework/Kiv_VSTModule.h"

namespace kiv {

class TQuennetEqualizerDataModule : public TVSTModule, public IQuennetEqualizerController {
 public:
  TQuennetEqualizerDataModule();
  ~TQuennetEqualizerDataModule() override;

  static const TVSTModuleDescription<TQuennetEqualizerDataModule>& Description();

  // A copy of Band's switch, design and coefficients (a band outside 0..4
  // raises "Index out of bounds (%d)"), and the switch alone. Any thread but
  // the audio one.
  TBandSnapshot BandSnapshot(int Band) const { return FEngine.BandSnapshot(Band); }
  bool BandEnabled(int Band) const { return FEngine.BandEnabled(Band); }
  // Band's response in dB at real frequencies, evaluated outside the lock.
  void BandResponseLog10(int Band, const double* Frequencies, double* Decibels, int Count) const {
    FEngine.BandResponseLog10(Band, Frequencies, Decibels, Count);
  }
  const TQuennetEqualizerEngine& Engine() const { return FEngine; }

  // IQuennetEqualizerController. Parameter changes on other threads (audio,
  // automation) do not touch the view: they only mark its updates, lock-free
  // and without allocation, and ViewIdle applies them.
  float ParameterValue(int Index) const override { return GetParameter(Index); }
  std::string ParameterDisplay(int Index) override { return GetParameterDisplayText(Index); }
  std::string ParameterLabel(int Index) override { return GetParameterLabelText(Index); }
  void BeginGesture(int Index) override;
  void Edit(int Index, float Value) override;
  void EndGesture(int Index) override;
  TBandSnapshots BandSnapshots() const override { return FEngine.BandSnapshots(); }
  float InputPeakLevel() const override { return FEngine.InputPeakLevel(); }
  float OutputPeakLevel() const override { return FEngine.OutputPeakLevel(); }
  void AttachView(IQuennetEqualizerView& View) override;
  void DetachView(IQuennetEqualizerView& View) override;
  void ViewIdle() override;
  // The route the editor's gestures take (decided at effOpen from the host's names).
  const TVSTEditRoute& EditRoute() const { return FEditRoute; }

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
  void CloseEditorForm();
  // The host's content scale ('PreS' 'AeCs', the factor in Opt): the largest
  // scale the editor draws at that is not above it. An open editor is made
  // anew at it in its window, and the host is asked for the new size.
  TVstIntPtr VSTModuleVendorSpecific(TCustomVSTModule* Sender, std::int32_t Index, TVstIntPtr Value, void* Ptr,
                                     float Opt);
  void ChangeEditorScale(int Scale);
  // The size chosen in the editor's menu is applied (and remembered) after its idle call.
  TVstIntPtr HostCallEditIdle(KIV_VST_HANDLER_PARAMS) override;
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

  // The editor's update for parameter Index, sent when the batch ends.
  void ViewNeedsUpdate(std::int32_t Index) KIV_REQUIRES(FEngine.BatchLock());
  void UpdateView(std::uint32_t Parameters);

  TQuennetEqualizerEngine FEngine;
  int FEditorScale = 1;
  int FChosenScale = 0;
  bool FHostScaled = false;  // the host's factor came: it wins over the others
  std::vector<TResourceName> FAddPrograms;
  // Batch nesting and the parameters whose editor update waits for its end.
  int FBatchDepth KIV_GUARDED_BY(FEngine.BatchLock()) = 0;
  std::uint32_t FViewUpdates KIV_GUARDED_BY(FEngine.BatchLock()) = 0;
  std::atomic<std::thread::id> FViewThread{};
  IQuennetEqualizerView* FView = nullptr;  // the view's thread only
  TVSTEditRoute FEditRoute{*this};
  // The gestures the editor has open, one bit a parameter; the view's thread only.
  std::uint32_t FOpenEdits = 0;
  // Updates marked on other threads than the editor's, one bit a parameter.
  std::atomic<std::uint32_t> FPendingViewUpdates{0};
};

// Creates Sorvel Lite for a host with Channels inputs and outputs (1: the
// mono build, unique ID "Zmb1"; 2: the stereo build "Sorvel Lite Stereo",
// unique ID "Zmbt"). Nil on failure; never throws.
PVSTEffect CreateSorvelLiteEffect(TAudioMasterCallbackFunc AudioMaster, int Channels) noexcept;

}  // namespace kiv
