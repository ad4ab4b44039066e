// kiv-host as a user runs it: exit statuses, messages, and no output file
// after any failure.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "CommandRun.h"
#include "kiv-host/hostlib/Kiv_HostAudioFile.h"
#include "kiv-host/hostlib/Kiv_HostSignals.h"

namespace kiv {
namespace {

namespace fs = std::filesystem;

using test::TRun;

// Gives each test its own folder with a mono file, a three-channel file and one that is not audio.
// Tests run the real executable through the shell and judge it by exit status, output text and the
// files left in that folder.
class HostCommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    FFolder = fs::temp_directory_path() / ("kiv-host-cli-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(FFolder);
    TAudioData mono;
    mono.SampleRate = 44100;
    mono.Channels = {GenerateNoise(5000, 0.25)};
    WriteAudioFile(Path("mono.wav"), mono, TSampleEncoding::Float);
    // The new places are filled with copies of the first channel, so all three are equal. Three
    // channels are more than the fixture plug-in's two inputs.
    mono.Channels.resize(3, mono.Channels[0]);
    WriteAudioFile(Path("three.wav"), mono, TSampleEncoding::Pcm16);
    std::ofstream(Path("corrupt.wav")) << "RIFF\x24\x00\x00\x00WAVEfmt garbage garbage";
  }
  void TearDown() override { fs::remove_all(FFolder); }

  std::string Path(const std::string& name) const { return (FFolder / name).string(); }
  bool Exists(const std::string& name) const { return fs::exists(FFolder / name); }
  // Counts all entries, temporary files and folders included, so it reveals leftovers whatever
  // their names.
  std::size_t FileCount() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(FFolder), {})); }

  // Runs kiv-host with Arguments, or Command as given when it is not empty.
  TRun Run(const std::string& arguments, const std::string& command0 = "") const {
    // RunCommand's pipe carries only stdout, so stderr takes a detour through a file in the test
    // folder.
    const std::string errors = Path("stderr.txt");
    // The shell parses this text, which is why callers quote arguments with spaces, such as
    // '150:90 3c 64'. The redirection goes last and covers a command passed in whole as well.
    const std::string command =
        (command0.empty() ? std::string(KIV_HOST_EXE) + " " + arguments : command0) + " 2>" + errors;
    TRun run = test::RunCommand(command);
    std::ifstream in(errors);
    run.Errors.assign(std::istreambuf_iterator<char>(in), {});
    // Removed before returning, so that FileCount sees only what the tool itself left behind.
    fs::remove(errors);
    return run;
  }

  fs::path FFolder;
};

const std::string kGood = KIV_FIXTURE_GOOD;

TEST_F(HostCommandLine, InfoPrintsTheRecordParametersAndPrograms) {
  const TRun run = Run("info " + kGood);
  EXPECT_EQ(run.Status, 0) << run.Errors;
  // One sample from each part of the listing: the record, the parameters and the programs. The
  // spacing after "inputs:" belongs to the match.
  for (const char* text : {"Host Fixture", "KhFx", "inputs:       2", "replacing 64-bit", "Gain", "Space", "Loud"})
    EXPECT_NE(run.Out.find(text), std::string::npos) << text << "\n" << run.Out;
}

TEST_F(HostCommandLine, ProcessWritesTheFileThroughEitherPrecision) {
  const TAudioData input = ReadAudioFile(Path("mono.wav"));
  // The same run goes through the 32-bit, the 64-bit and the accumulating entry and must give the
  // same result. With 5000 frames and a block of 333, 15 full blocks cover 4995 frames and the
  // last block holds only 5. Doubling noise of at most 0.25 stays below full scale, so nothing
  // clips.
  for (const char* entry : {"32", "64", "acc"}) {
    const TRun run = Run("process " + kGood + " " + Path("mono.wav") + " " + Path("out.flac") +
                         " --set Level/Gain=2 --block 333 --entry " + entry);
    ASSERT_EQ(run.Status, 0) << run.Errors;
    const TAudioData output = ReadAudioFile(Path("out.flac"));
    ASSERT_EQ(output.ChannelCount(), 2);  // the mono file feeds both inputs
    ASSERT_EQ(output.FrameCount(), input.FrameCount());
    // The second channel is compared, since it proves that the mono input reached the plug-in's
    // second input too. Every 97th frame is enough to touch all the full blocks.
    for (std::size_t i = 0; i < input.FrameCount(); i += 97)
      ASSERT_NEAR(output.Channels[1][i], 2 * input.Channels[0][i], 1e-4) << entry << " " << i;
  }
  const TRun tail = Run("process " + kGood + " " + Path("mono.wav") + " " + Path("tail.wav") + " --tail 0.1");
  ASSERT_EQ(tail.Status, 0) << tail.Errors;
  const TAudioData output = ReadAudioFile(Path("tail.wav"));
  // A tail of 0.1 seconds at 44100 Hz adds 4410 frames. They are fed with silence, so the last
  // sample must be exactly 0.
  ASSERT_EQ(output.FrameCount(), input.FrameCount() + 4410);
  EXPECT_EQ(output.Channels[0].back(), 0.0);
}

TEST_F(HostCommandLine, FailuresExitNonZeroInOneLineAndLeaveNoOutput) {
  struct TCase {
    std::string Arguments;
    int Status;
  };
  const std::string out = " " + Path("out.wav");
  // Status 2 goes with a refused command line, including an event placed past the end of the
  // stream; 1 goes with a file, plug-in, program or parameter that fails in use. Frames count from
  // 0, so 5000 is already one past a 5000-frame file. A tail of 0.01 seconds adds 441 frames,
  // which ends the stream at 5441, still short of 6000.
  const TCase cases[] = {
      {"process " + kGood + " " + Path("missing.wav") + out, 1},
      {"process " + kGood + " " + Path("corrupt.wav") + out, 1},
      {"process " + kGood + " " + Path("three.wav") + out, 1},
      {"process " + kGood + " " + Path("mono.wav") + out + " --set Volume=1", 1},
      {"process " + kGood + " " + Path("mono.wav") + out + " --set 9=0.5", 1},
      {"process " + kGood + " " + Path("mono.wav") + out + " --program 5", 1},
      {"process " + kGood + " " + Path("mono.wav") + " " + Path("out.mp3"), 1},
      {"process /no/such/plugin.so " + Path("mono.wav") + out, 1},
      {"process " + std::string(KIV_FIXTURE_BAD_MAGIC) + " " + Path("mono.wav") + out, 1},
      {"process " + kGood + " " + Path("mono.wav") + out + " --block 0", 2},
      {"process " + kGood + " " + Path("mono.wav") + out + " --entry 16", 2},
      {"process " + kGood + " " + Path("mono.wav"), 2},
      // Events the stream never reaches (mono.wav has 5000 frames).
      {"process " + kGood + " " + Path("mono.wav") + out + " --midi '5000:90 3c 64'", 2},
      {"process " + kGood + " " + Path("mono.wav") + out + " --sysex '6000:F0 7E F7' --tail 0.01", 2},
      {"process " + kGood + " " + Path("mono.wav") + out + " --sysex '0:F0 7E'", 2},
      {"run " + kGood + " --frames 100 --midi '100:90 3c 64'", 2},
      {"run " + kGood + " --frames 100 --sysex '1000:F0 7E 7F 06 01 F7'", 2},
      {"edit " + kGood + " --signal sine", 1},  // no editor
      {"edit " + kGood + " --input " + Path("mono.wav") + " --signal sine", 2},
      {"edit " + kGood + " --input " + Path("missing.wav"), 1},
      {"info", 2},
      {"frobnicate", 2},
      {"", 2},
  };
  // Taken after SetUp has written its files. An unchanged count after each case means that neither
  // an output nor a temporary file was left.
  const std::size_t before = FileCount();
  for (const TCase& c : cases) {
    const TRun run = Run(c.Arguments);
    EXPECT_EQ(run.Status, c.Status) << c.Arguments << "\n" << run.Errors;
    EXPECT_EQ(FileCount(), before) << c.Arguments;
    EXPECT_FALSE(run.Errors.empty()) << c.Arguments;
    if (c.Arguments.empty()) continue;  // the bare command prints its usage
    // One newline means one line of message, complete with its ending.
    EXPECT_EQ(std::count(run.Errors.begin(), run.Errors.end(), '\n'), 1) << run.Errors;
  }
}

#ifdef KIV_PLUGIN_SORVEL_LITE
TEST_F(HostCommandLine, EditWithoutADisplayFailsInOneLine) {
  // env removes DISPLAY for this one process only, so the test gives the same answer on a desktop
  // and on a machine without a display. The first argument is unused when a whole command is
  // given.
  const TRun run = Run("", "env -u DISPLAY " + std::string(KIV_HOST_EXE) + " edit " + KIV_PLUGIN_SORVEL_LITE);
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Errors, "kiv-host: cannot open the X display (is DISPLAY set?)\n");
}
#endif

TEST_F(HostCommandLine, ShowsProgressForALongFileOnATerminalOnly) {
  // script is an external tool, so its absence skips the test rather than failing it.
  if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no 'script' to make a terminal";
  TAudioData minute;
  minute.SampleRate = 8000;
  // Forty seconds at 8000 Hz are 320000 frames, enough for progress to be shown.
  minute.Channels = {std::vector<double>(8000 * 40, 0.1)};
  WriteAudioFile(Path("long.wav"), minute, TSampleEncoding::Pcm16);
  const std::string process = "process " + kGood + " " + Path("long.wav") + " " + Path("out.wav");
  // script(1) runs the tool on a pseudo-terminal and copies what it shows.
  const TRun terminal = Run("", "script -qec '" + std::string(KIV_HOST_EXE) + " " + process + "' /dev/null");
  // The pseudo-terminal carries both of the tool's streams, and script copies it to its own
  // stdout. The progress text therefore arrives in Out, even if the tool wrote it to stderr.
  EXPECT_NE(terminal.Out.find("processing 100%"), std::string::npos) << terminal.Out;
  // Here Run sends stderr to a file and stdout to a pipe, so neither is a terminal and progress
  // has to stay silent.
  const TRun piped = Run(process);
  EXPECT_EQ(piped.Status, 0);
  EXPECT_EQ(piped.Errors.find("processing"), std::string::npos) << piped.Errors;
}

TEST_F(HostCommandLine, RunStreamsGeneratedAudioAndMidi) {
  // Event frames count from the start of the stream, but the plug-in gets them relative to its
  // block. With blocks of 100, frame 150 is offset 50 in the second block, and frame 999 is offset
  // 99 in the tenth and last. The lines checked below show the events that came back with those
  // offsets.
  const TRun run = Run("run " + kGood + " --signal sine --frames 1000 --block 100 --entry 64 --midi '150:90 3c 64'" +
                       " --sysex '999:F0 7E 7F 06 01 F7' --out " + Path("stream.wav"));
  ASSERT_EQ(run.Status, 0) << run.Errors;
  EXPECT_NE(run.Out.find("output 1: peak 0.499997"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("event from plug-in: type 1 at 50, data 90 3C 64"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("event from plug-in: type 6 at 99, sysex F0 7E 7F 06 01 F7"), std::string::npos) << run.Out;
  // The file has exactly the frames requested, with nothing added for the events.
  EXPECT_EQ(ReadAudioFile(Path("stream.wav")).FrameCount(), 1000u);
}

TEST_F(HostCommandLine, DemoMeasuresEveryProgramAndWritesItsFiles) {
  const TRun run = Run("demo --plugin " + kGood + " --out " + Path("demo"));
  ASSERT_EQ(run.Status, 0) << run.Errors << run.Out;
  for (const char* file : {"input.wav", "program-0.wav", "program-1.wav", "custom.wav"})
    EXPECT_TRUE(Exists(std::string("demo/") + file)) << file;
  // Program 1 doubles the signal; the custom setting raises the gain to 1.5.
  EXPECT_NE(run.Out.find("program 0 (Unity)         0.0    0.0"), std::string::npos) << run.Out;
  // Doubling is 20 * log10(2) = 6.02 dB, printed as 6.0, and a gain of 1.5 is 3.52 dB, printed as
  // 3.5. A plain gain is equal at all frequencies, so both columns agree. The padding is part of
  // the match, so a changed table layout fails here.
  EXPECT_NE(run.Out.find("program 1 (Loud)          6.0    6.0"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("custom                    3.5    3.5"), std::string::npos) << run.Out;
}

TEST_F(HostCommandLine, BenchComparesTwoPluginsInOneRun) {
  // The plug-in is compared with itself, and only the labels are checked, because the timings
  // depend on the machine.
  const TRun run = Run("bench " + kGood + " --vs " + kGood + " --seconds 0.2 --rounds 2");
  ASSERT_EQ(run.Status, 0) << run.Errors;
  EXPECT_NE(run.Out.find("ns/ch-sample"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("ratio Host Fixture / Host Fixture"), std::string::npos) << run.Out;
}

TEST_F(HostCommandLine, CompareMeasuresHowFarTwoFilesDiffer) {
  TAudioData data = ReadAudioFile(Path("mono.wav"));
  // A single sample moves by 0.001, and the float encoding used below keeps so small a change.
  data.Channels[0][100] += 1e-3;
  WriteAudioFile(Path("changed.wav"), data, TSampleEncoding::Float);
  // Status 0 means equal within the tolerance, 1 means different. A tolerance of 0.002 accepts the
  // change of 0.001, yet the report still counts that sample as differing. Files with unequal
  // channel counts are reported by shape.
  struct TCase {
    std::string Arguments;
    int Status;
    std::string Says;
  } cases[] = {
      {Path("mono.wav") + " " + Path("mono.wav"), 0, "5000 samples, all equal"},
      {Path("mono.wav") + " " + Path("changed.wav"), 1, "5000 samples, 1 differ, by at most 0.001"},
      {Path("mono.wav") + " " + Path("changed.wav") + " --tolerance 0.002", 0, "1 differ"},
      {Path("mono.wav") + " " + Path("three.wav"), 1, "differ in shape (1/3 channels"},
  };
  for (const TCase& c : cases) {
    const TRun run = Run("compare " + c.Arguments);
    EXPECT_EQ(run.Status, c.Status) << c.Arguments << run.Errors;
    EXPECT_NE(run.Out.find(c.Says), std::string::npos) << c.Arguments << ": " << run.Out;
  }
}

}  // namespace
}  // namespace kiv
