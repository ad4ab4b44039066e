/*
 * Queues MIDI and SysEx events in slots allocated once and linked to the host's pointer list by
 * the constructor, so queueing fills a slot and raises the count. Channel messages run through
 * ChannelMessage and MidiOut, while SysEx fills its slot directly; both obtain it from Next. SysEx
 * bytes are copied into the dump with the slot's index, which keeps the event's pointer valid
 * until that dump is assigned again. Clear resets only the count, so later events reuse the slots
 * from the start.
 */
#include "framework/Kiv_VSTOutgoingEvents.h"

#include <algorithm>
#include <cstring>

#include "common/Kiv_Exception.h"

namespace kiv {

namespace {

// Counts the bytes that follow the two leading 32-bit fields, the event type and this size.
constexpr std::int32_t kMidiEventByteSize = sizeof(TVstMidiEvent) - 8;
constexpr std::int32_t kSysExEventByteSize = sizeof(TVstMidiSysExEvent) - 8;

std::uint8_t DataByte(int value) { return static_cast<std::uint8_t>(value & 0x7F); }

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

const TVstMidiEvent& TVstOutgoingEvents::MidiEvent(int index) const {
  KIV_ASSERT(index >= 0 && index < kOwnedEvents);
  return FSlots[static_cast<std::size_t>(index)].Midi;
}

const TVstMidiSysExEvent& TVstOutgoingEvents::SysExEvent(int index) const {
  KIV_ASSERT(index >= 0 && index < kOwnedEvents);
  return FSlots[static_cast<std::size_t>(index)].SysEx;
}

// Past kMaxPending the last slot is overwritten and never sent.
TVstOutgoingEvents::TSlot& TVstOutgoingEvents::Next() {
  // The count stops at 1023, so this index stays within the 1024 slots and the spare one lies
  // beyond the entries the host reads.
  TSlot& slot = FSlots[static_cast<std::size_t>(FList.NumEvents)];
  if (FList.NumEvents < kMaxPending) ++FList.NumEvents;
  return slot;
}

void TVstOutgoingEvents::MidiOut(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4,
                                 std::int32_t offset) {
  TSlot& slot = Next();
  // A slot that held a SysEx event must not keep its pointer bytes.
  std::memset(&slot, 0, sizeof slot);
  slot.Midi.EventType = etMidi;
  slot.Midi.ByteSize = kMidiEventByteSize;
  slot.Midi.DeltaFrames = offset;
  slot.Midi.MidiData[0] = b1;
  slot.Midi.MidiData[1] = b2;
  slot.Midi.MidiData[2] = b3;
  slot.Midi.MidiData[3] = b4;
}

void TVstOutgoingEvents::ChannelMessage(int status, int channel, int data1, int data2, std::int32_t offset) {
  // The status must arrive with its low four bits clear. MidiNoteOn with channel 17 keeps 17 &
  // 0x0F = 1 and sends 0x91.
  MidiOut(static_cast<std::uint8_t>(status | (channel & 0x0F)), DataByte(data1), DataByte(data2), 0, offset);
}

void TVstOutgoingEvents::MidiNoteOff(int channel, int note, int value, std::int32_t offset) {
  ChannelMessage(0x80, channel, note, value, offset);
}

void TVstOutgoingEvents::MidiNoteOn(int channel, int note, int value, std::int32_t offset) {
  ChannelMessage(0x90, channel, note, value, offset);
}

void TVstOutgoingEvents::MidiPolyAftertouch(int channel, int note, int value, std::int32_t offset) {
  ChannelMessage(0xA0, channel, note, value, offset);
}

void TVstOutgoingEvents::MidiCC(int channel, int number, int value, std::int32_t offset) {
  ChannelMessage(0xB0, channel, number, value, offset);
}

void TVstOutgoingEvents::MidiProgramChange(int channel, int value, std::int32_t offset) {
  ChannelMessage(0xC0, channel, value, 0, offset);
}

void TVstOutgoingEvents::MidiChannelAftertouch(int channel, int value, std::int32_t offset) {
  ChannelMessage(0xD0, channel, value, 0, offset);
}

void TVstOutgoingEvents::MidiPitchBend(int channel, int value, std::int32_t offset) {
  // Shifts the range to 0..16383 and sends the low seven bits first. The centre, 0, becomes 8192
  // and goes out as 0 and 64; 8191 goes out as 127 and 127.
  int bend = std::clamp(value, -8192, 8191) + 8192;
  ChannelMessage(0xE0, channel, bend, bend >> 7, offset);
}

void TVstOutgoingEvents::MidiPitchBend2(int channel, int x1, int x2, std::int32_t offset) {
  ChannelMessage(0xE0, channel, x1, x2, offset);
}

void TVstOutgoingEvents::MidiSendSysEx(std::span<const std::uint8_t> data, std::int32_t offset) {
  if (data.size() > kMaxSysExDumpBytes) return;
  // Read before Next raises the count; afterwards it would name the following slot's dump.
  std::size_t index = static_cast<std::size_t>(FList.NumEvents);
  TSlot& slot = Next();
  std::vector<std::uint8_t>& dump = FDumps[index];
  dump.assign(data.begin(), data.end());
  std::memset(&slot, 0, sizeof slot);
  slot.SysEx.EventType = etSysEx;
  slot.SysEx.ByteSize = kSysExEventByteSize;
  slot.SysEx.DeltaFrames = offset;
  slot.SysEx.DumpBytes = static_cast<std::int32_t>(dump.size());
  slot.SysEx.SysExDump = reinterpret_cast<decltype(slot.SysEx.SysExDump)>(dump.data());
}

}  // namespace kiv
