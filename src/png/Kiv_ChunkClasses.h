#pragma once
// Generic chunks: named, length-prefixed blocks of a byte stream, and the
// memory reader and writer they are streamed through.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kiv {

using TChunkName = std::array<char, 4>;

enum TChunkFlag : std::uint32_t {
  cfSizeFirst = 1u << 0,           // the 32-bit size precedes the name
  cfReversedByteOrder = 1u << 1,   // the size is stored big-endian
  cfPadSize = 1u << 2,             // odd-sized data is followed by one zero byte
  cfIncludeChunkInSize = 1u << 3,  // the stored size counts the 8 header bytes too
};
using TChunkFlags = std::uint32_t;

// Reads from a block of memory it does not own; reading past the end is an
// assertion failure, so callers check sizes first.
class TChunkReader {
 public:
  TChunkReader(const std::uint8_t* Data, std::size_t Size) : FData(Data), FSize(Size) {}
  explicit TChunkReader(const std::vector<std::uint8_t>& Bytes) : TChunkReader(Bytes.data(), Bytes.size()) {}

  std::size_t Size() const { return FSize; }
  std::size_t Position() const { return FPosition; }
  std::size_t Remaining() const { return FSize - FPosition; }
  const std::uint8_t* Current() const { return FData + FPosition; }
  void Seek(std::size_t Position);
  void Skip(std::size_t Count) { Seek(FPosition + Count); }
  void Read(void* To, std::size_t Count);
  std::uint8_t ReadByte();

 private:
  const std::uint8_t* FData;
  std::size_t FSize;
  std::size_t FPosition = 0;
};

// Appends to a growing block of memory.
class TChunkWriter {
 public:
  void Write(const void* From, std::size_t Count);
  void WriteByte(std::uint8_t Value) { FBytes.push_back(Value); }
  std::size_t Size() const { return FBytes.size(); }
  const std::vector<std::uint8_t>& Bytes() const { return FBytes; }
  std::vector<std::uint8_t>& Bytes() { return FBytes; }

 private:
  std::vector<std::uint8_t> FBytes;
};

std::vector<std::uint8_t> ReadWholeFile(const std::string& FileName);
void WriteWholeFile(const std::string& FileName, const std::vector<std::uint8_t>& Bytes);

class TCustomChunk {
 public:
  TCustomChunk() = default;
  virtual ~TCustomChunk() = default;

  virtual std::string GetChunkName() const;
  virtual std::uint32_t GetChunkSize() const { return FChunkSize; }
  // Copies at most four characters and leaves the rest.
  virtual void SetChunkName(std::string_view Value);
  TChunkFlags GetChunkFlags() const { return FChunkFlags; }
  void SetChunkFlags(TChunkFlags Value) { FChunkFlags = Value; }

  virtual void LoadFromStream(TChunkReader& Stream);
  virtual void SaveToStream(TChunkWriter& Stream);
  void LoadFromFile(const std::string& FileName);
  void SaveToFile(const std::string& FileName);

  // Copies name, size and the class's own fields from a chunk of the same class;
  // any other source is an assignment error.
  virtual void Assign(const TCustomChunk& Source);
  virtual std::unique_ptr<TCustomChunk> Clone() const;

 protected:
  // Copies are made only through Assign and Clone, which keep the object's identity.
  TCustomChunk(const TCustomChunk&) = default;
  TCustomChunk& operator=(const TCustomChunk&) = default;

  void AssignError(const TCustomChunk& Source) const;
  void ReadChunkHeader(TChunkReader& Stream);
  void WriteChunkHeader(TChunkWriter& Stream) const;
  std::uint32_t PadByteCount() const { return FChunkSize & 1u; }

  TChunkName FChunkName{};
  std::uint32_t FChunkSize = 0;
  TChunkFlags FChunkFlags = 0;
};

// A chunk of a type nobody interprets: its data is kept as bytes.
class TUnknownChunk : public TCustomChunk {
 public:
  const std::vector<std::uint8_t>& GetDataStream() const { return FDataStream; }
  std::vector<std::uint8_t>& GetDataStream() { return FDataStream; }

  void LoadFromStream(TChunkReader& Stream) override;
  void SaveToStream(TChunkWriter& Stream) override;
  void Assign(const TCustomChunk& Source) override;
  std::unique_ptr<TCustomChunk> Clone() const override;

 private:
  std::vector<std::uint8_t> FDataStream;
};

// A chunk whose name is fixed by its class.
class TDefinedChunk : public TCustomChunk {
 public:
  void SetChunkName(std::string_view Value) override;
  void LoadFromStream(TChunkReader& Stream) override;
  std::uint32_t GetFilePosition() const { return FFilePosition; }

 protected:
  explicit TDefinedChunk(const TChunkName& ClassChunkName) { FChunkName = ClassChunkName; }
  std::uint32_t FFilePosition = 0;
};

}  // namespace kiv
