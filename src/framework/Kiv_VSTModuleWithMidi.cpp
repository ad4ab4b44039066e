/*
 * Routes events between the host and the module's handlers. Incoming lists go to ProcessEvents,
 * which raises the list handler and then passes each usable entry to the virtual method for its
 * type. Outgoing events are only queued in FOutgoing by the Midi methods. The three processing
 * calls flush that queue once the base class has processed the block, so an event queued outside a
 * processing call waits for the next one.
 */
#include "framework/Kiv_VSTModuleWithMidi.h"

namespace kiv {

namespace {

// A count of 0 passes even with a null dump, so a handler must look at DumpBytes before it touches
// SysExDump.
bool SysExDumpUsable(const TVstMidiSysExEvent& Event) {
  if (Event.DumpBytes < 0 || static_cast<std::size_t>(Event.DumpBytes) > kMaxSysExDumpBytes) return false;
  return Event.DumpBytes == 0 || Event.SysExDump != nullptr;
}

}  // namespace

// FOutgoing is made here and not replaced later, so the methods below use it without a null test.
TVSTModuleWithMidi::TVSTModuleWithMidi() : FOutgoing(std::make_unique<TVstOutgoingEvents>()) {}
TVSTModuleWithMidi::~TVSTModuleWithMidi() = default;

TVstIntPtr TVSTModuleWithMidi::HostCallProcessEvents(std::int32_t, TVstIntPtr, void* Ptr, float) {
  if (Ptr) ProcessEvents(*static_cast<const TVstEvents*>(Ptr));
  return 1;
}

TVstIntPtr TVSTModuleWithMidi::HostCallGetCurrentMidiProgram(std::int32_t, TVstIntPtr, void*, float) { return -1; }

void TVSTModuleWithMidi::ProcessEvents(const TVstEvents& Events) {
  // Checked before the list handler runs as well, since that handler may walk the list by
  // NumEvents. It gets the list unfiltered: null entries and unusable dumps are only skipped in
  // the loop below.
  if (Events.NumEvents < 0 || Events.NumEvents > kVstEventsCapacity) return;
  if (OnProcessEvents) OnProcessEvents(this, Events);
  for (std::int32_t i = 0; i < Events.NumEvents; ++i) {
    const TVstEvent* event = Events.Events[i];
    if (!event) continue;
    switch (event->EventType) {
      // EventType tells which full record the entry really is, so the pointer may be cast only
      // after the type has been tested.
      case etMidi: ProcessMidiEvent(*reinterpret_cast<const TVstMidiEvent*>(event)); break;
      case etSysEx: {
        const auto& sysEx = *reinterpret_cast<const TVstMidiSysExEvent*>(event);
        if (SysExDumpUsable(sysEx)) ProcessMidiSysExEvent(sysEx);
        break;
      }
      default: ProcessEvent(*event);
    }
  }
}

void TVSTModuleWithMidi::ProcessEvent(const TVstEvent& Event) {
  if (OnProcessEvent) OnProcessEvent(this, Event);
}

void TVSTModuleWithMidi::ProcessMidiEvent(const TVstMidiEvent& MidiEvent) {
  if (OnProcessMidi) OnProcessMidi(this, MidiEvent);
}

void TVSTModuleWithMidi::ProcessMidiSysExEvent(const TVstMidiSysExEvent& MidiSysExEvent) {
  if (OnProcessMidiSysEx) OnProcessMidiSysEx(this, MidiSysExEvent);
}

void TVSTModuleWithMidi::SendPendingEvents() {
  if (FOutgoing->Count() == 0) return;
  // The host is given FOutgoing's own list, not a copy, so clearing has to wait until the call
  // returns.
  SendEventsToHost(&FOutgoing->List());
  FOutgoing->Clear();
}

void TVSTModuleWithMidi::HostCallProcess(PPSingle Inputs, PPSingle Outputs, std::int32_t SampleFrames) {
  // The processing handlers queue their events inside this call. Sending before it would deliver
  // them one block late.
  TCustomVSTModule::HostCallProcess(Inputs, Outputs, SampleFrames);
  SendPendingEvents();
}

void TVSTModuleWithMidi::HostCallProcess32Replacing(PPSingle Inputs, PPSingle Outputs, std::int32_t SampleFrames) {
  TCustomVSTModule::HostCallProcess32Replacing(Inputs, Outputs, SampleFrames);
  SendPendingEvents();
}

void TVSTModuleWithMidi::HostCallProcess64Replacing(PPDouble Inputs, PPDouble Outputs, std::int32_t SampleFrames) {
  TCustomVSTModule::HostCallProcess64Replacing(Inputs, Outputs, SampleFrames);
  SendPendingEvents();
}

void TVSTModuleWithMidi::MidiOut(std::uint8_t B1, std::uint8_t B2, std::uint8_t B3, std::uint8_t B4,
                                 std::int32_t Offset) {
  FOutgoing->MidiOut(B1, B2, B3, B4, Offset);
}

void TVSTModuleWithMidi::MidiCC(int Channel, int Number, int Value, std::int32_t Offset) {
  FOutgoing->MidiCC(Channel, Number, Value, Offset);
}

void TVSTModuleWithMidi::MidiChannelAftertouch(int Channel, int Value, std::int32_t Offset) {
  FOutgoing->MidiChannelAftertouch(Channel, Value, Offset);
}

void TVSTModuleWithMidi::MidiNoteOff(int Channel, int Note, int Value, std::int32_t Offset) {
  FOutgoing->MidiNoteOff(Channel, Note, Value, Offset);
}

void TVSTModuleWithMidi::MidiNoteOn(int Channel, int Note, int Value, std::int32_t Offset) {
  FOutgoing->MidiNoteOn(Channel, Note, Value, Offset);
}

void TVSTModuleWithMidi::MidiPitchBend(int Channel, int Value, std::int32_t Offset) {
  FOutgoing->MidiPitchBend(Channel, Value, Offset);
}

void TVSTModuleWithMidi::MidiPitchBend2(int Channel, int X1, int X2, std::int32_t Offset) {
  FOutgoing->MidiPitchBend2(Channel, X1, X2, Offset);
}

void TVSTModuleWithMidi::MidiPolyAftertouch(int Channel, int Note, int Value, std::int32_t Offset) {
  FOutgoing->MidiPolyAftertouch(Channel, Note, Value, Offset);
}

void TVSTModuleWithMidi::MidiProgramChange(int Channel, int Value, std::int32_t Offset) {
  FOutgoing->MidiProgramChange(Channel, Value, Offset);
}

void TVSTModuleWithMidi::MidiSendSysEx(std::span<const std::uint8_t> Data, std::int32_t Offset) {
  FOutgoing->MidiSendSysEx(Data, Offset);
}

}  // namespace kiv
