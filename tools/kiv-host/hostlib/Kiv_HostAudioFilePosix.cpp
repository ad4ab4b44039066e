/*
 * Reads and writes audio files through libsndfile, moving samples between the caller's per-channel
 * double arrays and libsndfile's interleaved frames. A reader checks the file in its constructor,
 * then hands out frames in order, one Read after another. A writer fills a temporary next to the
 * target: Write may run many times, and Commit, called last, closes the temporary and renames it
 * over the target. A writer destroyed without a successful Commit deletes the temporary, so
 * unfinished output does not appear under the final name.
 */
#include "kiv-host/hostlib/Kiv_HostAudioFile.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kiv {

namespace {

// Frames per pass through the interleaving buffer, which keeps its size independent of Count: for
// stereo it is 8192 * 2 doubles, 128 KiB.
constexpr std::size_t kChunkFrames = 8192;

std::string Lower(std::string Text) {
  // tolower is undefined for negative values, hence the unsigned char parameter.
  std::transform(Text.begin(), Text.end(), Text.begin(),
                 [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
  return Text;
}

int ContainerFor(const std::string& Path) {
  // A dot counts only after the last slash: "/a.b/take" has no extension and ends at the throw.
  const auto slash = Path.rfind('/');
  const auto dot = Path.rfind('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string ext = hasExtension ? Lower(Path.substr(dot + 1)) : "";
  if (ext == "wav") return SF_FORMAT_WAV;
  if (ext == "flac") return SF_FORMAT_FLAC;
  if (ext == "aif" || ext == "aiff") return SF_FORMAT_AIFF;
  throw EAudioFileError(Format("cannot write '%s': unsupported file type (use .wav, .flac or .aiff)", Path.c_str()));
}

int SubtypeFor(TSampleEncoding Encoding, int SourceFormat) {
  switch (Encoding) {
    case TSampleEncoding::Pcm16: return SF_FORMAT_PCM_16;
    case TSampleEncoding::Pcm24: return SF_FORMAT_PCM_24;
    case TSampleEncoding::Pcm32: return SF_FORMAT_PCM_32;
    case TSampleEncoding::Float: return SF_FORMAT_FLOAT;
    case TSampleEncoding::Same: break;
  }
  // Same carries over the source's sample encoding but not its container, whose bits the mask
  // strips. With no encoding bits, as in a SourceFormat of 0, the result is float.
  const int subtype = SourceFormat & SF_FORMAT_SUBMASK;
  return subtype != 0 ? subtype : SF_FORMAT_FLOAT;
}

// The requested encoding when the container holds it, else the best PCM it holds
// (FLAC has no float and no 32-bit PCM).
int FittingFormat(const std::string& Path, int Container, int Subtype, int Channels, int SampleRate) {
  SF_INFO info{};
  info.channels = Channels;
  info.samplerate = SampleRate;
  // Candidates are tried in order: float into FLAC fails the first check and comes out as 24-bit
  // PCM.
  for (int candidate : {Subtype, static_cast<int>(SF_FORMAT_PCM_24), static_cast<int>(SF_FORMAT_PCM_16)}) {
    // Float samples in a WAV file go with the extensible header, which
    // other tools expect for them.
    const bool extensible =
        Container == SF_FORMAT_WAV && (candidate == SF_FORMAT_FLOAT || candidate == SF_FORMAT_DOUBLE);
    info.format = (extensible ? SF_FORMAT_WAVEX : Container) | candidate;
    // The check weighs channels and rate along with the format, so FLAC with 9 channels fails for
    // every candidate and reaches the throw.
    if (sf_format_check(&info)) return info.format;
  }
  throw EAudioFileError(
      Format("cannot write '%s': %d channels at %d Hz do not fit the file type", Path.c_str(), Channels, SampleRate));
}

// mkstemp makes the file private; give it the mode a plain create would.
void ApplyUmask(int Descriptor) {
  // The mask can only be read by setting another, so it is set to 0 and put straight back. A mask
  // of 022 gives mode 0644.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(Descriptor, 0666 & ~mask);
}

}  // namespace

struct TAudioFileReader::TFile {
  SNDFILE* Handle = nullptr;
  ~TFile() {
    if (Handle) sf_close(Handle);
  }
};

struct TAudioFileWriter::TFile {
  SNDFILE* Handle = nullptr;
  ~TFile() {
    if (Handle) sf_close(Handle);
  }
};

TAudioFileReader::TAudioFileReader(const std::string& Path) : FFile(std::make_unique<TFile>()), FPath(Path) {
  struct stat status {};
  // stat runs before libsndfile so that a missing file is reported with the system's own reason
  // and a folder gets a clear message.
  if (stat(Path.c_str(), &status) != 0)
    throw EAudioFileError(Format("cannot read '%s': %s", Path.c_str(), std::strerror(errno)));
  if (S_ISDIR(status.st_mode)) throw EAudioFileError(Format("cannot read '%s': it is a folder", Path.c_str()));
  SF_INFO info{};
  FFile->Handle = sf_open(Path.c_str(), SFM_READ, &info);
  // There is no handle to ask after a failed open; the null argument fetches the error of the last
  // open.
  if (!FFile->Handle) throw EAudioFileError(Format("cannot read '%s': %s", Path.c_str(), sf_strerror(nullptr)));
  if (info.channels <= 0 || info.channels > 1024 || info.samplerate <= 0 || info.frames < 0)
    throw EAudioFileError(Format("cannot read '%s': invalid header", Path.c_str()));
  FChannels = info.channels;
  FSampleRate = info.samplerate;
  FFormat = info.format;
  FFrames = static_cast<std::size_t>(info.frames);
  // libsndfile counts only the frames that are there; the header tells what
  // should be.
  if (const auto declared = DeclaredFrames(Path); declared && *declared > FFrames)
    throw EAudioFileError(Format("cannot read '%s': the file is truncated (%zu of the %zu frames its header declares)",
                                 Path.c_str(), FFrames, *declared));
  FInterleaved.resize(kChunkFrames * static_cast<std::size_t>(FChannels));
}

// Defined here because destroying FFile needs the complete TFile.
TAudioFileReader::~TAudioFileReader() = default;

// Returns fewer than Count frames only at the end of the file, and 0 on calls after that. Channels
// must hold FChannels arrays with room for Count samples each.
std::size_t TAudioFileReader::Read(double* const* Channels, std::size_t Count) {
  std::size_t done = 0;
  while (done < Count) {
    const std::size_t want = std::min(kChunkFrames, Count - done);
    const sf_count_t got = sf_readf_double(FFile->Handle, FInterleaved.data(), static_cast<sf_count_t>(want));
    if (got <= 0) break;
    for (sf_count_t f = 0; f < got; ++f)
      for (int c = 0; c < FChannels; ++c)
        Channels[c][done + static_cast<std::size_t>(f)] = FInterleaved[static_cast<std::size_t>(f) * FChannels + c];
    done += static_cast<std::size_t>(got);
  }
  FDone += done;
  // A short result is normal at the end, so two cases are told apart from it: an error libsndfile
  // reports, and a stream that stops before the FFrames promised at opening. FDone runs across
  // calls, which makes the second test hold for any block size.
  if (done < Count) {
    if (sf_error(FFile->Handle) != SF_ERR_NO_ERROR)
      throw EAudioFileError(Format("cannot read '%s': %s", FPath.c_str(), sf_strerror(FFile->Handle)));
    if (FDone < FFrames) throw EAudioFileError(Format("cannot read '%s': the file is truncated", FPath.c_str()));
  }
  return done;
}

TAudioFileWriter::TAudioFileWriter(const std::string& Path, int Channels, int SampleRate, TSampleEncoding Encoding,
                                   int SourceFormat)
    : FFile(std::make_unique<TFile>()), FPath(Path), FChannels(Channels) {
  if (Channels <= 0) throw EAudioFileError(Format("cannot write '%s': no channels", Path.c_str()));
  // Type and format are settled before a file is created, so a refused request leaves nothing on
  // disk.
  const int container = ContainerFor(Path);
  SF_INFO info{};
  info.channels = Channels;
  info.samplerate = SampleRate;
  info.format = FittingFormat(Path, container, SubtypeFor(Encoding, SourceFormat), Channels, SampleRate);

  std::string pattern = Path + ".tmp-XXXXXX";
  // mkstemp replaces the X's in pattern, so the real name is known only afterwards. The temporary
  // shares the target's folder, which keeps the later rename within one file system.
  const int descriptor = mkstemp(pattern.data());
  if (descriptor < 0) throw EAudioFileError(Format("cannot write '%s': %s", Path.c_str(), std::strerror(errno)));
  FTemporary = pattern;
  ApplyUmask(descriptor);
  FFile->Handle = sf_open_fd(descriptor, SFM_WRITE, &info, SF_TRUE);
  if (!FFile->Handle) {
    close(descriptor);
    // A constructor that throws gets no destructor call, so the temporary is removed by hand.
    std::remove(FTemporary.c_str());
    throw EAudioFileError(Format("cannot write '%s': %s", Path.c_str(), sf_strerror(nullptr)));
  }
  // Out-of-range samples are clipped rather than wrapped.
  sf_command(FFile->Handle, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  FInterleaved.resize(kChunkFrames * static_cast<std::size_t>(Channels));
}

TAudioFileWriter::~TAudioFileWriter() {
  if (FCommitted) return;
  // Closes the file before its name is removed.
  FFile.reset();
  std::remove(FTemporary.c_str());
}

void TAudioFileWriter::Write(const double* const* Channels, std::size_t Count) {
  for (std::size_t start = 0; start < Count; start += kChunkFrames) {
    const std::size_t n = std::min(kChunkFrames, Count - start);
    for (std::size_t f = 0; f < n; ++f)
      for (int c = 0; c < FChannels; ++c) FInterleaved[f * FChannels + c] = Channels[c][start + f];
    if (sf_writef_double(FFile->Handle, FInterleaved.data(), static_cast<sf_count_t>(n)) != static_cast<sf_count_t>(n))
      throw EAudioFileError(Format("cannot write '%s': %s", FPath.c_str(), sf_strerror(FFile->Handle)));
  }
}

void TAudioFileWriter::Commit() {
  // Closing writes the final header; a failure there is a failed write.
  SNDFILE* handle = FFile->Handle;
  // Cleared before closing, so that TFile's destructor cannot close the handle a second time. It
  // also means that no Write may follow.
  FFile->Handle = nullptr;
  if (sf_close(handle) != 0) throw EAudioFileError(Format("cannot write '%s': closing failed", FPath.c_str()));
  if (std::rename(FTemporary.c_str(), FPath.c_str()) != 0)
    throw EAudioFileError(Format("cannot write '%s': %s", FPath.c_str(), std::strerror(errno)));
  // Set last: if closing or renaming throws, the destructor still removes the temporary, and a
  // file already at the target stays as it was.
  FCommitted = true;
}

}  // namespace kiv
