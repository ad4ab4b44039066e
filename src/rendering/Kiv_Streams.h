#pragma once
// Byte streams for the image codecs (BMP here, PNG in src/png) and anything
// else that reads or writes files and resources.
//
// TStream is a positioned, seekable sequence of bytes:
//   Read/Write move up to Count bytes and answer how many moved;
//   ReadBuffer/WriteBuffer move exactly Count bytes or throw EReadError /
//   EWriteError ("Stream read error" / "Stream write error");
//   Seek answers the new position; seeking before 0 throws EStreamError.
// Implementations: TMemoryStream (owns a growable buffer), TBytesStream
// (reads a byte span it does not own, e.g. a compiled-in resource) and
// TFileStream (a file, opened for reading, writing or both).
// Streams are used by one thread at a time.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "common/Kiv_Exception.h"

namespace kiv {

class EStreamError : public Exception {
 public:
  using Exception::Exception;
};
class EReadError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
// A file that cannot be opened or created.
class EFOpenError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
 public:
  virtual ~TStream() = default;

  virtual std::size_t Read(void* Buffer, std::size_t Count) = 0;
  virtual std::size_t Write(const void* Buffer, std::size_t Count) = 0;
  virtual std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) = 0;

  std::int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(std::int64_t Value) { Seek(Value, TSeekOrigin::soBeginning); }
  virtual std::int64_t Size();
  // Bytes from the position to the end (0 when the position is past it).
  std::int64_t Remaining();

  void ReadBuffer(void* Buffer, std::size_t Count);
  void WriteBuffer(const void* Buffer, std::size_t Count);
  // Copies Count bytes from Source (all of it from its position when Count
  // is 0); answers the number of bytes copied.
  std::int64_t CopyFrom(TStream& Source, std::int64_t Count);
};

// A stream over its own growable buffer.
class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<std::uint8_t> Data) : FData(std::move(Data)) {}

  std::size_t Read(void* Buffer, std::size_t Count) override;
  std::size_t Write(const void* Buffer, std::size_t Count) override;
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
  std::int64_t Size() override { return static_cast<std::int64_t>(FData.size()); }

  const std::vector<std::uint8_t>& Data() const { return FData; }
  std::uint8_t* Memory() { return FData.data(); }
  void SetSize(std::size_t NewSize);
  void Clear();

  void LoadFromStream(TStream& Source);
  void LoadFromFile(const std::string& FileName);
  void SaveToFile(const std::string& FileName) const;

 private:
  std::vector<std::uint8_t> FData;
  std::size_t FPosition = 0;
};

// A read-only stream over bytes owned elsewhere, which must outlive it.
class TBytesStream : public TStream {
 public:
  explicit TBytesStream(std::span<const std::uint8_t> Bytes) : FBytes(Bytes) {}

  std::size_t Read(void* Buffer, std::size_t Count) override;
  // Always writes nothing (WriteBuffer then throws EWriteError).
  std::size_t Write(const void*, std::size_t) override { return 0; }
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
  std::int64_t Size() override { return static_cast<std::int64_t>(FBytes.size()); }

 private:
  std::span<const std::uint8_t> FBytes;
  std::size_t FPosition = 0;
};

class TFileStream : public TStream {
 public:
  enum class TMode {
    fmOpenRead,       // existing file, read only
    fmCreate,         // created or emptied, read and write
    fmOpenReadWrite,  // existing file, read and write
  };
  // Throws EFOpenError "Cannot open file \"%s\"" or "Cannot create file \"%s\"".
  TFileStream(const std::string& FileName, TMode Mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  std::size_t Read(void* Buffer, std::size_t Count) override;
  std::size_t Write(const void* Buffer, std::size_t Count) override;
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;

 private:
  std::FILE* FFile = nullptr;
};

}  // namespace kiv
