// Incoming events by type, the components' first look, and the outgoing
// list sent after each processing call.
#include <cstring>
#include <memory>
#include <vector>

#include "DspFixture.h"

namespace kiv::test {
namespace {

// What the host received with amProcessEvents, copied during the call.
struct TSent {
  std::vector<std::vector<int>> Midi;  // four bytes and DeltaFrames per MIDI event
  std::vector<std::vector<std::uint8_t>> SysEx;
  int Lists = 0;
};

class Midi : public DspFixture {
 protected:
  // The answer function is set after the base SetUp, so calls made while the plug-in is created
  // and opened do not pass through it.
  void SetUp() override {
    DspFixture::SetUp();
    Host.Answer = [this](const THostCall& Call) -> TVstIntPtr {
      if (Call.Opcode == amVersion) return 2400;
      if (Call.Opcode != amProcessEvents) return 0;
      ++Sent.Lists;
      const auto& list = *static_cast<const TVstEvents*>(Call.Ptr);
      for (int i = 0; i < list.NumEvents; ++i) {
        const TVstEvent* e = list.Events[i];
        // The type decides the cast. Everything that is not SysEx is read as a MIDI message, which
        // holds for what this module sends.
        if (e->EventType == etSysEx) {
          const auto* s = reinterpret_cast<const TVstMidiSysExEvent*>(e);
          Sent.SysEx.emplace_back(s->SysExDump, s->SysExDump + s->DumpBytes);
        } else {
          const auto* m = reinterpret_cast<const TVstMidiEvent*>(e);
          Sent.Midi.push_back({m->MidiData[0], m->MidiData[1], m->MidiData[2], m->MidiData[3], m->DeltaFrames});
        }
      }
      return 1;
    };
  }

  // The samples do not matter here; the call is made because pending events go out at its end.
  void ProcessOnce() {
    auto in = Ramp<float>(2, 4);
    TAudio<float> out(2, 4);
    Process32(in, out, 4);
  }

  TSent Sent;
};

TVstMidiEvent MidiEvent(std::uint8_t Status, std::uint8_t D1, std::uint8_t D2, std::int32_t Delta) {
  TVstMidiEvent e{};
  e.EventType = etMidi;
  e.ByteSize = 24;
  e.DeltaFrames = Delta;
  e.MidiData[0] = Status;
  e.MidiData[1] = D1;
  e.MidiData[2] = D2;
  return e;
}

// The event refers to the caller's dump, which therefore has to stay alive until the list has been
// dispatched.
TVstMidiSysExEvent SysExEvent(char* Dump, std::int32_t Bytes) {
  TVstMidiSysExEvent e{};
  e.EventType = etSysEx;
  // ByteSize leaves out the 8 bytes of the type and size fields that lead each event.
  e.ByteSize = sizeof(e) - 8;
  e.DumpBytes = Bytes;
  e.SysExDump = Dump;
  return e;
}

// Holds pointers only: the events belong to the test and must outlive the list. Null entries are
// allowed, as a bad host might pass them.
struct THostList {
  explicit THostList(std::vector<void*> AEvents) : Events(std::make_unique<TVstEvents>()) {
    Events->NumEvents = static_cast<std::int32_t>(AEvents.size());
    for (std::size_t i = 0; i < AEvents.size(); ++i) Events->Events[i] = static_cast<TVstEvent*>(AEvents[i]);
  }
  TVstEvents* List() { return Events.get(); }
  std::unique_ptr<TVstEvents> Events;
};

TEST_F(Midi, EventsReachTheirHandlersAndEchoesGoOutAfterProcessing) {
  int lists = 0;
  // Raised with the whole list, so one call adds 3; a call per event would add up to 9.
  Module->OnProcessEvents = [&](TCustomVSTModule*, const TVstEvents& AEvents) { lists += AEvents.NumEvents; };
  TVstMidiEvent note = MidiEvent(0x90, 60, 100, 3);
  char dump[] = {'\xF0', 0x7E, 0x09, '\xF7'};
  TVstMidiSysExEvent sysEx = SysExEvent(dump, 4);
  TVstEvent parameter{};
  parameter.EventType = etParameter;
  parameter.DeltaFrames = 2;
  THostList list({&note, &sysEx, &parameter});
  EXPECT_EQ(Dispatch(effProcessEvents, 0, 0, list.List()), 1);
  EXPECT_EQ(lists, 3);
  EXPECT_EQ(Sent.Lists, 0);  // only after the next processing call
  ProcessOnce();
  EXPECT_EQ(Sent.Lists, 1);
  // The note returns unchanged with its offset 3. The parameter event returns as controller 16 on
  // channel 0, status 0xB0, with its type as the value and its own offset 2.
  EXPECT_EQ(Sent.Midi, (std::vector<std::vector<int>>{{0x90, 60, 100, 0, 3}, {0xB0, 16, etParameter, 0, 2}}));
  ASSERT_EQ(Sent.SysEx.size(), 1u);
  EXPECT_EQ(Sent.SysEx[0], (std::vector<std::uint8_t>{0xF0, 0x7E, 0x09, 0xF7}));
  ProcessOnce();  // the list was emptied: nothing more is sent
  EXPECT_EQ(Sent.Lists, 1);
}

TEST_F(Midi, UnassignedHandlersAndBadListsAreSkipped) {
  // With this handler removed the video event has nowhere to go, and no controller message may
  // stand in for it.
  Module->OnProcessEvent = nullptr;
  TVstEvent video{};
  video.EventType = etVideo;
  char dump[4] = {};
  // Three dumps that must not be read: a null pointer with a length, a negative length, and a
  // length of 2147483647 over four real bytes.
  TVstMidiSysExEvent nilDump = SysExEvent(nullptr, 10), negative = SysExEvent(dump, -1),
                     absurd = SysExEvent(dump, 0x7FFFFFFF);
  THostList list({&video, nullptr, &nilDump, &negative, &absurd});
  EXPECT_EQ(Dispatch(effProcessEvents, 0, 0, list.List()), 1);
  list.List()->NumEvents = -1;
  EXPECT_EQ(Dispatch(effProcessEvents, 0, 0, list.List()), 1);
  list.List()->NumEvents = 5000;  // more than any list's room: not read at all
  EXPECT_EQ(Dispatch(effProcessEvents, 0, 0, list.List()), 1);
  EXPECT_EQ(Dispatch(effProcessEvents, 0, 0, nullptr), 1);
  ProcessOnce();
  // Nothing was echoed, and an empty outgoing list does not cause a call to the host.
  EXPECT_EQ(Sent.Lists, 0);
}

TEST_F(Midi, ComponentsSeeEventsFirstAndMayFilterThem) {
  Module->RegisterDSPItem(&Module->Component);
  TVstMidiEvent clock = MidiEvent(0xF8, 0, 0, 0), cc = MidiEvent(0xB1, 7, 99, 1);
  cc.MidiData[3] = 0x55;  // not passed to components
  THostList list({&clock, &cc});
  Dispatch(effProcessEvents, 0, 0, list.List());
  // Both events were seen, although the component filters the clock and so keeps it from the echo.
  EXPECT_EQ(Module->Component.SeenMidiEvents, 2);
  ProcessOnce();
  // The module's own handler gets the event as the host sent it, so the fourth byte 0x55 is still
  // in the echo.
  EXPECT_EQ(Sent.Midi, (std::vector<std::vector<int>>{{0xB1, 7, 99, 0x55, 1}}));
}

TEST_F(Midi, AtMost1023EventsGoOutPerCall) {
  // Removes the doubling handlers, so that the handler set next on the base class is the one that
  // produces output.
  Module->InstallHandlers(0);
  Module->TCustomVSTModule::SetOnProcessReplacing(
      [this](TKivArrayOfSingleDynArray, TKivArrayOfSingleDynArray, std::int32_t) {
        // The offset numbers the events, which lets the test see which of the 1100 were sent.
        for (int i = 0; i < 1100; ++i) Module->MidiNoteOn(0, i & 0x7F, 1, i);
      });
  ProcessOnce();
  ASSERT_EQ(Sent.Midi.size(), 1023u);
  // The last one sent is number 1022, so the first 1023 are kept and the remaining 77 of this call
  // are left out.
  EXPECT_EQ(Sent.Midi.back()[4], 1022);
  ProcessOnce();
  EXPECT_EQ(Sent.Lists, 2);
  // Two calls with 1023 events each.
  EXPECT_EQ(Sent.Midi.size(), 2046u);
}

// Queues one event before each of the three entries; an entry that forgot to send would leave the
// number of lists below 3.
TEST_F(Midi, EveryProcessEntrySendsThePendingEvents) {
  auto in = Ramp<float>(2, 4);
  TAudio<float> out(2, 4);
  auto in64 = Ramp<double>(2, 4);
  TAudio<double> out64(2, 4);
  Module->MidiProgramChange(2, 5, 0);
  Process(in, out, 4);
  Module->MidiPitchBend(1, -1, 0);
  Process64(in64, out64, 4);
  Module->MidiSendSysEx(std::vector<std::uint8_t>{0xF0, 0xF7}, 0);
  Process32(in, out, 4);
  EXPECT_EQ(Sent.Lists, 3);
  // Program 5 on channel 2 has status 0xC0 + 2. A bend of -1 is 8192 - 1 = 8191 in 14 bits, sent
  // as the low seven bits 127 and the high seven bits 63.
  EXPECT_EQ(Sent.Midi, (std::vector<std::vector<int>>{{0xC2, 5, 0, 0, 0}, {0xE1, 127, 63, 0, 0}}));
  EXPECT_EQ(Sent.SysEx.size(), 1u);
}

}  // namespace
}  // namespace kiv::test
