/*
 * Reads and writes named, length-prefixed chunks through a bounds-checked memory reader and a
 * growing memory writer. Loading starts with the eight header bytes, whose layout FChunkFlags
 * decides, so the flags must be set before a chunk is loaded or saved. Derived classes extend the
 * header step: one keeps the data as raw bytes, the other insists on its fixed name. The file
 * functions go through a memory buffer and the same virtual stream methods. Copying works only
 * between chunks of exactly the same class.
 */
#include "png/Kiv_ChunkClasses.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <typeinfo>

#include "common/Kiv_ByteOrder.h"
#include "common/Kiv_Exception.h"
#include "png/Kiv_GuiPngResourceStrings.h"

namespace kiv {

// Position may equal FSize, which means at the end. Keeping FPosition within FSize is what stops
// Remaining() from wrapping below zero.
void TChunkReader::Seek(std::size_t Position) {
  KIV_ASSERT(Position <= FSize);
  FPosition = Position;
}

void TChunkReader::Read(void* To, std::size_t Count) {
  KIV_ASSERT(Count <= Remaining());
  // An empty block may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (Count == 0) return;
  std::memcpy(To, FData + FPosition, Count);
  FPosition += Count;
}

std::uint8_t TChunkReader::ReadByte() {
  KIV_ASSERT(FPosition < FSize);
  return FData[FPosition++];
}

void TChunkWriter::Write(const void* From, std::size_t Count) {
  const auto* bytes = static_cast<const std::uint8_t*>(From);
  FBytes.insert(FBytes.end(), bytes, bytes + Count);
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& FileName) {
  std::ifstream file(FileName, std::ios::binary);
  if (!file) throw Exception(Format("Cannot open file \"%s\"", FileName.c_str()));
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteWholeFile(const std::string& FileName, const std::vector<std::uint8_t>& Bytes) {
  std::ofstream file(FileName, std::ios::binary | std::ios::trunc);
  if (!file) throw Exception(Format("Cannot create file \"%s\"", FileName.c_str()));
  file.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
  if (!file) throw Exception(Format("Cannot write file \"%s\"", FileName.c_str()));
}

std::string TCustomChunk::GetChunkName() const { return std::string(FChunkName.data(), FChunkName.size()); }

// A shorter name replaces only the front: "ab" set over "IDAT" gives "abAT".
void TCustomChunk::SetChunkName(std::string_view Value) {
  std::memcpy(FChunkName.data(), Value.data(), std::min<std::size_t>(Value.size(), 4));
}

void TCustomChunk::ReadChunkHeader(TChunkReader& Stream) {
  KIV_ASSERT(Stream.Remaining() >= 8);
  std::uint8_t header[8];
  Stream.Read(header, 8);
  // The size and the name take four bytes each, and cfSizeFirst only swaps their places.
  const std::uint8_t* sizeAt = (FChunkFlags & cfSizeFirst) ? header : header + 4;
  const std::uint8_t* nameAt = (FChunkFlags & cfSizeFirst) ? header + 4 : header;
  std::memcpy(FChunkName.data(), nameAt, 4);
  std::uint32_t size;
  std::memcpy(&size, sizeAt, 4);
  // The size was copied in the host's byte order. On a little-endian host the bytes 00 00 00 0D
  // become 13 only after the swap.
  FChunkSize = (FChunkFlags & cfReversedByteOrder) ? Swap32(size) : size;
}

void TCustomChunk::WriteChunkHeader(TChunkWriter& Stream) const {
  std::uint32_t size = (FChunkFlags & cfReversedByteOrder) ? Swap32(FChunkSize) : FChunkSize;
  if (FChunkFlags & cfSizeFirst) {
    Stream.Write(&size, 4);
    Stream.Write(FChunkName.data(), 4);
  } else {
    Stream.Write(FChunkName.data(), 4);
    Stream.Write(&size, 4);
  }
}

void TCustomChunk::LoadFromStream(TChunkReader& Stream) { ReadChunkHeader(Stream); }

void TCustomChunk::SaveToStream(TChunkWriter& Stream) { WriteChunkHeader(Stream); }

void TCustomChunk::LoadFromFile(const std::string& FileName) {
  std::vector<std::uint8_t> bytes = ReadWholeFile(FileName);
  TChunkReader reader(bytes);
  LoadFromStream(reader);
}

void TCustomChunk::SaveToFile(const std::string& FileName) {
  TChunkWriter writer;
  SaveToStream(writer);
  WriteWholeFile(FileName, writer.Bytes());
}

void TCustomChunk::AssignError(const TCustomChunk& Source) const {
  throw Exception(Format("Cannot assign a %s to a %s", typeid(Source).name(), typeid(*this).name()));
}

// The exact class is compared, not a base class, so overrides may cast Source to their own type
// once this call has returned.
void TCustomChunk::Assign(const TCustomChunk& Source) {
  if (typeid(Source) != typeid(*this)) AssignError(Source);
  FChunkName = Source.FChunkName;
  FChunkSize = Source.FChunkSize;
  FChunkFlags = Source.FChunkFlags;
}

// A derived class needs its own Clone: this one makes a plain TCustomChunk, and Assign would throw
// on the class mismatch.
std::unique_ptr<TCustomChunk> TCustomChunk::Clone() const {
  auto copy = std::make_unique<TCustomChunk>();
  copy->Assign(*this);
  return copy;
}

void TUnknownChunk::LoadFromStream(TChunkReader& Stream) {
  TCustomChunk::LoadFromStream(Stream);
  std::uint32_t size = FChunkSize;
  // The stored size counts the header here: 12 means 4 bytes of data. FChunkSize keeps the 12, and
  // since 8 is even, PadByteCount() gives the same answer for either number.
  if (FChunkFlags & cfIncludeChunkInSize) {
    KIV_ASSERT(size >= 8);
    size -= 8;
  }
  KIV_ASSERT(size <= Stream.Remaining());
  KIV_ASSERT(FChunkName != (TChunkName{0, 0, 0, 0}));
  FDataStream.resize(size);
  Stream.Read(FDataStream.data(), size);
  // A missing pad byte at the end of the stream is accepted, because the skip is limited to what
  // remains.
  if (FChunkFlags & cfPadSize) Stream.Skip(std::min<std::size_t>(PadByteCount(), Stream.Remaining()));
}

void TUnknownChunk::SaveToStream(TChunkWriter& Stream) {
  FChunkSize = static_cast<std::uint32_t>(FDataStream.size());
  std::uint32_t stored = FChunkSize;
  // FChunkSize is raised only while the header is written, then put back to the data size. With 5
  // data bytes and cfIncludeChunkInSize the header says 13; cfPadSize then adds one zero byte.
  if (FChunkFlags & cfIncludeChunkInSize) FChunkSize += 8;
  WriteChunkHeader(Stream);
  FChunkSize = stored;
  Stream.Write(FDataStream.data(), FDataStream.size());
  if ((FChunkFlags & cfPadSize) && PadByteCount()) Stream.WriteByte(0);
}

void TUnknownChunk::Assign(const TCustomChunk& Source) {
  TCustomChunk::Assign(Source);
  FDataStream = static_cast<const TUnknownChunk&>(Source).FDataStream;
}

std::unique_ptr<TCustomChunk> TUnknownChunk::Clone() const {
  auto copy = std::make_unique<TUnknownChunk>();
  copy->Assign(*this);
  return copy;
}

void TDefinedChunk::SetChunkName(std::string_view Value) {
  TCustomChunk::SetChunkName(Value);
  if (Value != std::string_view(FChunkName.data(), 4))
    throw Exception(std::string(RCStrChunkNameMustBe) + GetChunkName() + "'");
}

// The name is compared before the base class reads the header, because that read overwrites
// FChunkName, the very name expected here.
void TDefinedChunk::LoadFromStream(TChunkReader& Stream) {
  std::size_t start = Stream.Position();
  KIV_ASSERT(Stream.Remaining() >= 8);
  const std::uint8_t* nameAt = Stream.Current() + ((FChunkFlags & cfSizeFirst) ? 4 : 0);
  KIV_ASSERT(std::memcmp(nameAt, FChunkName.data(), 4) == 0);
  Stream.Seek(start);
  TCustomChunk::LoadFromStream(Stream);
}

}  // namespace kiv
