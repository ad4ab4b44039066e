#pragma once
// Sorvel Lite's VST 2.x module: a thin adapter over the format-neutral
// plug-in (TQuennetEqualizerPlugin). It holds the stored description (27
// parameters, 9 categories, 4 programs), keeps the values in the framework's
// programs, maps the host's normalised values, opcodes and processing calls
// onto the plug-in, loads the factory presets and "FXP" preset resources, and
// takes the editor's gestures to the host by the route the host needs
// (TVSTEditRoute).
//
// Threads (tags as in QuennetEqualizerController.h; [main-thread] is the
// host's dispatcher thread): the dispatcher runs on host threads (user
// interface), parameter handlers on any (automation, audio); the processing
// handlers on the audio thread. The
// engine's lock serialises them: every parameter store with its handler, a
// program switch and a chunk restore hold it as one batch. The editor is
// told about the changes only after the lock is released, and only on its
// own thread.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/Kiv_Resources.h"
#include "equalizer/QuennetEqualizerEditorScale.h"
#include "equalizer/core/QuennetEqualizerPlugin.h"
#include "framework/Kiv_VSTEditRoute.h"
#include "framework/Kiv_VSTModule.h"

namespace kiv {

// Resource type of preset resources.
constexpr const char* kFxpResourceType = "FXP";

class TQuennetEqualizerDataModule : public TVSTModule, private IQuennetEqualizerHost {
 public:
  TQuennetEqualizerDataModule();
  ~TQuennetEqualizerDataModule() override;

  static const TVSTModuleDescription<TQuennetEqualizerDataModule>& Description();

  // [thread-safe, not audio-thread] A copy of Band's switch, design and coefficients (a band outside 0..4
  // raises "Index out of bounds (%d)"), and the switch alone. Any thread but
  // the audio one.
  TBandSnapshot BandSnapshot(int Band) const { return Engine().BandSnapshot(Band); }
  bool BandEnabled(int Band) const { return Engine().BandEnabled(Band); }
  // Band's response in dB at real frequencies, evaluated outside the lock.
  void BandResponseLog10(int Band, const double* Frequencies, double* Decibels, int Count) const {
    Engine().BandResponseLog10(Band, Frequencies, Decibels, Count);
  }
  const TQuennetEqualizerEngine& Engine() const { return FPlugin.Engine(); }

  // [editor-thread] What the editor talks to.
  IQuennetEqualizerController& Controller() { return FPlugin; }
  // [main-thread] The route the editor's gestures take (decided at effOpen from the host's names).
  const TVSTEditRoute& EditRoute() const { return FEditRoute; }

  // The "FXP" resource names found at creation, in enumeration order.
  const std::vector<TResourceName>& PresetResources() const { return FAddPrograms; }
  // [main-thread] Fills Program from an fxProgram image, or with Program < 0
  // writes the values to the current parameters (stored, not automated: it
  // runs inside effOpen).
  void LoadFromFXP(std::span<const std::uint8_t> Bytes, int Program);

 protected:
  void BeginParameterBatch() override KIV_ACQUIRE(FPlugin.BatchLock());
  void EndParameterBatch() override KIV_RELEASE(FPlugin.BatchLock());

 private:
  void VSTModuleCreate(TCustomVSTModule* Sender);
  void VSTModuleDestroy(TCustomVSTModule* Sender);
  void VSTModuleOpen(TCustomVSTModule* Sender);
  void VSTModuleClose(TCustomVSTModule* Sender);
  void VSTModuleSampleRateChange(TCustomVSTModule* Sender, float SampleRate);

  void ChooseProcess();
  void CloseEditorForm();
  // The host's content scale ('PreS' 'AeCs', the factor in Opt): the scale
  // the editor draws at nearest to it. An open editor is made anew at it in
  // its window, and the host is asked for the new size.
  TVstIntPtr VSTModuleVendorSpecific(TCustomVSTModule* Sender, std::int32_t Index, TVstIntPtr Value, void* Ptr,
                                     float Opt);
  void ChangeEditorScale(double Scale);
  // The size chosen in the editor's menu is applied (and remembered) after
  // its idle call; so is its window's own scale (Windows' DPI) where neither
  // the host nor the user chose one.
  TVstIntPtr HostCallEditIdle(KIV_VST_HANDLER_PARAMS) override;
  void LoadFactoryPresets();
  void LoadPresetResources();

  // IQuennetEqualizerHost: the framework's store and texts, the edit route.
  float StoredValue(int Index) const override { return GetParameter(Index); }
  std::string DisplayText(int Index) override { return GetParameterDisplayText(Index); }
  std::string LabelText(int Index) override { return GetParameterLabelText(Index); }
  void BeginHostGesture(int Index) override { FEditRoute.Begin(Index); }
  void HostEdit(int Index, float Value) override;
  void EndHostGesture(int Index) override { FEditRoute.End(Index); }
  void FlushHostGestures() override { FEditRoute.Flush(); }

  // The handler of every parameter; it runs inside a batch (the framework's TBatch).
  void ParameterChange(TCustomVSTModule* Sender, std::int32_t Index, float& Value) KIV_REQUIRES(FPlugin.BatchLock());
  void ParameterTypeDisplay(TCustomVSTModule* Sender, std::int32_t Index, std::string& PreDefined);
  void ParameterFrequencyDisplay(TCustomVSTModule* Sender, std::int32_t Index, std::string& PreDefined);
  void ParameterFrequencyLabel(TCustomVSTModule* Sender, std::int32_t Index, std::string& PreDefined);

  TQuennetEqualizerPlugin FPlugin{*this};
  double FEditorScale = 1.0;
  TEditorScaleSource FEditorScales;
  std::vector<TResourceName> FAddPrograms;
  TVSTEditRoute FEditRoute{*this};
};

// Creates Sorvel Lite for a host with Channels inputs and outputs (1: the
// mono build, unique ID "Zmb1"; 2: the stereo build "Sorvel Lite Stereo",
// unique ID "Zmbt"). Nil on failure; never throws.
PVSTEffect CreateSorvelLiteEffect(TAudioMasterCallbackFunc AudioMaster, int Channels) noexcept;

}  // namespace kiv
