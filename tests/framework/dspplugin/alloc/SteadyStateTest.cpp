// Once a block of the largest size has been processed, no processing call
// allocates: in any mode, in either precision, with MIDI going in and out.
#include <gtest/gtest.h>

#include "DspFixture.h"
#include "kiv-host/hostlib/Kiv_HostAllocations.h"

namespace kiv::test {
namespace {

class SteadyState : public DspFixture, public ::testing::WithParamInterface<TProcessingMode> {};

TEST_P(SteadyState, ProcessingAllocatesNothing) {
  Module->RegisterDSPItem(&Module->Component);
  Module->SetProcessingMode(GetParam());
  Module->SetBlockModeSize(256);
  Module->SetBlockModeOverlap(64);
  auto in = Ramp<float>(2, 512);
  TAudio<float> out(2, 512);
  auto in64 = Ramp<double>(2, 512);
  TAudio<double> out64(2, 512);
  TVstMidiEvent note{};
  note.EventType = etMidi;
  note.MidiData[0] = 0x90;
  char dump[] = {'\xF0', 1, 2, '\xF7'};
  TVstMidiSysExEvent sysEx{};
  sysEx.EventType = etSysEx;
  sysEx.DumpBytes = 4;
  sysEx.SysExDump = dump;
  TVstEvents events{};
  events.NumEvents = 2;
  events.Events[0] = reinterpret_cast<TVstEvent*>(&note);
  events.Events[1] = reinterpret_cast<TVstEvent*>(&sysEx);
  auto round = [&](int Frames) {
    Dispatch(effProcessEvents, 0, 0, &events);
    Process(in, out, Frames);
    Dispatch(effProcessEvents, 0, 0, &events);
    Process32(in, out, Frames);
    Process32(out, out, Frames);
    Dispatch(effProcessEvents, 0, 0, &events);
    Process64(in64, out64, Frames);
  };
  round(512);                                                            // the largest block: scratch areas grow here
  Module->InstallHandlers(TDspTestModule::hs32 | TDspTestModule::hs64);  // accumulating fallback too
  round(512);
  Host.Calls.reserve(Host.Calls.size() + 100);  // the test host's own records
  TAllocationCount count;
  for (int frames : {512, 100, 1, 333}) round(frames);
  EXPECT_EQ(count.Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, SteadyState, ::testing::Values(pmNormal, pmBlockSave, pmCopy, pmMute, pmDspQueue));

TEST(AllocationCount, CountsThisThreadsAllocations) {
  TAllocationCount count;
  int* volatile p = new int(3);  // volatile: the pair may not be elided
  delete p;
  EXPECT_EQ(count.Count(), 1);
}

}  // namespace
}  // namespace kiv::test
