// Sorvel Lite's CLAP library: the factory, the parameters and their texts,
// output equal to the VST 2.x build's, events at their sample, and state.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <thread>

#include "kiv-host/hostlib/Kiv_HostClap.h"
#include "kiv-host/hostlib/Kiv_HostPlugin.h"

namespace kiv {
namespace {

constexpr const char* kMono = "com.kiv-project.sorvel-lite.mono";
constexpr const char* kStereo = "com.kiv-project.sorvel-lite.stereo";
constexpr double kRate = 44100.0;
constexpr std::uint32_t kFrames = 4096;

std::shared_ptr<TClapLibrary> Library() { return std::make_shared<TClapLibrary>(KIV_CLAP_LIBRARY); }

// The fixed seed gives the same samples on each call, so separate runs can be compared. One
// generator runs on through the channels, which makes the channels differ from each other.
std::vector<std::vector<double>> Noise(int Channels, std::uint32_t Frames) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> sample(-0.5, 0.5);
  std::vector<std::vector<double>> result(static_cast<std::size_t>(Channels), std::vector<double>(Frames));
  for (auto& channel : result)
    for (double& s : channel) s = sample(random);
  return result;
}

// Runs Input through Plugin in blocks of Block frames; Events go with the first block.
std::vector<std::vector<double>> RunBlocks(TClapPlugin& Plugin, const std::vector<std::vector<double>>& Input,
                                           std::uint32_t Block, const std::vector<TClapParameterEvent>& Events = {}) {
  // The length is taken from the first channel, so Input needs at least one channel and the others
  // must be as long.
  const std::size_t frames = Input[0].size();
  std::vector<std::vector<double>> output(Input.size(), std::vector<double>(frames));
  for (std::size_t start = 0; start < frames; start += Block) {
    // A length that isn't a multiple of Block ends in a shorter call: 1000 frames in blocks of 256
    // give 256, 256, 256 and 232.
    const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(Block, frames - start));
    std::vector<const double*> in;
    std::vector<double*> out;
    for (std::size_t c = 0; c < Input.size(); ++c) {
      in.push_back(Input[c].data() + start);
      out.push_back(output[c].data() + start);
    }
    // Event times count from the start of a block, so the same list passed again would repeat the
    // changes in each later block.
    Plugin.Process(in.data(), out.data(), count, start == 0 ? Events : std::vector<TClapParameterEvent>{});
  }
  return output;
}

// The largest absolute difference between two samples at the same place. The loops take their
// sizes from A, so B must have at least as many channels and frames. Against a full scale of 1, a
// result of 1e-6 is -120 dB.
double MaxDifference(const std::vector<std::vector<double>>& A, const std::vector<std::vector<double>>& B) {
  double most = 0.0;
  for (std::size_t c = 0; c < A.size(); ++c)
    for (std::size_t i = 0; i < A[c].size(); ++i) most = std::max(most, std::fabs(A[c][i] - B[c][i]));
  return most;
}

TEST(ClapLibrary, ListsBothPluginsWithTheirPortsAndLatency) {
  auto library = Library();
  const std::vector<TClapDescriptor> plugins = library->Plugins();
  // A fatal check, because the loop below indexes both entries.
  ASSERT_EQ(plugins.size(), 2u);
  const struct {
    const char* Id;
    const char* Name;
    const char* Layout;
    int Channels;
  } cases[] = {{kMono, "Sorvel Lite", "mono", 1}, {kStereo, "Sorvel Lite Stereo", "stereo", 2}};
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(cases[i].Id);
    EXPECT_EQ(plugins[i].Id, cases[i].Id);
    EXPECT_EQ(plugins[i].Name, cases[i].Name);
    EXPECT_EQ(plugins[i].Features, (std::vector<std::string>{"audio-effect", "equalizer", cases[i].Layout}));
    TClapPlugin plugin(library, cases[i].Id);
    EXPECT_EQ(plugin.Channels(true), cases[i].Channels);
    EXPECT_EQ(plugin.Channels(false), cases[i].Channels);
    EXPECT_EQ(plugin.Latency(), 1u);
  }
  // An id that the library doesn't list must throw from the constructor, not leave a plug-in
  // object without a plug-in.
  EXPECT_THROW(TClapPlugin(library, "com.kiv-project.sorvel-lite.surround"), EHostError);
}

TEST(ClapParameters, CarryTheVstNamesGroupsRangesAndSteps) {
  TClapPlugin plugin(Library(), kMono);
  const std::vector<TClapParameter> parameters = plugin.Parameters();
  // Input, five bands of five parameters and Output make 1 + 25 + 1 = 27. Parameter k (1 to 5) of
  // band b has the id 5 * (b - 1) + k, so band 5's gain is 20 + 4 = 24. The other tests use these
  // ids as bare numbers.
  ASSERT_EQ(parameters.size(), 27u);
  const struct {
    std::uint32_t Id;
    const char* Name;
    const char* Module;
    double Min, Max;
    bool Stepped;
  } cases[] = {{0, "Input", "I/O", -15, 15, false},
               {1, "1 Enabled", "Band 1", 0, 1, true},
               {2, "1 Frequency", "Band 1", 20, 20000, false},
               {3, "1 Bandwidth", "Band 1", 0.1, 10, false},
               {24, "5 Gain", "Band 5", -15, 15, false},
               {25, "5 Type", "Band 5", 0, 14, true},
               {26, "Output", "I/O", -15, 15, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Indexing by id and then comparing the id shows that the list is in id order, which the
    // comparison with the VST build relies on when it looks up ranges.
    const TClapParameter& p = parameters[c.Id];
    EXPECT_EQ(p.Id, c.Id);
    EXPECT_EQ(p.Name, c.Name);
    EXPECT_EQ(p.Module, c.Module);
    // Compared in single precision, so a limit such as 0.1 still matches if it was stored as a
    // float.
    EXPECT_FLOAT_EQ(p.Min, c.Min);
    EXPECT_FLOAT_EQ(p.Max, c.Max);
    EXPECT_EQ(p.Stepped(), c.Stepped);
    EXPECT_DOUBLE_EQ(plugin.Value(c.Id), p.Default);
  }
}

TEST(ClapParameters, TextsReadBackToTheirValues) {
  TClapPlugin plugin(Library(), kStereo);
  const struct {
    std::uint32_t Id;
    double Value;
    const char* Text;
  } cases[] = {{2, 1000, "1 kHz"}, {2, 60, "60 Hz"}, {7, 12500, "12.5 kHz"}, {4, -6.5, "-6.5 dB"},
               {5, 12, "Notch"},   {5, 0, "Bypass"}, {3, 0.5, "0.5"},        {26, 3, "3 dB"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(plugin.Text(c.Id, c.Value), c.Text);
    const std::optional<double> back = plugin.TextValue(c.Id, c.Text);
    ASSERT_TRUE(back.has_value());
    // The tolerance is relative: 1000 may be off by 0.1, while the 0 of Bypass must come back
    // exactly.
    EXPECT_NEAR(*back, c.Value, 1e-4 * std::fabs(c.Value));
  }
  // Type names are read without regard to case, and a bare number works as well. Text that can't
  // be read and an id beyond 26 both give no value instead of a default.
  EXPECT_EQ(plugin.TextValue(5, "notch"), 12.0);
  EXPECT_EQ(plugin.TextValue(5, "7"), 7.0);
  EXPECT_FALSE(plugin.TextValue(4, "loud").has_value());
  EXPECT_FALSE(plugin.TextValue(99, "1").has_value());
}

// The same settings give the VST 2.x build's output; each instance seeds its
// own noise floor, so the two agree to -120 dB, not to the bit.
TEST(ClapProcessing, EqualsTheVstBuildForTheSameSettings) {
  const struct {
    const char* Id;
    const char* Vst;
    int Channels;
  } cases[] = {{kMono, KIV_VST_MONO, 1}, {kStereo, KIV_VST_STEREO, 2}};
  // Parameter, value in its units.
  const std::vector<std::pair<std::uint32_t, double>> settings = {{0, 2},  {2, 250}, {4, 6},   {5, 5},  {9, -9},
                                                                  {10, 2}, {13, 1},  {15, 12}, {26, -3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    const auto input = Noise(c.Channels, kFrames);
    TClapPlugin clap(Library(), c.Id);
    // Both plug-ins get their settings before processing starts, so the first block is already
    // comparable.
    for (const auto& [id, value] : settings) clap.SetValue(id, value);
    clap.Activate(kRate, 256);
    const auto clapOut = RunBlocks(clap, input, 256);

    THostSettings hostSettings;
    hostSettings.SampleRate = kRate;
    hostSettings.BlockSize = 256;
    auto vst = TPlugin::Load(c.Vst, hostSettings);
    vst->Open();
    for (const auto& [id, value] : settings) {
      const TClapParameter p = clap.Parameters()[id];
      // The VST side takes values from 0 to 1, so each one is mapped linearly over the range the
      // CLAP side reports: a gain of 6 in -15 to 15 becomes 21 / 30 = 0.7.
      vst->SetParameter(static_cast<std::int32_t>(id), static_cast<float>((value - p.Min) / (p.Max - p.Min)));
    }
    vst->Resume();
    std::vector<std::vector<double>> vstOut(input.size(), std::vector<double>(kFrames));
    // 4096 is 16 blocks of 256, so the fixed block size never runs past the buffers.
    for (std::uint32_t start = 0; start < kFrames; start += 256) {
      std::vector<double*> in, out;
      for (std::size_t ch = 0; ch < input.size(); ++ch) {
        in.push_back(const_cast<double*>(input[ch].data()) + start);
        out.push_back(vstOut[ch].data() + start);
      }
      vst->Process64(in.data(), out.data(), 256);
    }
    EXPECT_LT(MaxDifference(clapOut, vstOut), 1e-6);
    EXPECT_GT(MaxDifference(clapOut, input), 1e-2);  // the settings did shape it
  }
}

// A change inside a block takes effect at its sample: one block with the
// event at frame F equals two blocks split at F with the change between them
// (to the noise floor each instance seeds).
TEST(ClapProcessing, AnEventInsideABlockTakesEffectAtItsSample) {
  const auto input = Noise(2, 512);
  // The second frame, one in the middle and the last. Splitting at 0 or at 512 would leave one of
  // the two calls without frames.
  for (const std::uint32_t at : {1u, 200u, 511u}) {
    SCOPED_TRACE(at);
    const std::vector<TClapParameterEvent> events = {{at, 4, 12.0}, {at, 26, -6.0}};
    TClapPlugin whole(Library(), kStereo);
    whole.Activate(kRate, 512);
    const auto wholeOut = RunBlocks(whole, input, 512, events);

    TClapPlugin split(Library(), kStereo);
    split.Activate(kRate, 512);
    std::vector<std::vector<double>> splitOut(2, std::vector<double>(512));
    const double* in[2] = {input[0].data(), input[1].data()};
    double* out[2] = {splitOut[0].data(), splitOut[1].data()};
    split.Process(in, out, at);
    const double* inRest[2] = {in[0] + at, in[1] + at};
    double* outRest[2] = {out[0] + at, out[1] + at};
    // Times are relative to the call, so the event at frame 200 of the whole block sits at frame 0
    // of the second part, which has the remaining 312 frames. The same instance handles both
    // parts, which carries the filters' history across the split.
    split.Process(inRest, outRest, 512 - at, {{0, 4, 12.0}, {0, 26, -6.0}});

    EXPECT_LT(MaxDifference(wholeOut, splitOut), 1e-6);
    // Unchanged before the event, changed from it on.
    TClapPlugin plain(Library(), kStereo);
    plain.Activate(kRate, 512);
    const auto plainOut = RunBlocks(plain, input, 512);
    for (std::uint32_t i = 0; i < 512; ++i) {
      const double difference = std::fabs(wholeOut[0][i] - plainOut[0][i]);
      // From the event on, only samples with some level are checked: where the plain output is
      // close to zero, a change of gain makes too small a difference to tell.
      if (i < at) {
        ASSERT_LT(difference, 1e-6) << i;
      } else if (std::fabs(plainOut[0][i]) > 1e-2) {
        ASSERT_GT(difference, 1e-4) << i;
      }
    }
  }
}

// reset forgets the signal: a narrow resonance rings on into a silent block
// without it, and after it the silent block carries the noise floor alone.
TEST(ClapProcessing, ResetSilencesTheFiltersHistory) {
  std::vector<std::vector<double>> sine(1, std::vector<double>(kFrames));
  // The sine sits at the band's centre frequency to excite the resonance. 4096 frames at 44100 Hz
  // are about 93 ms, or five and a half cycles.
  for (std::uint32_t i = 0; i < kFrames; ++i) sine[0][i] = 0.9 * std::sin(2 * M_PI * 60 * i / kRate);
  const std::vector<std::vector<double>> silence(1, std::vector<double>(512));
  // The run without a reset is the control: it proves there is ringing to remove, so the quiet
  // result of the second run means something.
  for (bool reset : {false, true}) {
    SCOPED_TRACE(reset);
    TClapPlugin plugin(Library(), kMono);
    // Band 1: on, Peak, 60 Hz, 0.1 octaves, +15 dB.
    for (const auto& [id, value] : {std::pair{1u, 1.0}, {5u, 5.0}, {2u, 60.0}, {3u, 0.1}, {4u, 15.0}})
      plugin.SetValue(id, value);
    plugin.Activate(kRate, 512);
    RunBlocks(plugin, sine, 512);
    if (reset) plugin.Reset();
    const auto out = RunBlocks(plugin, silence, 512);
    double loudest = 0;
    for (double v : out[0]) loudest = std::max(loudest, std::fabs(v));
    // The two limits lie 80 dB apart, so the noise floor can't be taken for ringing.
    if (reset)
      EXPECT_LT(loudest, 1e-6);
    else
      EXPECT_GT(loudest, 1e-2);
  }
}

// Where the host answers thread checks, a debug build stops at a main-thread
// call made elsewhere; a release build carries on.
TEST(ClapThreads, DebugBuildsStopAtACallOffItsThread) {
  TClapPlugin plugin(Library(), kMono);
  // The thread is joined at once, so the call never overlaps with others; the only thing wrong
  // about it is the thread it comes from.
  const auto offMain = [&plugin] { std::thread([&plugin] { plugin.SaveState(); }).join(); };
#if defined(NDEBUG)
  offMain();
#else
  // This style starts the test program afresh for the child process instead of continuing in a
  // plain fork, which suits a statement that starts threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(offMain(), "state save called off the main thread");
  // Without the host's thread check nothing is known, and nothing stops.
  TClapPlugin unchecked(Library(), kMono, {true, false, false});
  std::thread([&unchecked] { unchecked.SaveState(); }).join();
#endif
}

// Any value and id a host may send: the values stay in range and the output finite.
TEST(ClapProcessing, SurvivesHostileEvents) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  TClapPlugin plugin(Library(), kStereo);
  plugin.Activate(kRate, 256);
  // Eight ids with six values make 48 events at times 0, 7, 14 and so on, modulo 300. Six of them,
  // 259 to 294, lie past the 256-frame block, and the last five wrap round to 1 to 29, so the list
  // is out of time order too. Ids 27 and 0xFFFFFFFF don't exist.
  std::vector<TClapParameterEvent> events;
  for (std::uint32_t id : {0u, 2u, 3u, 4u, 5u, 26u, 27u, 0xFFFFFFFFu})
    for (double value : {nan, inf, -inf, 1e30, -1e30, 0.0})
      events.push_back({static_cast<std::uint32_t>(events.size() * 7 % 300), id, value});  // some past the block
  const auto output = RunBlocks(plugin, Noise(2, 256), 256, events);
  for (const auto& channel : output)
    for (double s : channel) ASSERT_TRUE(std::isfinite(s));
  // A stored NaN would fail here as well, since its comparisons with both limits are false.
  for (const TClapParameter& p : plugin.Parameters()) {
    EXPECT_GE(plugin.Value(p.Id), p.Min) << p.Name;
    EXPECT_LE(plugin.Value(p.Id), p.Max) << p.Name;
  }
}

TEST(ClapState, RoundTripsBetweenInstancesAndRefusesForeignBytes) {
  auto library = Library();
  TClapPlugin first(library, kStereo);
  const std::vector<std::pair<std::uint32_t, double>> settings = {{2, 321}, {4, -7.5}, {5, 12}, {6, 0}, {26, 4}};
  for (const auto& [id, value] : settings) first.SetValue(id, value);
  const std::vector<std::uint8_t> state = first.SaveState();

  TClapPlugin second(library, kStereo);
  second.LoadState(state);
  // All 27 values must match exactly, those left at their defaults included.
  for (std::uint32_t id = 0; id < 27; ++id) EXPECT_EQ(second.Value(id), first.Value(id)) << id;
  const auto input = Noise(2, 1024);
  first.Activate(kRate, 256);
  second.Activate(kRate, 256);
  // Equal values alone wouldn't show that the loaded state reaches the filters, so the sound is
  // compared too, to within the noise floor.
  EXPECT_LT(MaxDifference(RunBlocks(first, input, 256), RunBlocks(second, input, 256)), 1e-6);

  TClapPlugin third(library, kStereo);
  // Nothing at all, 40 bytes of filler, and a real state cut to 60 bytes, which begins correctly
  // and then ends early.
  for (const std::vector<std::uint8_t>& bytes : {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>(40, 0x55),
                                                 std::vector<std::uint8_t>(state.begin(), state.begin() + 60)}) {
    EXPECT_THROW(third.LoadState(bytes), EHostError);
    // A refused state must leave the plug-in as it was. The cut one would expose a load that
    // applies values before it has checked the whole.
    EXPECT_EQ(third.Value(2), third.Parameters()[2].Default);
  }
}

}  // namespace
}  // namespace kiv
