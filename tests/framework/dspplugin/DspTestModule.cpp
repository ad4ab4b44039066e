/*
 * Doubles audio in each processing entry, echoes MIDI back to the host and answers vendor
 * commands, so that tests can tell from the output which path a sample or event took. The
 * constructor loads the description, names the editor form class and installs the handlers; later
 * InstallHandlers calls replace the audio ones. The queue component triples instead of doubling,
 * which makes the two routes distinguishable by their factor. EditorLog and VendorSpecific give a
 * caller that has only the plug-in's record access to state it could not reach otherwise.
 */
#include "DspTestModule.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace kiv::test {

namespace {

template <typename T>
void Double(TDspTestModule& Module, T* const* Inputs, T* const* Outputs, std::int32_t Frames, bool Add) {
  // With one input and two outputs only channel 0 is written; the second output keeps what it
  // held.
  const std::int32_t channels = std::min(Module.GetNumInputs(), Module.GetNumOutputs());
  // Input 3 over a prior output of 7 gives 7 + 6 = 13 when adding and 6 when replacing. Each
  // sample reads only its own index, so input and output may be the same buffer.
  for (std::int32_t c = 0; c < channels; ++c)
    for (std::int32_t i = 0; i < Frames; ++i) Outputs[c][i] = (Add ? Outputs[c][i] : T(0)) + 2 * Inputs[c][i];
}

void WriteLog(std::ostringstream& Out, const char* Prefix, const THeadlessFormLog& Log) {
  for (const THeadlessFormEvent& e : Log)
    Out << Prefix << e.What << ' ' << e.A << ' ' << e.B << ' ' << e.C << ' ' << e.D << '\n';
}

}  // namespace

TTripleComponent::TTripleComponent() {
  // The channel count is read on each call, so a later change of the module's channels needs no
  // new handler.
  ProcessQueueSAA = [this](TKivArrayOfSingleDynArray Buffer, int Frames) {
    for (int c = 0; c < GetChannels(); ++c)
      for (int i = 0; i < Frames; ++i) Buffer[c][i] *= 3;
  };
  ProcessQueueDAA = [this](TKivArrayOfDoubleDynArray Buffer, int Frames) {
    for (int c = 0; c < GetChannels(); ++c)
      for (int i = 0; i < Frames; ++i) Buffer[c][i] *= 3;
  };
}

// Counts before filtering, so swallowed events are counted too. The flag is only raised here,
// never cleared, which keeps a value the caller passed in.
void TTripleComponent::ProcessMidiEventQueue(const TKivMidiEvent& MidiEvent, bool& FilterEvent) {
  ++SeenMidiEvents;
  if (MidiEvent.MidiData[0] == 0xF8) FilterEvent = true;
}

const TVSTModuleDescription<TDspTestModule>& TDspTestModule::Description() {
  // Built on the first call and kept for the life of the process, so the returned reference stays
  // valid.
  static const TVSTModuleDescription<TDspTestModule> kDescription{
      .Flags = {effFlagsHasEditor, effFlagsCanReplacing, effFlagsCanDoubleReplacing},
      .EffectName = "Kiv Dsp Test Plugin",
      .VendorName = "Kiv Project",
      .UniqueID = "KvDs",
      .PlugCategory = vpcEffect,
      .KeysRequired = true,
      .Programs = {},
      .ParameterCategories = {},
      .ParameterProperties = {},
  };
  return kDescription;
}

TDspTestModule::TDspTestModule() {
  LoadDescription(Description(), this);
  SetEditorFormClass(EditorFormClassOf<THeadlessEditorForm>());
  InstallHandlers(hsAccumulating | hs32 | hs64);
  OnVendorSpecific = [this](TCustomVSTModule*, std::int32_t Index, TVstIntPtr Value, void* Ptr, float Opt) {
    return VendorSpecific(Index, Value, Ptr, Opt);
  };
  OnProcessMidi = [this](TCustomVSTModule*, const TVstMidiEvent& Event) { EchoMidi(Event); };
  OnProcessMidiSysEx = [this](TCustomVSTModule*, const TVstMidiSysExEvent& Event) {
    MidiSendSysEx({reinterpret_cast<const std::uint8_t*>(Event.SysExDump), static_cast<std::size_t>(Event.DumpBytes)},
                  Event.DeltaFrames);
  };
  // Other events come back as a controller 16 message carrying their type.
  OnProcessEvent = [this](TCustomVSTModule*, const TVstEvent& Event) {
    MidiCC(0, 16, Event.EventType, Event.DeltaFrames);
  };
  OnEditIdle = [this](TCustomVSTModule*) { ++IdleCount; };
  // Compares the character itself: 97 is accepted, the capital 65 is not.
  OnCheckKey = [](TCustomVSTModule*, std::int32_t Key) { return Key == 'a'; };
}

void TDspTestModule::EchoMidi(const TVstMidiEvent& Event) {
  MidiOut(Event.MidiData[0], Event.MidiData[1], Event.MidiData[2], Event.MidiData[3], Event.DeltaFrames);
}

// Replaces all three handlers at once. A missing bit assigns an empty function, so a set of 0
// removes the handlers instead of leaving the old ones.
void TDspTestModule::InstallHandlers(std::int32_t Set) {
  TProcessAudioEvent accumulating, replacing32;
  TProcessDoubleEvent replacing64;
  if (Set & hsAccumulating)
    accumulating = [this](TKivArrayOfSingleDynArray In, TKivArrayOfSingleDynArray Out, std::int32_t N) {
      Double(*this, In, Out, N, true);
    };
  if (Set & hs32)
    replacing32 = [this](TKivArrayOfSingleDynArray In, TKivArrayOfSingleDynArray Out, std::int32_t N) {
      Double(*this, In, Out, N, false);
    };
  if (Set & hs64)
    replacing64 = [this](TKivArrayOfDoubleDynArray In, TKivArrayOfDoubleDynArray Out, std::int32_t N) {
      Double(*this, In, Out, N, false);
    };
  if (Set & hsDirect) {
    // The qualified names pick the base class setters; unqualified calls would reach the ones that
    // the processing modes route.
    TCustomVSTModule::SetOnProcess(accumulating);
    TCustomVSTModule::SetOnProcessReplacing(replacing32);
    TCustomVSTModule::SetOnProcessDoubleReplacing(replacing64);
  } else {
    SetOnProcess(accumulating);
    SetOnProcess32Replacing(replacing32);
    SetOnProcess64Replacing(replacing64);
  }
}

std::string TDspTestModule::EditorLog() const {
  std::ostringstream out;
  // Without an open form this part is left out, while the control's lines and the idle count still
  // follow.
  if (auto* form = dynamic_cast<THeadlessEditorForm*>(GetEditorForm())) WriteLog(out, "", form->Log);
  WriteLog(out, "control ", Control.Log);
  out << "idle " << IdleCount << '\n';
  return out.str();
}

TVstIntPtr TDspTestModule::VendorSpecific(std::int32_t Index, TVstIntPtr Value, void* Ptr, float Opt) {
  switch (Index) {
    case kCmdProcessingMode:
      // The range is checked before the cast, so no number outside the enumeration becomes a mode.
      if (Value < pmNormal || Value > pmDspQueue) return 0;
      SetProcessingMode(static_cast<TProcessingMode>(Value));
      return 1;
    case kCmdBlockMode:
      // The size goes first because the overlap has to fit the size in force when it is set.
      SetBlockModeSize(static_cast<std::int32_t>(Value));
      SetBlockModeOverlap(static_cast<std::int32_t>(Opt));
      return 1;
    case kCmdHandlers: InstallHandlers(static_cast<std::int32_t>(Value)); return 1;
    case kCmdQueueComponent:
      if (Value) {
        // Registration has to come first: choosing a component that is in no queue as the direct
        // item throws.
        RegisterDSPItem(&Component);
        SetDspDirectProcessItem(&Component);
      } else {
        UnRegisterDSPItem(&Component);
      }
      return 1;
    case kCmdEditorLog: {
      // A Value of at least 1 is needed below, where 1 is subtracted as an unsigned number; 0
      // would wrap to a huge length.
      if (!Ptr || Value <= 0) return 0;
      std::string log = EditorLog();
      // One byte is kept for the terminator: a Value of 4 yields at most three characters, and
      // longer logs are cut.
      std::size_t n = std::min(log.size(), static_cast<std::size_t>(Value) - 1);
      std::memcpy(Ptr, log.data(), n);
      static_cast<char*>(Ptr)[n] = '\0';
      return 1;
    }
    case kCmdEditorControl:
      if (auto* form = dynamic_cast<THeadlessEditorForm*>(GetEditorForm())) {
        form->SetActiveControl(Value ? &Control : nullptr);
        return 1;
      }
      return 0;
    default: return 0;
  }
}

}  // namespace kiv::test
