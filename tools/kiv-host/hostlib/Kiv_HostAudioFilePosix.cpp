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

constexpr std::size_t kChunkFrames = 8192;

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

int ContainerFor(const std::string& path) {
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string ext = hasExtension ? Lower(path.substr(dot + 1)) : "";
  if (ext == "wav") return SF_FORMAT_WAV;
  if (ext == "flac") return SF_FORMAT_FLAC;
  if (ext == "aif" || ext == "aiff") return SF_FORMAT_AIFF;
  throw EAudioFileError(Format("cannot write '%s': unsupported file type (use .wav, .flac or .aiff)", path.c_str()));
}

int SubtypeFor(TSampleEncoding encoding, int sourceFormat) {
  switch (encoding) {
    case TSampleEncoding::Pcm16: return SF_FORMAT_PCM_16;
    case TSampleEncoding::Pcm24: return SF_FORMAT_PCM_24;
    case TSampleEncoding::Pcm32: return SF_FORMAT_PCM_32;
    case TSampleEncoding::Float: return SF_FORMAT_FLOAT;
    case TSampleEncoding::Same: break;
  }
  const int subtype = sourceFormat & SF_FORMAT_SUBMASK;
  return subtype != 0 ? subtype : SF_FORMAT_FLOAT;
}

// The requested encoding when the container holds it, else the best PCM it holds
// (FLAC has no float and no 32-bit PCM).
int FittingFormat(const std::string& path, int container, int subtype, int channels, int sampleRate) {
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = sampleRate;
  for (int candidate : {subtype, static_cast<int>(SF_FORMAT_PCM_24), static_cast<int>(SF_FORMAT_PCM_16)}) {
    // Float samples in a WAV file go with the extensible header, which
    // other tools expect for them.
    const bool extensible =
        container == SF_FORMAT_WAV && (candidate == SF_FORMAT_FLOAT || candidate == SF_FORMAT_DOUBLE);
    info.format = (extensible ? SF_FORMAT_WAVEX : container) | candidate;
    if (sf_format_check(&info)) return info.format;
  }
  throw EAudioFileError(
      Format("cannot write '%s': %d channels at %d Hz do not fit the file type", path.c_str(), channels, sampleRate));
}

// mkstemp makes the file private; give it the mode a plain create would.
void ApplyUmask(int descriptor) {
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(descriptor, 0666 & ~mask);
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

TAudioFileReader::TAudioFileReader(const std::string& path) : FFile(std::make_unique<TFile>()), FPath(path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0)
    throw EAudioFileError(Format("cannot read '%s': %s", path.c_str(), std::strerror(errno)));
  if (S_ISDIR(status.st_mode)) throw EAudioFileError(Format("cannot read '%s': it is a folder", path.c_str()));
  SF_INFO info{};
  FFile->Handle = sf_open(path.c_str(), SFM_READ, &info);
  if (!FFile->Handle) throw EAudioFileError(Format("cannot read '%s': %s", path.c_str(), sf_strerror(nullptr)));
  if (info.channels <= 0 || info.channels > 1024 || info.samplerate <= 0 || info.frames < 0)
    throw EAudioFileError(Format("cannot read '%s': invalid header", path.c_str()));
  FChannels = info.channels;
  FSampleRate = info.samplerate;
  FFormat = info.format;
  FFrames = static_cast<std::size_t>(info.frames);
  // libsndfile counts only the frames that are there; the header tells what
  // should be.
  if (const auto declared = DeclaredFrames(path); declared && *declared > FFrames)
    throw EAudioFileError(Format("cannot read '%s': the file is truncated (%zu of the %zu frames its header declares)",
                                 path.c_str(), FFrames, *declared));
  FInterleaved.resize(kChunkFrames * static_cast<std::size_t>(FChannels));
}

TAudioFileReader::~TAudioFileReader() = default;

std::size_t TAudioFileReader::Read(double* const* channels, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const std::size_t want = std::min(kChunkFrames, count - done);
    const sf_count_t got = sf_readf_double(FFile->Handle, FInterleaved.data(), static_cast<sf_count_t>(want));
    if (got <= 0) break;
    for (sf_count_t f = 0; f < got; ++f)
      for (int c = 0; c < FChannels; ++c)
        channels[c][done + static_cast<std::size_t>(f)] = FInterleaved[static_cast<std::size_t>(f) * FChannels + c];
    done += static_cast<std::size_t>(got);
  }
  FDone += done;
  if (done < count) {
    if (sf_error(FFile->Handle) != SF_ERR_NO_ERROR)
      throw EAudioFileError(Format("cannot read '%s': %s", FPath.c_str(), sf_strerror(FFile->Handle)));
    if (FDone < FFrames) throw EAudioFileError(Format("cannot read '%s': the file is truncated", FPath.c_str()));
  }
  return done;
}

TAudioFileWriter::TAudioFileWriter(const std::string& path, int channels, int sampleRate, TSampleEncoding encoding,
                                   int sourceFormat)
    : FFile(std::make_unique<TFile>()), FPath(path), FChannels(channels) {
  if (channels <= 0) throw EAudioFileError(Format("cannot write '%s': no channels", path.c_str()));
  const int container = ContainerFor(path);
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = sampleRate;
  info.format = FittingFormat(path, container, SubtypeFor(encoding, sourceFormat), channels, sampleRate);

  std::string pattern = path + ".tmp-XXXXXX";
  const int descriptor = mkstemp(pattern.data());
  if (descriptor < 0) throw EAudioFileError(Format("cannot write '%s': %s", path.c_str(), std::strerror(errno)));
  FTemporary = pattern;
  ApplyUmask(descriptor);
  FFile->Handle = sf_open_fd(descriptor, SFM_WRITE, &info, SF_TRUE);
  if (!FFile->Handle) {
    close(descriptor);
    std::remove(FTemporary.c_str());
    throw EAudioFileError(Format("cannot write '%s': %s", path.c_str(), sf_strerror(nullptr)));
  }
  // Out-of-range samples are clipped rather than wrapped.
  sf_command(FFile->Handle, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  FInterleaved.resize(kChunkFrames * static_cast<std::size_t>(channels));
}

TAudioFileWriter::~TAudioFileWriter() {
  if (FCommitted) return;
  FFile.reset();
  std::remove(FTemporary.c_str());
}

void TAudioFileWriter::Write(const double* const* channels, std::size_t count) {
  for (std::size_t start = 0; start < count; start += kChunkFrames) {
    const std::size_t n = std::min(kChunkFrames, count - start);
    for (std::size_t f = 0; f < n; ++f)
      for (int c = 0; c < FChannels; ++c) FInterleaved[f * FChannels + c] = channels[c][start + f];
    if (sf_writef_double(FFile->Handle, FInterleaved.data(), static_cast<sf_count_t>(n)) != static_cast<sf_count_t>(n))
      throw EAudioFileError(Format("cannot write '%s': %s", FPath.c_str(), sf_strerror(FFile->Handle)));
  }
}

void TAudioFileWriter::Commit() {
  // Closing writes the final header; a failure there is a failed write.
  SNDFILE* handle = FFile->Handle;
  FFile->Handle = nullptr;
  if (sf_close(handle) != 0) throw EAudioFileError(Format("cannot write '%s': closing failed", FPath.c_str()));
  if (std::rename(FTemporary.c_str(), FPath.c_str()) != 0)
    throw EAudioFileError(Format("cannot write '%s': %s", FPath.c_str(), std::strerror(errno)));
  FCommitted = true;
}

}  // namespace kiv
