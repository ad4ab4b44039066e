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
#include "png/Kiv_GuiPng.h"

namespace kiv {
namespace {

namespace fs = std::filesystem;

using test::TRun;

// PNG stores its integers most significant byte first: 40000 is 0x9C40 and comes out as 00 00 9C
// 40.
std::string BigEndian(std::uint32_t Value) {
  return {static_cast<char>(Value >> 24), static_cast<char>(Value >> 16), static_cast<char>(Value >> 8),
          static_cast<char>(Value)};
}

// Runs the built executable through the shell against input files made afresh for each test. SetUp
// fills a folder of the test's own, Run starts the tool and collects its status and both streams,
// and TearDown deletes everything. Paths go into the commands unquoted, so the temporary folder's
// path has to be free of spaces and shell characters.
class HostCommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    FFolder = fs::temp_directory_path() / ("kiv-host-cli-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(FFolder);
    TAudioData mono;
    mono.SampleRate = 44100;
    // An amplitude of 0.25 leaves headroom: some tests double this signal, and 0.5 still stays
    // clear of clipping in integer formats.
    mono.Channels = {GenerateNoise(5000, 0.25)};
    WriteAudioFile(Path("mono.wav"), mono, TSampleEncoding::Float);
    mono.Channels.resize(3, mono.Channels[0]);
    WriteAudioFile(Path("three.wav"), mono, TSampleEncoding::Pcm16);
    std::ofstream(Path("corrupt.wav")) << "RIFF\x24\x00\x00\x00WAVEfmt garbage garbage";
    // Files cut after 478 of their 4410 frames, whose headers still declare all.
    TAudioData tenth;
    tenth.SampleRate = 44100;
    tenth.Channels = {GenerateNoise(4410, 0.25)};
    for (const char* name : {"truncated.wav", "truncated.aiff"}) {
      WriteAudioFile(Path(name), tenth, TSampleEncoding::Pcm16);
      // A mono 16-bit frame takes 2 bytes, so cutting 2 * 3932 = 7864 bytes off the end leaves the
      // 478 frames.
      fs::resize_file(Path(name), fs::file_size(Path(name)) - 2 * (4410 - 478));
    }
    // A PNG file of 68 bytes whose header declares 40000 x 40000 pixels.
    const auto chunk = [](const std::string& Type, const std::string& Data) {
      const std::string body = Type + Data;
      const std::uint32_t crc = CalculateCRC(reinterpret_cast<const std::uint8_t*>(body.data()), body.size());
      return BigEndian(static_cast<std::uint32_t>(Data.size())) + body + BigEndian(crc);
    };
    const std::string side = BigEndian(40000);
    // The lengths 5 and 11 are given because the data holds zero bytes, at which a plain literal
    // would end. The sizes add up to 68: 8 for the signature, 25 for IHDR, 23 for IDAT and 12 for
    // IEND.
    std::ofstream(Path("huge.png"), std::ios::binary)
        << "\x89PNG\r\n\x1a\n"
        << chunk("IHDR", side + side + std::string("\x08\x06\x00\x00\x00", 5))
        << chunk("IDAT", std::string("\x78\x9c\x63\x60\x80\x01\x00\x00\x0a\x00\x01", 11)) << chunk("IEND", "");
  }
  void TearDown() override { fs::remove_all(FFolder); }

  std::string Path(const std::string& Name) const { return (FFolder / Name).string(); }
  bool Exists(const std::string& Name) const { return fs::exists(FFolder / Name); }
  std::size_t FileCount() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(FFolder), {})); }

  // Runs kiv-host with Arguments, or Command as given when it is not empty.
  TRun Run(const std::string& Arguments, const std::string& Command0 = "") const {
    // popen hands back only stdout, so stderr goes through a file. It is read and deleted before
    // Run returns, because tests compare FileCount before and after a run.
    const std::string errors = Path("stderr.txt");
    const std::string command =
        (Command0.empty() ? std::string(KIV_HOST_EXE) + " " + Arguments : Command0) + " 2>" + errors;
    TRun run = test::RunCommand(command);
    std::ifstream in(errors);
    run.Errors.assign(std::istreambuf_iterator<char>(in), {});
    fs::remove(errors);
    return run;
  }

  fs::path FFolder;
};

const std::string kGood = KIV_FIXTURE_GOOD;

TEST_F(HostCommandLine, InfoPrintsTheRecordParametersAndPrograms) {
  const TRun run = Run("info " + kGood);
  EXPECT_EQ(run.Status, 0) << run.Errors;
  for (const char* text : {"Host Fixture", "KhFx", "inputs:       2", "replacing 64-bit", "Gain", "Space", "Loud"})
    EXPECT_NE(run.Out.find(text), std::string::npos) << text << "\n" << run.Out;
}

TEST_F(HostCommandLine, ProcessWritesTheFileThroughEitherPrecision) {
  const TAudioData input = ReadAudioFile(Path("mono.wav"));
  // Each entry overwrites the same out.flac. The block of 333 does not divide the 5000 frames, so
  // the stream ends with a short block of 5 frames.
  for (const char* entry : {"32", "64", "acc"}) {
    const TRun run = Run("process " + kGood + " " + Path("mono.wav") + " " + Path("out.flac") +
                         " --set Level/Gain=2 --block 333 --entry " + entry);
    ASSERT_EQ(run.Status, 0) << run.Errors;
    const TAudioData output = ReadAudioFile(Path("out.flac"));
    ASSERT_EQ(output.ChannelCount(), 2);  // the mono file feeds both inputs
    ASSERT_EQ(output.FrameCount(), input.FrameCount());
    // Looks at the second output, which carries the signal only if the mono channel was fed to
    // that input too. 97 shares no factor with the block of 333, so the frames checked fall on
    // changing positions within the blocks.
    for (std::size_t i = 0; i < input.FrameCount(); i += 97)
      ASSERT_NEAR(output.Channels[1][i], 2 * input.Channels[0][i], 1e-4) << entry << " " << i;
  }
  const TRun tail = Run("process " + kGood + " " + Path("mono.wav") + " " + Path("tail.wav") + " --tail 0.1");
  ASSERT_EQ(tail.Status, 0) << tail.Errors;
  const TAudioData output = ReadAudioFile(Path("tail.wav"));
  // 0.1 seconds at 44100 Hz add 4410 frames, and the last of them has to be exact silence.
  ASSERT_EQ(output.FrameCount(), input.FrameCount() + 4410);
  EXPECT_EQ(output.Channels[0].back(), 0.0);
}

// A run-time failure is one line (exit 1); a wrong command line is its line
// and the command's usage line (exit 2).
TEST_F(HostCommandLine, FailuresExitNonZeroWithTheirMessageAndLeaveNoOutput) {
  struct TCase {
    std::string Arguments;
    int Status;
    std::string Says = "";  // a part of the message, when given
  };
  const std::string out = " " + Path("out.wav");
  // Frames count from 0, so in a file of 5000 the event at 5000 is the first one out of reach;
  // with a tail of 0.01 seconds, 441 frames more, 6000 still lies beyond the 5441 there are. The
  // second case that writes onto its input spells the path with /./, which a plain comparison of
  // the two strings would miss.
  const TCase cases[] = {
      {"process " + kGood + " " + Path("missing.wav") + out, 1, "cannot read '" + Path("missing.wav") + "': "},
      {"process " + kGood + " " + Path("corrupt.wav") + out, 1},
      {"process " + kGood + " " + Path("three.wav") + out, 1},
      {"process " + kGood + " " + Path("truncated.wav") + out, 1,
       "cannot read '" + Path("truncated.wav") +
           "': the file is truncated (478 of the 4410 frames its header declares)"},
      {"process " + kGood + " " + Path("truncated.aiff") + out, 1, "(478 of the 4410 frames its header declares)"},
      {"process " + kGood + " " + Path("mono.wav") + " " + Path("mono.wav"), 2, "is the input file"},
      {"process " + kGood + " " + Path("mono.wav") + " " + FFolder.string() + "/./mono.wav", 2, "is the input file"},
      {"process " + kGood + " " + Path("mono.wav") + out + " --set Volume=1", 1},
      {"process " + kGood + " " + Path("mono.wav") + out + " --set 9=0.5", 1},
      {"process " + kGood + " " + Path("mono.wav") + out + " --set Level/Gain=abc", 2,
       "parameter 'Level/Gain' takes a number, not 'abc'"},
      {"process " + kGood + " " + Path("mono.wav") + out + " --set Width=50", 1, "'Width' did not take 50"},
      {"process " + kGood + " " + Path("mono.wav") + out + " --program 5", 1},
      {"process " + kGood + " " + Path("mono.wav") + " " + Path("out.mp3"), 1,
       "cannot write '" + Path("out.mp3") + "': "},
      {"process /no/such/plugin.so " + Path("mono.wav") + out, 1},
      {"process " + std::string(KIV_FIXTURE_BAD_MAGIC) + " " + Path("mono.wav") + out, 1},
      {"process " + kGood + " " + Path("mono.wav") + out + " --block 0", 2},
      {"process " + kGood + " " + Path("mono.wav") + out + " --entry 16", 2},
      {"process " + kGood + " " + Path("mono.wav"), 2, "usage: kiv-host process PLUGIN IN OUT [options]"},
      // Events the stream never reaches (mono.wav has 5000 frames).
      {"process " + kGood + " " + Path("mono.wav") + out + " --midi '5000:90 3c 64'", 2},
      {"process " + kGood + " " + Path("mono.wav") + out + " --sysex '6000:F0 7E F7' --tail 0.01", 2},
      {"process " + kGood + " " + Path("mono.wav") + out + " --sysex '0:F0 7E'", 2},
      {"run " + kGood + " --frames 100 --midi '100:90 3c 64'", 2},
      {"run " + kGood + " --frames 100 --sysex '1000:F0 7E 7F 06 01 F7'", 2},
      {"edit " + kGood + " --signal sine", 1},  // no editor
      {"edit " + kGood + " --input " + Path("mono.wav") + " --signal sine", 2},
      {"edit " + kGood + " --input " + Path("missing.wav"), 1},
      {"compare " + Path("huge.png") + " " + Path("huge.png"), 1,
       "cannot read '" + Path("huge.png") + "': the picture's size (40000 x 40000) exceeds the PNG codec's limit"},
      {"validate " + kGood + " --json " + Path("no/such/folder/report.json"), 1,
       "cannot write '" + Path("no/such/folder/report.json") + "': No such file or directory"},
      {"validate " + kGood + " --only loading,bogus", 2,
       "unknown check 'bogus' (the checks: loading, dispatcher, parameters, programs, processing, threads, editor, "
       "gestures, allocation)"},
      {"info", 2, "kiv-host: missing arguments\nusage: kiv-host info PLUGIN [options]\n"},
      {"frobnicate", 2, "unknown command 'frobnicate' (the commands: info, run, process, compare, bench, demo, edit, "},
      {"help frobnicate", 2, "unknown command 'frobnicate'"},
      {"", 2, "usage: kiv-host COMMAND"},
  };
  // The inputs alone. Every failure must come back to this count, which catches a half-written
  // output and a forgotten temporary file alike.
  const std::size_t before = FileCount();
  for (const TCase& c : cases) {
    const TRun run = Run(c.Arguments);
    EXPECT_EQ(run.Status, c.Status) << c.Arguments << "\n" << run.Errors;
    EXPECT_EQ(FileCount(), before) << c.Arguments;
    EXPECT_NE(run.Errors.find(c.Says), std::string::npos) << c.Arguments << "\n" << run.Errors;
    if (c.Arguments.empty()) continue;  // the bare command prints the whole help
    // Counts newlines, so the message has to end with one: a run-time failure has one line, a
    // usage error two.
    const auto lines = std::count(run.Errors.begin(), run.Errors.end(), '\n');
    EXPECT_EQ(lines, c.Status == 2 ? 2 : 1) << run.Errors;
    if (c.Status == 2) {
      EXPECT_NE(run.Errors.find("\nusage: kiv-host "), std::string::npos) << run.Errors;
    }
  }
}

TEST_F(HostCommandLine, AnUnknownPluginNameShowsTheFoldersAndTheClosestNames) {
  fs::create_directories(FFolder / "vst");
  fs::copy_file(kGood, FFolder / "vst" / "host_fixture.so");
  // env changes the search folders for this one command. Pointing HOME into the test's folder
  // keeps the tester's own ~/.vst out of the search and makes the expected message predictable.
  // The message lists VST_PATH first, then the home folder, then the system ones.
  const std::string home = "env HOME=" + Path("home") + " VST_PATH=" + Path("vst") + " " + KIV_HOST_EXE;
  const TRun run = Run("", home + " info host_fixtrue");
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Errors,
            "kiv-host: no plug-in 'host_fixtrue' in " + Path("vst") + ", " + Path("home") +
                "/.vst, /usr/local/lib/vst, /usr/lib/vst (or their subfolders); the closest: host_fixture\n");
  EXPECT_EQ(Run("", home + " info host_fixture").Status, 0);
}

TEST_F(HostCommandLine, HelpListsTheCommandsOptionsAndTypeNames) {
  const TRun all = Run("help");
  EXPECT_EQ(all.Status, 0);
  for (const char* text : {"  process   PLUGIN IN OUT [options]", "  validate  PLUGIN", "Band 3/Type=Notch",
                           "Peak*, LoShlf>, LoShlf<", "Exit status: 0 success, 1 a run-time failure, 2 a wrong"})
    EXPECT_NE(all.Out.find(text), std::string::npos) << text;
  // Three ways to ask for the same text. In the last, --help wins although the other arguments
  // name nothing usable.
  for (const char* arguments : {"help process", "process --help", "process x y --help"}) {
    const TRun one = Run(arguments);
    EXPECT_EQ(one.Status, 0) << arguments;
    // rfind with position 0 tests for a prefix: it gives 0 only when the output begins with this
    // line.
    EXPECT_EQ(one.Out.rfind("usage: kiv-host process PLUGIN IN OUT [options]\n", 0), 0u) << arguments << one.Out;
    EXPECT_NE(one.Out.find("--tail SECONDS"), std::string::npos) << arguments;
    EXPECT_NE(one.Out.find("common options:"), std::string::npos) << arguments;
  }
  EXPECT_EQ(Run("compare --help").Out.find("common options:"), std::string::npos);
}

TEST_F(HostCommandLine, AValueOutsideTheRangeIsClampedWithAWarning) {
  const TRun run = Run("process " + kGood + " " + Path("mono.wav") + " " + Path("out.wav") + " --set Level/Gain=3");
  EXPECT_EQ(run.Status, 0) << run.Errors;
  // Clamping is not a failure: the status stays 0 and the file is written, here with the gain 2
  // instead of 3. The exact comparison also proves that nothing else reaches stderr.
  EXPECT_EQ(run.Errors, "kiv-host: warning: Level/Gain=3 lies outside the parameter's range; set to 2.00 x\n");
  const TAudioData input = ReadAudioFile(Path("mono.wav")), output = ReadAudioFile(Path("out.wav"));
  EXPECT_NEAR(output.Channels[0][10], 2 * input.Channels[0][10], 1e-6);
}

#ifdef KIV_PLUGIN_SORVEL_LITE
TEST_F(HostCommandLine, EditWithoutADisplayFailsInOneLine) {
  // env -u takes DISPLAY away from the child alone, so the test behaves the same on a desktop and
  // on a server.
  const TRun run = Run("", "env -u DISPLAY " + std::string(KIV_HOST_EXE) + " edit " + KIV_PLUGIN_SORVEL_LITE);
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Errors,
            "kiv-host: cannot open the X display (is DISPLAY set? without a screen, run it under xvfb-run -a)\n");
}
#endif

#ifdef KIV_PLUGIN_SORVEL_LITE
TEST_F(HostCommandLine, SorvelLiteTakesTypeNamesAndNumbersInEitherExponent) {
  const std::string info = "info " + std::string(KIV_PLUGIN_SORVEL_LITE);
  // The quotes keep each setting with its space one word in the shell. Band 3/Type reaches the
  // parameter named 3 Type, notch matches Notch regardless of case, and 2.5e3 Hz is shown as 2.5
  // kHz.
  const TRun run = Run(info + " --set 'Band 3/Type=notch' --set 'Band 2/Frequency=2.5e3'");
  ASSERT_EQ(run.Status, 0) << run.Errors;
  EXPECT_NE(run.Out.find("3 Type               Band 3       Notch "), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("2 Frequency          Band 2       2.5          kHz"), std::string::npos) << run.Out;
  const TRun wrong = Run(info + " --set 'Band 3/Type=Notchy'");
  // An unknown type name counts as a wrong command line, hence 2, and the message lists the names
  // that would be taken.
  EXPECT_EQ(wrong.Status, 2);
  EXPECT_NE(wrong.Errors.find("one of: Bypass, Lopass, Hipass, LoShelf, HiShelf, Peak, Peak*, LoShlf>, LoShlf<, "
                              "HiShlf>, HiShlf<, Bandp., Notch, Allpass, not 'Notchy'"),
            std::string::npos)
      << wrong.Errors;
}
#endif

TEST_F(HostCommandLine, ShowsProgressForALongFileOnATerminalOnly) {
  if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no 'script' to make a terminal";
  TAudioData minute;
  minute.SampleRate = 8000;
  // 40 seconds at 8000 Hz, 320000 frames.
  minute.Channels = {std::vector<double>(8000 * 40, 0.1)};
  WriteAudioFile(Path("long.wav"), minute, TSampleEncoding::Pcm16);
  const std::string process = "process " + kGood + " " + Path("long.wav") + " " + Path("out.wav");
  // script(1) runs the tool on a pseudo-terminal and copies what it shows.
  const TRun terminal = Run("", "script -qec '" + std::string(KIV_HOST_EXE) + " " + process + "' /dev/null");
  // On the pseudo-terminal stdout and stderr are one stream, so the progress turns up in Out; in
  // the piped run stderr is a file, and the progress has to stay away.
  EXPECT_NE(terminal.Out.find("processing 100%"), std::string::npos) << terminal.Out;
  const TRun piped = Run(process);
  EXPECT_EQ(piped.Status, 0);
  EXPECT_EQ(piped.Errors.find("processing"), std::string::npos) << piped.Errors;
}

TEST_F(HostCommandLine, RunStreamsGeneratedAudioAndMidi) {
  const TRun run = Run("run " + kGood + " --signal sine --frames 1000 --block 100 --entry 64 --midi '150:90 3c 64'" +
                       " --sysex '999:F0 7E 7F 06 01 F7' --out " + Path("stream.wav"));
  ASSERT_EQ(run.Status, 0) << run.Errors;
  EXPECT_NE(run.Out.find("output 1: peak 0.499997"), std::string::npos) << run.Out;
  // Event positions come back relative to their block: with blocks of 100, frame 150 is 50 in the
  // second block and frame 999 is 99 in the tenth. Type 1 is a MIDI event, type 6 a SysEx one.
  EXPECT_NE(run.Out.find("event from plug-in: type 1 at 50, data 90 3C 64"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("event from plug-in: type 6 at 99, sysex F0 7E 7F 06 01 F7"), std::string::npos) << run.Out;
  EXPECT_EQ(ReadAudioFile(Path("stream.wav")).FrameCount(), 1000u);
}

TEST_F(HostCommandLine, DemoMeasuresEveryProgramAndWritesItsFiles) {
  const TRun run = Run("demo --plugin " + kGood + " --out " + Path("demo"));
  ASSERT_EQ(run.Status, 0) << run.Errors << run.Out;
  for (const char* file : {"input.wav", "program-0.wav", "program-1.wav", "custom.wav"})
    EXPECT_TRUE(Exists(std::string("demo/") + file)) << file;
  // Program 1 doubles the signal; the custom setting raises the gain to 1.5.
  EXPECT_NE(run.Out.find("program 0 (Unity)         0.0    0.0"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("peak dBFS\n"), std::string::npos) << run.Out;
  // Doubling is 20 * log10(2), about 6.02 dB; the gain of 1.5 below gives about 3.52 dB.
  EXPECT_NE(run.Out.find("program 1 (Loud)          6.0    6.0"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("custom                    3.5    3.5"), std::string::npos) << run.Out;
}

TEST_F(HostCommandLine, BenchComparesTwoPluginsInOneRun) {
  const TRun run = Run("bench " + kGood + " --vs " + kGood + " --seconds 0.2 --rounds 2");
  ASSERT_EQ(run.Status, 0) << run.Errors;
  // Checks the labels only, since measured times differ from run to run. Naming the same plug-in
  // twice is enough to get the ratio line.
  EXPECT_NE(run.Out.find("ns/ch-sample"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("ratio Host Fixture / Host Fixture"), std::string::npos) << run.Out;
}

TEST_F(HostCommandLine, CompareMeasuresHowFarTwoFilesDiffer) {
  TAudioData data = ReadAudioFile(Path("mono.wav"));
  // Changes one sample of 5000 by 0.001. The float file keeps so small a step, and the tolerance
  // of 0.002 in the third case turns the same difference into a pass while still reporting it.
  data.Channels[0][100] += 1e-3;
  WriteAudioFile(Path("changed.wav"), data, TSampleEncoding::Float);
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
  // The status carries the verdict: 0 for equal within the tolerance, 1 for different. The report
  // is looked for on stdout, not stderr.
  for (const TCase& c : cases) {
    const TRun run = Run("compare " + c.Arguments);
    EXPECT_EQ(run.Status, c.Status) << c.Arguments << run.Errors;
    EXPECT_NE(run.Out.find(c.Says), std::string::npos) << c.Arguments << ": " << run.Out;
  }
}

}  // namespace
}  // namespace kiv
