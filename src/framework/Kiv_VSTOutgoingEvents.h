#pragma once
// The module's outgoing VST event list: MIDI and SysEx events the plug-in
// produces during a processing call, sent to the host after that call.
// Filled and sent on the audio thread; allocates only at construction and
// when a SysEx dump is larger than any before in its slot.

#include <cstdint>
#include <span>
#include <vector>

#include "framework/Kiv_VSTEffect.h"

namespace kiv {

// Largest SysEx dump the framework hands on, in either direction.
constexpr std::size_t kMaxSysExDumpBytes = 1 << 20;

class TVstOutgoingEvents {
 public:
  // Events owned by the list; the last one takes what does not fit.
  static constexpr int kOwnedEvents = 1024;
  static constexpr int kMaxPending = kOwnedEvents - 1;

  TVstOutgoingEvents();
  TVstOutgoingEvents(const TVstOutgoingEvents&) = delete;
  TVstOutgoingEvents& operator=(const TVstOutgoingEvents&) = delete;

  int Count() const { return FList.NumEvents; }
  // The list as the host receives it; its first Count() entries are valid.
  TVstEvents& List() { return FList; }
  const TVstMidiEvent& MidiEvent(int Index) const;
  const TVstMidiSysExEvent& SysExEvent(int Index) const;
  void Clear() { FList.NumEvents = 0; }

  // Raw four bytes; nothing is masked.
  void MidiOut(std::uint8_t B1, std::uint8_t B2, std::uint8_t B3, std::uint8_t B4, std::int32_t Offset);
  // Channel voice messages; the channel keeps its low 4 bits and the data
  // bytes their low 7, so no argument can turn into another message.
  void MidiNoteOff(int Channel, int Note, int Value, std::int32_t Offset);
  void MidiNoteOn(int Channel, int Note, int Value, std::int32_t Offset);
  void MidiPolyAftertouch(int Channel, int Note, int Value, std::int32_t Offset);
  void MidiCC(int Channel, int Number, int Value, std::int32_t Offset);
  void MidiProgramChange(int Channel, int Value, std::int32_t Offset);
  void MidiChannelAftertouch(int Channel, int Value, std::int32_t Offset);
  // Value -8192..8191 (0 is the centre), clamped to that range.
  void MidiPitchBend(int Channel, int Value, std::int32_t Offset);
  void MidiPitchBend2(int Channel, int X1, int X2, std::int32_t Offset);
  // Dumps larger than kMaxSysExDumpBytes are dropped.
  void MidiSendSysEx(std::span<const std::uint8_t> Data, std::int32_t Offset);

 private:
  // Room for either record, whichever layout the host reads.
  union TSlot {
    TVstEvent Event;
    TVstMidiEvent Midi;
    TVstMidiSysExEvent SysEx;
  };

  TSlot& Next();
  void ChannelMessage(int Status, int Channel, int Data1, int Data2, std::int32_t Offset);

  std::vector<TSlot> FSlots;
  std::vector<std::vector<std::uint8_t>> FDumps;
  TVstEvents FList{};
};

}  // namespace kiv
