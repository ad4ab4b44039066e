#include "framework/Kiv_CustomVSTModule.h"

#include <cmath>
#include <cstring>

#include "framework/Kiv_ProcessRandom.h"
#include "framework/Kiv_VSTHostText.h"

namespace kiv {

namespace {

constexpr const char* kAbout =
    "VST 2.x module framework of the Kiv Project. Written in C++ after the design of a "
    "Delphi plug-in library.";
// Doubles as the text returned for a host that gives no answer and as the cache marker that makes
// CachedHostText ask again.
constexpr const char* kUnknownHost = "Unknown";

// Nearest integer, halves to the even neighbour (the current rounding mode).
std::int32_t RoundToEven(double Value) { return static_cast<std::int32_t>(std::nearbyint(Value)); }

}  // namespace

TCustomVSTModule::TCustomVSTModule() {
  Randomize();
  // The version setters return early on an unchanged value, so the defaults 1, 0, 0 would not
  // reach the record without this call; it stores 1000.
  UpdateVersion();
}

TCustomVSTModule::~TCustomVSTModule() = default;

// Takes effClose through Free, so OnDestroy is raised on that path as well.
bool TCustomVSTModule::DestroyFromHost() { return Free(); }

// The module must have been created with new, and the caller's pointer is dead on return, whatever
// the result.
bool TCustomVSTModule::Free() {
  bool ok = true;
  // An exception from the handler is held back here so that the delete below still runs.
  try {
    if (OnDestroy) OnDestroy(this);
  } catch (...) {
    ok = false;
  }
  delete this;
  // A local, so it can still be read after the module is gone.
  return ok;
}

void TCustomVSTModule::SetAudioMaster(TAudioMasterCallbackFunc Value) {
  // The base call comes first: the product query below needs the stored callback.
  TBasicVSTModule::SetAudioMaster(Value);
  GetHostProduct();
  // Each call drops a shell category, so a module that is to report vpcShell must set it after the
  // callback.
  if (FPlugCategory == vpcShell) FPlugCategory = vpcUnknown;
}

// ---- Description ----

void TCustomVSTModule::SetEffectName(const std::string& Value) {
  // The cut happens when the name is stored; switching TruncateStrings on later leaves an existing
  // name at full length.
  FEffectName = FTruncateStrings ? Truncated(Value, 32) : Value;
}
void TCustomVSTModule::SetProductName(const std::string& Value) {
  FProductName = FTruncateStrings ? Truncated(Value, 64) : Value;
}
void TCustomVSTModule::SetVendorName(const std::string& Value) {
  FVendorName = FTruncateStrings ? Truncated(Value, 64) : Value;
}

void TCustomVSTModule::SetVersionMajor(std::int32_t Value) {
  if (FVersionMajor == Value) return;
  FVersionMajor = Value;
  UpdateVersion();
}
void TCustomVSTModule::SetVersionMinor(std::int32_t Value) {
  if (FVersionMinor == Value) return;
  FVersionMinor = Value;
  UpdateVersion();
}
void TCustomVSTModule::SetVersionRelease(std::int32_t Value) {
  if (FVersionRelease == Value) return;
  FVersionRelease = Value;
  UpdateVersion();
}

void TCustomVSTModule::UpdateVersion() {
  // Wrapping arithmetic: absurd numbers give an absurd version, not a fault.
  std::uint32_t major = static_cast<std::uint32_t>(FVersionMajor);
  std::uint32_t minor = static_cast<std::uint32_t>(FVersionMinor);
  std::uint32_t release = static_cast<std::uint32_t>(FVersionRelease);
  std::uint32_t version =
      FVersionRelease < 100 ? major * 1000u + minor * 100u + release : major * 65536u + minor * 256u + release;
  FHolder.Effect.Version = static_cast<std::int32_t>(version);
}

// The result has four characters even when some are NUL, so an ID set from a shorter text does not
// compare equal to that text.
std::string TCustomVSTModule::GetUniqueID() const {
  std::uint32_t id = static_cast<std::uint32_t>(Effect().UniqueID);
  std::string text(4, '\0');
  for (int i = 0; i < 4; ++i) text[i] = static_cast<char>((id >> (24 - 8 * i)) & 0xFF);
  return text;
}

// Packs the first four characters, high byte first: "Kiv1" becomes 0x4B697631. Missing characters
// count as zero and those after the fourth are ignored.
void TCustomVSTModule::SetUniqueID(const std::string& Value) {
  std::uint32_t id = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    // Going through unsigned char keeps a character of 0x80 or above from being sign-extended over
    // the bytes already packed.
    std::uint32_t c = i < Value.size() ? static_cast<unsigned char>(Value[i]) : 0u;
    id |= c << (24 - 8 * i);
  }
  FHolder.Effect.UniqueID = static_cast<std::int32_t>(id);
}

TEffFlags TCustomVSTModule::GetFlags() const {
  return TEffFlags::FromBits(static_cast<std::uint32_t>(Effect().EffectFlags) & 0xFFFFu);
}

void TCustomVSTModule::SetFlags(TEffFlags Value) {
  if (GetFlags() == Value) return;
  std::uint32_t bits = static_cast<std::uint32_t>(FHolder.Effect.EffectFlags);
  // TEffFlags covers the low 16 bits only; whatever the record holds in the high half is carried
  // over unchanged.
  bits = (bits & 0xFFFF0000u) | (Value.Bits() & 0xFFFFu);
  FHolder.Effect.EffectFlags = static_cast<std::int32_t>(bits);
  FlagsChanged();
}

void TCustomVSTModule::SetNumInputs(std::int32_t Value) {
  if (FHolder.Effect.numInputs == Value) return;
  // The record changes before the hook runs, so a host that reads it back during IOChanged finds
  // the new count.
  FHolder.Effect.numInputs = Value;
  NumInputsChanged();
}

void TCustomVSTModule::SetNumOutputs(std::int32_t Value) {
  if (FHolder.Effect.numOutputs == Value) return;
  FHolder.Effect.numOutputs = Value;
  NumOutputsChanged();
}

void TCustomVSTModule::NumInputsChanged() {
  if (!FLoading) IOChanged();
}
void TCustomVSTModule::NumOutputsChanged() {
  if (!FLoading) IOChanged();
}

void TCustomVSTModule::SetInitialDelay(std::int32_t Value) {
  if (FInitialDelay == Value) return;
  FInitialDelay = Value;
  InitialDelayChanged();
}

void TCustomVSTModule::InitialDelayChanged() {
  // The record is updated even while loading; only the announcement below is held back.
  FHolder.Effect.InitialDelay = ReportedInitialDelay();
  // The loading test comes first, so the host is not asked for its product during loading. A host
  // named energyXT gets no IOChanged for a latency change.
  if (!FLoading && GetHostProduct() != "energyXT") IOChanged();
}

void TCustomVSTModule::SetSampleRate(float Value) {
  if (FSampleRate == Value) return;
  FSampleRate = Value;
  SampleRateChanged();
}

void TCustomVSTModule::SampleRateChanged() {
  if (!FLoading && OnSampleRateChange) OnSampleRateChange(this, FSampleRate);
}

void TCustomVSTModule::SetBlockSize(std::int32_t Value) {
  if (FBlockSize == Value) return;
  FBlockSize = Value;
  BlockSizeChanged();
}

void TCustomVSTModule::BlockSizeChanged() {
  // Runs while loading too and ahead of the event, so the scratch already fits the new size when
  // OnBlockSizeChange is raised.
  PrepareAccumulateScratch();
  if (!FLoading && OnBlockSizeChange) OnBlockSizeChange(this, FBlockSize);
}

void TCustomVSTModule::PrepareAccumulateScratch() {
  // Bounded, so that an absurd block size costs slices rather than memory;
  // and never below the default block, so that an announced size of 1, 0
  // or less does not cut every block into one-frame slices.
  constexpr std::int32_t kMinimumSlice = 1024, kMaximumSlice = 16384;
  FAccumulateScratch.Prepare(std::max(GetNumOutputs(), 0), std::clamp(FBlockSize, kMinimumSlice, kMaximumSlice));
  FAccumulateInputs.resize(static_cast<std::size_t>(std::max(GetNumInputs(), 0)));
}

// There is no test for an unchanged value: outside loading, every call asks the host to refresh
// its display.
void TCustomVSTModule::SetKeysRequired(bool Value) {
  FKeysRequired = Value;
  if (!FLoading) UpdateDisplay();
}

const std::string& TCustomVSTModule::GetAbout() const {
  static const std::string kAboutText = kAbout;
  return kAboutText;
}

double TCustomVSTModule::UpdateSampleRate() {
  double rate = TBasicVSTModule::UpdateSampleRate();
  // Compared as float because FSampleRate is one; a double that float cannot hold exactly would
  // otherwise look changed on every call. An answer of 0 or less is returned but not stored.
  if (rate > 0 && static_cast<float>(rate) != FSampleRate) SetSampleRate(static_cast<float>(rate));
  return rate;
}

std::int32_t TCustomVSTModule::UpdateBlockSize() {
  std::int32_t size = TBasicVSTModule::UpdateBlockSize();
  if (size > 0 && size != FBlockSize) SetBlockSize(size);
  return size;
}

// ---- Host identity ----

std::string TCustomVSTModule::CachedHostText(std::string& Cache, bool (TBasicVSTModule::*Ask)(char*)) {
  if (!Cache.empty() && Cache != kUnknownHost) return Cache;
  char buffer[kHostAnswerBytes] = {};
  bool known = (this->*Ask)(buffer);
  std::string text = known ? std::string(buffer, strnlen(buffer, sizeof(buffer) - 1)) : kUnknownHost;
  if (FTruncateStrings) text = Truncated(text, 64);
  Cache = text;
  return Cache;
}

std::string TCustomVSTModule::GetHostProduct() {
  return CachedHostText(FHostProduct, &TBasicVSTModule::GetHostProductString);
}

std::string TCustomVSTModule::GetHostVendor() {
  return CachedHostText(FHostVendor, &TBasicVSTModule::GetHostVendorString);
}

std::string TCustomVSTModule::HostText(const std::string& Text, std::size_t Limit) const {
  return FTruncateStrings ? Truncated(Text, Limit) : Text;
}

// ---- Dispatch ----

TVstIntPtr TCustomVSTModule::HostCallDispatcher(std::int32_t Opcode, std::int32_t Index, TVstIntPtr Value, void* Ptr,
                                                float Opt) {
  // effClose destroys the module: nothing may touch it afterwards.
  if (Opcode == effClose) return TBasicVSTModule::HostCallDispatcher(Opcode, Index, Value, Ptr, Opt);
  TVstIntPtr result = TBasicVSTModule::HostCallDispatcher(Opcode, Index, Value, Ptr, Opt);
  if (OnDispatcher) OnDispatcher(this, Opcode);
  return result;
}

TVstIntPtr TCustomVSTModule::HostCallOpen(std::int32_t, TVstIntPtr, void*, float) {
  // Installed before OnOpen, so the handler already finds the record with its live entries.
  InstallLiveEntries();
  if (OnOpen) OnOpen(this);
  return 0;
}

TVstIntPtr TCustomVSTModule::HostCallClose(std::int32_t Index, TVstIntPtr Value, void* Ptr, float Opt) {
  if (OnClose) OnClose(this);
  return TBasicVSTModule::HostCallClose(Index, Value, Ptr, Opt);
}

TVstIntPtr TCustomVSTModule::HostCallGetVu(std::int32_t, TVstIntPtr, void*, float) {
  if (!OnGetVU) return 0;
  float vu = 0.0f;
  OnGetVU(vu);
  // A level of 1.0 gives 32767, and 0.5 gives 16383.5, which rounds to the even 16384. NaN fails
  // both comparisons in the negated test below and so answers 0.
  double scaled = static_cast<double>(vu) * 32767.0;
  // Out-of-range levels saturate instead of overflowing the conversion.
  if (!(scaled > -2147483648.0)) return scaled < 0 ? INT32_MIN : 0;
  if (scaled >= 2147483647.0) return INT32_MAX;
  return RoundToEven(scaled);
}

TVstIntPtr TCustomVSTModule::HostCallSetSampleRate(std::int32_t, TVstIntPtr, void*, float Opt) {
  SetSampleRate(Opt);
  return 1;
}

TVstIntPtr TCustomVSTModule::HostCallSetBlockSize(std::int32_t, TVstIntPtr Value, void*, float) {
  SetBlockSize(static_cast<std::int32_t>(Value));
  return 0;
}

TVstIntPtr TCustomVSTModule::HostCallMainsChanged(std::int32_t, TVstIntPtr Value, void*, float) {
  if (Value != 0) {
    // The channel counts may have changed since the block size was last set, so the scratch is
    // sized again before any processing resumes.
    PrepareAccumulateScratch();
    if (OnResume) OnResume(this);
    WantMidiEvents(1);
  } else if (OnSuspend) {
    OnSuspend(this);
  }
  return 0;
}

TVstIntPtr TCustomVSTModule::HostCallEditTop(std::int32_t, TVstIntPtr, void*, float) {
  if (OnEditTop) OnEditTop(this);
  return 0;
}

TVstIntPtr TCustomVSTModule::HostCallEditSleep(std::int32_t, TVstIntPtr, void*, float) {
  if (OnEditSleep) OnEditSleep(this);
  return 0;
}

TVstIntPtr TCustomVSTModule::HostCallConnectInput(std::int32_t Index, TVstIntPtr Value, void*, float) {
  if (OnInConnected) OnInConnected(this, Index, Value != 0);
  return 1;
}

TVstIntPtr TCustomVSTModule::HostCallConnectOutput(std::int32_t Index, TVstIntPtr Value, void*, float) {
  if (OnOutConnected) OnOutConnected(this, Index, Value != 0);
  return 1;
}

// Fills the host's pin record for one channel. The index counts from 0 but the captions from 1:
// input 0 is "Input #1", short "In1".
TVstIntPtr TCustomVSTModule::PinProperties(bool Output, std::int32_t Index, void* Ptr) {
  std::int32_t channels = Output ? GetNumOutputs() : GetNumInputs();
  if (!Ptr || Index < 0 || Index >= channels) return 0;
  TVstPinProperties& pin = *static_cast<TVstPinProperties*>(Ptr);
  std::string n = std::to_string(Index + 1);
  CopyToHostBuffer(pin.Caption, (Output ? "Output #" : "Input #") + n, sizeof(pin.Caption));
  CopyToHostBuffer(pin.ShortLabel, (Output ? "Out" : "In") + n, sizeof(pin.ShortLabel));
  // For any other channel count the arrangement type stays as the host passed it.
  if (channels == 1) pin.ArrangementType = satMono;
  if (channels == 2) pin.ArrangementType = satStereo;
  if (channels == 4) pin.ArrangementType = satQuadro;
  std::uint32_t flags = KIV_VST_BIT(vppIsActive);
  if (channels == 2) flags |= KIV_VST_BIT(vppIsStereo);
  // Replaces the low eight flag bits and leaves the higher ones as they came.
  pin.Flags = static_cast<std::int32_t>((static_cast<std::uint32_t>(pin.Flags) & ~0xFFu) | flags);
  const TPinPropertiesEvent& event = Output ? OnOutputProperties : OnInputProperties;
  // The event gets the filled record and may change it; answering false turns the result into 0,
  // though the record stays filled.
  if (event) return event(this, Index, pin) ? 1 : 0;
  return 1;
}

TVstIntPtr TCustomVSTModule::HostCallGetInputProperties(std::int32_t Index, TVstIntPtr, void* Ptr, float) {
  return PinProperties(false, Index, Ptr);
}

TVstIntPtr TCustomVSTModule::HostCallGetOutputProperties(std::int32_t Index, TVstIntPtr, void* Ptr, float) {
  return PinProperties(true, Index, Ptr);
}

TVstIntPtr TCustomVSTModule::HostCallGetPlugCategory(std::int32_t, TVstIntPtr, void*, float) { return FPlugCategory; }

TVstIntPtr TCustomVSTModule::HostCallOfflineNotify(std::int32_t Index, TVstIntPtr Value, void* Ptr, float) {
  if (!OnOfflineNotify) return 0;
  if (Ptr) {
    OnOfflineNotify(this, *static_cast<const TVstAudioFile*>(Ptr), static_cast<std::int32_t>(Value), Index != 0);
  }
  return 1;
}

namespace {
// Wraps the host's Count task records at Ptr; none when either is missing.
std::vector<TVstOfflineTask> WrapTasks(TVstIntPtr Count, void* Ptr) {
  std::vector<TVstOfflineTask> tasks;
  if (!Ptr || Count <= 0) return tasks;
  TVstOfflineTaskRecord* records = static_cast<TVstOfflineTaskRecord*>(Ptr);
  tasks.reserve(static_cast<std::size_t>(Count));
  for (TVstIntPtr i = 0; i < Count; ++i) tasks.emplace_back(records[i]);
  return tasks;
}

std::vector<TVstOfflineTask*> Pointers(std::vector<TVstOfflineTask>& Tasks) {
  std::vector<TVstOfflineTask*> pointers;
  for (TVstOfflineTask& task : Tasks) pointers.push_back(&task);
  return pointers;
}
}  // namespace

// HostCallOfflinePrepare tests the event first; an empty std::function would throw
// std::bad_function_call here. An override is likewise not reached from that handler while the
// event is empty.
void TCustomVSTModule::OfflinePrepareTasks(const std::vector<TVstOfflineTask*>& Tasks) {
  OnOfflinePrepare(this, Tasks);
}

void TCustomVSTModule::OfflineRunTasks(const std::vector<TVstOfflineTask*>& Tasks) { OnOfflineRun(this, Tasks); }

TVstIntPtr TCustomVSTModule::HostCallOfflinePrepare(std::int32_t, TVstIntPtr Value, void* Ptr, float) {
  if (!OnOfflinePrepare) return 0;
  std::vector<TVstOfflineTask> tasks = WrapTasks(Value, Ptr);
  // The wrappers live in the local vector, so a handler must not keep the pointers after it
  // returns. With no records the event still runs, with an empty list.
  OfflinePrepareTasks(Pointers(tasks));
  return 1;
}

TVstIntPtr TCustomVSTModule::HostCallOfflineRun(std::int32_t, TVstIntPtr Value, void* Ptr, float) {
  if (!OnOfflineRun) return 0;
  std::vector<TVstOfflineTask> tasks = WrapTasks(Value, Ptr);
  OfflineRunTasks(Pointers(tasks));
  return 1;
}

TVstIntPtr TCustomVSTModule::HostCallProcessVarIo(std::int32_t, TVstIntPtr, void* Ptr, float) {
  if (!OnProcessVarIO) return 0;
  if (Ptr) OnProcessVarIO(this, *static_cast<const TVstVariableIo*>(Ptr));
  return 1;
}

TVstIntPtr TCustomVSTModule::HostCallSetBlockSizeAndSampleRate(std::int32_t, TVstIntPtr Value, void*, float Opt) {
  SetSampleRate(Opt);
  SetBlockSize(static_cast<std::int32_t>(Value));
  return 1;
}

TVstIntPtr TCustomVSTModule::HostCallSetBypass(std::int32_t, TVstIntPtr Value, void*, float) {
  if (!OnSoftBypass) return 0;
  OnSoftBypass(this, Value != 0);
  return 1;
}

TVstIntPtr TCustomVSTModule::HostCallGetEffectName(std::int32_t, TVstIntPtr, void* Ptr, float) {
  if (!Ptr) return 0;
  CopyToHostBuffer(Ptr, FEffectName, kHostEffectNameBytes);
  return 1;
}

TVstIntPtr TCustomVSTModule::HostCallGetVendorString(std::int32_t, TVstIntPtr, void* Ptr, float) {
  if (!Ptr) return 0;
  CopyToHostBuffer(Ptr, FVendorName, kHostVendorBytes);
  return 1;
}

TVstIntPtr TCustomVSTModule::HostCallGetProductString(std::int32_t, TVstIntPtr, void* Ptr, float) {
  if (!Ptr) return 0;
  // A module without a product name reports its effect name instead.
  CopyToHostBuffer(Ptr, FProductName.empty() ? FEffectName : FProductName, kHostProductBytes);
  return 1;
}

TVstIntPtr TCustomVSTModule::HostCallGetVendorVersion(std::int32_t, TVstIntPtr, void*, float) {
  return Effect().Version;
}

TVstIntPtr TCustomVSTModule::HostCallVendorSpecific(std::int32_t Index, TVstIntPtr Value, void* Ptr, float Opt) {
  return OnVendorSpecific ? OnVendorSpecific(this, Index, Value, Ptr, Opt) : 0;
}

// Looks the text up by exact match. A known capability answers 1 when it is in FCanDos and -1 when
// it is not; a text outside the table answers 0, which leaves the host without a yes or no.
TVstIntPtr TCustomVSTModule::HostCallCanDo(std::int32_t, TVstIntPtr, void* Ptr, float) {
  std::string text = ReadHostText(Ptr, kHostCanDoReadBytes);
  TVstIntPtr answer = 0;
  if (Ptr) {
    for (int i = 0; i < kVstCanDoCount; ++i) {
      if (text != KivVstCanDoText(i)) continue;
      TVstCanDo canDo = static_cast<TVstCanDo>(i);
      // This one capability has its own answers: a fixed value instead of 1, and 0 instead of -1.
      if (canDo == vcdCockosExtension)
        answer = FCanDos.Contains(canDo) ? static_cast<TVstIntPtr>(0xBEEF0000u) : 0;
      else
        answer = FCanDos.Contains(canDo) ? 1 : -1;
      break;
    }
  }
  if (OnCanDo) OnCanDo(this, text);
  return answer;
}

TVstIntPtr TCustomVSTModule::HostCallGetTailSize(std::int32_t, TVstIntPtr, void*, float) { return FTailSize; }

TVstIntPtr TCustomVSTModule::HostCallKeysRequired(std::int32_t, TVstIntPtr, void*, float) {
  // The opcode's sense is inverted: 0 says that keys are required, 1 that they are not.
  return FKeysRequired ? 0 : 1;
}

TVstIntPtr TCustomVSTModule::HostCallGetVstVersion(std::int32_t, TVstIntPtr, void*, float) { return kVstVersion; }

TVstIntPtr TCustomVSTModule::HostCallSetEditKnobMode(std::int32_t, TVstIntPtr Value, void*, float) {
  if (!OnEditorKnobMode) return 0;
  OnEditorKnobMode(this, static_cast<std::int32_t>(Value));
  return 1;
}

// Hands out one plug-in per call, with the position kept between calls. With two entries the calls
// answer the first ID, the second, 0, and then the first again. Since 0 ends the list, a listed
// plug-in needs a nonzero UniqueID.
TVstIntPtr TCustomVSTModule::HostCallShellGetNextPlugin(std::int32_t, TVstIntPtr, void* Ptr, float) {
  if (FShellPluginIndex >= FShellPlugins.size()) {
    FShellPluginIndex = 0;  // the next enumeration starts over
    return 0;
  }
  const TVstShellPlugin& plugin = FShellPlugins[FShellPluginIndex++];
  CopyToHostBuffer(Ptr, plugin.DisplayName, kHostEffectNameBytes);
  return plugin.UniqueID;
}

TVstIntPtr TCustomVSTModule::HostCallStartProcess(std::int32_t, TVstIntPtr, void*, float) {
  if (!OnStartProcess) return 0;
  OnStartProcess(this);
  return 1;
}

TVstIntPtr TCustomVSTModule::HostCallStopProcess(std::int32_t, TVstIntPtr, void*, float) {
  if (!OnStopProcess) return 0;
  OnStopProcess(this);
  return 1;
}

TVstIntPtr TCustomVSTModule::HostCallSetTotalSampleToProcess(std::int32_t, TVstIntPtr Value, void*, float) {
  return Value;
}

TVstIntPtr TCustomVSTModule::HostCallSetPanLaw(std::int32_t, TVstIntPtr Value, void*, float Opt) {
  if (!OnSetPanLaw) return 0;
  // The law type travels in Value and its amount in Opt.
  OnSetPanLaw(this, static_cast<TVstPanLawType>(Value), Opt);
  return 1;
}

TVstIntPtr TCustomVSTModule::HostCallSetProcessPrecision(std::int32_t, TVstIntPtr, void*, float) {
  return FProcessPrecisition;
}

}  // namespace kiv
