// Loading plug-ins and answering them as a DAW would, against fixture
// plug-ins written here against the raw record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "kiv-host/hostlib/Kiv_HostArguments.h"
#include "kiv-host/hostlib/Kiv_HostInfo.h"
#include "kiv-host/hostlib/Kiv_HostParameters.h"
#include "kiv-host/hostlib/Kiv_HostPlugin.h"

namespace kiv {
namespace {

// Runs the host library's loading, text queries, callback answers and parameter assignments
// against small fixture plug-ins. A refusal reaches the tests as an EHostError, and LoadError
// turns it into its message, with an empty string when the load succeeds. Tests that need a
// plug-in load their own, so settings do not carry over between tests, while the table rows inside
// one test do share it. An assignment text goes through ParseParameterAssignment to
// ApplyParameterAssignment, which returns a warning, empty if there is none, or throws.
std::string LoadError(const std::string& Path) {
  try {
    // The loaded plug-in is not kept; only whether this throws matters.
    TPlugin::Load(Path);
  } catch (const EHostError& error) {
    return error.what();
  }
  return "";
}

TEST(HostPlugin, RefusesWhatIsNotAUsableRecord) {
  struct TCase {
    std::string Path;
    const char* Message;
  };
  // The first two paths are no loadable library at all; the other three name fixtures that are
  // refused for the record they hand back.
  const TCase cases[] = {
      {"/no/such/plugin.so", "cannot load"},
      {KIV_TEST_DATA_DIR "/pngsuite/basn0g01.png", "cannot load"},
      {KIV_FIXTURE_NULL_RECORD, "returned no effect"},
      {KIV_FIXTURE_BAD_MAGIC, "wrong magic"},
      {KIV_FIXTURE_ABSURD_COUNTS, "impossible counts"},
  };
  for (const TCase& c : cases) {
    const std::string message = LoadError(c.Path);
    // A load that wrongly succeeds gives "", in which no message is found, so it fails here too.
    EXPECT_NE(message.find(c.Message), std::string::npos) << c.Path << ": " << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  }
}

TEST(HostPlugin, FindsAPluginByNameWhereHostsLook) {
  namespace fs = std::filesystem;
  // The process ID keeps test processes that run at the same time out of each other's folders.
  const fs::path root = fs::temp_directory_path() / ("kiv-host-vst-" + std::to_string(::getpid()));
  // The search has to get past a folder without plug-ins and go down into a subfolder to find the
  // fixture.
  fs::create_directories(root / "empty");
  fs::create_directories(root / "vendor");
  fs::copy_file(KIV_FIXTURE_GOOD, root / "vendor" / "fixture.so");
  // The first entry does not exist, so a missing folder must not end the search.
  const std::string path = ("/nonexistent:" + root.string());
  ::setenv("VST_PATH", path.c_str(), 1);
  EXPECT_EQ(ResolvePluginPath("fixture"), (root / "vendor" / "fixture.so").string());
  EXPECT_EQ(ResolvePluginPath("fixture.so"), (root / "vendor" / "fixture.so").string());
  // The path that was found must also load, not just look right.
  EXPECT_EQ(TPlugin::Load(ResolvePluginPath("fixture"))->EffectName(), "Host Fixture");
  EXPECT_EQ(ResolvePluginPath("./fixture"), "./fixture");  // a path is never searched
  // A name found nowhere names the folders searched and what comes closest.
  const struct {
    // One name is a letter short, one has two letters swapped and keeps its suffix, and one
    // resembles nothing. The hint gives the name without ".so" in both close cases.
    const char* Name;
    const char* Hint;
  } missing[] = {{"Fixtur", "the closest: fixture"},
                 {"fixtrue.so", "the closest: fixture"},
                 {"no-such-plugin", "none there comes close"}};
  for (const auto& c : missing) {
    try {
      ResolvePluginPath(c.Name);
      ADD_FAILURE() << c.Name;
    } catch (const EHostError& error) {
      const std::string message = error.what();
      // The message repeats the name as typed and lists the searched folders. /usr/lib/vst is not
      // in the VST_PATH set above, so the variable adds to the standard folders and does not
      // replace them.
      for (const std::string& part : {std::string("no plug-in '") + c.Name + "'", root.string(),
                                      std::string("/usr/lib/vst"), std::string(c.Hint)})
        EXPECT_NE(message.find(part), std::string::npos) << part << " in " << message;
    }
  }
  ::unsetenv("VST_PATH");
  // The variable and the folder outlive the test unless they are undone here.
  fs::remove_all(root);
}

TEST(HostPlugin, ReadsTheRecordAndTheTexts) {
  auto plugin = TPlugin::Load(KIV_FIXTURE_GOOD);
  plugin->Open();
  EXPECT_EQ(plugin->UniqueIdText(), "KhFx");
  EXPECT_EQ(plugin->NumInputs(), 2);
  EXPECT_EQ(plugin->EffectName(), "Host Fixture");
  EXPECT_EQ(plugin->VendorString(), "Kiv Tests");
  EXPECT_EQ(plugin->ParameterName(1), "Width");
  // Parameter 0 displays twice its value, so "1.00" means it holds 0.5 after loading.
  EXPECT_EQ(plugin->ParameterDisplay(0), "1.00");
  EXPECT_EQ(plugin->ProgramName(1), "Loud");
  EXPECT_EQ(ParameterCategory(*plugin, 1), "Space");
  // The text must match as a whole, so a further flag in the record would fail this.
  EXPECT_EQ(EffectFlagNames(plugin->Effect().EffectFlags), "CanReplacing CanDoubleReplacing");
  EXPECT_TRUE(plugin->HasFlag(effFlagsCanReplacing));
}

TEST(HostPlugin, KeepsOnlyWhatAPluginWroteWhenItsTextHasNoZero) {
  auto plugin = TPlugin::Load(KIV_FIXTURE_LONG_TEXT);
  const TTextAnswer answer = plugin->QueryText(effGetEffectName);
  // Without a closing zero the length can only come from how far the plug-in wrote: 300
  // characters, no more and no less.
  EXPECT_EQ(answer.Text, std::string(300, 'x'));
  EXPECT_EQ(answer.BytesWritten, 300u);
  // The count belongs to one query; the 300 bytes of the name must not linger in it.
  EXPECT_LE(plugin->QueryText(effGetVendorString).BytesWritten, std::size_t{kVstMaxProgNameLen});
}

TEST(HostPlugin, AnswersTheCallbackLikeADaw) {
  THostSettings settings;
  settings.SampleRate = 48000;
  settings.BlockSize = 256;
  THostCallback host(settings);
  // One input and two outputs make index 1 unconnected as an input but connected as an output. The
  // Value column of amPinConnected picks the side: 0 for inputs, 1 for outputs.
  host.SetPinCounts(1, 2);
  char buffer[kVstMaxVendorStrLen];
  char canDo[] = "sendVstEvents";
  // Begins with a supported text, so comparing only the start would wrongly answer 1.
  char cannot[] = "sendVstEvents but longer";
  struct TCase {
    std::int32_t Opcode;
    std::int32_t Index;
    TVstIntPtr Value;
    void* Ptr;
    TVstIntPtr Answer;
  };
  const TCase cases[] = {
      {amVersion, 0, 0, nullptr, 2400},
      {amGetSampleRate, 0, 0, nullptr, 48000},
      {amGetBlockSize, 0, 0, nullptr, 256},
      {amPinConnected, 0, 0, nullptr, 0},  // input 0 is connected (0 means yes)
      {amPinConnected, 1, 0, nullptr, 1},
      {amPinConnected, 1, 1, nullptr, 0},  // output 1
      {amCanDo, 0, 0, canDo, 1},
      {amCanDo, 0, 0, cannot, 0},
      {amCanDo, 0, 0, nullptr, 0},
      {amGetVendorString, 0, 0, buffer, 1},
      {amGetCurrentProcessLevel, 0, 0, nullptr, 1},
      {amWantMidi, 0, 1, nullptr, 1},
      {12345, 0, 0, nullptr, 0},
      {-1, 0, 0, nullptr, 0},
  };
  for (const TCase& c : cases) EXPECT_EQ(host.Answer(c.Opcode, c.Index, c.Value, c.Ptr, 0.0f), c.Answer) << c.Opcode;
  EXPECT_STREQ(buffer, "Kiv Project");
  EXPECT_TRUE(host.WantsMidi());

  // The callback returns the address of the time record in its integer result, hence the cast.
  const auto* time = reinterpret_cast<const TVstTimeInfo*>(host.Answer(amGetTime, 0, 0, nullptr, 0.0f));
  ASSERT_NE(time, nullptr);
  EXPECT_EQ(time->SampleRate, 48000.0);
  EXPECT_EQ(time->Tempo, 120.0);

  const auto calls = host.Calls();
  // Unknown opcodes are logged as well: 14 rows and the amGetTime call make 15.
  ASSERT_EQ(calls.size(), std::size(cases) + 1);
  // Row 6, counted from 0, is the first amCanDo; the log must stay in call order for this to hold.
  EXPECT_EQ(calls[6].Text, "sendVstEvents");
  EXPECT_EQ(host.CountCalls(amPinConnected), 3u);
}

TEST(HostPlugin, SetsParametersByIndexOrByName) {
  auto plugin = TPlugin::Load(KIV_FIXTURE_GOOD);
  plugin->Open();
  // Gain 0..2 parses texts (display: twice the value); Width answers texts
  // and ignores them; Mode is stepped 0..4 (display: the normalised value);
  // Active is a switch without a category of its own.
  const struct {
    const char* Text;
    int Index;
    float Value;
    const char* Warning;  // a part of it, or empty for none
  } cases[] = {
      {"1=0.75", 1, 0.75f, ""},
      {"1=1.5", 1, 1.0f, "lies outside 0..1; set to 1"},
      {"Level/Gain=1.5", 0, 0.75f, ""},  // through the text opcode
      {"Level/Gain=5E-1", 0, 0.25f, ""},
      {"Level/Gain=1e0", 0, 0.5f, ""},  // a lower-case exponent reaches the plug-in as upper case
      {"Level/Gain=3", 0, 1.0f, "Level/Gain=3 lies outside the parameter's range; set to 2.00 x"},
      {"Width=25", 1, 0.25f, ""},  // the value Width holds already (in %): it shows it
      {"Mode=3", 2, 0.75f, ""},    // within its integer range 0..4
      {"Mode=9", 2, 1.0f, "lies outside 0..4; set to 4"},
      {"Motion/Active=0", 3, 0.0f, ""},  // counts in the next parameter's category
      {"Active=1", 3, 1.0f, ""},         // a switch: 0 or 1, not 0..100
  };
  // The rows share one plug-in and run in order, each starting from the values the last one left.
  for (const auto& c : cases) {
    // The row "1=1.5" left Width at 1. Width ignores texts, so "Width=25" can only be accepted if
    // it already shows 25.
    if (std::string(c.Text) == "Width=25") plugin->SetParameter(1, 0.25f);
    const std::string warning = ApplyParameterAssignment(*plugin, ParseParameterAssignment(c.Text));
    // Exact comparison works because the expected values are multiples of a quarter, which a float
    // holds exactly. For example, Mode=3 in 0..4 gives 3/4 = 0.75.
    EXPECT_EQ(plugin->GetParameter(c.Index), c.Value) << c.Text;
    if (*c.Warning == '\0')
      EXPECT_EQ(warning, "") << c.Text;
    else
      EXPECT_NE(warning.find(c.Warning), std::string::npos) << c.Text << ": " << warning;
  }
  // A text that is no number must be a state's; a failed one changes nothing.
  plugin->SetParameter(2, 0.25f);
  // Mode has five steps, so its message can list every state; Gain is continuous and only asks for
  // a number.
  const struct {
    const char* Text;
    const char* Says;
  } usage[] = {{"Mode=two", "takes a number or one of: 0.00, 0.25, 0.50, 0.75, 1.00, not 'two'"},
               {"Gain=abc", "parameter 'Gain' takes a number, not 'abc'"}};
  for (const auto& c : usage) {
    try {
      ApplyParameterAssignment(*plugin, ParseParameterAssignment(c.Text));
      ADD_FAILURE() << c.Text;
    } catch (const EUsageError& error) {
      EXPECT_NE(std::string(error.what()).find(c.Says), std::string::npos) << error.what();
    }
  }
  EXPECT_EQ(plugin->GetParameter(2), 0.25f);
  // In turn: Gain under the wrong category, Active under the wrong category, an unknown name, an
  // unusable index, and a text Width ignores while it still shows 25.
  for (const char* text : {"Space/Gain=1", "Level/Active=1", "Volume=1", "7=0.5", "Width=50"})
    EXPECT_THROW(ApplyParameterAssignment(*plugin, ParseParameterAssignment(text)), EHostError) << text;
}

}  // namespace
}  // namespace kiv
