// What the host's audio files have in common on every platform: whole-file
// reading and writing through the reader and writer, and the encodings.
#include <algorithm>
#include <cctype>

#include "kiv-host/hostlib/Kiv_HostArguments.h"
#include "kiv-host/hostlib/Kiv_HostAudioFile.h"

namespace kiv {

namespace {

// Frames asked for in each Read call; also the length of every buffer in ReadAudioFile's chunk.
constexpr std::size_t kChunkFrames = 8192;
// Above this the header's frame count is not trusted for reserving memory.
constexpr std::size_t kReserveLimit = std::size_t{1} << 24;

}  // namespace

// A negative channel count becomes zero. assign replaces what was there, so earlier samples are
// lost and every channel starts as silence of equal length.
void TAudioData::Resize(int channels, std::size_t frames) {
  Channels.assign(static_cast<std::size_t>(std::max(channels, 0)), std::vector<double>(frames, 0.0));
}

// Collects samples until Read returns 0, so the loaded length is what was really delivered, not
// the header's count.
TAudioData ReadAudioFile(const std::string& path) {
  TAudioFileReader reader(path);
  TAudioData data;
  data.SampleRate = reader.SampleRate();
  data.SourceFormat = reader.FileFormat();
  data.Resize(reader.Channels(), 0);
  std::vector<std::vector<double>> chunk(static_cast<std::size_t>(reader.Channels()), std::vector<double>(kChunkFrames));
  std::vector<double*> pointers;
  // The chunk vectors are never resized after this, which keeps the pointers valid for every Read.
  for (auto& c : chunk) pointers.push_back(c.data());
  // Only a hint: a file longer than 16777216 frames still loads, the vectors just grow as they
  // fill.
  for (auto& c : data.Channels) c.reserve(std::min(reader.Frames(), kReserveLimit));
  for (;;) {
    const std::size_t got = reader.Read(pointers.data(), kChunkFrames);
    if (got == 0) break;
    for (std::size_t c = 0; c < chunk.size(); ++c)
      data.Channels[c].insert(data.Channels[c].end(), chunk[c].begin(), chunk[c].begin() + static_cast<long>(got));
  }
  return data;
}

// All channels must be as long as the first, since FrameCount looks only at that one. If Write or
// Commit throws, the writer's destructor drops the temporary file.
void WriteAudioFile(const std::string& path, const TAudioData& data, TSampleEncoding encoding) {
  TAudioFileWriter writer(path, data.ChannelCount(), data.SampleRate, encoding, data.SourceFormat);
  std::vector<const double*> pointers;
  for (const auto& c : data.Channels) pointers.push_back(c.data());
  writer.Write(pointers.data(), data.FrameCount());
  writer.Commit();
}

// Case is ignored, so "FLOAT" works; no text yields Same, which callers get only by default.
TSampleEncoding ParseSampleEncoding(const std::string& text) {
  std::string t = text;
  std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (t == "16") return TSampleEncoding::Pcm16;
  if (t == "24") return TSampleEncoding::Pcm24;
  if (t == "32") return TSampleEncoding::Pcm32;
  if (t == "float") return TSampleEncoding::Float;
  throw EUsageError(Format("unknown sample format '%s' (use 16, 24, 32 or float)", text.c_str()));
}

}  // namespace kiv
