// The dispatcher check: every opcode with what a careless host sends (a null
// Ptr where the plug-in writes, indexes out of range, negative values), each
// opcode in a process of its own so that one crash hides no other finding.
#include <algorithm>
#include <cstring>

#include "framework/Kiv_VSTOpcodeList.h"
#include "kiv-host/hostlib/Kiv_HostValidate.h"

namespace kiv {

namespace {

#define KIV_OPCODE_NAME(Name) "eff" #Name,
constexpr const char* kOpcodeNames[] = {KIV_VST_DISPATCHER_OPCODES(KIV_OPCODE_NAME)};
#undef KIV_OPCODE_NAME

std::string OpcodeName(std::int32_t Opcode) {
  if (Opcode >= 0 && Opcode < static_cast<std::int32_t>(std::size(kOpcodeNames)))
    return Format("%s (%d)", kOpcodeNames[Opcode], Opcode);
  return Format("opcode %d", Opcode);
}

// How an opcode uses Ptr.
enum class TPtrUse {
  None,       // ignores it
  TextOut,    // writes a zero-terminated text
  TextIn,     // reads a zero-terminated text
  RecordOut,  // writes a record of RecordBytes (or a pointer to one)
  RecordIn,   // reads a record
};

struct TOpcodeUse {
  TPtrUse Ptr = TPtrUse::None;
  std::size_t RecordBytes = 0;
  bool ValueIsPointer = false;  // Value carries an address: never sent as -1
};

TOpcodeUse UseOf(std::int32_t Opcode) {
  switch (Opcode) {
    case effGetProgramName:
    case effGetParamLabel:
    case effGetParamDisplay:
    case effGetParamName:
    case effGetProgramNameIndexed:
    case effGetEffectName:
    case effGetErrorText:
    case effGetVendorString:
    case effGetProductString:
    case effShellGetNextPlugin: return {TPtrUse::TextOut};
    case effSetProgramName:
    case effString2Parameter:
    case effCanDo: return {TPtrUse::TextIn};
    case effEditGetRect:
    case effGetChunk: return {TPtrUse::RecordOut, sizeof(void*)};
    case effGetInputProperties:
    case effGetOutputProperties: return {TPtrUse::RecordOut, sizeof(TVstPinProperties)};
    case effGetParameterProperties: return {TPtrUse::RecordOut, sizeof(TVstParameterPropertiesRecord)};
    case effGetSpeakerArrangement: return {TPtrUse::RecordOut, sizeof(void*), true};
    case effSetSpeakerArrangement: return {TPtrUse::RecordIn, 0, true};
    case effEditDraw:
    case effSetChunk:
    case effProcessEvents:
    case effOfflineNotify:
    case effOfflinePrepare:
    case effOfflineRun:
    case effProcessVarIo:
    case effBeginLoadBank:
    case effBeginLoadProgram:
    case effGetMidiProgramName:
    case effGetCurrentMidiProgram:
    case effGetMidiProgramCategory:
    case effGetMidiKeyName: return {TPtrUse::RecordIn};
    default: return {};
  }
}

// The index (or Value) one past the last valid one, for the opcodes that take one.
std::int32_t EndIndex(TPlugin& Plugin, std::int32_t Opcode) {
  switch (Opcode) {
    case effGetParamLabel:
    case effGetParamDisplay:
    case effGetParamName:
    case effCanBeAutomated:
    case effString2Parameter:
    case effGetParameterProperties: return Plugin.NumParams();
    case effSetProgram:
    case effGetProgramNameIndexed: return Plugin.NumPrograms();
    case effGetInputProperties: return Plugin.NumInputs();
    case effGetOutputProperties: return Plugin.NumOutputs();
    default: return -1;  // takes none
  }
}

constexpr std::size_t kBufferBytes = 4096;
constexpr unsigned char kGuard = 0xA5;

// One call of an opcode with the given arguments and the buffer its Ptr use needs.
struct TProbe {
  std::int32_t Index = 0;
  TVstIntPtr Value = 0;
  bool NullPtr = true;
  float Opt = 0.0f;
  std::string What;
};

void RunProbe(TPlugin& Plugin, std::int32_t Opcode, const TProbe& Probe, int Strictness, TCheckReport& Report) {
  const TOpcodeUse use = UseOf(Opcode);
  const std::string where = OpcodeName(Opcode) + ", " + Probe.What;
  Report.Step(Probe.What);
  if (Probe.NullPtr || use.Ptr == TPtrUse::None) {
    Plugin.Dispatch(Opcode, Probe.Index, Probe.Value, nullptr, Probe.Opt);
    return;
  }
  if (use.Ptr == TPtrUse::TextOut) {
    const std::size_t limit = TextLimit(Opcode, Strictness);
    const TGuardedText answer = QueryGuardedText(Plugin, Opcode, Probe.Index, Probe.Value, limit);
    if (const std::string fault = TextFault(answer, limit); !fault.empty()) Report.Fail(where + ": " + fault);
    return;
  }
  // Records start zeroed (a host's fresh record); the guard after them shows overruns.
  std::vector<unsigned char> buffer(kBufferBytes, 0);
  if (use.Ptr == TPtrUse::RecordOut) std::fill(buffer.begin() + use.RecordBytes, buffer.end(), kGuard);
  if (use.Ptr == TPtrUse::TextIn) std::memcpy(buffer.data(), "kiv-host", 9);
  Plugin.Dispatch(Opcode, Probe.Index, Probe.Value, buffer.data(), Probe.Opt);
  if (use.Ptr != TPtrUse::RecordOut) return;
  const auto overrun =
      std::find_if(buffer.begin() + use.RecordBytes, buffer.end(), [](unsigned char B) { return B != kGuard; });
  if (overrun != buffer.end())
    Report.Fail(Format("%s: expected at most the %zu bytes of the record written, saw byte %zu changed", where.c_str(),
                       use.RecordBytes, static_cast<std::size_t>(overrun - buffer.begin())));
  if (Opcode == effGetInputProperties || Opcode == effGetOutputProperties) {
    TVstPinProperties pin;
    std::memcpy(&pin, buffer.data(), sizeof pin);
    if (!std::memchr(pin.Caption, 0, sizeof pin.Caption) || !std::memchr(pin.ShortLabel, 0, sizeof pin.ShortLabel))
      Report.Fail(where + ": expected the caption and short label to end with a zero inside their fields");
  }
}

std::vector<TProbe> ProbesFor(TPlugin& Plugin, std::int32_t Opcode) {
  const TOpcodeUse use = UseOf(Opcode);
  const TVstIntPtr negative = use.ValueIsPointer ? 0 : -1;
  std::vector<TProbe> probes = {{0, 0, true, 0.0f, "index 0, value 0, null Ptr"},
                                {-1, negative, false, -1.0f, "index -1, value -1, a buffer at Ptr"}};
  if (use.Ptr != TPtrUse::None) probes.push_back({0, 0, false, 0.0f, "index 0, a buffer at Ptr"});
  const std::int32_t end = EndIndex(Plugin, Opcode);
  if (end >= 0) {
    const TVstIntPtr value = Opcode == effSetProgram ? end : 0;
    probes.push_back({end, value, false, 0.0f, Format("index %d (one past the last), a buffer at Ptr", end)});
    probes.push_back({end, value, true, 0.0f, Format("index %d (one past the last), null Ptr", end)});
    probes.push_back({1 << 20, Opcode == effSetProgram ? 1 << 20 : 0, false, 0.0f, "index 1048576, a buffer at Ptr"});
  }
  return probes;
}

// A host asks for the channel configuration it is about to use; a plug-in
// that says it cannot do its own gets left out of the host's menus.
void CheckOwnConfiguration(TPlugin& Plugin, TCheckReport& Report) {
  std::string own = Format("%din%dout", Plugin.NumInputs(), Plugin.NumOutputs());
  for (int canDo = 0; canDo < kVstCanDoCount; ++canDo) {
    if (own != KivVstCanDoText(canDo)) continue;
    Report.Step("effCanDo of its own channel configuration");
    if (Plugin.Dispatch(effCanDo, 0, 0, own.data()) < 0)
      Report.Fail(Format("effCanDo (51): expected '%s', its own channel configuration, not to be refused, saw -1",
                         own.c_str()));
  }
}

}  // namespace

void CheckDispatcher(TCheckContext& Context) {
  TCheckReport& report = Context.Report();
  const double probeTimeout = std::min(20.0, Context.Options().TimeoutSeconds / 4);
  const int strictness = Context.Options().Strictness;
  std::vector<std::int32_t> opcodes;
  for (std::int32_t opcode = 0; opcode < kDispatcherOpcodeCount; ++opcode)
    // Opening and closing are the loading check's; opening the editor needs a window (the editor check).
    if (opcode != effOpen && opcode != effClose && opcode != effEditOpen) opcodes.push_back(opcode);
  for (std::int32_t unknown : {std::int32_t{kDispatcherOpcodeCount}, 1000, -1}) opcodes.push_back(unknown);

  for (std::int32_t opcode : opcodes) {
    report.Step(OpcodeName(opcode));
    // Each process loads its own instance: a fork keeps only the forking
    // thread, so an instance made before it would miss the threads it started
    // (a message thread it waits for).
    const TChildOutcome outcome = RunInChild(
        [&](TCheckReport& ProbeReport) {
          ProbeReport.Step("loading and opening");
          auto plugin = Context.Open();
          for (const TProbe& probe : ProbesFor(*plugin, opcode))
            RunProbe(*plugin, opcode, probe, strictness, ProbeReport);
          if (opcode == effCanDo) CheckOwnConfiguration(*plugin, ProbeReport);
          ProbeReport.Step("closing after the calls");
        },
        probeTimeout);
    for (const TReportLine& line : outcome.Lines) report.Forward(line.Kind, line.Text);
    if (const std::string trouble = outcome.Trouble(); !trouble.empty())
      report.Fail(OpcodeName(opcode) + ": " + trouble);
  }
}

}  // namespace kiv
