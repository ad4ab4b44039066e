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
  const TVstMidiEvent& MidiEvent(int index) const;
  const TVstMidiSysExEvent& SysExEvent(int index) const;
  void Clear() { FList.NumEvents = 0; }

  // Raw four bytes; nothing is masked.
  void MidiOut(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4, std::int32_t offset);
  // Channel voice messages; the channel keeps its low 4 bits and the data
  // bytes their low 7, so no argument can turn into another message.
  void MidiNoteOff(int channel, int note, int value, std::int32_t offset);
  void MidiNoteOn(int channel, int note, int value, std::int32_t offset);
  void MidiPolyAftertouch(int channel, int note, int value, std::int32_t offset);
  void MidiCC(int channel, int number, int value, std::int32_t offset);
  void MidiProgramChange(int channel, int value, std::int32_t offset);
  void MidiChannelAftertouch(int channel, int value, std::int32_t offset);
  // Value -8192..8191 (0 is the centre), clamped to that range.
  void MidiPitchBend(int channel, int value, std::int32_t offset);
  void MidiPitchBend2(int channel, int x1, int x2, std::int32_t offset);
  // Dumps larger than kMaxSysExDumpBytes are dropped.
  void MidiSendSysEx(std::span<const std::uint8_t> data, std::int32_t offset);

 private:
  // Room for either record, whichever layout the host reads.
  union TSlot {
    TVstEvent Event;
    TVstMidiEvent Midi;
    TVstMidiSysExEvent SysEx;
  };

  TSlot& Next();
  void ChannelMessage(int status, int channel, int data1, int data2, std::int32_t offset);

  std::vector<TSlot> FSlots;
  std::vector<std::vector<std::uint8_t>> FDumps;
  TVstEvents FList{};
};

}  // namespace kiv
