// kiv-host's info and process on the CLAP library, beside the VST 2.x build.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "kiv-host/hostlib/Kiv_HostAudioFile.h"
#include "kiv-host/hostlib/Kiv_HostSignals.h"

#include "../kiv-host/CommandRun.h"

namespace kiv {
namespace {

namespace fs = std::filesystem;

class ClapCommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name go into the folder name, so tests running at the same
    // time in separate processes don't overwrite or remove each other's files.
    FFolder = fs::temp_directory_path() / ("kiv-clap-cli-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(FFolder);
    TAudioData audio;
    audio.SampleRate = 48000;
    audio.Channels = {GenerateNoise(20000, 0.25)};
    // The mono file has to be written before the second channel is appended to the same audio
    // object.
    WriteAudioFile(Path("mono.wav"), audio, TSampleEncoding::Float);
    audio.Channels.push_back(GenerateNoise(20000, 0.25));
    WriteAudioFile(Path("stereo.wav"), audio, TSampleEncoding::Float);
  }
  void TearDown() override { fs::remove_all(FFolder); }

  std::string Path(const std::string& Name) const { return (FFolder / Name).string(); }
  static test::TRun Host(const std::string& Arguments) {
    // Standard error is folded into the captured text, so the searches below see both streams and
    // a failed run prints its error message.
    return test::RunCommand(std::string(KIV_HOST_EXE) + " " + Arguments + " 2>&1");
  }

  fs::path FFolder;
};

TEST_F(ClapCommandLine, InfoListsBothPluginsAndTheirParameters) {
  const test::TRun run = Host(std::string("info ") + KIV_CLAP_LIBRARY + " --set \"Band 2/Type=Notch\"");
  ASSERT_EQ(run.Status, 0) << run.Out;
  for (const char* text : {"plug-ins:     2", "com.kiv-project.sorvel-lite.mono", "com.kiv-project.sorvel-lite.stereo",
                           "audio-effect equalizer stereo", "latency:      1 samples", "parameters:   27",
                           "1 Frequency", "Band 5", "Notch"})
    EXPECT_NE(run.Out.find(text), std::string::npos) << text << "\n" << run.Out;
  // The status must be exactly 2, so a run that crashes or fails with another code doesn't count
  // as a refusal.
  for (const char* wrong : {" --set Loudness=3", " --program 1", " --in-place"})
    EXPECT_EQ(Host(std::string("info ") + KIV_CLAP_LIBRARY + wrong).Status, 2) << wrong;
}

TEST_F(ClapCommandLine, ValidatePassesTheLibraryWithItsOwnChecks) {
  const test::TRun run = Host(std::string("validate ") + KIV_CLAP_LIBRARY + " --strictness 3");
  EXPECT_EQ(run.Status, 0) << run.Out;
  // The five named checks make up the whole "5 passed": a check added, dropped or renamed shows up
  // here.
  for (const char* text :
       {"'Sorvel Lite Stereo' (com.kiv-project.sorvel-lite.stereo)", "loading     pass", "parameters  pass",
        "processing  pass", "state       pass", "threads     pass", "5 passed, 0 failed"})
    EXPECT_NE(run.Out.find(text), std::string::npos) << text << "\n" << run.Out;
  EXPECT_EQ(Host(std::string("validate ") + KIV_CLAP_LIBRARY + " --only editor").Status, 2);
}

// The same command line through both formats gives the same file.
TEST_F(ClapCommandLine, ProcessMatchesTheVstBuild) {
  // 20000 frames don't divide by 300: 66 blocks make 19800 and leave 200 over, so the end of the
  // file is covered too.
  const std::string settings =
      " --block 300 --set \"Band 2/Gain=6\" --set \"Band 3/Type=Notch\" --set \"Band 1/Frequency=1000\" --set "
      "Output=-2";
  // The entry changes along with the channel count, so two runs cover both layouts and both
  // entries.
  const struct {
    const char* File;
    const char* Vst;
    const char* Entry;
  } cases[] = {{"mono.wav", KIV_VST_MONO, "32"}, {"stereo.wav", KIV_VST_STEREO, "64"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    const std::string entry = std::string(" --entry ") + c.Entry;
    const test::TRun clap = Host(std::string("process ") + KIV_CLAP_LIBRARY + " " + Path(c.File) + " " +
                                 Path("clap.wav") + settings + entry);
    ASSERT_EQ(clap.Status, 0) << clap.Out;
    const test::TRun vst =
        Host(std::string("process ") + c.Vst + " " + Path(c.File) + " " + Path("vst.wav") + settings + entry);
    ASSERT_EQ(vst.Status, 0) << vst.Out;
    // The outputs are compared within a tolerance, not bit for bit, because each plug-in instance
    // seeds its own noise floor.
    const test::TRun compare = Host("compare " + Path("clap.wav") + " " + Path("vst.wav") + " --tolerance 1e-6");
    EXPECT_EQ(compare.Status, 0) << compare.Out;
    // The output must differ from its own input even at a thousand times the tolerance; otherwise
    // two builds that both ignored the settings would pass.
    EXPECT_NE(Host("compare " + Path("clap.wav") + " " + Path(c.File) + " --tolerance 1e-3").Status, 0);
  }
}

}  // namespace
}  // namespace kiv
