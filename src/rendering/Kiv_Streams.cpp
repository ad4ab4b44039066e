/*
 * Moves bytes between callers and three kinds of storage: a growable buffer, a borrowed span and a
 * C file. The base class builds size, exact-count transfers and copying on the virtual Read, Write
 * and Seek. The two in-memory streams keep their own index, which may lie past the end, and check
 * a seek through SeekTarget; the file stream leaves position and checks to the C library.
 */
#include "rendering/Kiv_Streams.h"

#include <algorithm>
#include <cstring>

namespace kiv {
namespace {

// The position a seek asks for, or an exception when it lies before 0.
std::int64_t SeekTarget(std::int64_t Position, std::int64_t Size, std::int64_t Offset, TSeekOrigin Origin) {
  std::int64_t base = Origin == TSeekOrigin::soBeginning ? 0 : Origin == TSeekOrigin::soCurrent ? Position : Size;
  // The upper limit is tested by subtraction because base + Offset could overflow; with a negative
  // Offset it cannot, since base is at least 0. With a size of 10, an offset of -10 from the end
  // gives 0 and -11 throws. A target past the end is accepted.
  if ((Offset < 0 && base + Offset < 0) || (Offset > 0 && base > INT64_MAX - Offset))
    throw EStreamError("Invalid stream position");
  return base + Offset;
}

}  // namespace

std::int64_t TStream::Size() {
  std::int64_t position = Position();
  std::int64_t size = Seek(0, TSeekOrigin::soEnd);
  // Measuring moves the position to the end, so it is put back here.
  Seek(position, TSeekOrigin::soBeginning);
  return size;
}

std::int64_t TStream::Remaining() {
  std::int64_t rest = Size() - Position();
  return rest > 0 ? rest : 0;
}

void TStream::ReadBuffer(void* Buffer, std::size_t Count) {
  // A short read throws only after the available bytes have been taken, so the position has moved.
  // A Count of 0 never reaches Read, so Buffer may then be null, as it may be for an empty vector.
  if (Count != 0 && Read(Buffer, Count) != Count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* Buffer, std::size_t Count) {
  if (Count != 0 && Write(Buffer, Count) != Count) throw EWriteError("Stream write error");
}

std::int64_t TStream::CopyFrom(TStream& Source, std::int64_t Count) {
  // A negative Count also means the rest of Source.
  if (Count <= 0) Count = Source.Remaining();
  std::uint8_t chunk[65536];
  std::int64_t left = Count;
  while (left > 0) {
    // 150000 bytes go as 65536, 65536 and 18928. If Source runs short, the chunks already written
    // stay in this stream.
    std::size_t part = static_cast<std::size_t>(std::min<std::int64_t>(left, sizeof chunk));
    Source.ReadBuffer(chunk, part);
    WriteBuffer(chunk, part);
    left -= static_cast<std::int64_t>(part);
  }
  return Count;
}

std::size_t TMemoryStream::Read(void* Buffer, std::size_t Count) {
  // This test also keeps the unsigned subtraction below from wrapping when the position is past
  // the end.
  if (FPosition >= FData.size()) return 0;
  std::size_t part = std::min(Count, FData.size() - FPosition);
  std::memcpy(Buffer, FData.data() + FPosition, part);
  FPosition += part;
  return part;
}

std::size_t TMemoryStream::Write(const void* Buffer, std::size_t Count) {
  if (Count == 0) return 0;
  // Writing past the end fills the gap with zeros: with 4 bytes of data and position 6, writing 2
  // bytes gives size 8, and bytes 4 and 5 are 0.
  if (FPosition + Count > FData.size()) FData.resize(FPosition + Count);
  std::memcpy(FData.data() + FPosition, Buffer, Count);
  FPosition += Count;
  return Count;
}

std::int64_t TMemoryStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
  FPosition = static_cast<std::size_t>(SeekTarget(static_cast<std::int64_t>(FPosition), Size(), Offset, Origin));
  return static_cast<std::int64_t>(FPosition);
}

void TMemoryStream::SetSize(std::size_t NewSize) {
  FData.resize(NewSize);
  FPosition = std::min(FPosition, NewSize);
}

void TMemoryStream::Clear() {
  FData.clear();
  FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream& Source) {
  // Takes the whole source wherever it stood, and leaves it at its end.
  Source.SetPosition(0);
  std::int64_t size = Source.Size();
  FData.resize(static_cast<std::size_t>(size));
  Source.ReadBuffer(FData.data(), FData.size());
  FPosition = 0;
}

void TMemoryStream::LoadFromFile(const std::string& FileName) {
  TFileStream file(FileName, TFileStream::TMode::fmOpenRead);
  LoadFromStream(file);
}

void TMemoryStream::SaveToFile(const std::string& FileName) const {
  TFileStream file(FileName, TFileStream::TMode::fmCreate);
  file.WriteBuffer(FData.data(), FData.size());
}

std::size_t TBytesStream::Read(void* Buffer, std::size_t Count) {
  if (FPosition >= FBytes.size()) return 0;
  std::size_t part = std::min(Count, FBytes.size() - FPosition);
  std::memcpy(Buffer, FBytes.data() + FPosition, part);
  FPosition += part;
  return part;
}

std::int64_t TBytesStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
  FPosition = static_cast<std::size_t>(SeekTarget(static_cast<std::int64_t>(FPosition), Size(), Offset, Origin));
  return static_cast<std::int64_t>(FPosition);
}

TFileStream::TFileStream(const std::string& FileName, TMode Mode) {
  // Only "w+b" empties an existing file; "r+b" needs the file to exist and keeps its contents. The
  // b stops Windows from translating line ends.
  const char* how = Mode == TMode::fmOpenRead ? "rb" : Mode == TMode::fmCreate ? "w+b" : "r+b";
  FFile = std::fopen(FileName.c_str(), how);
  if (!FFile)
    throw EFOpenError(
        Format(Mode == TMode::fmCreate ? "Cannot create file \"%s\"" : "Cannot open file \"%s\"", FileName.c_str()));
}

TFileStream::~TFileStream() {
  if (FFile) std::fclose(FFile);
}

std::size_t TFileStream::Read(void* Buffer, std::size_t Count) { return std::fread(Buffer, 1, Count, FFile); }

// On a file open for both, C requires a Seek between writing and reading.
std::size_t TFileStream::Write(const void* Buffer, std::size_t Count) { return std::fwrite(Buffer, 1, Count, FFile); }

std::int64_t TFileStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
  int whence = Origin == TSeekOrigin::soBeginning ? SEEK_SET : Origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
#if defined(_WIN32)
  // The plain fseek takes a long, which has 32 bits on Windows.
  if (_fseeki64(FFile, Offset, whence) != 0) throw EStreamError("Invalid stream position");
  return _ftelli64(FFile);
#else
  if (fseeko(FFile, static_cast<off_t>(Offset), whence) != 0) throw EStreamError("Invalid stream position");
  return static_cast<std::int64_t>(ftello(FFile));
#endif
}

}  // namespace kiv
