/*
 * Bridges the C function pointers of a VST effect record and the methods of a C++ module, in both
 * directions. Host calls enter through static trampolines, which recover the module with
 * FromEffect, call its HostCall method and stop exceptions; dispatcher opcodes go on through a
 * table of member pointers. Calls to the host leave through CallAudioMaster, which the small
 * wrappers fill with the opcode and arguments. The record's entries change over its life:
 * processing is inert after construction, live after InstallLiveEntries and stubbed again on
 * close.
 */
#include "framework/Kiv_BasicVSTModule.h"

#include <cstring>

#include "framework/Kiv_VSTHostText.h"

namespace kiv {

namespace {

constexpr std::uint32_t kHolderTag = 0x4B69764D;  // 'KivM'

// ---- Trampolines: find the module, call it, let nothing escape ----

TVstIntPtr KIV_VSTCALL DispatcherEntry(PVSTEffect Effect, std::int32_t Opcode, std::int32_t Index, TVstIntPtr Value,
                                       void* Ptr, float Opt) {
  // The pointer must not be used once the call below returns: for effClose the module may have
  // been deleted inside it.
  TBasicVSTModule* module = TBasicVSTModule::FromEffect(Effect);
  if (!module) return 0;
  // An exception must not unwind into the host's own frames, which need not be C++; the host sees
  // 0 instead, the same answer as for an opcode that is not handled.
  try {
    return module->HostCallDispatcher(Opcode, Index, Value, Ptr, Opt);
  } catch (...) {
    return 0;
  }
}

float KIV_VSTCALL GetParameterEntry(PVSTEffect Effect, std::int32_t Index) {
  TBasicVSTModule* module = TBasicVSTModule::FromEffect(Effect);
  if (!module) return 0.0f;
  try {
    return module->HostCallGetParameter(Index);
  } catch (...) {
    return 0.0f;
  }
}

void KIV_VSTCALL SetParameterEntry(PVSTEffect Effect, std::int32_t Index, float Value) {
  TBasicVSTModule* module = TBasicVSTModule::FromEffect(Effect);
  if (!module) return;
  try {
    module->HostCallSetParameter(Index, Value);
  } catch (...) {
  }
}

// The checks shared by the three processing entries. The buffers come as const void* so that float
// and double arrays pass through one function; just the outer pointers are tested, not those of
// the single channels.
TBasicVSTModule* ProcessingModule(PVSTEffect Effect, const void* Inputs, const void* Outputs,
                                  std::int32_t SampleFrames) {
  if (SampleFrames <= 0 || !Effect || !Inputs || !Outputs) return nullptr;
  return TBasicVSTModule::FromEffect(Effect);
}

void KIV_VSTCALL ProcessEntry(PVSTEffect Effect, PPSingle Inputs, PPSingle Outputs, std::int32_t SampleFrames) {
  if (TBasicVSTModule* module = ProcessingModule(Effect, Inputs, Outputs, SampleFrames)) {
    // When processing throws, the block is dropped without a report, and the output buffers keep
    // whatever had been written up to then.
    try {
      module->HostCallProcess(Inputs, Outputs, SampleFrames);
    } catch (...) {
    }
  }
}

void KIV_VSTCALL Process32Entry(PVSTEffect Effect, PPSingle Inputs, PPSingle Outputs, std::int32_t SampleFrames) {
  if (TBasicVSTModule* module = ProcessingModule(Effect, Inputs, Outputs, SampleFrames)) {
    try {
      module->HostCallProcess32Replacing(Inputs, Outputs, SampleFrames);
    } catch (...) {
    }
  }
}

void KIV_VSTCALL Process64Entry(PVSTEffect Effect, PPDouble Inputs, PPDouble Outputs, std::int32_t SampleFrames) {
  if (TBasicVSTModule* module = ProcessingModule(Effect, Inputs, Outputs, SampleFrames)) {
    try {
      module->HostCallProcess64Replacing(Inputs, Outputs, SampleFrames);
    } catch (...) {
    }
  }
}

// Inert entries before effOpen, closed stubs after effClose.
void KIV_VSTCALL InertProcess(PVSTEffect, PPSingle, PPSingle, std::int32_t) {}
// The 64-bit entry has another pointer type and so needs a stub of its own. Like InertProcess, it
// leaves the output buffers as the host passed them.
void KIV_VSTCALL InertProcess64(PVSTEffect, PPDouble, PPDouble, std::int32_t) {}
// The closed stubs ignore the record they are given, since its module may no longer exist.
float KIV_VSTCALL ClosedGetParameter(PVSTEffect, std::int32_t) { return 0.0f; }
void KIV_VSTCALL ClosedSetParameter(PVSTEffect, std::int32_t, float) {}

using THandler = TVstIntPtr (TBasicVSTModule::*)(KIV_VST_HANDLER_PARAMS);

// Built from the same opcode list as the default handlers, with the opcode number as index, so the
// list must follow the numeric order of the opcodes.
constexpr THandler kHandlers[] = {
#define KIV_HANDLER_ENTRY(name) &TBasicVSTModule::HostCall##name,
    KIV_VST_DISPATCHER_OPCODES(KIV_HANDLER_ENTRY)
#undef KIV_HANDLER_ENTRY
};
// HostCallDispatcher checks opcodes against this count before indexing, so a shorter table would
// be read past its end. The assertion compares sizes, not order.
static_assert(sizeof(kHandlers) / sizeof(kHandlers[0]) == kDispatcherOpcodeCount);

}  // namespace

TBasicVSTModule::TBasicVSTModule() {
  // Must come before the assignments below; record fields not set here stay zero.
  std::memset(&FHolder, 0, sizeof(FHolder));
  FHolder.Tag = kHolderTag;
  FHolder.Module = this;
  TVSTEffect& effect = FHolder.Effect;
  effect.Magic = kEffectMagic;
  effect.EffectFlags = static_cast<std::int32_t>(KIV_VST_BIT(effFlagsCanReplacing));
  // The module is the record's object in every host; User is the host's.
  effect.AudioEffectPtr = this;
  effect.UniqueID = kNoEffectUniqueID;
  effect.IORatio = 1.0f;
  effect.numInputs = 2;
  effect.numOutputs = 2;
  // The dispatcher is live from the start because the host opens the module through it. Parameter
  // entries work as well, while the processing entries stay inert until InstallLiveEntries.
  effect.Dispatcher = &DispatcherEntry;
  effect.SetParameter = &SetParameterEntry;
  effect.GetParameter = &GetParameterEntry;
  effect.Process = &InertProcess;
  effect.Process32Replacing = &InertProcess;
  effect.Process64Replacing = &InertProcess64;
}

TBasicVSTModule::~TBasicVSTModule() {
  // A record that outlives its module in a confused host must not reach it.
  FHolder.Tag = 0;
  FHolder.Module = nullptr;
}

// Answers null unless the tag, the module pointer and the record's AudioEffectPtr all agree. The
// last test is what turns calls away once InstallClosedEntries has cleared that pointer. The cast
// relies on Effect staying the first member of the holder.
TBasicVSTModule* TBasicVSTModule::FromEffect(PVSTEffect Effect) {
  if (!Effect) return nullptr;
  // The record is the holder's first member, so the holder starts at it.
  const TVSTEffectHolder* holder = reinterpret_cast<const TVSTEffectHolder*>(Effect);
  if (holder->Tag != kHolderTag || !holder->Module) return nullptr;
  return Effect->AudioEffectPtr == holder->Module ? holder->Module : nullptr;
}

void TBasicVSTModule::SetAudioMaster(TAudioMasterCallbackFunc Value) {
  // Stored before the check because CallAudioMaster reads it. A null callback makes the version 0
  // and so raises the same error as a host that answers 0; the field keeps the new value either
  // way.
  FAudioMaster = Value;
  if (CallAudioMaster(amVersion) == 0) throw EVstError("AudioMaster Error");
}

// The host gets this module's own record with every call, which tells it who is asking. Without a
// callback the answer is 0, so each wrapper below returns what it makes of 0.
TVstIntPtr TBasicVSTModule::CallAudioMaster(std::int32_t Opcode, std::int32_t Index, TVstIntPtr Value, void* Ptr,
                                            float Opt) {
  if (!FAudioMaster) return 0;
  return FAudioMaster(&FHolder.Effect, Opcode, Index, Value, Ptr, Opt);
}

// Replaces the inert processing entries. The module should be ready to process by then, as the
// host may call them from its audio thread.
void TBasicVSTModule::InstallLiveEntries() {
  TVSTEffect& effect = FHolder.Effect;
  effect.GetParameter = &GetParameterEntry;
  effect.SetParameter = &SetParameterEntry;
  effect.Process = &ProcessEntry;
  effect.Process32Replacing = &Process32Entry;
  effect.Process64Replacing = &Process64Entry;
}

void TBasicVSTModule::InstallClosedEntries() {
  TVSTEffect& effect = FHolder.Effect;
  effect.GetParameter = &ClosedGetParameter;
  effect.SetParameter = &ClosedSetParameter;
  effect.Process = &InertProcess;
  effect.Process32Replacing = &InertProcess;
  effect.Process64Replacing = &InertProcess64;
  // The dispatcher entry is not replaced. With this pointer null, FromEffect fails and the
  // dispatcher answers 0 for as long as the record exists.
  effect.AudioEffectPtr = nullptr;
}

TVstIntPtr TBasicVSTModule::DefaultAnswer(TDispatcherOpcode Opcode) {
  switch (Opcode) {
    case effIdentify: return kEffectIdentify;
    case effClose:
      // The module is gone afterwards; nothing may touch it.
      InstallClosedEntries();
      // The answer comes from the return value alone, because the members may already be destroyed
      // here.
      return DestroyFromHost() ? 1 : 0;
    default: return 0;
  }
}

bool TBasicVSTModule::DestroyFromHost() {
  // Needs a module created with new. The return that follows reads no member.
  delete this;
  return true;
}

// ---- Wrappers ----

TVstIntPtr TBasicVSTModule::GetMasterVersion() {
  TVstIntPtr version = CallAudioMaster(amVersion);
  // A missing answer counts as version 1, so callers never see 0.
  return version == 0 ? 1 : version;
}
TVstIntPtr TBasicVSTModule::GetCurrentUniqueId() { return CallAudioMaster(amCurrentId); }
TVstIntPtr TBasicVSTModule::MasterIdle() { return CallAudioMaster(amIdle); }
// Here 0 means connected, so a host that does not know the opcode, or a missing callback, reads as
// connected. The last argument selects the side: 0 for inputs, 1 for outputs.
bool TBasicVSTModule::IsInputConnected(std::int32_t Index) { return CallAudioMaster(amPinConnected, Index, 0) == 0; }
bool TBasicVSTModule::IsOutputConnected(std::int32_t Index) { return CallAudioMaster(amPinConnected, Index, 1) == 0; }
void TBasicVSTModule::WantMidiEvents(std::int32_t Filter) { CallAudioMaster(amWantMidi, 0, Filter); }
PVstTimeInfo TBasicVSTModule::GetTimeInfo(std::int32_t Filter) {
  // The host returns an address in the integer result; 0 becomes a null pointer, which callers
  // must test for.
  return reinterpret_cast<PVstTimeInfo>(CallAudioMaster(amGetTime, 0, Filter));
}
TVstIntPtr TBasicVSTModule::SetTimeInfo(std::int32_t Filter, PVstTimeInfo Info) {
  return CallAudioMaster(amSetTime, 0, Filter, Info);
}
TVstIntPtr TBasicVSTModule::TempoAt(std::int32_t Position) { return CallAudioMaster(amTempoAt, 0, Position); }
bool TBasicVSTModule::SendEventsToHost(PVstEvents Events) {
  // Stricter than the other bool wrappers: an answer other than exactly 1 counts as not sent.
  return CallAudioMaster(amProcessEvents, 0, 0, Events) == 1;
}
TVstIntPtr TBasicVSTModule::GetNumAutomatableParameters() { return CallAudioMaster(amGetNumAutomatableParameters); }
TVstIntPtr TBasicVSTModule::Automate(std::int32_t Index, float Value) {
  // The new value travels in the float argument. This wrapper stores nothing in the module; it
  // just tells the host.
  return CallAudioMaster(amAutomate, Index, 0, nullptr, Value);
}
TVstIntPtr TBasicVSTModule::GetParameterQuantization() { return CallAudioMaster(amGetParameterQuantization); }
TVstIntPtr TBasicVSTModule::GetInputLatency() { return CallAudioMaster(amGetInputLatency); }
TVstIntPtr TBasicVSTModule::GetOutputLatency() { return CallAudioMaster(amGetOutputLatency); }
PVSTEffect TBasicVSTModule::GetPreviousPlug(std::int32_t Pin) {
  return reinterpret_cast<PVSTEffect>(CallAudioMaster(amGetPreviousPlug, 0, Pin));
}
PVSTEffect TBasicVSTModule::GetNextPlug(std::int32_t Pin) {
  return reinterpret_cast<PVSTEffect>(CallAudioMaster(amGetNextPlug, 0, Pin));
}
TVstIntPtr TBasicVSTModule::WillReplaceOrAccumulate() { return CallAudioMaster(amWillReplaceOrAccumulate); }
TVstIntPtr TBasicVSTModule::GetCurrentProcessLevel() { return CallAudioMaster(amGetCurrentProcessLevel); }
TVstIntPtr TBasicVSTModule::GetAutomationState() { return CallAudioMaster(amGetAutomationState); }
bool TBasicVSTModule::OfflineRead(PVstOfflineTaskRecord Offline, std::int32_t Option, bool ReadSource) {
  // The flag goes in the index and the option in the value, the reverse of the parameter order.
  return CallAudioMaster(amOfflineRead, ReadSource ? 1 : 0, Option, Offline) != 0;
}
bool TBasicVSTModule::OfflineWrite(PVstOfflineTaskRecord Offline, std::int32_t Option) {
  return CallAudioMaster(amOfflineWrite, 0, Option, Offline) != 0;
}
bool TBasicVSTModule::OfflineStart(PVstAudioFile AudioFiles, std::int32_t NumAudioFiles,
                                   std::int32_t NumNewAudioFiles) {
  // The number of new files goes in the index and the number of files in the value, so the two
  // counts swap places on the way.
  return CallAudioMaster(amOfflineStart, NumNewAudioFiles, NumAudioFiles, AudioFiles) != 0;
}
TVstIntPtr TBasicVSTModule::OfflineGetCurrentPass() { return CallAudioMaster(amOfflineGetCurrentPass); }
TVstIntPtr TBasicVSTModule::OfflineGetCurrentMetaPass() { return CallAudioMaster(amOfflineGetCurrentMetaPass); }
TVstIntPtr TBasicVSTModule::SetOutputSampleRate(float SampleRate) {
  return CallAudioMaster(amSetOutputSampleRate, 0, 0, nullptr, SampleRate);
}
// No buffer size is passed, so the caller's buffer must have room for the longest text the host
// may write.
bool TBasicVSTModule::GetHostVendorString(char* Text) { return CallAudioMaster(amGetVendorString, 0, 0, Text) != 0; }
bool TBasicVSTModule::GetHostProductString(char* Text) { return CallAudioMaster(amGetProductString, 0, 0, Text) != 0; }
TVstIntPtr TBasicVSTModule::GetHostVendorVersion() { return CallAudioMaster(amGetVendorVersion); }
TVstIntPtr TBasicVSTModule::HostVendorSpecific(std::int32_t Index, TVstIntPtr Value, void* Ptr, float Opt) {
  return CallAudioMaster(amVendorSpecific, Index, Value, Ptr, Opt);
}
TVstIntPtr TBasicVSTModule::HostCanDo(const std::string& Text) {
  // The cast is there because the pointer argument is not const; the host must just read the text,
  // and it stays valid only as long as the caller's string.
  return CallAudioMaster(amCanDo, 0, 0, const_cast<char*>(Text.c_str()));
}
TVstIntPtr TBasicVSTModule::GetHostLanguage() { return CallAudioMaster(amGetLanguage); }
TVstIntPtr TBasicVSTModule::OpenWindow(void* Window) { return CallAudioMaster(amOpenWindow, 0, 0, Window); }
bool TBasicVSTModule::CloseWindow(void* Window) { return CallAudioMaster(amCloseWindow, 0, 0, Window) != 0; }
void* TBasicVSTModule::GetDirectory() { return reinterpret_cast<void*>(CallAudioMaster(amGetDirectory)); }
bool TBasicVSTModule::UpdateDisplay() { return CallAudioMaster(amUpdateDisplay) != 0; }
bool TBasicVSTModule::IOChanged() { return CallAudioMaster(amIOChanged) != 0; }
bool TBasicVSTModule::NeedIdle() { return CallAudioMaster(amNeedIdle) != 0; }
bool TBasicVSTModule::SizeWindow(std::int32_t Width, std::int32_t Height) {
  return CallAudioMaster(amSizeWindow, Width, Height) != 0;
}
// BeginEdit and EndEdit bracket the Automate calls of one user gesture, so the host can record
// them as one move.
bool TBasicVSTModule::BeginEdit(std::int32_t Index) { return CallAudioMaster(amBeginEdit, Index) != 0; }
bool TBasicVSTModule::EndEdit(std::int32_t Index) { return CallAudioMaster(amEndEdit, Index) != 0; }
bool TBasicVSTModule::OpenFileSelector(void* Ptr) { return CallAudioMaster(amOpenFileSelector, 0, 0, Ptr) != 0; }

// The rate arrives as an integer, so a fraction is lost. Despite the name nothing is stored; the
// caller has to keep the result, which is 0 without a callback.
double TBasicVSTModule::UpdateSampleRate() { return static_cast<double>(CallAudioMaster(amGetSampleRate)); }
std::int32_t TBasicVSTModule::UpdateBlockSize() { return static_cast<std::int32_t>(CallAudioMaster(amGetBlockSize)); }
PVstSpeakerArrangement TBasicVSTModule::GetInputSpeakerArrangement() {
  return reinterpret_cast<PVstSpeakerArrangement>(CallAudioMaster(amGetInputSpeakerArrangement));
}
PVstSpeakerArrangement TBasicVSTModule::GetOutputSpeakerArrangement() {
  return reinterpret_cast<PVstSpeakerArrangement>(CallAudioMaster(amGetOutputSpeakerArrangement));
}

// ---- Dispatch ----

#define KIV_DEFINE_HANDLER(name)                                                       \
  TVstIntPtr TBasicVSTModule::HostCall##name(std::int32_t, TVstIntPtr, void*, float) { \
    return DefaultAnswer(eff##name);                                                   \
  }
// Defines one default handler per opcode, which ignores its arguments and asks DefaultAnswer. An
// opcode added to the list gets its handler and its table entry together.
KIV_VST_DISPATCHER_OPCODES(KIV_DEFINE_HANDLER)
#undef KIV_DEFINE_HANDLER

TVstIntPtr TBasicVSTModule::HostCallDispatcher(std::int32_t Opcode, std::int32_t Index, TVstIntPtr Value, void* Ptr,
                                               float Opt) {
  // Opcodes past the table are answered 0 at once: no error object and no
  // unwinding, since hosts may send them from the audio thread.
  std::uint32_t opcode = static_cast<std::uint32_t>(Opcode);
  // The unsigned form lets one comparison cover both ends: opcode -1 becomes 4294967295 and is
  // turned away too.
  if (opcode >= kDispatcherOpcodeCount) return 0;
  // For effClose the module may be deleted during this call, so no member may be used after it.
  return (this->*kHandlers[opcode])(Index, Value, Ptr, Opt);
}

}  // namespace kiv
