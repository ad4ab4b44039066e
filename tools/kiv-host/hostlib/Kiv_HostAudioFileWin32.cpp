// Audio files where libsndfile is not available (the Windows build): WAV
// only, 16/24/32-bit PCM and 32/64-bit float, read and written here. The
// conversions are libsndfile's: PCM reads as value / 2^(bits-1), and writes
// as the rounded value * (2^(bits-1) - 1), clipped; float is cast.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "kiv-host/hostlib/Kiv_HostAudioFile.h"

namespace kiv {

namespace {

constexpr std::size_t kChunkFrames = 8192;

// FileFormat() values: the sample encodings of a WAV file.
enum TWaveEncoding { weNone, wePcm16, wePcm24, wePcm32, weFloat32, weFloat64 };

// Also serves as the validity test: 0 marks a value that is not one of the encodings.
int BytesOf(int Encoding) {
  switch (Encoding) {
    case wePcm16: return 2;
    case wePcm24: return 3;
    case wePcm32:
    case weFloat32: return 4;
    case weFloat64: return 8;
    default: return 0;
  }
}

// Builds the value from the highest byte down, independent of the machine's byte order: 34 12
// gives 0x1234. Bytes may be at most 4, the width of the result.
std::uint32_t Le(const unsigned char* P, int Bytes) {
  std::uint32_t v = 0;
  for (int i = Bytes - 1; i >= 0; --i) v = v << 8 | P[i];
  return v;
}

// Appends the low Bytes bytes of V, lowest first, and drops the rest; a negative 24-bit sample
// thus keeps its two's complement form.
void PutLe(std::string& Out, std::uint32_t V, int Bytes) {
  for (int i = 0; i < Bytes; ++i) Out += static_cast<char>((V >> (8 * i)) & 0xFF);
}

double Decode(const unsigned char* P, int Encoding) {
  switch (Encoding) {
    case wePcm16: return static_cast<std::int16_t>(Le(P, 2)) / 32768.0;
    // The shift moves the sample's sign bit to bit 31, so the cast sign-extends it; dividing by
    // 2^31 instead of 2^23 undoes the shift. Bytes 00 00 80 become 0x80000000 and read as -1.0.
    case wePcm24: return static_cast<std::int32_t>(Le(P, 3) << 8) / 2147483648.0;
    case wePcm32: return static_cast<std::int32_t>(Le(P, 4)) / 2147483648.0;
    case weFloat32: {
      const std::uint32_t bits = Le(P, 4);
      float f;
      std::memcpy(&f, &bits, 4);
      return f;
    }
    case weFloat64: {
      // Two 32-bit halves, low one first, since Le stops at 4 bytes.
      const std::uint64_t bits = Le(P, 4) | std::uint64_t{Le(P + 4, 4)} << 32;
      double d;
      std::memcpy(&d, &bits, 8);
      return d;
    }
    default: return 0.0;
  }
}

void Encode(std::string& Out, double Value, int Encoding) {
  const auto pcm = [&Out, Value](double Scale, int Bytes) {
    // Clipping comes before scaling, so the result fits the integer type. In 16 bits, 1.5 gives
    // 32767 and -1.0 gives -32767; -32768 is not produced. Ties go to the even number in the
    // default rounding mode: 0.5 * 32767 = 16383.5 becomes 16384.
    const double scaled = std::nearbyint(std::clamp(Value, -1.0, 1.0) * Scale);
    PutLe(Out, static_cast<std::uint32_t>(static_cast<std::int32_t>(scaled)), Bytes);
  };
  switch (Encoding) {
    case wePcm16: return pcm(32767.0, 2);
    case wePcm24: return pcm(8388607.0, 3);
    case wePcm32: return pcm(2147483647.0, 4);
    case weFloat64: {
      std::uint64_t bits;
      std::memcpy(&bits, &Value, 8);
      PutLe(Out, static_cast<std::uint32_t>(bits), 4);
      return PutLe(Out, static_cast<std::uint32_t>(bits >> 32), 4);
    }
    // 32-bit float is the fallback. As with 64-bit float, values beyond 1.0 pass through
    // unclipped.
    default: {
      const float f = static_cast<float>(Value);
      std::uint32_t bits;
      std::memcpy(&bits, &f, 4);
      return PutLe(Out, bits, 4);
    }
  }
}

bool IsWavePath(const std::string& Path) {
  if (Path.size() < 4) return false;
  std::string ext = Path.substr(Path.size() - 4);
  // Lowers ASCII letters only, so the result does not depend on the locale.
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return ext == ".wav";
}

}  // namespace

struct TAudioFileReader::TFile {
  std::FILE* Handle = nullptr;
  int Encoding = weNone;
  ~TFile() {
    if (Handle) std::fclose(Handle);
  }
};

// The encoding and rate are kept for the header that Commit builds, and DataBytes counts the
// sample bytes written so far.
struct TAudioFileWriter::TFile {
  std::FILE* Handle = nullptr;
  int Encoding = weFloat32;
  int SampleRate = 0;
  std::uint64_t DataBytes = 0;
  ~TFile() {
    if (Handle) std::fclose(Handle);
  }
};

namespace {

// The bytes before the samples: RIFF, format and data headers; for float,
// the extensible format and a fact chunk.
std::size_t HeaderBytes(int Encoding) { return Encoding >= weFloat32 ? 80 : 44; }

}  // namespace

// Walks the RIFF chunks up to the data chunk and leaves the file position on the first sample,
// where Read carries on. The format chunk has to come first, because the frame count is derived
// from its sample size and channels.
TAudioFileReader::TAudioFileReader(const std::string& Path) : FFile(std::make_unique<TFile>()), FPath(Path) {
  // Returns the exception instead of throwing it, so each failing branch shows its own throw.
  const auto fail = [&Path](const char* Why) {
    return EAudioFileError(Format("cannot read '%s': %s", Path.c_str(), Why));
  };
  FFile->Handle = std::fopen(Path.c_str(), "rb");
  if (!FFile->Handle) throw fail(std::strerror(errno));
  unsigned char riff[12];
  if (std::fread(riff, 1, 12, FFile->Handle) != 12 || std::memcmp(riff, "RIFF", 4) != 0 ||
      std::memcmp(riff + 8, "WAVE", 4) != 0)
    throw fail("not a WAV file");
  bool haveFormat = false;
  for (;;) {
    unsigned char chunk[8];
    if (std::fread(chunk, 1, 8, FFile->Handle) != 8) throw fail("no data chunk");
    const std::uint32_t size = Le(chunk + 4, 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      unsigned char format[40] = {};
      // 16 bytes is the plain format chunk and 40 the extensible one. The upper bound also keeps
      // the read inside the buffer.
      if (size < 16 || size > sizeof format || std::fread(format, 1, size, FFile->Handle) != size)
        throw fail("a broken format chunk");
      // Chunks start at even offsets; a pad byte follows an odd size and is not counted in it.
      if (size & 1) std::fgetc(FFile->Handle);
      unsigned tag = Le(format, 2);
      // The size test makes sure the sub-format's first two bytes were really in the chunk.
      if (tag == 0xFFFE && size >= 26) tag = Le(format + 24, 2);  // extensible: the sub-format's tag
      FChannels = static_cast<int>(Le(format + 2, 2));
      FSampleRate = static_cast<int>(Le(format + 4, 4));
      const unsigned bits = Le(format + 14, 2);
      if (tag == 1 && bits == 16)
        FFile->Encoding = wePcm16;
      else if (tag == 1 && bits == 24)
        FFile->Encoding = wePcm24;
      else if (tag == 1 && bits == 32)
        FFile->Encoding = wePcm32;
      else if (tag == 3 && bits == 32)
        FFile->Encoding = weFloat32;
      else if (tag == 3 && bits == 64)
        FFile->Encoding = weFloat64;
      else
        throw fail("a sample format other than 16/24/32-bit PCM or 32/64-bit float");
      // The rate is unsigned in the file, so one of 2^31 or more turns negative in the cast and is
      // refused here.
      if (FChannels <= 0 || FSampleRate <= 0) throw fail("no channels or no sample rate");
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) throw fail("data before the format chunk");
      // The division drops an incomplete last frame: 1003 bytes of 16-bit stereo, at 4 bytes a
      // frame, give 250 frames.
      FFrames = size / (static_cast<std::size_t>(BytesOf(FFile->Encoding)) * FChannels);
      break;
    } else if (std::fseek(FFile->Handle, size + (size & 1), SEEK_CUR) != 0) {
      throw fail("a broken chunk");
    }
  }
  FFormat = FFile->Encoding;
}

TAudioFileReader::~TAudioFileReader() = default;

// Returns fewer than Count frames only when the data chunk is used up; a file that ends sooner
// throws.
std::size_t TAudioFileReader::Read(double* const* Channels, std::size_t Count) {
  const int bytes = BytesOf(FFile->Encoding);
  const std::size_t frameBytes = static_cast<std::size_t>(bytes) * FChannels;
  std::vector<unsigned char> raw(std::min(Count, kChunkFrames) * frameBytes);
  std::size_t done = 0;
  while (done < Count && FDone < FFrames) {
    // Bounded by the request, the buffer and the frames left. The last bound keeps chunks that
    // follow the samples from being decoded as audio.
    const std::size_t want = std::min({Count - done, kChunkFrames, FFrames - FDone});
    if (const std::size_t got = std::fread(raw.data(), frameBytes, want, FFile->Handle); got != want)
      throw EAudioFileError(
          Format("cannot read '%s': the file is truncated (%zu of the %zu frames its header declares)", FPath.c_str(),
                 FDone + got, FFrames));
    for (std::size_t f = 0; f < want; ++f)
      for (int c = 0; c < FChannels; ++c)
        Channels[c][done + f] =
            Decode(raw.data() + f * frameBytes + static_cast<std::size_t>(c) * bytes, FFile->Encoding);
    done += want;
    FDone += want;
  }
  return done;
}

TAudioFileWriter::TAudioFileWriter(const std::string& Path, int Channels, int SampleRate, TSampleEncoding Encoding,
                                   int SourceFormat)
    : FFile(std::make_unique<TFile>()), FPath(Path), FChannels(Channels) {
  if (Channels <= 0) throw EAudioFileError(Format("cannot write '%s': no channels", Path.c_str()));
  if (!IsWavePath(Path))
    throw EAudioFileError(
        Format("cannot write '%s': unsupported file type (this build writes .wav only)", Path.c_str()));
  switch (Encoding) {
    case TSampleEncoding::Pcm16: FFile->Encoding = wePcm16; break;
    case TSampleEncoding::Pcm24: FFile->Encoding = wePcm24; break;
    case TSampleEncoding::Pcm32: FFile->Encoding = wePcm32; break;
    case TSampleEncoding::Float: FFile->Encoding = weFloat32; break;
    // SourceFormat is a TWaveEncoding value as the reader stores it in FFormat. Values outside the
    // enumeration, and weNone, fall back to float.
    case TSampleEncoding::Same: FFile->Encoding = BytesOf(SourceFormat) ? SourceFormat : weFloat32; break;
  }
  FFile->SampleRate = SampleRate;
  FTemporary = Path + ".tmp";
  FFile->Handle = std::fopen(FTemporary.c_str(), "wb");
  if (!FFile->Handle) throw EAudioFileError(Format("cannot write '%s': %s", Path.c_str(), std::strerror(errno)));
  // The header is written again with the sizes at Commit.
  std::string header(HeaderBytes(FFile->Encoding), '\0');
  // Zeros hold the place of the header, so the samples land at their final offset from the start
  // and Commit can fill in the sizes without moving them.
  if (std::fwrite(header.data(), 1, header.size(), FFile->Handle) != header.size())
    throw EAudioFileError(Format("cannot write '%s': %s", Path.c_str(), std::strerror(errno)));
}

TAudioFileWriter::~TAudioFileWriter() {
  if (FCommitted) return;
  // Closed first because Windows does not delete a file that is still open through stdio.
  FFile.reset();
  std::remove(FTemporary.c_str());
}

// Encodes up to 8192 frames at a time into one string, whose storage is reused from chunk to
// chunk.
void TAudioFileWriter::Write(const double* const* Channels, std::size_t Count) {
  std::string out;
  for (std::size_t start = 0; start < Count; start += kChunkFrames) {
    const std::size_t n = std::min(kChunkFrames, Count - start);
    out.clear();
    for (std::size_t f = 0; f < n; ++f)
      for (int c = 0; c < FChannels; ++c) Encode(out, Channels[c][start + f], FFile->Encoding);
    if (std::fwrite(out.data(), 1, out.size(), FFile->Handle) != out.size())
      throw EAudioFileError(Format("cannot write '%s': %s", FPath.c_str(), std::strerror(errno)));
    // Counted only after the whole chunk was written; Commit takes both the size fields and the
    // length limit from this total.
    FFile->DataBytes += out.size();
  }
}

void TAudioFileWriter::Commit() {
  const int bytes = BytesOf(FFile->Encoding);
  // Size fields are 32 bits wide. Leaving room for the header keeps the RIFF size below from
  // wrapping.
  if (FFile->DataBytes > 0xFFFFFFFFu - HeaderBytes(FFile->Encoding))
    throw EAudioFileError(Format("cannot write '%s': too long for a WAV file", FPath.c_str()));
  const auto dataBytes = static_cast<std::uint32_t>(FFile->DataBytes);
  // Float samples go with the extensible format and a fact chunk, which
  // other tools expect for them.
  const bool extensible = FFile->Encoding >= weFloat32;
  // The header built below must come to exactly this length, or it would overwrite samples or
  // leave a gap. Plain: 12 for RIFF, 24 for the format and 8 for the data header make 44. Float:
  // 12 + 48 + 12 for the fact chunk + 8 make 80.
  const std::size_t headerBytes = HeaderBytes(FFile->Encoding);
  std::string header = "RIFF";
  // The RIFF size leaves out its own 8-byte chunk header: 1000 frames of 16-bit stereo are 4000
  // bytes, so 36 + 4000 = 4036.
  PutLe(header, static_cast<std::uint32_t>(headerBytes - 8) + dataBytes, 4);
  header += "WAVEfmt ";
  PutLe(header, extensible ? 40 : 16, 4);
  PutLe(header, extensible ? 0xFFFE : 1, 2);
  PutLe(header, static_cast<std::uint32_t>(FChannels), 2);
  PutLe(header, static_cast<std::uint32_t>(FFile->SampleRate), 4);
  // Bytes per second, then bytes per frame: 16-bit stereo at 48000 Hz gives 192000 and 4.
  PutLe(header, static_cast<std::uint32_t>(FFile->SampleRate) * FChannels * bytes, 4);
  PutLe(header, static_cast<std::uint32_t>(FChannels * bytes), 2);
  PutLe(header, static_cast<std::uint32_t>(8 * bytes), 2);
  if (extensible) {
    PutLe(header, 22, 2);                                     // the extension's size
    PutLe(header, static_cast<std::uint32_t>(8 * bytes), 2);  // valid bits
    PutLe(header, 0, 4);                                      // no speaker positions
    PutLe(header, 3, 2);                                      // the float sub-format's GUID
    // The length is passed explicitly because the literal contains zero bytes, at which a plain
    // append would stop.
    header.append("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    header += "fact";
    PutLe(header, 4, 4);
    // The fact chunk holds the number of frames: 4000 bytes of 32-bit stereo float, at 8 bytes a
    // frame, give 500.
    PutLe(header, dataBytes / static_cast<std::uint32_t>(FChannels * bytes), 4);
  }
  header += "data";
  PutLe(header, dataBytes, 4);
  std::FILE* handle = FFile->Handle;
  // From here the handle belongs to this function alone, so TFile's destructor does not close it
  // again.
  FFile->Handle = nullptr;
  const bool written =
      std::fseek(handle, 0, SEEK_SET) == 0 && std::fwrite(header.data(), 1, header.size(), handle) == header.size();
  // fclose stands first in the condition so that it runs even when the header could not be
  // written. It also flushes buffered samples, so its failure means lost data.
  if (std::fclose(handle) != 0 || !written)
    throw EAudioFileError(Format("cannot write '%s': closing failed", FPath.c_str()));
  std::remove(FPath.c_str());  // Windows renames onto no existing file
  if (std::rename(FTemporary.c_str(), FPath.c_str()) != 0)
    throw EAudioFileError(Format("cannot write '%s': %s", FPath.c_str(), std::strerror(errno)));
  // Reached only after the rename; until then the destructor treats the temporary as its own to
  // delete.
  FCommitted = true;
}

}  // namespace kiv
