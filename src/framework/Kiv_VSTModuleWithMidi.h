#pragma once
// The MIDI layer: incoming events (effProcessEvents) and the outgoing list
// that is sent to the host after each processing call.
//
// Threads: incoming events arrive on the dispatcher's thread (by the VST
// convention just before the processing call they belong to); the outgoing
// operations are meant for the audio thread, inside a processing handler.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "framework/Kiv_CustomVSTModule.h"
#include "framework/Kiv_VSTOutgoingEvents.h"

namespace kiv {

using TProcessEvents = std::function<void(TCustomVSTModule* Sender, const TVstEvents& Events)>;
using TProcessEvent = std::function<void(TCustomVSTModule* Sender, const TVstEvent& Event)>;
using TProcessMidiEvent = std::function<void(TCustomVSTModule* Sender, const TVstMidiEvent& MidiEvent)>;
using TProcessMidiSysExEvent = std::function<void(TCustomVSTModule* Sender, const TVstMidiSysExEvent& MidiSysExEvent)>;

class TVSTModuleWithMidi : public TCustomVSTModule {
 public:
  TVSTModuleWithMidi();
  ~TVSTModuleWithMidi() override;

  TVstIntPtr HostCallProcessEvents(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallGetCurrentMidiProgram(KIV_VST_HANDLER_PARAMS) override;

  // Each runs the layer below, then sends the pending outgoing events.
  void HostCallProcess(PPSingle Inputs, PPSingle Outputs, std::int32_t SampleFrames) override;
  void HostCallProcess32Replacing(PPSingle Inputs, PPSingle Outputs, std::int32_t SampleFrames) override;
  void HostCallProcess64Replacing(PPDouble Inputs, PPDouble Outputs, std::int32_t SampleFrames) override;

  // ---- Outgoing events (audio thread; no allocation but for a SysEx dump
  // larger than any before). At most 1023 wait; later ones are dropped. ----
  void MidiOut(std::uint8_t B1, std::uint8_t B2, std::uint8_t B3, std::uint8_t B4 = 0, std::int32_t Offset = 0);
  void MidiCC(int Channel, int Number, int Value, std::int32_t Offset = 0);
  void MidiChannelAftertouch(int Channel, int Value, std::int32_t Offset = 0);
  void MidiNoteOff(int Channel, int Note, int Value, std::int32_t Offset = 0);
  void MidiNoteOn(int Channel, int Note, int Value, std::int32_t Offset = 0);
  void MidiPitchBend(int Channel, int Value, std::int32_t Offset = 0);
  void MidiPitchBend2(int Channel, int X1, int X2, std::int32_t Offset = 0);
  void MidiPolyAftertouch(int Channel, int Note, int Value, std::int32_t Offset = 0);
  void MidiProgramChange(int Channel, int Value, std::int32_t Offset = 0);
  void MidiSendSysEx(std::span<const std::uint8_t> Data, std::int32_t Offset = 0);
  // Events waiting for the end of the current processing call.
  const TVstOutgoingEvents& OutgoingEvents() const { return *FOutgoing; }

  TProcessEvents OnProcessEvents;
  TProcessEvent OnProcessEvent;
  TProcessMidiEvent OnProcessMidi;
  TProcessMidiSysExEvent OnProcessMidiSysEx;

 protected:
  // The whole list, then each event by its type. A list whose count is
  // negative or beyond the list's room is ignored; nil entries and SysEx
  // events with a nil or oversized dump are skipped.
  virtual void ProcessEvents(const TVstEvents& Events);
  virtual void ProcessEvent(const TVstEvent& Event);
  virtual void ProcessMidiEvent(const TVstMidiEvent& MidiEvent);
  virtual void ProcessMidiSysExEvent(const TVstMidiSysExEvent& MidiSysExEvent);

 private:
  void SendPendingEvents();

  std::unique_ptr<TVstOutgoingEvents> FOutgoing;
};

}  // namespace kiv
