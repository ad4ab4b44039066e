#include "framework/Kiv_VSTOutgoingEvents.h"

#include <algorithm>
#include <cstring>

#include "common/Kiv_Exception.h"

namespace kiv {

namespace {

// Counts the bytes that follow the two leading 32-bit fields, the event type and this size.
constexpr std::int32_t kMidiEventByteSize = sizeof(TVstMidiEvent) - 8;
constexpr std::int32_t kSysExEventByteSize = sizeof(TVstMidiSysExEvent) - 8;

std::uint8_t DataByte(int Value) { return static_cast<std::uint8_t>(Value & 0x7F); }

}  // namespace

TVstOutgoingEvents::TVstOutgoingEvents() : FSlots(kOwnedEvents), FDumps(kOwnedEvents) {
  for (int i = 0; i < kOwnedEvents; ++i) {
    TSlot& slot = FSlots[static_cast<std::size_t>(i)];
    std::memset(&slot, 0, sizeof slot);
    slot.Midi.EventType = etMidi;
    slot.Midi.ByteSize = kMidiEventByteSize;
    // The list points into FSlots, so that vector must never be resized after this. The union
    // gives each layout the same address, so a slot can change type without touching the list.
    FList.Events[i] = &slot.Event;
  }
}

const TVstMidiEvent& TVstOutgoingEvents::MidiEvent(int Index) const {
  KIV_ASSERT(Index >= 0 && Index < kOwnedEvents);
  return FSlots[static_cast<std::size_t>(Index)].Midi;
}

const TVstMidiSysExEvent& TVstOutgoingEvents::SysExEvent(int Index) const {
  KIV_ASSERT(Index >= 0 && Index < kOwnedEvents);
  return FSlots[static_cast<std::size_t>(Index)].SysEx;
}

// Past kMaxPending the last slot is overwritten and never sent.
TVstOutgoingEvents::TSlot& TVstOutgoingEvents::Next() {
  // The count stops at 1023, so this index stays within the 1024 slots and the spare one lies
  // beyond the entries the host reads.
  TSlot& slot = FSlots[static_cast<std::size_t>(FList.NumEvents)];
  if (FList.NumEvents < kMaxPending) ++FList.NumEvents;
  return slot;
}

void TVstOutgoingEvents::MidiOut(std::uint8_t B1, std::uint8_t B2, std::uint8_t B3, std::uint8_t B4,
                                 std::int32_t Offset) {
  TSlot& slot = Next();
  // A slot that held a SysEx event must not keep its pointer bytes.
  std::memset(&slot, 0, sizeof slot);
  slot.Midi.EventType = etMidi;
  slot.Midi.ByteSize = kMidiEventByteSize;
  slot.Midi.DeltaFrames = Offset;
  slot.Midi.MidiData[0] = B1;
  slot.Midi.MidiData[1] = B2;
  slot.Midi.MidiData[2] = B3;
  slot.Midi.MidiData[3] = B4;
}

void TVstOutgoingEvents::ChannelMessage(int Status, int Channel, int Data1, int Data2, std::int32_t Offset) {
  MidiOut(static_cast<std::uint8_t>(Status | (Channel & 0x0F)), DataByte(Data1), DataByte(Data2), 0, Offset);
}

void TVstOutgoingEvents::MidiNoteOff(int Channel, int Note, int Value, std::int32_t Offset) {
  ChannelMessage(0x80, Channel, Note, Value, Offset);
}

void TVstOutgoingEvents::MidiNoteOn(int Channel, int Note, int Value, std::int32_t Offset) {
  ChannelMessage(0x90, Channel, Note, Value, Offset);
}

void TVstOutgoingEvents::MidiPolyAftertouch(int Channel, int Note, int Value, std::int32_t Offset) {
  ChannelMessage(0xA0, Channel, Note, Value, Offset);
}

void TVstOutgoingEvents::MidiCC(int Channel, int Number, int Value, std::int32_t Offset) {
  ChannelMessage(0xB0, Channel, Number, Value, Offset);
}

void TVstOutgoingEvents::MidiProgramChange(int Channel, int Value, std::int32_t Offset) {
  ChannelMessage(0xC0, Channel, Value, 0, Offset);
}

void TVstOutgoingEvents::MidiChannelAftertouch(int Channel, int Value, std::int32_t Offset) {
  ChannelMessage(0xD0, Channel, Value, 0, Offset);
}

void TVstOutgoingEvents::MidiPitchBend(int Channel, int Value, std::int32_t Offset) {
  int bend = std::clamp(Value, -8192, 8191) + 8192;
  ChannelMessage(0xE0, Channel, bend, bend >> 7, Offset);
}

void TVstOutgoingEvents::MidiPitchBend2(int Channel, int X1, int X2, std::int32_t Offset) {
  ChannelMessage(0xE0, Channel, X1, X2, Offset);
}

void TVstOutgoingEvents::MidiSendSysEx(std::span<const std::uint8_t> Data, std::int32_t Offset) {
  if (Data.size() > kMaxSysExDumpBytes) return;
  std::size_t index = static_cast<std::size_t>(FList.NumEvents);
  TSlot& slot = Next();
  std::vector<std::uint8_t>& dump = FDumps[index];
  dump.assign(Data.begin(), Data.end());
  std::memset(&slot, 0, sizeof slot);
  slot.SysEx.EventType = etSysEx;
  slot.SysEx.ByteSize = kSysExEventByteSize;
  slot.SysEx.DeltaFrames = Offset;
  slot.SysEx.DumpBytes = static_cast<std::int32_t>(dump.size());
  slot.SysEx.SysExDump = reinterpret_cast<decltype(slot.SysEx.SysExDump)>(dump.data());
}

}  // namespace kiv
