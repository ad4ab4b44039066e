#pragma once
// Audio files for the host tool, through libsndfile: planar 64-bit samples in
// memory, read and written in chunks; output goes to a temporary file beside
// the target that is renamed only when everything was written.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/Kiv_Exception.h"

namespace kiv {

// A file that cannot be read or written; the message is one line naming it.
class EAudioFileError : public Exception {
 public:
  using Exception::Exception;
};

// Sample encodings the tool can write; Same keeps the input file's encoding.
enum class TSampleEncoding { Same, Pcm16, Pcm24, Pcm32, Float };

struct TAudioData {
  int SampleRate = 44100;
  std::vector<std::vector<double>> Channels;  // one vector per channel
  int SourceFormat = 0;                       // libsndfile format of the file read, 0 if generated

  int ChannelCount() const { return static_cast<int>(Channels.size()); }
  std::size_t FrameCount() const { return Channels.empty() ? 0 : Channels[0].size(); }
  void Resize(int Channels, std::size_t Frames);
};

class TAudioFileReader {
 public:
  // Opens Path; a missing, unreadable or corrupt file is EAudioFileError.
  explicit TAudioFileReader(const std::string& Path);
  ~TAudioFileReader();
  TAudioFileReader(const TAudioFileReader&) = delete;
  TAudioFileReader& operator=(const TAudioFileReader&) = delete;

  int Channels() const { return FChannels; }
  int SampleRate() const { return FSampleRate; }
  std::size_t Frames() const { return FFrames; }  // as the header says
  int FileFormat() const { return FFormat; }      // libsndfile format

  // Reads up to Count frames into Channels() planar buffers; returns the frames
  // read, 0 at the end. A read error, or an end before Frames(), is EAudioFileError.
  std::size_t Read(double* const* Channels, std::size_t Count);

 private:
  struct TFile;
  std::unique_ptr<TFile> FFile;
  std::string FPath;
  int FChannels = 0;
  int FSampleRate = 0;
  int FFormat = 0;
  std::size_t FFrames = 0;
  std::size_t FDone = 0;
  std::vector<double> FInterleaved;
};

class TAudioFileWriter {
 public:
  // The container comes from the extension (.wav, .flac, .aif/.aiff); an
  // encoding the container cannot hold falls back to 24-bit, then 16-bit PCM.
  TAudioFileWriter(const std::string& Path, int Channels, int SampleRate,
                   TSampleEncoding Encoding = TSampleEncoding::Same, int SourceFormat = 0);
  ~TAudioFileWriter();  // without Commit the temporary file is removed
  TAudioFileWriter(const TAudioFileWriter&) = delete;
  TAudioFileWriter& operator=(const TAudioFileWriter&) = delete;

  void Write(const double* const* Channels, std::size_t Count);
  // Finishes the file and renames it into place.
  void Commit();

 private:
  struct TFile;
  std::unique_ptr<TFile> FFile;
  std::string FPath;
  std::string FTemporary;
  int FChannels = 0;
  bool FCommitted = false;
  std::vector<double> FInterleaved;
};

// Whole-file helpers on top of the reader and writer.
TAudioData ReadAudioFile(const std::string& Path);
void WriteAudioFile(const std::string& Path, const TAudioData& Data, TSampleEncoding Encoding = TSampleEncoding::Same);

// The frames a WAV or AIFF file's header declares (from the data chunk's
// length, or the common chunk's count), when it declares them.
std::optional<std::size_t> DeclaredFrames(const std::string& Path);

// Parses "16", "24", "32", "float" (for --format); EUsageError on anything else.
TSampleEncoding ParseSampleEncoding(const std::string& Text);

}  // namespace kiv
