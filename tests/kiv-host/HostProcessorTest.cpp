// Block streams through the fixture plug-in: the three entries, block
// boundaries, transport position, MIDI in and out.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "kiv-host/hostlib/Kiv_HostProcessor.h"
#include "kiv-host/hostlib/Kiv_HostSignals.h"

#include "fixture/FixtureQueries.h"

namespace kiv {
namespace {

// Sends noise through ProcessAudio and checks both the samples that come out and what the fixture
// plug-in noted about the calls it got. The plug-in is asked for those notes with
// effVendorSpecific and a kAsk code, and its echoed events are read from the host side.
// TStreamOptions steers each run, and its Progress callback reveals where blocks end. Loops load a
// new plug-in for each case, so the notes come from that case alone.
TAudioData Mono(std::size_t Frames) {
  TAudioData data;
  data.SampleRate = 48000;
  data.Channels = {GenerateNoise(Frames, 0.5)};
  return data;
}

TEST(HostProcessor, EveryEntryProcessesTheWholeStream) {
  const TAudioData input = Mono(1000);
  // Accumulating has no in-place run because ProcessAudio refuses that pair.
  const std::pair<TProcessEntry, bool> runs[] = {{TProcessEntry::Accumulating, false},
                                                 {TProcessEntry::Replacing32, false},
                                                 {TProcessEntry::Replacing64, false},
                                                 {TProcessEntry::Replacing32, true},
                                                 {TProcessEntry::Replacing64, true}};
  for (const auto& [entry, inPlace] : runs) {
    auto plugin = TPlugin::Load(KIV_FIXTURE_GOOD);
    plugin->Open();
    // A gain other than 1 tells processed samples from input that was merely copied.
    plugin->SetProgram(1);  // gain 2
    TStreamOptions options;
    options.Entry = entry;
    options.BlockSize = 300;  // the last block is short
    options.InPlace = inPlace;
    std::vector<std::size_t> progress;
    // Done counts all frames finished so far, not the length of the block.
    options.Progress = [&](std::size_t Done, std::size_t) { progress.push_back(Done); };
    const TAudioData output = ProcessAudio(*plugin, input, options);
    ASSERT_EQ(output.ChannelCount(), 2);
    // Doubling a double is exact, so the 64-bit entry has to match to the last bit; the other two
    // go through float and may round.
    const double tolerance = entry == TProcessEntry::Replacing64 ? 0.0 : 1e-7;
    for (int c = 0; c < 2; ++c)
      for (std::size_t i = 0; i < 1000; ++i)
        ASSERT_NEAR(output.Channels[c][i], 2 * input.Channels[0][i], tolerance) << ProcessEntryName(entry) << i;
    EXPECT_EQ(progress, (std::vector<std::size_t>{300, 600, 900, 1000}));
    // 1000 frames in blocks of 300 leave 1000 - 900 = 100 for the last block, which starts at
    // sample 900.
    EXPECT_EQ(plugin->Dispatch(effVendorSpecific, kAskLastFrames), 100);
    EXPECT_EQ(plugin->Dispatch(effVendorSpecific, kAskLastSamplePos), 900);
    // The announced size stays 300 although the last block is shorter.
    EXPECT_EQ(plugin->Dispatch(effVendorSpecific, kAskBlockSize), 300);
    EXPECT_EQ(plugin->Dispatch(effVendorSpecific, kAskSampleRate), 48000);
    EXPECT_EQ(plugin->Dispatch(effVendorSpecific, kAskPrecision), entry == TProcessEntry::Replacing64 ? pp64 : pp32);
    EXPECT_EQ(plugin->Dispatch(effVendorSpecific, kAskRunning), 0);  // suspended after the stream
    if (entry != TProcessEntry::Accumulating) {
      EXPECT_EQ(plugin->Dispatch(effVendorSpecific, kAskInPlace), inPlace);
    }
  }
}

TEST(HostProcessor, DeliversMidiBeforeItsBlockAndCollectsTheEcho) {
  const std::vector<std::uint8_t> dump = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
  for (TProcessEntry entry : {TProcessEntry::Accumulating, TProcessEntry::Replacing32, TProcessEntry::Replacing64}) {
    SCOPED_TRACE(ProcessEntryName(entry));
    auto plugin = TPlugin::Load(KIV_FIXTURE_GOOD);
    TStreamOptions options;
    options.Entry = entry;
    options.BlockSize = 64;
    // The list is deliberately out of time order, so events must be sorted by frame, and the two
    // at frame 70 must keep the order given here.
    options.Midi = {ParseMidiMessage("130:80 3c 00"), ParseSysExMessage("70:F0 7E 7F 06 01 F7"),
                    ParseMidiMessage("5:90 3c 64"), ParseMidiMessage("70:b0 07 7f"),
                    ParseMidiMessage("5000:90 40 40")};  // beyond the stream: never sent
    ProcessAudio(*plugin, Mono(200), options);
    // Four of the five events fall within the 200 frames.
    EXPECT_EQ(plugin->Dispatch(effVendorSpecific, kAskEventsReceived), 4);
    const std::vector<TReceivedEvent> echo = plugin->Host().ReceivedEvents();
    ASSERT_EQ(echo.size(), 4u);
    // Offsets are relative to the block each event falls in; one frame keeps the given order.
    EXPECT_EQ(echo[0].DeltaFrames, 5);
    EXPECT_EQ(echo[0].MidiData[0], 0x90);
    EXPECT_EQ(echo[1].EventType, etSysEx);
    // Blocks of 64 start at 0, 64, 128 and 192, so frame 70 is offset 6 in the second and frame
    // 130 is offset 2 in the third.
    EXPECT_EQ(echo[1].DeltaFrames, 70 - 64);
    EXPECT_EQ(echo[1].SysEx, dump);
    EXPECT_EQ(echo[2].EventType, etMidi);
    EXPECT_EQ(echo[2].DeltaFrames, 70 - 64);
    EXPECT_EQ(echo[2].MidiData[1], 0x07);
    EXPECT_EQ(echo[3].DeltaFrames, 130 - 128);
    EXPECT_EQ(echo[3].MidiData[0], 0x80);
  }
}

TEST(HostProcessor, PoisonedOutputsShowSamplesAPluginLeftUntouched) {
  for (bool stopsAtBlockSize : {false, true}) {
    auto plugin = TPlugin::Load(KIV_FIXTURE_GOOD);
    plugin->Open();
    // At 1 this parameter makes the fixture write no further than the block size it was told.
    plugin->SetParameter(2, stopsAtBlockSize ? 1.0f : 0.0f);
    TStreamOptions options;
    options.Entry = TProcessEntry::Replacing64;
    options.BlockSize = 300;
    // The plug-in hears 100 but gets 300 frames a call, so a fixture that stops at 100 leaves
    // frames 100 to 299 of each block unwritten.
    options.AnnouncedBlockSize = 100;
    // Samples the plug-in does not write then come out as NaN.
    options.Poison = true;
    const TAudioData output = ProcessAudio(*plugin, Mono(600), options);
    EXPECT_EQ(plugin->Dispatch(effVendorSpecific, kAskBlockSize), 100);
    EXPECT_EQ(plugin->Dispatch(effVendorSpecific, kAskLastFrames), 300);
    // Frame 99 is the last one inside the announced size and is written in both cases; frame 100
    // is the first beyond it.
    EXPECT_TRUE(std::isfinite(output.Channels[0][99]));
    EXPECT_EQ(std::isnan(output.Channels[0][100]), stopsAtBlockSize);
    // The last frame of the second block, on the other channel: the effect is not limited to the
    // first call or output.
    EXPECT_EQ(std::isnan(output.Channels[1][599]), stopsAtBlockSize);
  }
}

TEST(HostProcessor, BlocksOfVaryingLengthCoverTheStream) {
  auto plugin = TPlugin::Load(KIV_FIXTURE_GOOD);
  const TAudioData input = Mono(5000);
  TStreamOptions options;
  options.Entry = TProcessEntry::Replacing64;
  options.BlockSize = 256;
  options.VaryBlocks = true;
  options.Poison = true;
  std::vector<std::size_t> ends;
  options.Progress = [&](std::size_t Done, std::size_t) { ends.push_back(Done); };
  const TAudioData output = ProcessAudio(*plugin, input, options);
  // NaN equals nothing, so a single poisoned sample left over would fail this comparison.
  EXPECT_EQ(output.Channels[0], input.Channels[0]);  // unity gain, every sample written
  // 5000 / 256 is 19 in whole numbers, and at least 20 blocks are needed to cover the stream.
  // Stopping here also keeps the set below from being empty when its largest entry is read.
  ASSERT_GT(ends.size(), 5000u / 256);
  std::set<std::size_t> lengths;
  // The difference of two neighbouring ends is a block length; the first block has no predecessor
  // and is not in the set.
  for (std::size_t i = 1; i < ends.size(); ++i) lengths.insert(ends[i] - ends[i - 1]);
  EXPECT_GT(lengths.size(), 10u);
  EXPECT_LE(*lengths.rbegin(), 256u);
}

TEST(HostProcessor, RefusesChannelCountsItCannotMatch) {
  auto plugin = TPlugin::Load(KIV_FIXTURE_GOOD);
  TAudioData three = Mono(10);
  // Three channels cannot be matched to the fixture's two inputs.
  three.Channels.resize(3, three.Channels[0]);
  EXPECT_THROW(ProcessAudio(*plugin, three, {}), EHostError);
  TStreamOptions options;
  options.BlockSize = 0;
  EXPECT_THROW(ProcessAudio(*plugin, Mono(10), options), EHostError);
  // The options are reused, so each fault is put right before the next is set; otherwise the old
  // one could cause the exception.
  options.BlockSize = 16;
  options.Automate = {5};
  EXPECT_THROW(ProcessAudio(*plugin, Mono(10), options), EHostError);
  options.Automate = {};
  options.Entry = TProcessEntry::Accumulating;
  // An accumulating call adds to its output buffer, which in place would already hold the input.
  options.InPlace = true;
  EXPECT_THROW(ProcessAudio(*plugin, Mono(10), options), EHostError);
}

}  // namespace
}  // namespace kiv
