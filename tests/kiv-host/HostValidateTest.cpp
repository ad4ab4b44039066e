// "kiv-host validate" against test plug-ins that each break one rule: every
// check catches its fault, a crash or a hang costs only its own check, and a
// plug-in that does not load fails loading and skips the rest.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "CommandRun.h"
#include "XvfbServer.h"

namespace {

using kiv::test::RunCommand;
using kiv::test::TRun;

// kiv-host validate with Arguments, with no display or on the test process's
// private X server.
TRun Validate(const std::string& Arguments, bool Display = false) {
  // Standard error is dropped, so the tests can only match what validate prints to standard
  // output.
  const std::string validate = std::string(KIV_HOST_EXE) + " validate " + Arguments + " 2>/dev/null";
  // Removing an inherited DISPLAY makes the result the same on a desktop as on a machine without
  // one.
  if (!Display) return RunCommand("env -u DISPLAY " + validate);
  // The shared display name is empty when there is no server, so tests that pass true check
  // HasXvfb first.
  return RunCommand("env DISPLAY=" + kiv::test::TXvfbServer::Shared() + " " + validate);
}

bool HasXvfb() { return !kiv::test::TXvfbServer::Shared().empty(); }

// The result column of Check in the summary table.
std::string ResultOf(const TRun& Run, const std::string& Check) {
  // The last header is taken, because text printed above the summary could look the same.
  const auto table = Run.Out.rfind("check       result");
  // The newline before and the space after tie the match to a whole name in the first column.
  // Starting from the header keeps earlier lines about the same check out of it.
  const auto at = Run.Out.find('\n' + Check + ' ', table);
  if (table == std::string::npos || at == std::string::npos) return "missing";
  // The match sits on the newline before the row, hence the + 1. If no newline follows, the count
  // is still huge and substr stops at the end of the text.
  std::string row = Run.Out.substr(at + 1, Run.Out.find('\n', at + 1) - at - 1);
  // A row such as "loading     pass ..." loses its name, then the padding, and is cut at the next
  // space, leaving "pass".
  row.erase(0, Check.size());
  row.erase(0, row.find_first_not_of(' '));
  return row.substr(0, row.find(' '));
}

TEST(HostValidate, WellBehavedPluginPassesEveryCheck) {
  const TRun run = Validate(std::string(KIV_VALIDATE_NONE) + " --strictness 2");
  EXPECT_EQ(run.Status, 0) << run.Out;
  for (const char* check : {"loading", "dispatcher", "parameters", "programs", "processing", "threads", "allocation"})
    EXPECT_EQ(ResultOf(run, check), "pass") << check << "\n" << run.Out;
  // Validate takes the display away by default, so this check cannot run. The status of 0 above
  // shows that a skipped check does not fail the run.
  EXPECT_EQ(ResultOf(run, "editor"), "skip");
  EXPECT_NE(run.Out.find("editor: skip: no display ($DISPLAY is not set; run under xvfb-run to check the editor)"),
            std::string::npos)
      << run.Out;
}

// One faulty plug-in, the check that has to catch it, and the words that prove it was caught for
// the right reason.
struct TFault {
  const char* Plugin;
  const char* Check;
  const char* Seen;  // part of the failure line
};

// GoogleTest finds this by the type's namespace, so it must stay beside TFault. Without it,
// parameters would print as raw bytes holding pointers, which can differ from run to run.
void PrintTo(const TFault& Fault, std::ostream* Out) { *Out << Fault.Check; }

class HostValidateFault : public ::testing::TestWithParam<TFault> {};

TEST_P(HostValidateFault, ItsCheckFailsNamingWhatItSaw) {
  const TFault& fault = GetParam();
  // Only the named check is asked for, so a failure elsewhere cannot stand in for the expected
  // one.
  const TRun run = Validate(std::string(fault.Plugin) + " --only " + fault.Check);
  // 1 means a check failed; wrong options give 2 and a clean run 0.
  EXPECT_EQ(run.Status, 1) << run.Out;
  EXPECT_EQ(ResultOf(run, fault.Check), "FAIL") << run.Out;
  // The failure must show both in the summary table and on a line of its own, and that output must
  // also say what was seen.
  EXPECT_NE(run.Out.find(std::string(fault.Check) + ": FAIL: "), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find(fault.Seen), std::string::npos) << run.Out;
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, HostValidateFault,
    ::testing::Values(
        TFault{KIV_VALIDATE_UNSTABLE_ID, "loading", "load cycle 2: expected unique ID 0x4B764679 as first read"},
        TFault{KIV_VALIDATE_SHARED_STATE, "loading", "2 instances at once: expected parameter 0 of instance 2 to stay"},
        TFault{KIV_VALIDATE_UNTERMINATED, "dispatcher",
               "effGetEffectName (45), index 0, a buffer at Ptr: expected a text ending with a zero within 64 bytes, "
               "saw 40 bytes without one"},
        TFault{KIV_VALIDATE_READ_BACK, "parameters", "parameter 0: expected 0.5 to read back within 0.001, saw 0.25"},
        TFault{KIV_VALIDATE_CHUNK, "programs", "bank chunk: expected parameter 1 restored as"},
        TFault{KIV_VALIDATE_SHORT_BLOCK, "processing", "expected every frame written, saw frame 4096 of output 0"},
        TFault{KIV_VALIDATE_OVERRUN, "processing", "block of 1: expected nothing written outside the 1 frames"},
        TFault{KIV_VALIDATE_DENORMAL, "processing",
               "silence after noise: expected it to cost no more than plain silence or noise"},
        TFault{KIV_VALIDATE_LATENCY, "processing",
               "expected the impulse response to peak at the reported initial delay of 0 frames, saw its peak at "
               "frame 32"},
        TFault{KIV_VALIDATE_TORN_WRITE, "threads", "expected finite output while another thread changes the settings"},
        TFault{KIV_VALIDATE_ALLOCATES, "allocation",
               "replacing 32-bit: expected no heap allocation in processing calls once the largest block was seen"}),
    [](const ::testing::TestParamInfo<TFault>& info) {
      // kiv_validate_NAME.so gives NAME.
      std::string name = std::filesystem::path(info.param.Plugin).stem().string();
      // "validate_" has 9 characters, so the name starts right after it. GoogleTest needs these
      // names to be unique and made of letters, digits and underscores, so a fixture listed twice
      // would need another naming rule.
      return name.substr(name.rfind("validate_") + 9);
    });

TEST(HostValidate, CrashOnANullPtrFailsOnlyItsCheckAndTheRunGoesOn) {
  const TRun run = Validate(std::string(KIV_VALIDATE_NULL_PTR) + " --skip threads");
  EXPECT_EQ(run.Status, 1) << run.Out;
  // The process dies by the signal, or under AddressSanitizer by its report.
  EXPECT_NE(run.Out.find("dispatcher: FAIL: effGetParamName (8): "), std::string::npos) << run.Out;
  // The arguments of the fatal call must be reported even though the process that made it is gone.
  EXPECT_NE(run.Out.find("while: index 0, value 0, null Ptr"), std::string::npos) << run.Out;
  // These checks use the same plug-in file that crashed the dispatcher check, so each pass shows
  // that the crash stayed contained. The skipped threads check is left out.
  for (const char* check : {"loading", "parameters", "programs", "processing", "allocation"})
    EXPECT_EQ(ResultOf(run, check), "pass") << check << "\n" << run.Out;
}

TEST(HostValidate, HangIsKilledAndTheRunGoesOn) {
  // A steady clock is not moved by changes to the system time.
  const auto start = std::chrono::steady_clock::now();
  // The limit of 4 seconds has to end the hanging check; the bound of 20 below leaves room for the
  // kill and for the second check.
  const TRun run = Validate(std::string(KIV_VALIDATE_HANG) + " --only dispatcher,parameters --timeout 4");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_EQ(run.Status, 1) << run.Out;
  EXPECT_NE(run.Out.find("dispatcher: FAIL: effGetTailSize (52): did not finish in time (killed)"), std::string::npos)
      << run.Out;
  // The second check must still give a result of its own after the first was killed.
  EXPECT_EQ(ResultOf(run, "parameters"), "pass") << run.Out;
}

// The checks that need a window system: the well-behaved fixture passes
// each, the faulty one fails it naming what it saw.
TEST(HostValidate, EditorChecksRunWhereADisplayIs) {
  // A machine without the server reports a skip, not a failure.
  if (!HasXvfb()) GTEST_SKIP() << "Xvfb is not installed";
  const struct {
    const char* Check;
    const char* Faulty;
    const char* Seen;
  } cases[] = {
      {"editor", KIV_VALIDATE_EDITOR_RECT,
       "editor: FAIL: editor cycle 1: expected a rectangle of the open editor, saw a rectangle of 0 by 0 pixels"},
      {"gestures", KIV_VALIDATE_UNBRACKETED,
       "gestures: FAIL: as itself: expected every begin-edit to end, none nested and no automation outside a "
       "gesture; saw automation of parameter 0 outside a gesture"},
  };
  // Each check runs twice: the good plug-in shows that it does not complain without cause, the
  // faulty one that it does complain.
  for (const auto& c : cases) {
    const TRun good = Validate(std::string(KIV_VALIDATE_NONE) + " --only " + c.Check, true);
    EXPECT_EQ(good.Status, 0) << good.Out;
    EXPECT_EQ(ResultOf(good, c.Check), "pass") << good.Out;
    const TRun bad = Validate(std::string(c.Faulty) + " --only " + c.Check, true);
    EXPECT_EQ(bad.Status, 1) << bad.Out;
    EXPECT_NE(bad.Out.find(c.Seen), std::string::npos) << bad.Out;
  }
}

TEST(HostValidate, PluginThatDoesNotLoadFailsLoadingAndSkipsTheRest) {
  // Plugin is a std::string because the command below is built with +, which two C strings do not
  // support.
  const struct {
    std::string Plugin;
    const char* Seen;
  } cases[] = {{"/nonexistent/plugin.so", "cannot load '/nonexistent/plugin.so'"},
               {KIV_VALIDATE_NO_ENTRY, "is not a VST 2.x plug-in (no VSTPluginMain or main)"},
               {KIV_FIXTURE_NULL_RECORD, "the plug-in entry returned no effect"},
               {KIV_FIXTURE_BAD_MAGIC, "the effect record has a wrong magic number"}};
  for (const auto& c : cases) {
    // Loading is not asked for, yet its failure must be reported, since it is the reason the
    // requested check is skipped.
    const TRun run = Validate(c.Plugin + " --only parameters");
    EXPECT_EQ(run.Status, 1) << run.Out;
    EXPECT_NE(run.Out.find("loading: FAIL: "), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find(c.Seen), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("parameters: skip: the plug-in does not load (see loading)"), std::string::npos) << run.Out;
  }
}

TEST(HostValidate, JsonFileHoldsEveryResult) {
  // The process ID keeps test processes running at the same time from writing the same file.
  const std::string path = testing::TempDir() + "validate-" + std::to_string(getpid()) + ".json";
  const TRun run = Validate(std::string(KIV_VALIDATE_READ_BACK) + " --only loading,parameters --json " + path);
  // The failing check sets the status, and the file must be written all the same.
  EXPECT_EQ(run.Status, 1);
  std::ifstream file(path);
  // The empty braces make the end-of-stream iterator, so the whole file is read. If it was never
  // written, the text is empty and the searches below fail.
  const std::string json((std::istreambuf_iterator<char>(file)), {});
  std::filesystem::remove(path);
  // The match includes quotes and spacing, so a change to the JSON layout, even a harmless one,
  // needs a change here.
  EXPECT_NE(json.find("{\"name\": \"loading\", \"result\": \"pass\""), std::string::npos) << json;
  EXPECT_NE(json.find("{\"name\": \"parameters\", \"result\": \"fail\""), std::string::npos) << json;
  // The match ends after the first entry, so more failures may follow it in the list.
  EXPECT_NE(json.find("\"failures\": [\"parameter 0: expected 0.5 to read back within 0.001, saw 0.25\""),
            std::string::npos)
      << json;
}

TEST(HostValidate, WrongOptionsAreUsageErrors) {
  // An unknown check, a strictness that is not accepted, and a list in which one wrong name beside
  // a right one is enough to refuse it.
  for (const char* options : {"--only nothing", "--strictness 11", "--skip loading,bogus"})
    EXPECT_EQ(Validate(std::string(KIV_VALIDATE_NONE) + " " + options).Status, 2) << options;
}

}  // namespace
