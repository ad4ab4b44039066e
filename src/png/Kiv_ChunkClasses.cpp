/*
 * Moves length-prefixed chunks between byte buffers and objects. Loading begins with the 8-byte
 * header, whose layout and byte order are picked by the chunk's flags, so these must be set before
 * a load or save; the reader then stands on the first data byte, where a derived class goes on.
 * Saving runs the same way through the writer, and the file functions wrap both around a buffer
 * holding the whole file. Bad sizes in the data trip assertions, while file and assignment errors
 * throw.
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

void TChunkReader::Seek(std::size_t position) {
  // A position equal to FSize is valid and means the end. Remaining() subtracts unsigned values
  // and would wrap to a huge number if the position ever passed FSize.
  KIV_ASSERT(position <= FSize);
  FPosition = position;
}

void TChunkReader::Read(void* to, std::size_t count) {
  KIV_ASSERT(count <= Remaining());
  // An empty buffer may come with a null pointer, which memcpy must not be given even for zero
  // bytes.
  if (count == 0) return;
  std::memcpy(to, FData + FPosition, count);
  FPosition += count;
}

std::uint8_t TChunkReader::ReadByte() {
  KIV_ASSERT(FPosition < FSize);
  return FData[FPosition++];
}

void TChunkWriter::Write(const void* from, std::size_t count) {
  const auto* bytes = static_cast<const std::uint8_t*>(from);
  FBytes.insert(FBytes.end(), bytes, bytes + count);
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& fileName) {
  std::ifstream file(fileName, std::ios::binary);
  if (!file) throw Exception(Format("Cannot open file \"%s\"", fileName.c_str()));
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteWholeFile(const std::string& fileName, const std::vector<std::uint8_t>& bytes) {
  std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
  if (!file) throw Exception(Format("Cannot create file \"%s\"", fileName.c_str()));
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw Exception(Format("Cannot write file \"%s\"", fileName.c_str()));
}

std::string TCustomChunk::GetChunkName() const { return std::string(FChunkName.data(), FChunkName.size()); }

void TCustomChunk::SetChunkName(std::string_view value) {
  std::memcpy(FChunkName.data(), value.data(), std::min<std::size_t>(value.size(), 4));
}

void TCustomChunk::ReadChunkHeader(TChunkReader& stream) {
  KIV_ASSERT(stream.Remaining() >= 8);
  std::uint8_t header[8];
  stream.Read(header, 8);
  // With cfSizeFirst and cfReversedByteOrder set, the bytes 00 00 00 0D 49 48 44 52 give size 13
  // and name IHDR. The fields are copied with memcpy because the size need not be aligned for a
  // 32-bit read.
  const std::uint8_t* sizeAt = (FChunkFlags & cfSizeFirst) ? header : header + 4;
  const std::uint8_t* nameAt = (FChunkFlags & cfSizeFirst) ? header + 4 : header;
  std::memcpy(FChunkName.data(), nameAt, 4);
  std::uint32_t size;
  std::memcpy(&size, sizeAt, 4);
  FChunkSize = (FChunkFlags & cfReversedByteOrder) ? Swap32(size) : size;
}

void TCustomChunk::WriteChunkHeader(TChunkWriter& stream) const {
  std::uint32_t size = (FChunkFlags & cfReversedByteOrder) ? Swap32(FChunkSize) : FChunkSize;
  if (FChunkFlags & cfSizeFirst) {
    stream.Write(&size, 4);
    stream.Write(FChunkName.data(), 4);
  } else {
    stream.Write(FChunkName.data(), 4);
    stream.Write(&size, 4);
  }
}

void TCustomChunk::LoadFromStream(TChunkReader& stream) { ReadChunkHeader(stream); }

void TCustomChunk::SaveToStream(TChunkWriter& stream) { WriteChunkHeader(stream); }

void TCustomChunk::LoadFromFile(const std::string& fileName) {
  std::vector<std::uint8_t> bytes = ReadWholeFile(fileName);
  TChunkReader reader(bytes);
  LoadFromStream(reader);
}

void TCustomChunk::SaveToFile(const std::string& fileName) {
  TChunkWriter writer;
  SaveToStream(writer);
  WriteWholeFile(fileName, writer.Bytes());
}

void TCustomChunk::AssignError(const TCustomChunk& source) const {
  throw Exception(Format("Cannot assign a %s to a %s", typeid(source).name(), typeid(*this).name()));
}

void TCustomChunk::Assign(const TCustomChunk& source) {
  // The exact classes must match; a derived class does not pass for its base. Overrides call this
  // first and rely on the exception from AssignError, as they downcast the source right
  // afterwards.
  if (typeid(source) != typeid(*this)) AssignError(source);
  FChunkName = source.FChunkName;
  FChunkSize = source.FChunkSize;
  FChunkFlags = source.FChunkFlags;
}

// The copy is filled through Assign, which demands equal classes, so a subclass that merely
// inherits this version gets an assignment error. Each class that is to be cloned needs its own
// override.
std::unique_ptr<TCustomChunk> TCustomChunk::Clone() const {
  auto copy = std::make_unique<TCustomChunk>();
  copy->Assign(*this);
  return copy;
}

void TUnknownChunk::LoadFromStream(TChunkReader& stream) {
  TCustomChunk::LoadFromStream(stream);
  std::uint32_t size = FChunkSize;
  // FDataStream holds data only, so the header is taken off: a stored size of 20 means 12 data
  // bytes. The assertion keeps the subtraction from wrapping.
  if (FChunkFlags & cfIncludeChunkInSize) {
    KIV_ASSERT(size >= 8);
    size -= 8;
  }
  KIV_ASSERT(size <= stream.Remaining());
  KIV_ASSERT(FChunkName != (TChunkName{0, 0, 0, 0}));
  FDataStream.resize(size);
  stream.Read(FDataStream.data(), size);
  // The skip is capped because the pad byte may be absent at the end of the input. Taking the 8
  // header bytes off does not change whether a size is odd, so FChunkSize serves in both cases.
  if (FChunkFlags & cfPadSize) stream.Skip(std::min<std::size_t>(PadByteCount(), stream.Remaining()));
}

void TUnknownChunk::SaveToStream(TChunkWriter& stream) {
  // The size follows the data, which callers can change through GetDataStream. It grows by 8 just
  // for the header: 5 data bytes are stored as 13, then the field returns to 5 for the padding
  // test.
  FChunkSize = static_cast<std::uint32_t>(FDataStream.size());
  std::uint32_t stored = FChunkSize;
  if (FChunkFlags & cfIncludeChunkInSize) FChunkSize += 8;
  WriteChunkHeader(stream);
  FChunkSize = stored;
  stream.Write(FDataStream.data(), FDataStream.size());
  if ((FChunkFlags & cfPadSize) && PadByteCount()) stream.WriteByte(0);
}

void TUnknownChunk::Assign(const TCustomChunk& source) {
  TCustomChunk::Assign(source);
  FDataStream = static_cast<const TUnknownChunk&>(source).FDataStream;
}

std::unique_ptr<TCustomChunk> TUnknownChunk::Clone() const {
  auto copy = std::make_unique<TUnknownChunk>();
  copy->Assign(*this);
  return copy;
}

void TDefinedChunk::SetChunkName(std::string_view value) {
  TCustomChunk::SetChunkName(value);
  if (value != std::string_view(FChunkName.data(), 4))
    throw Exception(std::string(RCStrChunkNameMustBe) + GetChunkName() + "'");
}

void TDefinedChunk::LoadFromStream(TChunkReader& stream) {
  std::size_t start = stream.Position();
  KIV_ASSERT(stream.Remaining() >= 8);
  // The name is compared in the raw bytes before the header is read, because reading it overwrites
  // FChunkName and the expected name would be lost.
  const std::uint8_t* nameAt = stream.Current() + ((FChunkFlags & cfSizeFirst) ? 4 : 0);
  KIV_ASSERT(std::memcmp(nameAt, FChunkName.data(), 4) == 0);
  stream.Seek(start);
  TCustomChunk::LoadFromStream(stream);
}

}  // namespace kiv
