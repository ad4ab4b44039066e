// Processing modes, the block mode's latency, handler routing and the
// processing components.
#include <functional>

#include "DspFixture.h"
#include "common/Kiv_Exception.h"

namespace kiv::test {
namespace {

using ProcessingModes = DspFixture;

enum TEntry { eAccumulating, e32, e64 };

// One processing mode with the sample it should produce. The 32 and 64 bit replacing entries share
// one expectation; the accumulating entry has its own because only the normal mode adds to the
// prior output.
struct TModeCase {
  const char* Name;
  TProcessingMode Mode;
  bool Component;
  // Expected output sample from input x and the prior output sample 7, per entry.
  std::function<double(double X)> Accumulating, Replacing;
};

TEST_F(ProcessingModes, EachModeRoutesAllThreeEntries) {
  const TModeCase cases[] = {
      {"normal", pmNormal, false, [](double X) { return 7 + 2 * X; }, [](double X) { return 2 * X; }},
      {"copy", pmCopy, false, [](double X) { return X; }, [](double X) { return X; }},
      {"mute", pmMute, false, [](double) { return 0.0; }, [](double) { return 0.0; }},
      {"queue", pmDspQueue, false, [](double X) { return X; }, [](double X) { return X; }},
      {"queue+item", pmDspQueue, true, [](double X) { return 3 * X; }, [](double X) { return 3 * X; }},
      {"block, no handlers", pmBlockSave, false, [](double) { return 7.0; }, [](double) { return 7.0; }},
  };
  for (const TModeCase& c : cases) {
    // Each case starts from the normal mode, so that handlers and component are not set up under
    // the mode of the case before.
    Module->SetProcessingMode(pmNormal);
    // Block mode runs without handlers here, because with them the expected values would depend on
    // the delay and not only on the sample at the same index.
    Module->InstallHandlers(
        c.Mode == pmBlockSave ? 0 : TDspTestModule::hsAccumulating | TDspTestModule::hs32 | TDspTestModule::hs64);
    if (c.Component) {
      Module->RegisterDSPItem(&Module->Component);
      Module->SetDspDirectProcessItem(&Module->Component);
    }
    // Set last, since choosing the direct item above changes the mode itself.
    Module->SetProcessingMode(c.Mode);
    auto in = Ramp<float>(2, 6);
    auto in64 = Ramp<double>(2, 6);
    // The prior value 7 tells the outcomes apart: 0 is silence, 7 is an untouched buffer and 7 +
    // 2x is an accumulated one.
    TAudio<float> acc(2, 6, 7.0f), rep(2, 6, 7.0f);
    TAudio<double> rep64(2, 6, 7.0);
    Process(in, acc, 6);
    Process32(in, rep, 6);
    Process64(in64, rep64, 6);
    for (int ch = 0; ch < 2; ++ch)
      for (int i = 0; i < 6; ++i) {
        double x = in64.Data[ch][i];
        // Exact comparison works because the samples are small whole numbers, which float and
        // double both hold exactly.
        EXPECT_EQ(acc.Data[ch][i], c.Accumulating(x)) << c.Name;
        EXPECT_EQ(rep.Data[ch][i], c.Replacing(x)) << c.Name;
        EXPECT_EQ(rep64.Data[ch][i], c.Replacing(x)) << c.Name;
      }
    // Also called for cases that registered nothing; it keeps the component out of the next case.
    Module->UnRegisterDSPItem(&Module->Component);
  }
}

TEST_F(ProcessingModes, CopyWithOneInputLeavesTheSecondOutput) {
  // The input below has a single channel pointer, so copying a second channel would read past the
  // pointer array.
  Module->SetNumInputs(1);
  Module->SetProcessingMode(pmCopy);
  auto in = Ramp<float>(1, 4);
  TAudio<float> out(2, 4, 9.0f);
  Process32(in, out, 4);
  EXPECT_EQ(out.Data[0], in.Data[0]);
  EXPECT_EQ(out.Data[1], std::vector<float>(4, 9.0f));
}

TEST_F(ProcessingModes, QueueWithMoreOutputsThanInputsStartsThemSilent) {
  Module->SetNumInputs(1);
  Module->RegisterDSPItem(&Module->Component);
  Module->SetDspDirectProcessItem(&Module->Component);
  // Nobody set this mode: choosing the direct item switched to it.
  EXPECT_EQ(Module->GetProcessingMode(), pmDspQueue);
  // The component works on two channels although there is one input, so the second needs defined
  // contents before the queue runs.
  EXPECT_EQ(Module->Component.GetChannels(), 2);
  auto in = Ramp<double>(1, 4);
  TAudio<double> out(2, 4, 9.0);
  Process64(in, out, 4);
  // The fourth input sample is 4, tripled to 12.
  EXPECT_EQ(out.Data[0][3], 12.0);
  // Zero shows that the second channel started silent; tripling the old contents would have given
  // 27.
  EXPECT_EQ(out.Data[1], std::vector<double>(4, 0.0));
}

// Block size 4, no overlap, host blocks of 3: the handler runs once per 4
// samples and the output is its output 4 samples late.
TEST_F(ProcessingModes, BlockModeCutsHostBlocksAndDelaysByOneBlock) {
  int calls32 = 0, calls64 = 0;
  // Set before the mode and the size, so switching to block mode has to take over a handler that
  // is already there.
  Module->SetOnProcess32Replacing([&](TKivArrayOfSingleDynArray In, TKivArrayOfSingleDynArray Out, std::int32_t N) {
    EXPECT_EQ(N, 4);
    ++calls32;
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < N; ++i) Out[c][i] = -In[c][i];
  });
  Module->SetProcessingMode(pmBlockSave);
  Module->SetBlockModeSize(4);
  // Set after the mode: the new handler is wrapped too.
  Module->SetOnProcess64Replacing([&](TKivArrayOfDoubleDynArray In, TKivArrayOfDoubleDynArray Out, std::int32_t N) {
    ++calls64;
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < N; ++i) Out[c][i] = In[c][i] * 10;
  });
  // With no overlap the delay is the whole block, 4 - 0.
  EXPECT_EQ(Effect->InitialDelay, 4);
  auto in = Ramp<float>(2, 24);
  auto in64 = Ramp<double>(2, 24);
  TAudio<float> out(2, 24);
  TAudio<double> out64(2, 24);
  for (int at = 0; at < 24; at += 3) {
    // Moves both channel pointers along by the samples already processed, as a host does with
    // consecutive blocks.
    float* i32[] = {in.Pointers[0] + at, in.Pointers[1] + at};
    float* o32[] = {out.Pointers[0] + at, out.Pointers[1] + at};
    double* i64[] = {in64.Pointers[0] + at, in64.Pointers[1] + at};
    double* o64[] = {out64.Pointers[0] + at, out64.Pointers[1] + at};
    Effect->Process32Replacing(Effect, i32, o32, 3);
    Effect->Process64Replacing(Effect, i64, o64, 3);
  }
  // Eight host calls of 3 samples make 24, which is six blocks of 4.
  EXPECT_EQ(calls32, 6);
  EXPECT_EQ(calls64, 6);
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < 24; ++i) {
      // Output 4 is input 0 negated, -1 on channel 0. It falls in the middle of the second host
      // call, samples 3 to 5, so a block must be able to finish inside a call.
      EXPECT_EQ(out.Data[c][i], i < 4 ? 0.0f : -in.Data[c][i - 4]);
      EXPECT_EQ(out64.Data[c][i], i < 4 ? 0.0 : 10 * in64.Data[c][i - 4]);
    }
}

TEST_F(ProcessingModes, BlockModeReportsItsLatency) {
  Module->SetProcessingMode(pmBlockSave);
  Module->SetBlockModeOverlap(256);
  // The default size 1024 less the overlap 256.
  EXPECT_EQ(Effect->InitialDelay, 768);
  EXPECT_GE(Host.Count(amIOChanged), 1);
  // The module's own delay of 1000 exceeds the 768 of the blocks. The two are not added, and
  // setting it back to 0 brings 768 back.
  Module->SetInitialDelay(1000);  // the larger one is reported
  EXPECT_EQ(Effect->InitialDelay, 1000);
  Module->SetInitialDelay(0);
  EXPECT_EQ(Effect->InitialDelay, 768);
  Module->SetProcessingMode(pmNormal);  // without blocks, the module's own again
  EXPECT_EQ(Effect->InitialDelay, 0);
}

TEST_F(ProcessingModes, BlockSettingsKeepAValidShape) {
  // A size of 0 is refused and the default 1024 stays.
  Module->SetBlockModeSize(0);
  EXPECT_EQ(Module->GetBlockModeSize(), 1024);
  // An overlap must be at least 0 and smaller than the size, so neither 1024 nor -1 takes effect.
  Module->SetBlockModeOverlap(1024);
  Module->SetBlockModeOverlap(-1);
  EXPECT_EQ(Module->GetBlockModeOverlap(), 0);
  // 1000 fits while the size is 1024. Reducing the size to 500 then resets the overlap to 0
  // instead of trimming it.
  Module->SetBlockModeOverlap(1000);
  Module->SetBlockModeSize(500);  // the overlap no longer fits
  EXPECT_EQ(Module->GetBlockModeOverlap(), 0);
  Module->SetProcessingMode(pmBlockSave);
  auto io = Ramp<float>(2, 1200);
  Process32(io, io, 1200);
  // With size 500 and no overlap the delay is 500: sample 499 is still silent and sample 500 is
  // the first input, 1, doubled.
  EXPECT_EQ(io.Data[0][499], 0.0f);
  EXPECT_EQ(io.Data[0][500], 2.0f);
}

TEST_F(ProcessingModes, BlockModeSurvivesChannelCountsWrittenIntoTheRecord) {
  Module->SetProcessingMode(pmBlockSave);
  // Written past the setters, so the blocks are still prepared for two channels when the next call
  // comes.
  Effect->numInputs = 1;
  Effect->numOutputs = 1;
  auto in = Ramp<float>(1, 2048);
  TAudio<float> out(1, 2048, 4.0f);
  Process32(in, out, 2048);
  // Silence is expected instead of the old 4.0, even after the 1024 samples at which doubled
  // output would begin.
  EXPECT_EQ(out.Data[0], std::vector<float>(2048, 0.0f));
  Dispatch(effOpen);  // opening prepares the blocks for the record's counts
  Process32(in, out, 2048);
  // Sample 1024 is the first input doubled, so processing started afresh with the new counts.
  EXPECT_EQ(out.Data[0][1024], 2.0f);
}

TEST_F(ProcessingModes, DirectHandlersBypassTheModes) {
  // Muting would give 0 for each sample; the 2.0 below can only come from the direct handler.
  Module->SetProcessingMode(pmMute);
  Module->InstallHandlers(TDspTestModule::hs32 | TDspTestModule::hsDirect);
  auto in = Ramp<float>(2, 4);
  TAudio<float> out(2, 4);
  Process32(in, out, 4);
  EXPECT_EQ(out.Data[0][0], 2.0f);
}

TEST_F(ProcessingModes, ComponentsFollowTheModule) {
  // The module refers to these locals, so both are unregistered before the test returns; the
  // fixture closes the module later than that.
  TTripleComponent a, b;
  // Set before registering, which shows that a component receives the current rate when it joins.
  Module->SetSampleRate(48000.0f);
  Module->RegisterDSPItem(&a);
  Module->RegisterDSPItem(&a);  // listed once
  EXPECT_EQ(Module->DspQueueList().Count(), 1);
  EXPECT_EQ(a.GetSampleRate(), 48000.0);
  // Registering alone does not choose a direct item.
  EXPECT_EQ(Module->GetDspDirectProcessItem(), nullptr);
  try {
    Module->SetDspDirectProcessItem(&b);
    // Reached only if nothing was thrown; FAIL ends the test here.
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "DspDirectProcessItem has to be the first item of a queue");
  }
  Module->RegisterDSPItem(&b);
  Module->SetDspDirectProcessItem(&b);
  EXPECT_EQ(Module->GetProcessingMode(), pmDspQueue);
  Module->UnRegisterDSPItem(&b);
  // When the direct item leaves, the component still registered takes its place.
  EXPECT_EQ(Module->GetDspDirectProcessItem(), &a);
  // The rate reaches the components before the module's own handler.
  double rateSeen = 0;
  Module->OnSampleRateChange = [&](TCustomVSTModule*, float) { rateSeen = a.GetSampleRate(); };
  Dispatch(effSetSampleRate, 0, 0, nullptr, 96000.0f);
  EXPECT_EQ(rateSeen, 96000.0);
  // Channel changes reach them after the host was told.
  int ioCallsSeen = -1;
  Host.Answer = [&](const THostCall& Call) -> TVstIntPtr {
    // Despite its name the variable holds the component's channel count at the moment the host is
    // told, not a number of calls.
    if (Call.Opcode == amIOChanged) ioCallsSeen = a.GetChannels();
    return Call.Opcode == amVersion ? 2400 : 0;
  };
  Module->SetNumOutputs(6);
  // The component still had 2 channels during the host's call and has 6 once the setter returns.
  EXPECT_EQ(ioCallsSeen, 2);
  EXPECT_EQ(a.GetChannels(), 6);
  // The function refers to locals of this test, and closing the effect in TearDown may call the
  // host after they are gone.
  Host.Answer = nullptr;
  Module->UnRegisterDSPItem(&a);
  // With the last component gone there is no direct item left.
  EXPECT_EQ(Module->GetDspDirectProcessItem(), nullptr);
}

}  // namespace
}  // namespace kiv::test
