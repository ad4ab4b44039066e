// Audio files through libsndfile: round trips, failures leave no file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "kiv-host/hostlib/Kiv_HostAudioFile.h"
#include "kiv-host/hostlib/Kiv_HostSignals.h"

namespace kiv {
namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own, named after the process and the test, so parallel runs
// cannot count or delete each other's files.
class HostAudioFile : public ::testing::Test {
 protected:
  void SetUp() override {
    FFolder = fs::temp_directory_path() / ("kiv-host-audio-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(FFolder);
  }
  void TearDown() override { fs::remove_all(FFolder); }
  std::string Path(const std::string& Name) const { return (FFolder / Name).string(); }
  // Walks to the default-constructed end iterator and so counts entries at the top level,
  // temporary files included.
  std::size_t FileCount() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(FFolder), {})); }

  fs::path FFolder;
};

TAudioData Stereo(std::size_t Frames) {
  TAudioData data;
  data.SampleRate = 48000;
  // The channels differ, so a swap of left and right would fail the comparison, which two equal
  // channels would hide.
  data.Channels = {GenerateSine(Frames, 48000, 440, 0.5), GenerateNoise(Frames, 0.9, 7)};
  return data;
}

TEST_F(HostAudioFile, RoundTripsEveryContainerAndEncoding) {
  struct TCase {
    const char* Name;
    TSampleEncoding Encoding;
    double Tolerance;
  };
  // The tolerance follows the encoding: one step of 16 bits is 1/32768, one of 24 bits 1/8388608.
  // The upper-case extension of h.AIF has to be recognized too.
  const TCase cases[] = {
      {"a.wav", TSampleEncoding::Pcm16, 1.0 / 32768},    {"b.wav", TSampleEncoding::Pcm24, 1.0 / 8388608},
      {"c.wav", TSampleEncoding::Pcm32, 1e-9},           {"d.wav", TSampleEncoding::Float, 1e-7},
      {"e.flac", TSampleEncoding::Pcm16, 1.0 / 32768},   {"f.flac", TSampleEncoding::Pcm24, 1.0 / 8388608},
      {"g.aiff", TSampleEncoding::Pcm24, 1.0 / 8388608}, {"h.AIF", TSampleEncoding::Float, 1e-7},
      {"i.flac", TSampleEncoding::Float, 1.0 / 8388608},  // FLAC holds no float: falls back to 24-bit
  };
  const TAudioData original = Stereo(10000);
  for (const TCase& c : cases) {
    WriteAudioFile(Path(c.Name), original, c.Encoding);
    const TAudioData back = ReadAudioFile(Path(c.Name));
    ASSERT_EQ(back.ChannelCount(), 2) << c.Name;
    ASSERT_EQ(back.FrameCount(), original.FrameCount()) << c.Name;
    EXPECT_EQ(back.SampleRate, 48000) << c.Name;
    double worst = 0.0;
    for (std::size_t ch = 0; ch < 2; ++ch)
      for (std::size_t i = 0; i < original.FrameCount(); ++i)
        worst = std::max(worst, std::fabs(back.Channels[ch][i] - original.Channels[ch][i]));
    EXPECT_LE(worst, c.Tolerance) << c.Name;
  }
  // The temporary files are gone: one file per case.
  EXPECT_EQ(FileCount(), std::size(cases));
}

TEST_F(HostAudioFile, KeepsTheSourceEncodingAndClipsInsteadOfWrapping) {
  TAudioData data;
  data.SampleRate = 44100;
  // At 16 bits 1.5 would be 49152, which wraps to -16384 and reads back as -0.5. Clipped to 32767
  // it reads back as about 0.99997, within the 1e-4 allowed below.
  data.Channels = {{0.0, 1.5, -1.5, 0.25}};
  WriteAudioFile(Path("in.wav"), data, TSampleEncoding::Pcm16);
  const TAudioData read = ReadAudioFile(Path("in.wav"));
  WriteAudioFile(Path("out.wav"), read);  // Same: 16-bit again
  const TAudioData again = ReadAudioFile(Path("out.wav"));
  EXPECT_EQ(again.SourceFormat, read.SourceFormat);
  EXPECT_NEAR(again.Channels[0][1], 1.0, 1e-4);
  EXPECT_NEAR(again.Channels[0][2], -1.0, 1e-4);
}

TEST_F(HostAudioFile, AnUncommittedWriterLeavesNoFile) {
  {
    // The writer goes out of scope without a commit, and its destructor has to remove the
    // temporary file. The inner braces make that happen before the second count.
    TAudioFileWriter writer(Path("half.wav"), 1, 44100);
    const std::vector<double> samples(1000, 0.1);
    const double* channels[] = {samples.data()};
    writer.Write(channels, samples.size());
    EXPECT_EQ(FileCount(), 1u);  // the temporary file
  }
  EXPECT_EQ(FileCount(), 0u);
}

TEST_F(HostAudioFile, WritesFloatWavFilesWithTheExtensibleHeader) {
  WriteAudioFile(Path("float.wav"), Stereo(100), TSampleEncoding::Float);
  std::ifstream file(Path("float.wav"), std::ios::binary);
  char header[22] = {};
  file.read(header, sizeof header);
  EXPECT_EQ(std::string(header + 12, 4), "fmt ");
  // Bytes 20 and 21 hold the format tag, low byte first: after 12 bytes of RIFF header come the
  // chunk's name and its size, 4 bytes each. 0xFFFE marks the extensible format. Without the casts
  // a signed char such as 0xFE would be extended with ones and spoil the OR.
  EXPECT_EQ(static_cast<unsigned char>(header[20]) | static_cast<unsigned char>(header[21]) << 8, 0xFFFE);
  const TAudioData back = ReadAudioFile(Path("float.wav"));
  EXPECT_EQ(back.ChannelCount(), 2);
  EXPECT_EQ(back.FrameCount(), 100u);
}

TEST_F(HostAudioFile, ReportsBadFilesInOneLine) {
  std::ofstream(Path("garbage.wav")) << "RIFF....WAVEfmt this is not audio";
  std::ofstream(Path("empty.wav"));
  WriteAudioFile(Path("whole.wav"), Stereo(50000), TSampleEncoding::Pcm16);
  // 50000 stereo frames of 16 bits take 200000 bytes, so fewer than 10000 frames remain.
  fs::resize_file(Path("whole.wav"), 40000);  // the header still promises 50000 frames
  const std::string reads[] = {Path("missing.wav"), Path("garbage.wav"), Path("empty.wav"), FFolder.string(),
                               Path("whole.wav")};
  for (const std::string& path : reads) {
    // EXPECT_THROW would discard the exception, and the message matters here: it must name the
    // path and stay on one line.
    try {
      ReadAudioFile(path);
      ADD_FAILURE() << path << " was read";
    } catch (const EAudioFileError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(path), std::string::npos) << message;
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
  }
  EXPECT_THROW(WriteAudioFile(Path("out.mp3"), Stereo(10)), EAudioFileError);
  EXPECT_THROW(WriteAudioFile(Path("no/such/folder/out.wav"), Stereo(10)), EAudioFileError);
  EXPECT_THROW(ParseSampleEncoding("8"), Exception);
}

}  // namespace
}  // namespace kiv
