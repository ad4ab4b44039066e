/*
 * Checks the list that collects MIDI and system exclusive events to be sent to the host. Each call
 * appends one event to the next slot and Clear starts again at the first, so slots are reused with
 * whatever they held before. That reuse is why the tests look at leftovers and buffer growth as
 * well as at the bytes of a single message.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "framework/Kiv_VSTOutgoingEvents.h"

namespace kiv {
namespace {

using TBytes = std::array<int, 4>;

// Widened to int so that the bytes compare with plain numbers and print as numbers on failure.
TBytes BytesOf(const TVstMidiEvent& Event) {
  return {Event.MidiData[0], Event.MidiData[1], Event.MidiData[2], Event.MidiData[3]};
}

TEST(OutgoingEvents, ByteLayoutsOfTheChannelMessages) {
  // A bend is shifted by 8192 and split into two 7-bit halves, low half first. 0 becomes 8192,
  // giving 0 and 64, and -1 becomes 8191, giving 127 and 63. Values outside the range are clamped,
  // so -9000 acts as -8192 and gives 0 and 0.
  struct {
    const char* Name;
    std::function<void(TVstOutgoingEvents&)> Send;
    // Channels wrap to 4 bits and data to 7, so in the last case channel 16 becomes 0, 200 becomes
    // 72 and 128 becomes 0. MidiOut passes its bytes on as given.
    TBytes Bytes;
  } cases[] = {
      {"out", [](auto& L) { L.MidiOut(0xF8, 1, 2, 3, 7); }, {0xF8, 1, 2, 3}},
      {"note off", [](auto& L) { L.MidiNoteOff(3, 60, 64, 7); }, {0x83, 60, 64, 0}},
      {"note on", [](auto& L) { L.MidiNoteOn(15, 61, 100, 7); }, {0x9F, 61, 100, 0}},
      {"poly at", [](auto& L) { L.MidiPolyAftertouch(1, 62, 5, 7); }, {0xA1, 62, 5, 0}},
      {"cc", [](auto& L) { L.MidiCC(2, 7, 127, 7); }, {0xB2, 7, 127, 0}},
      {"program", [](auto& L) { L.MidiProgramChange(4, 9, 7); }, {0xC4, 9, 0, 0}},
      {"channel at", [](auto& L) { L.MidiChannelAftertouch(5, 33, 7); }, {0xD5, 33, 0, 0}},
      {"bend 0", [](auto& L) { L.MidiPitchBend(0, 0, 7); }, {0xE0, 0, 64, 0}},
      {"bend -1", [](auto& L) { L.MidiPitchBend(0, -1, 7); }, {0xE0, 127, 63, 0}},
      {"bend max", [](auto& L) { L.MidiPitchBend(6, 8191, 7); }, {0xE6, 127, 127, 0}},
      {"bend beyond", [](auto& L) { L.MidiPitchBend(6, -9000, 7); }, {0xE6, 0, 0, 0}},
      {"bend2", [](auto& L) { L.MidiPitchBend2(1, 10, 20, 7); }, {0xE1, 10, 20, 0}},
      // Out-of-range arguments never change the kind of message.
      {"channel 16", [](auto& L) { L.MidiNoteOff(16, 200, 128, 7); }, {0x80, 72, 0, 0}},
  };
  TVstOutgoingEvents list;
  for (auto& c : cases) {
    list.Clear();
    c.Send(list);
    ASSERT_EQ(list.Count(), 1) << c.Name;
    const TVstMidiEvent& event = list.MidiEvent(0);
    EXPECT_EQ(BytesOf(event), c.Bytes) << c.Name;
    EXPECT_EQ(event.EventType, etMidi) << c.Name;
    EXPECT_EQ(event.ByteSize, 24) << c.Name;
    EXPECT_EQ(event.DeltaFrames, 7) << c.Name;
    // The list handed to the host points at the slot itself, not at a copy.
    EXPECT_EQ(reinterpret_cast<const void*>(list.List().Events[0]), &event) << c.Name;
  }
}

TEST(OutgoingEvents, KeepsAtMost1023AndOverwritesTheLast) {
  TVstOutgoingEvents list;
  // Sends 0 to 1022 fill the list. Sends 1023 to 1029 all land in the slot behind it, each
  // overwriting the one before, which leaves 1029 there.
  for (int i = 0; i < 1030; ++i) list.MidiCC(0, 1, i & 0x7F, i);
  EXPECT_EQ(list.Count(), 1023);
  EXPECT_EQ(list.MidiEvent(1022).DeltaFrames, 1022);
  EXPECT_EQ(list.MidiEvent(1023).DeltaFrames, 1029);  // the overflow slot, not sent
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST(OutgoingEvents, SysExOwnsACopyAndTheSlotTurnsBackIntoMidi) {
  TVstOutgoingEvents list;
  std::vector<std::uint8_t> dump = {0xF0, 0x7E, 0x01, 0xF7};
  list.MidiSendSysEx(dump, 3);
  // Changing the source after sending proves that the event holds its own copy.
  dump[1] = 0;
  const TVstMidiSysExEvent& sysEx = list.SysExEvent(0);
  EXPECT_EQ(sysEx.EventType, etSysEx);
  EXPECT_EQ(sysEx.DeltaFrames, 3);
  ASSERT_EQ(sysEx.DumpBytes, 4);
  EXPECT_EQ(std::vector<std::uint8_t>(sysEx.SysExDump, sysEx.SysExDump + 4),
            (std::vector<std::uint8_t>{0xF0, 0x7E, 0x01, 0xF7}));
  list.Clear();
  list.MidiSendSysEx(std::vector<std::uint8_t>(100, 0x11), 0);  // the slot's buffer grows
  EXPECT_EQ(list.SysExEvent(0).DumpBytes, 100);
  EXPECT_EQ(list.SysExEvent(0).SysExDump[99], 0x11);
  list.Clear();
  list.MidiNoteOn(0, 60, 1, 0);
  const TVstMidiEvent& midi = list.MidiEvent(0);
  EXPECT_EQ(midi.EventType, etMidi);
  // The slot held a dump before, so these fields must be reset for nothing of it to show in the
  // note.
  EXPECT_EQ(midi.NoteLength, 0);
  EXPECT_EQ(midi.NoteOffset, 0);
  list.MidiSendSysEx(std::vector<std::uint8_t>(kMaxSysExDumpBytes + 1), 0);
  // A dump one byte over the limit is dropped, leaving just the note from above.
  EXPECT_EQ(list.Count(), 1);
}

}  // namespace
}  // namespace kiv
