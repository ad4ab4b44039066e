// What the host's audio files have in common on every platform: whole-file
// reading and writing through the reader and writer, and the encodings.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <fstream>

#include "kiv-host/hostlib/Kiv_HostArguments.h"
#include "kiv-host/hostlib/Kiv_HostAudioFile.h"

namespace kiv {

namespace {

// Bounds the planar buffers in ReadAudioFile, whatever the length of the file.
constexpr std::size_t kChunkFrames = 8192;
// Above this the header's frame count is not trusted for reserving memory.
constexpr std::size_t kReserveLimit = std::size_t{1} << 24;

// Builds an unsigned number from Count bytes, at most 4, lowest byte first: 01 02 gives 0x0201, or
// 0x0102 when Big reverses the order.
std::uint32_t Bytes(const unsigned char* P, int Count, bool Big) {
  std::uint32_t value = 0;
  for (int i = 0; i < Count; ++i) value |= static_cast<std::uint32_t>(P[Big ? Count - 1 - i : i]) << (8 * i);
  return value;
}

}  // namespace

// Steps from chunk to chunk without decoding samples. The result is what the header claims, not
// checked against the file's length; a file that cannot be opened, is of another kind or ends
// before the count is found gives nullopt.
std::optional<std::size_t> DeclaredFrames(const std::string& Path) {
  std::ifstream file(Path, std::ios::binary);
  std::array<unsigned char, 12> head{};
  if (!file.read(reinterpret_cast<char*>(head.data()), head.size())) return std::nullopt;
  const bool wave = std::memcmp(head.data(), "RIFF", 4) == 0 && std::memcmp(head.data() + 8, "WAVE", 4) == 0;
  const bool aiff = std::memcmp(head.data(), "FORM", 4) == 0 &&
                    (std::memcmp(head.data() + 8, "AIFF", 4) == 0 || std::memcmp(head.data() + 8, "AIFC", 4) == 0);
  if (!wave && !aiff) return std::nullopt;
  std::uint32_t blockAlign = 0;
  for (unsigned char chunk[8]; file.read(reinterpret_cast<char*>(chunk), 8);) {
    const std::uint32_t size = Bytes(chunk + 4, 4, aiff);
    // Chunks are padded to an even length, so a size of 5 skips 6 bytes. The position is taken
    // before a body is read, because that read moves it.
    const auto next = file.tellg() + static_cast<std::streamoff>(size + (size & 1));
    unsigned char body[16] = {};
    if (wave && std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16 && file.read(reinterpret_cast<char*>(body), 16)) {
      // The block alignment is the size of one frame over all channels; the data chunk's length
      // means nothing without it, so this chunk has to come first.
      blockAlign = Bytes(body + 12, 2, false);
    } else if (wave && std::memcmp(chunk, "data", 4) == 0) {
      // Writers that stream leave the size open (0 or all ones).
      if (blockAlign == 0 || size == 0 || size == 0xFFFFFFFFu) return std::nullopt;
      // With 6 bytes per frame, 600 bytes are 100 frames; an incomplete last frame is dropped.
      return size / blockAlign;
    } else if (aiff && std::memcmp(chunk, "COMM", 4) == 0 && size >= 6 && file.read(reinterpret_cast<char*>(body), 6)) {
      // The count follows the two-byte channel number and is big-endian, as are this container's
      // chunk sizes.
      return Bytes(body + 2, 4, true);
    }
    file.seekg(next);
  }
  return std::nullopt;
}

void TAudioData::Resize(int AChannels, std::size_t Frames) {
  // Earlier samples are discarded and every channel starts as silence; a negative channel count
  // gives none.
  Channels.assign(static_cast<std::size_t>(std::max(AChannels, 0)), std::vector<double>(Frames, 0.0));
}

TAudioData ReadAudioFile(const std::string& Path) {
  TAudioFileReader reader(Path);
  TAudioData data;
  data.SampleRate = reader.SampleRate();
  data.SourceFormat = reader.FileFormat();
  data.Resize(reader.Channels(), 0);
  std::vector<std::vector<double>> chunk(static_cast<std::size_t>(reader.Channels()),
                                         std::vector<double>(kChunkFrames));
  std::vector<double*> pointers;
  // These pointers stay valid only while the chunk vectors are not resized.
  for (auto& c : chunk) pointers.push_back(c.data());
  // The limit caps the reservation alone; a longer file is still read in full, with the vectors
  // growing as needed.
  for (auto& c : data.Channels) c.reserve(std::min(reader.Frames(), kReserveLimit));
  for (;;) {
    // A read may return fewer frames than asked for, so only the first got are appended; the rest
    // of the buffer is left from before.
    const std::size_t got = reader.Read(pointers.data(), kChunkFrames);
    if (got == 0) break;
    for (std::size_t c = 0; c < chunk.size(); ++c)
      data.Channels[c].insert(data.Channels[c].end(), chunk[c].begin(), chunk[c].begin() + static_cast<long>(got));
  }
  return data;
}

void WriteAudioFile(const std::string& Path, const TAudioData& Data, TSampleEncoding Encoding) {
  TAudioFileWriter writer(Path, Data.ChannelCount(), Data.SampleRate, Encoding, Data.SourceFormat);
  std::vector<const double*> pointers;
  for (const auto& c : Data.Channels) pointers.push_back(c.data());
  // FrameCount looks at the first channel alone, so every other channel must be at least as long.
  writer.Write(pointers.data(), Data.FrameCount());
  // Must come last: if anything above throws, the writer is destroyed uncommitted and the target
  // is not replaced.
  writer.Commit();
}

TSampleEncoding ParseSampleEncoding(const std::string& Text) {
  std::string t = Text;
  // tolower is undefined for negative values, hence the unsigned char parameter.
  std::transform(t.begin(), t.end(), t.begin(), [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
  if (t == "16") return TSampleEncoding::Pcm16;
  if (t == "24") return TSampleEncoding::Pcm24;
  if (t == "32") return TSampleEncoding::Pcm32;
  if (t == "float") return TSampleEncoding::Float;
  throw EUsageError(Format("unknown sample format '%s' (use 16, 24, 32 or float)", Text.c_str()));
}

}  // namespace kiv
