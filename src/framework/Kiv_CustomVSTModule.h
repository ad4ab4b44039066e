#pragma once
// The described module: names, version, unique ID, flags, sample rate and
// block size, capabilities, host identity, editor hosting, processing
// handlers and the events of most opcodes.
//
// Threads: setters and events run on the thread that calls them, as a rule
// the host's user-interface thread; the processing handlers run on the audio
// thread. Events are std::function members that may be empty; Sender is the
// module.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/Kiv_Types.h"
#include "framework/Kiv_BasicVSTModule.h"
#include "framework/Kiv_VSTEditor.h"
#include "framework/Kiv_VSTOfflineTask.h"
#include "framework/Kiv_VSTProcessBuffers.h"
#include "framework/Kiv_VSTSet.h"
#include "framework/Kiv_VSTSpeakerArrangement.h"

namespace kiv {

class TCustomVSTModule;

// Processing handlers: one pointer per channel, each SampleFrames long; the
// channel counts are the module's numInputs and numOutputs. Audio thread.
using TProcessAudioEvent =
    std::function<void(TKivArrayOfSingleDynArray Inputs, TKivArrayOfSingleDynArray Outputs, std::int32_t SampleFrames)>;
using TProcessDoubleEvent =
    std::function<void(TKivArrayOfDoubleDynArray Inputs, TKivArrayOfDoubleDynArray Outputs, std::int32_t SampleFrames)>;

using TModuleNotifyEvent = std::function<void(TCustomVSTModule* Sender)>;
using TSampleRateChangeEvent = std::function<void(TCustomVSTModule* Sender, float SampleRate)>;
using TBlockSizeChangeEvent = std::function<void(TCustomVSTModule* Sender, std::int32_t BlockSize)>;
using TDispatcherEvent = std::function<void(TCustomVSTModule* Sender, std::int32_t Opcode)>;
using TGetVUEvent = std::function<void(float& VU)>;
using TOnConnectedEvent = std::function<void(TCustomVSTModule* Sender, std::int32_t Index, bool State)>;
using TPinPropertiesEvent =
    std::function<bool(TCustomVSTModule* Sender, std::int32_t Index, TVstPinProperties& VstPinProperties)>;
using TOfflineNotifyEvent = std::function<void(TCustomVSTModule* Sender, const TVstAudioFile& AudioFile,
                                               std::int32_t NumAudioFiles, bool Start)>;

using TOfflineTasksEvent =
    std::function<void(TCustomVSTModule* Sender, const std::vector<TVstOfflineTask*>& OfflineTasks)>;
using TProcessVarIOEvent = std::function<void(TCustomVSTModule* Sender, const TVstVariableIo& VarIo)>;
using TSpeakerArrangementChangedEvent = std::function<void(
    TCustomVSTModule* Sender, const TVstSpeakerArrangement& Input, const TVstSpeakerArrangement& Output)>;
using TSoftBypassEvent = std::function<void(TCustomVSTModule* Sender, bool IsBypass)>;
using TVendorSpecificEvent =
    std::function<TVstIntPtr(TCustomVSTModule* Sender, std::int32_t Index, TVstIntPtr Value, void* Ptr, float Opt)>;
using TCanDoEvent = std::function<std::int32_t(TCustomVSTModule* Sender, const std::string& CanDoText)>;
using TSetPanLawEvent = std::function<void(TCustomVSTModule* Sender, TVstPanLawType LawType, float Value)>;

// One plug-in of a shell (vpcShell); the framework only lists them.
struct TVstShellPlugin {
  std::string DisplayName;
  std::int32_t UniqueID = 0;
};

class TCustomVSTModule : public TBasicVSTModule {
 public:
  TCustomVSTModule();
  ~TCustomVSTModule() override;

  void SetAudioMaster(TAudioMasterCallbackFunc Value) override;

  // ---- Description (user-interface thread) ----
  const std::string& GetEffectName() const { return FEffectName; }
  void SetEffectName(const std::string& Value);
  const std::string& GetProductName() const { return FProductName; }
  void SetProductName(const std::string& Value);
  const std::string& GetVendorName() const { return FVendorName; }
  void SetVendorName(const std::string& Value);
  // Informational only; the record's version comes from the three numbers.
  const std::string& GetVersion() const { return FVersionText; }
  void SetVersion(const std::string& Value) { FVersionText = Value; }
  std::int32_t GetVersionMajor() const { return FVersionMajor; }
  void SetVersionMajor(std::int32_t Value);
  std::int32_t GetVersionMinor() const { return FVersionMinor; }
  void SetVersionMinor(std::int32_t Value);
  std::int32_t GetVersionRelease() const { return FVersionRelease; }
  void SetVersionRelease(std::int32_t Value);
  // Four characters, the first in the record's high byte.
  virtual std::string GetUniqueID() const;
  virtual void SetUniqueID(const std::string& Value);
  virtual TEffFlags GetFlags() const;
  void SetFlags(TEffFlags Value);
  std::int32_t GetNumInputs() const { return Effect().numInputs; }
  void SetNumInputs(std::int32_t Value);
  std::int32_t GetNumOutputs() const { return Effect().numOutputs; }
  void SetNumOutputs(std::int32_t Value);
  std::int32_t GetInitialDelay() const { return FInitialDelay; }
  void SetInitialDelay(std::int32_t Value);
  std::int32_t GetRealQualities() const { return Effect().RealQualities; }
  void SetRealQualities(std::int32_t Value) { FHolder.Effect.RealQualities = Value; }
  std::int32_t GetOffQualities() const { return Effect().OffQualities; }
  void SetOffQualities(std::int32_t Value) { FHolder.Effect.OffQualities = Value; }
  float GetIORatio() const { return Effect().IORatio; }
  void SetIORatio(float Value) { FHolder.Effect.IORatio = Value; }
  TVstPluginCategory GetPlugCategory() const { return FPlugCategory; }
  void SetPlugCategory(TVstPluginCategory Value) { FPlugCategory = Value; }
  float GetSampleRate() const { return FSampleRate; }
  void SetSampleRate(float Value);
  std::int32_t GetBlockSize() const { return FBlockSize; }
  void SetBlockSize(std::int32_t Value);
  bool GetKeysRequired() const { return FKeysRequired; }
  void SetKeysRequired(bool Value);
  TVstCanDos GetCanDos() const { return FCanDos; }
  void SetCanDos(TVstCanDos Value) { FCanDos = Value; }
  std::int32_t GetTailSize() const { return FTailSize; }
  void SetTailSize(std::int32_t Value) { FTailSize = Value; }
  TProcessPrecision GetProcessPrecisition() const { return FProcessPrecisition; }
  void SetProcessPrecisition(TProcessPrecision Value) { FProcessPrecisition = Value; }
  bool GetTruncateStrings() const { return FTruncateStrings; }
  void SetTruncateStrings(bool Value) { FTruncateStrings = Value; }
  std::int32_t GetNumCategories() const { return FNumCategories; }
  void SetNumCategories(std::int32_t Value) { FNumCategories = Value; }
  const std::string& GetAbout() const;
  virtual void SetAbout(const std::string&) {}
  std::vector<TVstShellPlugin>& ShellPlugins() { return FShellPlugins; }

  // Host identity, cached once known ("Unknown" is asked again).
  std::string GetHostProduct();
  std::string GetHostVendor();
  std::int32_t GetHostVersion() { return static_cast<std::int32_t>(GetHostVendorVersion()); }

  double UpdateSampleRate() override;
  std::int32_t UpdateBlockSize() override;

  // ---- Speaker arrangements (user-interface thread; they allocate) ----
  // The module's own input and output arrangements for effGetSpeakerArrangement:
  // an override points both at records it owns (valid until the next call
  // or effClose) and answers true. None here.
  virtual bool GetSpeakerArrangement(PVstSpeakerArrangement* Input, PVstSpeakerArrangement* Output);
  // Frees what Arrangement holds, then gives it a zeroed record for
  // NumChannels speakers; false, and nil, for a count outside 0..kMaxSpeakerChannels.
  virtual bool AllocateArrangement(TSpeakerArrangementPtr& Arrangement, std::int32_t NumChannels);
  // Frees what Arrangement holds; true once it is nil.
  virtual bool DeallocateArrangement(TSpeakerArrangementPtr& Arrangement);
  virtual void CopySpeaker(TVstSpeakerProperties& To, const TVstSpeakerProperties& From);
  // To becomes a copy of From, its type and every speaker; false, with To
  // untouched, when From is nil or names an impossible channel count.
  virtual bool MatchArrangement(TSpeakerArrangementPtr& To, const TVstSpeakerArrangement* From);

  // ---- Editor (user-interface thread) ----
  const TEditorFormClass& GetEditorFormClass() const { return FEditorFormClass; }
  void SetEditorFormClass(TEditorFormClass Value) { FEditorFormClass = std::move(Value); }
  // The client size of the class's forms, reported by effEditGetRect before
  // a form exists.
  void SetEditorSize(int Width, int Height) { FEditorHost.SetAnnouncedSize(Width, Height); }
  TCustomEditorForm* GetEditorForm() const { return FEditorHost.GetEditorForm(); }
  // Set by every stored value from any thread; read and cleared on idle.
  bool GetEditorNeedUpdate() const { return FEditorNeedUpdate.load(std::memory_order_relaxed); }
  void SetEditorNeedUpdate(bool Value) { FEditorNeedUpdate.store(Value, std::memory_order_relaxed); }
  virtual void EditorPostUpdate() { SetEditorNeedUpdate(true); }

  // ---- Processing handlers (set while suspended; called on the audio thread) ----
  const TProcessAudioEvent& GetOnProcess() const { return FOnProcess; }
  void SetOnProcess(TProcessAudioEvent Value);
  const TProcessAudioEvent& GetOnProcessReplacing() const { return FOnProcessReplacing; }
  void SetOnProcessReplacing(TProcessAudioEvent Value);
  const TProcessDoubleEvent& GetOnProcessDoubleReplacing() const { return FOnProcessDoubleReplacing; }
  void SetOnProcessDoubleReplacing(TProcessDoubleEvent Value);

  void HostCallProcess(PPSingle Inputs, PPSingle Outputs, std::int32_t SampleFrames) override;
  void HostCallProcess32Replacing(PPSingle Inputs, PPSingle Outputs, std::int32_t SampleFrames) override;
  void HostCallProcess64Replacing(PPDouble Inputs, PPDouble Outputs, std::int32_t SampleFrames) override;

  // ---- Dispatch ----
  TVstIntPtr HostCallDispatcher(std::int32_t Opcode, std::int32_t Index, TVstIntPtr Value, void* Ptr,
                                float Opt) override;

  TVstIntPtr HostCallOpen(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallClose(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallGetVu(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallSetSampleRate(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallSetBlockSize(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallMainsChanged(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallEditGetRect(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallEditOpen(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallEditClose(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallEditIdle(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallEditTop(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallEditSleep(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallConnectInput(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallConnectOutput(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallGetInputProperties(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallGetOutputProperties(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallGetPlugCategory(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallOfflineNotify(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallOfflinePrepare(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallOfflineRun(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallProcessVarIo(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallSetSpeakerArrangement(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallSetBlockSizeAndSampleRate(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallSetBypass(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallGetEffectName(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallGetVendorString(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallGetProductString(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallGetVendorVersion(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallVendorSpecific(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallCanDo(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallGetTailSize(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallKeysRequired(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallGetVstVersion(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallEditKeyDown(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallEditKeyUp(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallSetEditKnobMode(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallGetSpeakerArrangement(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallShellGetNextPlugin(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallStartProcess(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallStopProcess(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallSetTotalSampleToProcess(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallSetPanLaw(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallSetProcessPrecision(KIV_VST_HANDLER_PARAMS) override;

  // ---- Events ----
  TModuleNotifyEvent OnOpen, OnClose, OnResume, OnSuspend;
  TModuleNotifyEvent OnInitialize;  // after the description was loaded
  TModuleNotifyEvent OnCreate;      // after construction and loading, before the host sees the record
  TModuleNotifyEvent OnDestroy;     // first thing when the module is destroyed
  TSampleRateChangeEvent OnSampleRateChange;
  TBlockSizeChangeEvent OnBlockSizeChange;
  TDispatcherEvent OnDispatcher;
  TGetVUEvent OnGetVU;
  TModuleNotifyEvent OnEditIdle, OnEditTop, OnEditSleep;
  TEditOpenEvent OnEditOpen;
  TEditCloseEvent OnEditClose;
  TEditorKeyEvent OnEditorKeyDown, OnEditorKeyUp;
  TCheckKeyEvent OnCheckKey;
  TEditorKnobModeEvent OnEditorKnobMode;
  TOnConnectedEvent OnInConnected, OnOutConnected;
  TPinPropertiesEvent OnInputProperties, OnOutputProperties;
  TOfflineNotifyEvent OnOfflineNotify;
  TOfflineTasksEvent OnOfflinePrepare, OnOfflineRun;
  TProcessVarIOEvent OnProcessVarIO;
  TSpeakerArrangementChangedEvent OnSpeakerArrangementChanged;
  TSoftBypassEvent OnSoftBypass;
  TVendorSpecificEvent OnVendorSpecific;
  TCanDoEvent OnCanDo;
  TModuleNotifyEvent OnStartProcess, OnStopProcess;
  TSetPanLawEvent OnSetPanLaw;

  // Raises OnDestroy, then destroys the module; false when OnDestroy raised
  // (the module is destroyed either way).
  bool Free();

  // True while a stored description is applied: setters store plain values,
  // nothing is announced, derived state follows in EndLoading.
  bool IsLoading() const { return FLoading; }

 protected:
  virtual void OfflinePrepareTasks(const std::vector<TVstOfflineTask*>& Tasks);
  virtual void OfflineRunTasks(const std::vector<TVstOfflineTask*>& Tasks);
  virtual void SampleRateChanged();
  virtual void BlockSizeChanged();
  void PrepareAccumulateScratch();
  virtual void NumInputsChanged();
  virtual void NumOutputsChanged();
  virtual void FlagsChanged() {}
  virtual void OnProcessDoubleReplacingChanged() {}
  virtual void OnProcessChanged() {}
  virtual void OnProcessReplacingChanged() {}
  virtual void InitialDelayChanged();
  // The latency the record reports: InitialDelay, or more where a layer adds its own.
  virtual std::int32_t ReportedInitialDelay() const { return FInitialDelay; }
  virtual void BeginLoading() { FLoading = true; }
  virtual void EndLoading() { FLoading = false; }

  // The text a text opcode sends: cut to Limit characters when TruncateStrings is on.
  std::string HostText(const std::string& Text, std::size_t Limit) const;

  bool DestroyFromHost() override;

  TVSTEditorHost FEditorHost;

 private:
  // Processing arrays a handler can trust: every announced channel present.
  template <typename T>
  bool ProcessArraysUsable(T** Inputs, T** Outputs, std::int32_t SampleFrames) const;
  TVstIntPtr EditorKey(std::int32_t Index, TVstIntPtr Value, float Opt, bool KeyDown);
  void UpdateVersion();
  TVstIntPtr PinProperties(bool Output, std::int32_t Index, void* Ptr);
  std::string CachedHostText(std::string& Cache, bool (TBasicVSTModule::*Ask)(char*));

  std::string FEffectName, FProductName, FVendorName;
  std::string FVersionText = "1.0";
  std::int32_t FVersionMajor = 1, FVersionMinor = 0, FVersionRelease = 0;
  std::int32_t FInitialDelay = 0;
  TVstPluginCategory FPlugCategory = vpcUnknown;
  float FSampleRate = 44100.0f;
  std::int32_t FBlockSize = 1024;
  bool FKeysRequired = false;
  TVstCanDos FCanDos{vcdPlugAsChannelInsert, vcdPlugAsSend, vcd2in2out};
  std::int32_t FTailSize = 0;
  TProcessPrecision FProcessPrecisition = pp32;
  bool FTruncateStrings = false;
  std::int32_t FNumCategories = 1;
  std::string FHostProduct, FHostVendor;
  std::vector<TVstShellPlugin> FShellPlugins;
  std::size_t FShellPluginIndex = 0;
  TEditorFormClass FEditorFormClass;
  std::atomic<bool> FEditorNeedUpdate{false};
  TProcessAudioEvent FOnProcess, FOnProcessReplacing;
  TProcessDoubleEvent FOnProcessDoubleReplacing;
  // The accumulating entry's scratch outputs and its slice of the host's
  // inputs: sized when the block size is set and on resume, never on the
  // audio thread; longer blocks run in slices of the scratch's capacity.
  TSampleScratch<float> FAccumulateScratch;
  std::vector<float*> FAccumulateInputs;
  bool FLoading = false;
};

}  // namespace kiv
