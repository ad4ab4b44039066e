/*
 * Loads a VST 2.x plug-in, checks the record its entry returns, and wraps the record's function
 * pointers in calls that report failures as EHostError. Load ties three things together: the
 * library, the host object that answers the plug-in, and the record, which is entered in a
 * registry so that the one static callback can find the right host. After Load the expected order
 * is Open, Resume, processing, Suspend and Close. Opcodes pass through Dispatch, apart from the
 * final effClose, while parameters and audio use the record's direct entries.
 */
#include "kiv-host/hostlib/Kiv_HostPlugin.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <shared_mutex>

namespace kiv {

namespace {

// The plug-in names its record in every callback; the record leads to the
// host object that answers it. While the entry runs the record is not known
// yet, so calls from inside the entry go to the host being loaded.
std::shared_mutex gRegistryLock;
// The pointers are borrowed: each TPlugin owns its host and must take its entry out before that
// host is destroyed.
std::map<const TVSTEffect*, THostCallback*> gRegistry;
// One per thread, so plug-ins loading on two threads at once do not reach each other's host.
thread_local THostCallback* gLoadingHost = nullptr;

TVstIntPtr KIV_VSTCALL HostCallback(PVSTEffect Effect, std::int32_t Opcode, std::int32_t Index, TVstIntPtr Value,
                                    void* Ptr, float Opt) {
  THostCallback* host = nullptr;
  {
    // The lock covers the lookup only. Answer runs without it, so a callback that leads to
    // Register on the same thread does not deadlock.
    std::shared_lock<std::shared_mutex> guard(gRegistryLock);
    const auto found = gRegistry.find(Effect);
    if (found != gRegistry.end()) host = found->second;
  }
  // A null record, or one the entry has not returned yet, is not in the map; during loading it
  // belongs to this thread's new host.
  if (!host) host = gLoadingHost;
  if (host) return host->Answer(Opcode, Index, Value, Ptr, Opt);
  return Opcode == amVersion ? kVstVersion : 0;  // a record we never saw
}

// A null Host removes the entry. Removing one that is not there does nothing.
void Register(const TVSTEffect* Effect, THostCallback* Host) {
  std::unique_lock<std::shared_mutex> guard(gRegistryLock);
  if (Host)
    gRegistry[Effect] = Host;
  else
    gRegistry.erase(Effect);
}

std::string DirectoryOf(const std::string& Path) {
  // "/usr/lib/vst/a.so" gives "/usr/lib/vst", and a bare "a.so" gives ".".
  const auto slash = Path.rfind('/');
  return slash == std::string::npos ? "." : Path.substr(0, slash);
}

// Bytes of a pattern-filled buffer that differ from the pattern, from the start.
std::size_t ChangedPrefix(const std::vector<char>& Buffer, char Pattern) {
  // Scans from the end for the last byte that is not the pattern. A plug-in that wrote "Gain" and
  // its zero gives 5; pattern bytes it wrote at the very end cannot be told from untouched ones.
  std::size_t last = Buffer.size();
  while (last > 0 && Buffer[last - 1] == Pattern) --last;
  return last;
}

}  // namespace

TVstPluginMainFunc TPluginLibrary::Entry() const {
  // The order matters: a library that exports both names is entered through VSTPluginMain.
  for (const char* name : {"VSTPluginMain", "main"}) {
    if (TVstPluginMainFunc entry = Entry(name)) return entry;
  }
  throw EHostError(Format("'%s' is not a VST 2.x plug-in (no VSTPluginMain or main)", FPath.c_str()));
}

TPlugin::TPlugin(std::unique_ptr<TPluginLibrary> Library, std::unique_ptr<THostCallback> Host)
    : FLibrary(std::move(Library)), FHost(std::move(Host)) {}

std::unique_ptr<TPlugin> TPlugin::Load(const std::string& Path, THostSettings Settings) {
  auto library = std::make_unique<TPluginLibrary>(Path);
  const TVstPluginMainFunc entry = library->Entry();
  auto host = std::make_unique<THostCallback>(std::move(Settings));
  host->SetDirectory(DirectoryOf(Path));

  // Set just around the entry call and cleared on both ways out. Left set, it would send later
  // callbacks with an unknown record to a host that may be gone.
  gLoadingHost = host.get();
  TVSTEffect* effect = nullptr;
  try {
    effect = entry(&HostCallback);
  } catch (...) {
    gLoadingHost = nullptr;
    throw EHostError(Format("'%s': the plug-in entry failed", Path.c_str()));
  }
  gLoadingHost = nullptr;

  if (!effect) throw EHostError(Format("'%s': the plug-in entry returned no effect", Path.c_str()));
  if (effect->Magic != kEffectMagic)
    throw EHostError(Format("'%s': the effect record has a wrong magic number", Path.c_str()));
  if (!effect->Dispatcher) throw EHostError(Format("'%s': the effect record has no dispatcher", Path.c_str()));
  // Checked before anything trusts the counts; such a record is not closed
  // (its dispatcher is as doubtful as its counts) and is left to the library.
  const auto absurd = [](std::int32_t Count, std::int32_t Limit) { return Count < 0 || Count > Limit; };
  // The limits themselves pass: 256 inputs are accepted, 257 or -1 are refused.
  if (absurd(effect->numInputs, kMaxPluginChannels) || absurd(effect->numOutputs, kMaxPluginChannels) ||
      absurd(effect->numParams, kMaxPluginParameters) || absurd(effect->numPrograms, kMaxPluginPrograms))
    throw EHostError(
        Format("'%s': the effect record has impossible counts (%d in, %d out, %d parameters, "
               "%d programs)",
               Path.c_str(), effect->numInputs, effect->numOutputs, effect->numParams, effect->numPrograms));

  // The constructor is private, so std::make_unique cannot reach it. Until here a throw frees the
  // host and then the library through their own pointers.
  std::unique_ptr<TPlugin> plugin(new TPlugin(std::move(library), std::move(host)));
  plugin->FEffect = effect;
  plugin->FHost->SetPinCounts(effect->numInputs, effect->numOutputs);
  // From now on callbacks find their host by the record, on whatever thread they come.
  Register(effect, plugin->FHost.get());
  return plugin;
}

TPlugin::~TPlugin() {
  // A destructor must not throw, so a plug-in that fails while closing is ignored here.
  try {
    Close();
  } catch (...) {
  }
  // The record is still set only when Close failed midway. Its entry must go before FHost is
  // destroyed, or the registry would keep a dangling pointer.
  if (FEffect) Register(FEffect, nullptr);
}

void TPlugin::Check() const {
  if (!FEffect) throw EHostError("the plug-in is closed");
}

// Reads the number from its high byte down, so 0x41424344 gives "ABCD". It does not call Check, so
// the plug-in must not be closed yet.
std::string TPlugin::UniqueIdText() const {
  const auto id = static_cast<std::uint32_t>(FEffect->UniqueID);
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const auto c = static_cast<unsigned char>(id >> shift);
    text += std::isprint(c) ? static_cast<char>(c) : '.';
  }
  return text;
}

TVstIntPtr TPlugin::Dispatch(std::int32_t Opcode, std::int32_t Index, TVstIntPtr Value, void* Ptr, float Opt) {
  Check();
  // A C++ exception from the plug-in becomes an error naming the opcode.
  try {
    return FEffect->Dispatcher(FEffect, Opcode, Index, Value, Ptr, Opt);
  } catch (...) {
    throw EHostError(Format("the plug-in failed in opcode %d", Opcode));
  }
}

TTextAnswer TPlugin::QueryText(std::int32_t Opcode, std::int32_t Index, TVstIntPtr Value) {
  // Filled with a pattern to see how far the plug-in wrote; the text starts empty.
  constexpr char kPattern = static_cast<char>(0xA5);
  std::vector<char> buffer(kPluginTextBuffer, kPattern);
  buffer[0] = '\0';
  TTextAnswer answer;
  answer.Result = Dispatch(Opcode, Index, Value, buffer.data());
  answer.BytesWritten = ChangedPrefix(buffer, kPattern);
  // Bounds a plug-in that filled the whole buffer: the text then has at most 511 characters.
  buffer.back() = '\0';
  answer.Text = ReadBoundedText(buffer.data(), buffer.size());
  // A text without its zero runs into the pattern: keep what the plug-in wrote.
  answer.Text = answer.Text.substr(0, answer.Text.find(kPattern));
  return answer;
}

float TPlugin::GetParameter(std::int32_t Index) {
  Check();
  return FEffect->GetParameter ? FEffect->GetParameter(FEffect, Index) : 0.0f;
}

void TPlugin::SetParameter(std::int32_t Index, float Value) {
  Check();
  if (FEffect->SetParameter) FEffect->SetParameter(FEffect, Index, Value);
}

std::string TPlugin::EffectName() { return QueryText(effGetEffectName).Text; }
std::string TPlugin::VendorString() { return QueryText(effGetVendorString).Text; }
std::string TPlugin::ProductString() { return QueryText(effGetProductString).Text; }
std::string TPlugin::ParameterName(std::int32_t Index) { return QueryText(effGetParamName, Index).Text; }
std::string TPlugin::ParameterLabel(std::int32_t Index) { return QueryText(effGetParamLabel, Index).Text; }
std::string TPlugin::ParameterDisplay(std::int32_t Index) { return QueryText(effGetParamDisplay, Index).Text; }

std::string TPlugin::ProgramName(std::int32_t Index) {
  TTextAnswer indexed = QueryText(effGetProgramNameIndexed, Index);
  // Only an answer of exactly 1 counts as support; any other result falls through to the slower
  // way.
  if (indexed.Result == 1) return indexed.Text;
  // Plug-ins without the indexed query name only their current program.
  const auto current = static_cast<std::int32_t>(Dispatch(effGetProgram));
  if (current == Index) return QueryText(effGetProgramName).Text;
  // The plug-in really changes program for a moment. With program 2 current and 5 asked for, it is
  // set to 5, read, and set back to 2; without the last step a query would change the sound.
  Dispatch(effSetProgram, 0, Index);
  std::string name = QueryText(effGetProgramName).Text;
  Dispatch(effSetProgram, 0, current);
  return name;
}

bool TPlugin::ParameterProperties(std::int32_t Index, TVstParameterPropertiesRecord& Properties) {
  Properties = TVstParameterPropertiesRecord{};
  const bool answered = Dispatch(effGetParameterProperties, Index, 0, &Properties) == 1;
  // The plug-in may fill a field to its last byte, so each text is ended here, whether or not the
  // query was answered.
  Properties.Caption[sizeof(Properties.Caption) - 1] = '\0';
  Properties.ShortLabel[sizeof(Properties.ShortLabel) - 1] = '\0';
  Properties.CategoryLabel[sizeof(Properties.CategoryLabel) - 1] = '\0';
  return answered;
}

bool TPlugin::StringToParameter(std::int32_t Index, const std::string& Text) {
  // The opcode takes a writable pointer, so the plug-in gets a copy and not the caller's string.
  std::vector<char> buffer(Text.begin(), Text.end());
  buffer.push_back('\0');
  return Dispatch(effString2Parameter, Index, 0, buffer.data()) != 0;
}

void TPlugin::Open() {
  Check();
  if (FOpen) return;
  Dispatch(effOpen);
  // Set only after effOpen returned, so an Open that threw there can be tried again. Rate and
  // block size follow effOpen; starting the stream is left to Resume.
  FOpen = true;
  SetSampleRate(FHost->Settings().SampleRate);
  SetBlockSize(FHost->Settings().BlockSize);
}

void TPlugin::SetSampleRate(double Rate) {
  // The settings change before the plug-in is told, so a callback made from inside the opcode
  // finds the new rate there. They keep the double, while the opcode carries a float.
  FHost->Settings().SampleRate = Rate;
  Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(Rate));
}

void TPlugin::SetBlockSize(int Frames) {
  FHost->Settings().BlockSize = Frames;
  Dispatch(effSetBlockSize, 0, Frames);
}

void TPlugin::SetProgram(int Program) {
  // The begin and end opcodes bracket the change, so the plug-in can treat it as one step.
  Dispatch(effBeginSetProgram);
  Dispatch(effSetProgram, 0, Program);
  Dispatch(effEndSetProgram);
}

void TPlugin::Resume() {
  if (FRunning) return;
  Dispatch(effMainsChanged, 0, 1);
  Dispatch(effStartProcess);
  // Set once both opcodes went through; Suspend undoes them in reverse order and does nothing
  // unless this is set.
  FRunning = true;
}

void TPlugin::Suspend() {
  if (!FRunning) return;
  Dispatch(effStopProcess);
  Dispatch(effMainsChanged, 0, 0);
  FRunning = false;
}

void TPlugin::Close() {
  if (!FEffect) return;
  Suspend();
  FOpen = false;
  // effClose lets the plug-in free its record, so nothing may read it afterwards; Register uses
  // the pointer only as a key. The entry is removed after effClose because the plug-in may still
  // call the host while closing.
  TVSTEffect* effect = FEffect;
  effect->Dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
  Register(effect, nullptr);
  FEffect = nullptr;
}

TVstIntPtr TPlugin::SendEvents(TVstEvents& Events) { return Dispatch(effProcessEvents, 0, 0, &Events); }

// This entry adds to what the outputs already hold, so the caller clears them first to hear the
// plug-in alone.
void TPlugin::ProcessAccumulating(float** Inputs, float** Outputs, std::int32_t Frames) {
  Check();
  if (!FEffect->Process) throw EHostError("the plug-in has no accumulating entry");
  FHost->SetProcessing(true);
  FEffect->Process(FEffect, Inputs, Outputs, Frames);
  FHost->SetProcessing(false);
}

void TPlugin::Process32(float** Inputs, float** Outputs, std::int32_t Frames) {
  Check();
  // Refused before SetProcessing, so a missing entry does not leave the host marked as processing.
  if (!FEffect->Process32Replacing) throw EHostError("the plug-in has no 32-bit replacing entry");
  FHost->SetProcessing(true);
  FEffect->Process32Replacing(FEffect, Inputs, Outputs, Frames);
  FHost->SetProcessing(false);
}

void TPlugin::Process64(double** Inputs, double** Outputs, std::int32_t Frames) {
  Check();
  if (!FEffect->Process64Replacing) throw EHostError("the plug-in has no 64-bit replacing entry");
  FHost->SetProcessing(true);
  FEffect->Process64Replacing(FEffect, Inputs, Outputs, Frames);
  FHost->SetProcessing(false);
}

}  // namespace kiv
