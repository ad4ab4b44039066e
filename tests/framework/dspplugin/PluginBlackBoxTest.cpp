// The processing test plug-in loaded as a host loads it, driven only through
// its exported entry and record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DspFixture.h"
#include "PluginLibrary.h"

namespace kiv::test {
namespace {

// Repeats the fixture's open and close around an effect from the loaded library. No module pointer
// is available here, so settings go through effVendorSpecific.
class PluginBlackBox : public ::testing::Test {
 protected:
  void SetUp() override {
    Effect = Library.Entry()(TTestHost::Callback());
    ASSERT_NE(Effect, nullptr);
    Dispatch(effOpen);
  }
  // Runs before the members are destroyed, so the closing call is made while Library still exists.
  void TearDown() override {
    if (Effect) Dispatch(effClose);
  }
  TVstIntPtr Dispatch(std::int32_t Opcode, std::int32_t Index = 0, TVstIntPtr Value = 0, void* Ptr = nullptr,
                      float Opt = 0.0f) {
    return Effect->Dispatcher(Effect, Opcode, Index, Value, Ptr, Opt);
  }
  std::string EditorLog() {
    char text[4096];
    // Value tells the plug-in the size of the buffer; the text comes back terminated even if it
    // had to be cut.
    EXPECT_EQ(Dispatch(effVendorSpecific, TDspTestModule::kCmdEditorLog, sizeof text, text), 1);
    return text;
  }

  TTestHost Host;
  TPluginLibrary Library{KIV_TEST_DSP_PLUGIN_PATH};
  PVSTEffect Effect = nullptr;
};

TEST_F(PluginBlackBox, BlockModeThroughTheRecord) {
  EXPECT_EQ(Dispatch(effVendorSpecific, TDspTestModule::kCmdProcessingMode, pmBlockSave), 1);
  EXPECT_EQ(Dispatch(effVendorSpecific, TDspTestModule::kCmdBlockMode, 1024, nullptr, 256.0f), 1);
  // The delay is the block size less the overlap: 1024 - 256 = 768.
  EXPECT_EQ(Effect->InitialDelay, 768);
  auto io = Ramp<double>(2, 2048);
  // Input and output are the same buffers, so the block mode must take its input before it
  // overwrites it.
  Effect->Process64Replacing(Effect, io.Ptr(), io.Ptr(), 2048);
  EXPECT_EQ(io.Data[0][767], 0.0);
  EXPECT_EQ(io.Data[0][768], 2.0);
  // Sample 2047 holds the double of input 2047 - 768 = 1279, which is 100 + 1279 + 1 = 1380 on
  // channel 1, so 2760 is expected.
  EXPECT_EQ(io.Data[1][2047], 2 * (100 + 2047 - 768 + 1));
}

TEST_F(PluginBlackBox, EveryModeThroughTheRecord) {
  struct {
    TProcessingMode Mode;
    bool Component;
    // The factor identifies the route: 2 for the handlers, 1 for a plain copy, 0 for silence and 3
    // for the queue component.
    double Factor;
  } cases[] = {
      {pmNormal, false, 2}, {pmCopy, false, 1}, {pmMute, false, 0}, {pmDspQueue, false, 1}, {pmDspQueue, true, 3}};
  for (auto c : cases) {
    // Sent before the mode, because choosing a direct item switches the module to the queue mode
    // by itself.
    Dispatch(effVendorSpecific, TDspTestModule::kCmdQueueComponent, c.Component);
    Dispatch(effVendorSpecific, TDspTestModule::kCmdProcessingMode, c.Mode);
    auto in = Ramp<float>(2, 32);
    // Starts at 5, so a muted output has to be written with zeros and cannot pass by being left
    // alone.
    TAudio<float> out(2, 32, 5.0f);
    Effect->Process32Replacing(Effect, in.Ptr(), out.Ptr(), 32);
    auto io64 = Ramp<double>(2, 32);
    Effect->Process64Replacing(Effect, io64.Ptr(), io64.Ptr(), 32);
    for (int ch = 0; ch < 2; ++ch)
      for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(out.Data[ch][i], c.Factor * in.Data[ch][i]) << c.Mode;
        // The input was overwritten in place, so the expected value is computed from the ramp's
        // formula again.
        EXPECT_EQ(io64.Data[ch][i], c.Factor * (100 * ch + i + 1)) << c.Mode;
      }
  }
}

TEST_F(PluginBlackBox, MidiEchoComesBackAfterProcessing) {
  std::vector<int> echoed;
  Host.Answer = [&](const THostCall& Call) -> TVstIntPtr {
    if (Call.Opcode == amProcessEvents) {
      const auto& list = *static_cast<const TVstEvents*>(Call.Ptr);
      // Each event is read as MIDI without checking its type, because only two notes are sent in.
      for (int i = 0; i < list.NumEvents; ++i)
        echoed.push_back(reinterpret_cast<const TVstMidiEvent*>(list.Events[i])->MidiData[1]);
    }
    return 0;
  };
  TVstMidiEvent a{}, b{};
  a.EventType = b.EventType = etMidi;
  a.MidiData[0] = b.MidiData[0] = 0x90;
  a.MidiData[1] = 60;
  b.MidiData[1] = 64;
  TVstEvents events{};
  events.NumEvents = 2;
  events.Events[0] = reinterpret_cast<TVstEvent*>(&a);
  events.Events[1] = reinterpret_cast<TVstEvent*>(&b);
  Dispatch(effProcessEvents, 0, 0, &events);
  auto io = Ramp<float>(2, 16);
  Effect->Process32Replacing(Effect, io.Ptr(), io.Ptr(), 16);
  EXPECT_EQ(echoed, (std::vector<int>{60, 64}));
}

TEST_F(PluginBlackBox, EditorRequestsAndKeys) {
  EXPECT_EQ(Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(std::uintptr_t{0x1234})), 1);
  EXPECT_EQ(Dispatch(effVendorSpecific, TDspTestModule::kCmdEditorControl, 1), 1);
  // The modifier 1 turns character 97 into 65, which OnCheckKey refuses.
  EXPECT_EQ(Dispatch(effEditKeyDown, 97, 0, nullptr, 1.0f), -1);  // 'A' is not taken
  // Parent 4660 is 0x1234. The form's own lines come first and contain no key messages, since both
  // went to the active control and appear with its prefix.
  EXPECT_EQ(EditorLog(),
            "parent 4660 0 0 0\nvisible 1 0 0 0\nborder 0 0 0 0\nbounds 0 0 854 357\ninvalidate 0 0 0 0\n"
            "control message 256 65 0 0\ncontrol message 258 65 0 0\nidle 0\n");
  EXPECT_EQ(Dispatch(effEditClose), 0);
}

}  // namespace
}  // namespace kiv::test
