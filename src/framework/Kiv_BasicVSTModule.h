#pragma once
// The base layer of every plug-in module: the embedded effect record, the
// host callback with its wrappers, the record's entry trampolines and one
// virtual handler per dispatcher opcode (all answering 0 here).
//
// Threads: the dispatcher and parameter entries arrive on the host's
// user-interface (or control) thread, the processing entries on its audio
// thread. This layer takes no lock; it swaps the record's entries only in
// effOpen and effClose, when by the VST convention no processing runs.

#include <cstdint>
#include <string>

#include "common/Kiv_Exception.h"
#include "framework/Kiv_VSTEffect.h"
#include "framework/Kiv_VSTOpcodeList.h"

namespace kiv {

// The framework's error: an exception carrying a message ("AudioMaster
// Error", ...).
class EVstError : public Exception {
 public:
  using Exception::Exception;
};

class TBasicVSTModule;

// The record together with what lets a trampoline check that the record is
// ours before it trusts the module pointer in AudioEffectPtr (the record's
// object). User belongs to the host: hosts store their own pointer there.
struct TVSTEffectHolder {
  TVSTEffect Effect;
  std::uint32_t Tag;
  TBasicVSTModule* Module;
};

class TBasicVSTModule {
 public:
  TBasicVSTModule();
  virtual ~TBasicVSTModule();
  TBasicVSTModule(const TBasicVSTModule&) = delete;
  TBasicVSTModule& operator=(const TBasicVSTModule&) = delete;

  // The embedded record; valid for the module's lifetime.
  PVSTEffect GetEffect() { return &FHolder.Effect; }
  const TVSTEffect& Effect() const { return FHolder.Effect; }

  // Stores the callback and asks the host its version (0 is "AudioMaster Error").
  virtual void SetAudioMaster(TAudioMasterCallbackFunc Value);
  TAudioMasterCallbackFunc GetAudioMaster() const { return FAudioMaster; }

  // Calls the host with the record; 0 without calling when no callback is set.
  TVstIntPtr CallAudioMaster(std::int32_t Opcode, std::int32_t Index = 0, TVstIntPtr Value = 0, void* Ptr = nullptr,
                             float Opt = 0.0f);

  // ---- Host-callback wrappers (any thread the caller is on) ----
  virtual TVstIntPtr GetMasterVersion();
  virtual TVstIntPtr GetCurrentUniqueId();
  virtual TVstIntPtr MasterIdle();
  virtual bool IsInputConnected(std::int32_t Index);
  virtual bool IsOutputConnected(std::int32_t Index);
  void WantMidiEvents(std::int32_t Filter);
  virtual PVstTimeInfo GetTimeInfo(std::int32_t Filter);
  virtual TVstIntPtr SetTimeInfo(std::int32_t Filter, PVstTimeInfo Info);
  virtual TVstIntPtr TempoAt(std::int32_t Position);
  bool SendEventsToHost(PVstEvents Events);
  virtual TVstIntPtr GetNumAutomatableParameters();
  virtual TVstIntPtr Automate(std::int32_t Index, float Value);
  virtual TVstIntPtr GetParameterQuantization();
  virtual TVstIntPtr GetInputLatency();
  virtual TVstIntPtr GetOutputLatency();
  virtual PVSTEffect GetPreviousPlug(std::int32_t Pin);
  virtual PVSTEffect GetNextPlug(std::int32_t Pin);
  virtual TVstIntPtr WillReplaceOrAccumulate();
  virtual TVstIntPtr GetCurrentProcessLevel();
  virtual TVstIntPtr GetAutomationState();
  virtual bool OfflineRead(PVstOfflineTaskRecord Offline, std::int32_t Option, bool ReadSource);
  virtual bool OfflineWrite(PVstOfflineTaskRecord Offline, std::int32_t Option);
  virtual bool OfflineStart(PVstAudioFile AudioFiles, std::int32_t NumAudioFiles, std::int32_t NumNewAudioFiles);
  virtual TVstIntPtr OfflineGetCurrentPass();
  virtual TVstIntPtr OfflineGetCurrentMetaPass();
  virtual TVstIntPtr SetOutputSampleRate(float SampleRate);
  // Text must have room for kHostAnswerBytes bytes.
  virtual bool GetHostVendorString(char* Text);
  virtual bool GetHostProductString(char* Text);
  virtual TVstIntPtr GetHostVendorVersion();
  virtual TVstIntPtr HostVendorSpecific(std::int32_t Index, TVstIntPtr Value, void* Ptr, float Opt);
  virtual TVstIntPtr HostCanDo(const std::string& Text);
  virtual TVstIntPtr GetHostLanguage();
  virtual TVstIntPtr OpenWindow(void* Window);
  virtual bool CloseWindow(void* Window);
  virtual void* GetDirectory();
  virtual bool UpdateDisplay();
  virtual bool IOChanged();
  virtual bool NeedIdle();
  virtual bool SizeWindow(std::int32_t Width, std::int32_t Height);
  virtual bool BeginEdit(std::int32_t Index);
  virtual bool EndEdit(std::int32_t Index);
  virtual bool OpenFileSelector(void* Ptr);

  // ---- Opcode handlers, one per opcode, effXxx -> HostCallXxx ----
#define KIV_DECLARE_HANDLER(name) virtual TVstIntPtr HostCall##name(KIV_VST_HANDLER_PARAMS);
  KIV_VST_DISPATCHER_OPCODES(KIV_DECLARE_HANDLER)
#undef KIV_DECLARE_HANDLER

  // Processing, from the live entries only (audio thread; arrays non-nil,
  // SampleFrames above 0).
  virtual void HostCallProcess(PPSingle Inputs, PPSingle Outputs, std::int32_t SampleFrames) = 0;
  virtual void HostCallProcess32Replacing(PPSingle Inputs, PPSingle Outputs, std::int32_t SampleFrames) = 0;
  virtual void HostCallProcess64Replacing(PPDouble Inputs, PPDouble Outputs, std::int32_t SampleFrames) = 0;

  // Routes an opcode to its handler; an opcode outside 0..79 answers 0.
  virtual TVstIntPtr HostCallDispatcher(std::int32_t Opcode, std::int32_t Index, TVstIntPtr Value, void* Ptr,
                                        float Opt);
  virtual float HostCallGetParameter(std::int32_t Index) = 0;
  virtual void HostCallSetParameter(std::int32_t Index, float Value) = 0;

  virtual double UpdateSampleRate();
  virtual std::int32_t UpdateBlockSize();
  virtual PVstSpeakerArrangement GetInputSpeakerArrangement();
  virtual PVstSpeakerArrangement GetOutputSpeakerArrangement();

  static std::string GetStaticDescription() { return "Kiv Package Plugin"; }

  // The module behind a record, or nil when the record is nil or not one of
  // this framework's. Used by the trampolines.
  static TBasicVSTModule* FromEffect(PVSTEffect Effect);

 protected:
  // effOpen's record part: live parameter and processing entries (normal mode).
  void InstallLiveEntries();
  // effClose's record part: closed stubs, module reference cleared.
  void InstallClosedEntries();
  // Destroys the module from within effClose; false when destroying raised.
  virtual bool DestroyFromHost();

 private:
  // This layer's answer to each opcode: 0, but for effIdentify and effClose.
  TVstIntPtr DefaultAnswer(TDispatcherOpcode Opcode);

 protected:
  TVSTEffectHolder FHolder;
  TAudioMasterCallbackFunc FAudioMaster = nullptr;
};

}  // namespace kiv
