// The project's own plug-ins, driven from outside through the host library
// exactly as a DAW loads them. Each part runs only when its plug-in is built.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <set>
#include <string>

#include "kiv-host/hostlib/Kiv_HostArguments.h"
#include "kiv-host/hostlib/Kiv_HostAnalysis.h"
#include "kiv-host/hostlib/Kiv_HostParameters.h"
#include "kiv-host/hostlib/Kiv_HostProcessor.h"
#include "kiv-host/hostlib/Kiv_HostSignals.h"

namespace kiv {
namespace {

// Loads built plug-ins and checks their texts, parameters, gain and latency through the host
// library's calls. Noise makes the input, with the same samples in each channel; ProcessAudio
// streams it through the plug-in, and MeasureGainDb or AllFinite judges what comes out. The
// SorvelLite tests share a fixture that loads and opens a new instance for each test, so values
// one test sets do not reach the next. Its Set writes parameters from text and its GainsDb
// measures the response those values give, so Set has to come first.
TAudioData Noise(int Channels, std::size_t Frames) {
  TAudioData data;
  data.SampleRate = 44100;
  data.Channels.assign(static_cast<std::size_t>(Channels), GenerateNoise(Frames, 0.25));
  return data;
}

// Every text answer ends with its zero inside the limit hosts allot to it,
// for valid indexes and for indexes no host should send.
[[maybe_unused]] void ExpectBoundedTexts(TPlugin& Plugin) {
  struct TQuery {
    std::int32_t Opcode;
    std::size_t Limit;
  };
  const TQuery whole[] = {{effGetEffectName, kVstMaxEffectNameLen},
                          {effGetVendorString, kVstMaxVendorStrLen},
                          {effGetProductString, kVstMaxProductStrLen},
                          {effGetProgramName, kVstMaxProgNameLen}};
  for (const TQuery& q : whole) EXPECT_LE(Plugin.QueryText(q.Opcode).BytesWritten, q.Limit) << q.Opcode;
  const std::int32_t params = Plugin.NumParams(), programs = Plugin.NumPrograms();
  // The indexes straddle both ends: with 27 parameters they are -1, 0, 26, 27 and 100000. A
  // plug-in without parameters gets -1 and 0 twice, which does no harm.
  for (std::int32_t opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay})
    for (std::int32_t index : {-1, 0, params - 1, params, 100000})
      EXPECT_LE(Plugin.QueryText(opcode, index).BytesWritten, 32u) << opcode << " " << index;
  for (std::int32_t index : {-1, 0, programs - 1, programs, 100000})
    EXPECT_LE(Plugin.QueryText(effGetProgramNameIndexed, index).BytesWritten, std::size_t{kVstMaxProgNameLen}) << index;
}

#ifdef KIV_PLUGIN_KIV_TEST_PLUGIN
TEST(ProjectPlugins, TheTestPluginLoadsAndStreams) {
  auto plugin = TPlugin::Load(KIV_PLUGIN_KIV_TEST_PLUGIN);
  plugin->Open();
  EXPECT_EQ(plugin->Dispatch(effGetVstVersion), 2400);
  EXPECT_GE(plugin->Host().CountCalls(amVersion), 1u);
  ExpectBoundedTexts(*plugin);
  const TVSTEffect& effect = plugin->Effect();
  // A plug-in with no process entry at all is done here; ProcessAudio would have nothing to call.
  if (!effect.Process && !effect.Process32Replacing && !effect.Process64Replacing) return;
  const TAudioData output = ProcessAudio(*plugin, Noise(plugin->NumInputs(), 4096), {});
  for (const auto& channel : output.Channels) EXPECT_TRUE(AllFinite(channel));
}
#endif

#ifdef KIV_PLUGIN_SORVEL_LITE
class SorvelLite : public ::testing::Test {
 protected:
  void SetUp() override {
    FPlugin = TPlugin::Load(KIV_PLUGIN_SORVEL_LITE);
    FPlugin->Open();
  }
  // Drops the warning ApplyParameterAssignment returns; a test that checks clamping calls that
  // function itself.
  void Set(const char* Text) { ApplyParameterAssignment(*FPlugin, ParseParameterAssignment(Text)); }
  // Streams three seconds of mono noise, 132300 frames, through the given entry and returns one
  // gain in dB for each frequency of OctaveFrequencies, in the same order. The finite check is an
  // EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
  std::vector<double> GainsDb(TProcessEntry Entry) {
    const TAudioData input = Noise(1, 3 * 44100);
    TStreamOptions options;
    options.Entry = Entry;
    const TAudioData output = ProcessAudio(*FPlugin, input, options);
    EXPECT_TRUE(AllFinite(output.Channels[0]));
    return MeasureGainDb(input.Channels[0], output.Channels[0], 44100, OctaveFrequencies(44100));
  }
  std::unique_ptr<TPlugin> FPlugin;
};

TEST_F(SorvelLite, ShowsTheMonoRecordNamesAndTables) {
  const TVSTEffect& effect = FPlugin->Effect();
  EXPECT_EQ(effect.numInputs, 1);
  EXPECT_EQ(effect.numOutputs, 1);
  EXPECT_EQ(FPlugin->UniqueIdText(), "Zmb1");
  EXPECT_EQ(effect.Version, 1000);
  // Compares the whole word, so an extra flag fails as surely as a missing one.
  EXPECT_EQ(effect.EffectFlags,
            static_cast<std::int32_t>(KIV_VST_BIT(effFlagsHasEditor) | KIV_VST_BIT(effFlagsCanReplacing)));
  EXPECT_EQ(effect.IORatio, 1.0f);
  EXPECT_EQ(effect.InitialDelay, 1);
  EXPECT_EQ(FPlugin->EffectName(), "Sorvel Lite");
  EXPECT_EQ(FPlugin->VendorString(), "Kiv Project");
  EXPECT_EQ(FPlugin->ProductString(), "Kiv Filter Examples");
  // These two counts are ASSERTs because the loops below index by 27 and 4.
  ASSERT_EQ(FPlugin->NumParams(), 27);
  ASSERT_EQ(FPlugin->NumPrograms(), 4);
  for (int p = 0; p < 4; ++p) EXPECT_EQ(FPlugin->ProgramName(p), "Default");
  EXPECT_EQ(FPlugin->ParameterName(9), "2 Gain");
  EXPECT_EQ(ParameterCategory(*FPlugin, 9), "Band 2");
  std::set<std::string> names;
  for (int i = 0; i < 27; ++i) names.insert(FPlugin->ParameterName(i));
  EXPECT_EQ(names.size(), 27u);  // hosts key settings by name
  // The number may stand in the category, in the name or in both, and case does not matter: all
  // four spellings mean parameter 9.
  for (const char* name : {"Band 2/Gain=0", "2 Gain=0", "Band 2/2 Gain=0", "band 2/gain=0"})
    EXPECT_EQ(FindParameter(*FPlugin, ParseParameterAssignment(name)), 9) << name;
  EXPECT_THROW(FindParameter(*FPlugin, ParseParameterAssignment("Gain=0")), EHostError);  // five bands have one
  EXPECT_EQ(FPlugin->ParameterDisplay(5), "LoShelf");
  EXPECT_EQ(FPlugin->ParameterDisplay(22), "12");
  EXPECT_EQ(FPlugin->ParameterLabel(22), "kHz");
  // The category itself holds a slash, so the split between category and name cannot simply be the
  // first one.
  EXPECT_EQ(FindParameter(*FPlugin, ParseParameterAssignment("I/O/Output=0")), 26);
  ExpectBoundedTexts(*FPlugin);
}

TEST_F(SorvelLite, TakesTypeNamesAndClampsValuesOutsideTheRange) {
  // Frequencies are given in Hz but shown in kHz: 2.5e3 displays as 2.5, and 30000 is held at 20
  // with a warning.
  const struct {
    const char* Text;
    int Index;
    const char* Display;
    const char* Warning;  // a part of it, or empty for none
  } cases[] = {
      {"Band 3/Type=notch", 15, "Notch", ""},
      {"Band 3/Type=PEAK*", 15, "Peak*", ""},
      {"Band 3/Type=loshlf<", 15, "LoShlf<", ""},
      {"Band 2/Frequency=2.5e3", 7, "2.5", ""},
      {"Band 2/Frequency=30000", 7, "20", "set to 20 kHz"},
      {"Band 2/Gain=-20", 9, "-15", "set to -15 dB"},
      {"Band 2/Bandwidth=0.05", 8, "0.1", "set to 0.1"},
  };
  for (const auto& c : cases) {
    const std::string warning = ApplyParameterAssignment(*FPlugin, ParseParameterAssignment(c.Text));
    EXPECT_EQ(FPlugin->ParameterDisplay(c.Index), c.Display) << c.Text;
    // An empty Warning demands an empty answer; a find for it would succeed in any text.
    if (*c.Warning == '\0')
      EXPECT_EQ(warning, "") << c.Text;
    else
      EXPECT_NE(warning.find(c.Warning), std::string::npos) << c.Text << ": " << warning;
  }
  EXPECT_THROW(Set("Band 2/Frequency=abc"), EUsageError);
  // EXPECT_THROW cannot look at the message, so the exception is caught by hand, and ADD_FAILURE
  // covers the case that nothing is thrown.
  try {
    Set("Band 3/Type=Notchy");
    ADD_FAILURE();
  } catch (const EUsageError& error) {
    EXPECT_NE(std::string(error.what())
                  .find("one of: Bypass, Lopass, Hipass, LoShelf, HiShelf, Peak, Peak*, LoShlf>, "
                        "LoShlf<, HiShlf>, HiShlf<, Bandp., Notch, Allpass"),
              std::string::npos)
        << error.what();
  }
}

TEST_F(SorvelLite, FactoryProgramsAreFlatInBothPrecisions) {
  for (TProcessEntry entry : {TProcessEntry::Replacing32, TProcessEntry::Replacing64, TProcessEntry::Accumulating})
    for (double gain : GainsDb(entry)) EXPECT_NEAR(gain, 0.0, 0.3) << ProcessEntryName(entry);
}

TEST_F(SorvelLite, ABandSetInItsUnitsShapesTheResponse) {
  Set("Band 3/Frequency=1000");
  Set("Band 3/Gain=12");
  Set("Band 3/Bandwidth=1");
  Set("3 Type=5");          // "Peak", in the type's integer range
  Set("Band 1/Enabled=0");  // a switch without a reported category
  EXPECT_EQ(FPlugin->ParameterDisplay(15), "Peak");
  EXPECT_EQ(FPlugin->GetParameter(1), 0.0f);
  const std::vector<double> frequencies = OctaveFrequencies(44100);
  const std::vector<double> gains = GainsDb(TProcessEntry::Replacing64);
  for (std::size_t k = 0; k < frequencies.size(); ++k) {
    if (frequencies[k] == 1000.0) {
      EXPECT_NEAR(gains[k], 12.0, 1.0);
    }
    // Three octaves or more from the centre (1000 / 8 = 125, 1000 * 8 = 8000) the peak must have
    // faded to within 1 dB; the octaves between are not checked.
    if (frequencies[k] <= 125.0 || frequencies[k] >= 8000.0) {
      EXPECT_NEAR(gains[k], 0.0, 1.0) << frequencies[k];
    }
  }
}

TEST_F(SorvelLite, ProcessesABlockLongerThanTheBlockSizeWhole) {
  // 1024 frames will then arrive in one call, 16 times the 64 announced here.
  FPlugin->SetBlockSize(64);
  FPlugin->Resume();
  std::vector<float> input = [] {
    const auto noise = GenerateNoise(1024, 0.5);
    return std::vector<float>(noise.begin(), noise.end());
  }();
  // A sample the plug-in skips stays NaN and fails the finite check.
  std::vector<float> output(1024, NAN);
  float* ins[] = {input.data()};
  float* outs[] = {output.data()};
  FPlugin->Process32(ins, outs, 1024);
  for (std::size_t i = 0; i < output.size(); ++i) ASSERT_TRUE(std::isfinite(output[i])) << i;
  // Zeros are finite too, so this makes sure that a sample far past the first 64 carries signal.
  EXPECT_GT(std::fabs(output[1000]), 0.0f);
}

TEST_F(SorvelLite, HostileInputStaysFinite) {
  TAudioData input;
  input.SampleRate = 44100;
  std::vector<double> samples = GenerateSquare(8192, 44100, 100, 1.0);
  samples[100] = NAN;
  samples[200] = INFINITY;
  samples[300] = 1e-310;  // a denormal
  input.Channels = {samples};
  // Parameters are named by bare index here; 1 is Band 1's switch and 26 is I/O/Output.
  for (const char* text : {"0=1", "1=0", "4=1", "26=1"}) Set(text);
  TStreamOptions options;
  options.Entry = TProcessEntry::Replacing64;
  const TAudioData output = ProcessAudio(*FPlugin, input, options);
  // Samples 200 to 400 are exempt, so the infinity may pass through for a while but must be gone
  // by 401. The NaN at 100 gets no such allowance.
  for (std::size_t i = 0; i < 8192; ++i)
    if (i < 200 || i > 400) {
      ASSERT_TRUE(std::isfinite(output.Channels[0][i])) << i;
    }
}

// The reported latency is the delay an impulse shows at 1 kHz (the group
// delay), to within half a sample, at every rate.
TEST_F(SorvelLite, ReportsTheDelayAnImpulseShows) {
  for (double rate : {44100.0, 48000.0, 96000.0}) {
    SCOPED_TRACE(rate);
    constexpr std::size_t kFrames = 8192, kAt = 100;
    TAudioData input;
    input.SampleRate = rate;
    input.Channels.assign(1, std::vector<double>(kFrames, 0.0));
    input.Channels[0][kAt] = 0.25;
    const TAudioData output = ProcessAudio(*FPlugin, input, {});
    // Group delay at w: Re(sum n h[n] e^-iwn / sum h[n] e^-iwn).
    const double w = 2.0 * 3.14159265358979323846 * 1000.0 / rate;
    // Both sums scale with the impulse, so its height of 0.25 cancels in the ratio.
    std::complex<double> weighted, plain;
    for (std::size_t n = 0; n < kFrames; ++n) {
      const std::complex<double> term = output.Channels[0][n] * std::polar(1.0, -w * static_cast<double>(n));
      plain += term;
      weighted += static_cast<double>(n) * term;
    }
    // n counts from the start of the buffer, so the impulse's own position comes off: a centre at
    // 101 means a delay of 1.
    const double delay = (weighted / plain).real() - static_cast<double>(kAt);
    EXPECT_NEAR(delay, FPlugin->Effect().InitialDelay, 0.5);
    EXPECT_EQ(FPlugin->Effect().InitialDelay, 1);
  }
}

// Blocks of changing length, longer than announced, outputs that hold NaN
// until written, and every parameter automated from a second thread.
TEST_F(SorvelLite, WritesEverySampleFiniteUnderAHostileHost) {
  TStreamOptions options;
  options.BlockSize = 2048;
  options.AnnouncedBlockSize = 256;
  options.VaryBlocks = true;
  options.Poison = true;
  for (int i = 0; i < 27; ++i) options.Automate.push_back(i);
  const TAudioData output = ProcessAudio(*FPlugin, Noise(1, 3 * 44100), options);
  EXPECT_TRUE(AllFinite(output.Channels[0]));
}
#endif

#ifdef KIV_PLUGIN_SORVEL_LITE_STEREO
TEST(SorvelLiteStereo, ShowsTheStereoRecordAndProcessesBothChannels) {
  auto plugin = TPlugin::Load(KIV_PLUGIN_SORVEL_LITE_STEREO);
  plugin->Open();
  EXPECT_EQ(plugin->NumInputs(), 2);
  EXPECT_EQ(plugin->NumOutputs(), 2);
  EXPECT_EQ(plugin->UniqueIdText(), "Zmbt");
  EXPECT_EQ(plugin->EffectName(), "Sorvel Lite Stereo");
  TAudioData input = Noise(2, 44100);
  // Noise gave both channels the same samples; different ones on the second let a swap or a leak
  // between the channels show in the gains.
  input.Channels[1] = GenerateNoise(44100, 0.25, 99);
  const TAudioData output = ProcessAudio(*plugin, input, {});
  for (int c = 0; c < 2; ++c)
    for (double gain : MeasureGainDb(input.Channels[c], output.Channels[c], 44100, {250.0, 4000.0}))
      EXPECT_NEAR(gain, 0.0, 0.3) << c;
}
#endif

}  // namespace
}  // namespace kiv
