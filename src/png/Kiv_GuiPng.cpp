/*
 * Reads, checks, writes and recompresses PNG images held as a list of chunks. Loading walks the
 * chunks in memory: the header comes first, known single chunks go to their own slots, image data
 * to one list and the rest to another. The chunks are created with the address of the one image
 * header, so that header is changed in place, and the lists are emptied before the header is reset
 * or assigned. Image data stays compressed until it is asked for; its raw size is worked out from
 * the header first and bounds the inflation.
 */
#include "png/Kiv_GuiPng.h"

#include <zlib.h>

#include <cstring>

#include "common/Kiv_ByteOrder.h"
#include "png/Kiv_GuiPngResourceStrings.h"

namespace kiv {

namespace {

// CanLoad compares only the first four bytes, LoadFromMemory all eight.
constexpr std::uint8_t kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
// An IEND chunk has no data, so its CRC is a constant. SaveToStream writes the same four bytes.
constexpr std::uint8_t kIendCrc[4] = {0xAE, 0x42, 0x60, 0x82};
// PNG limits a chunk length to 2^31 - 1, although the field has 32 bits.
constexpr std::uint32_t kMaxChunkLength = 0x7FFFFFFFu;

// The caller must make sure that four bytes can be read at Type.
bool IsChunk(const std::uint8_t* Type, const char* Name) { return std::memcmp(Type, Name, 4) == 0; }

bool IsLetter(std::uint8_t C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'); }

// Loads an optional chunk that may appear once.
template <class T>
void LoadSingle(std::unique_ptr<T>& Slot, TChunkPngImageHeader& Header, TChunkReader& Reader,
                const char* TwiceMessage) {
  if (Slot) throw EPngError(TwiceMessage);
  // The chunk is loaded before it goes into the slot, so a failed load leaves the slot empty.
  auto chunk = std::make_unique<T>(&Header);
  chunk->LoadFromStream(Reader);
  Slot = std::move(chunk);
}

// A null Source empties the slot. Otherwise the copy is complete before the old chunk is freed, so
// Source may even be the chunk that Slot holds now.
template <class T>
void CopyOptional(std::unique_ptr<T>& Slot, const T* Source, TChunkPngImageHeader& Header) {
  if (!Source) {
    Slot.reset();
    return;
  }
  auto copy = std::make_unique<T>(&Header);
  copy->Assign(*Source);
  Slot = std::move(copy);
}

}  // namespace

// Entry n is the CRC remainder of the single byte n, found by eight shifts with the reflected
// polynomial. For n = 128, seven shifts bring the bit down to 1 and the eighth gives 0xEDB88320.
// The table is built on the first call.
const std::array<std::uint32_t, 256>& CRCTable() {
  static const std::array<std::uint32_t, 256> kTable = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return kTable;
}

std::uint32_t CalculateCRC(const std::uint8_t* Data, std::size_t Size) {
  // zlib's CRC-32 is the same function as the table walk, several bytes at a time.
  return static_cast<std::uint32_t>(crc32_z(0, Data, Size));
}

// Chunk points at the length field, which the CRC does not cover. An empty chunk of 8 bytes is
// therefore summed over its 4 type bytes alone.
std::uint32_t CalculateChunkCRC(const std::uint8_t* Chunk, std::size_t Size) {
  KIV_ASSERT(Size >= 4);
  return CalculateCRC(Chunk + 4, Size - 4);
}

std::uint32_t CalculateChunkCRC(const std::vector<std::uint8_t>& Buffer) {
  return CalculateChunkCRC(Buffer.data(), Buffer.size());
}

std::unique_ptr<TCustomChunk> TUnknownPngChunk::Clone() const {
  auto copy = std::make_unique<TUnknownPngChunk>();
  copy->Assign(*this);
  return copy;
}

TPortableNetworkGraphic::TPortableNetworkGraphic() : FImageHeader(std::make_unique<TChunkPngImageHeader>()) {}

TPortableNetworkGraphic::~TPortableNetworkGraphic() {
  // The chunks refer to the header; free them first.
  FDataChunkList.Clear();
  FAdditionalChunkList.Clear();
}

// True means only that the start looks right; LoadFromMemory can still refuse the data.
bool TPortableNetworkGraphic::CanLoad(const std::uint8_t* Data, std::size_t Size) {
  return Size >= 4 && std::memcmp(Data, kPngSignature, 4) == 0;
}

// Peeks at the stream: the four bytes are given back by seeking, so a load can follow from the
// same position.
bool TPortableNetworkGraphic::CanLoad(TStream& Stream) {
  if (Stream.Remaining() < 4) return false;
  std::uint8_t bytes[4];
  Stream.ReadBuffer(bytes, 4);
  Stream.Seek(-4, TSeekOrigin::soCurrent);
  return CanLoad(bytes, 4);
}

bool TPortableNetworkGraphic::CanLoad(const std::string& FileName) {
  TFileStream file(FileName, TFileStream::TMode::fmOpenRead);
  return CanLoad(file);
}

// A case-sensitive search within the text: both "png" and ".png" match.
bool TPortableNetworkGraphic::CanHandleExtension(const std::string& Extension) {
  return Extension.find("png") != std::string::npos;
}

// The header is reset rather than replaced, and the compression level is kept, so it still applies
// to the next image.
void TPortableNetworkGraphic::Clear() {
  FDataChunkList.Clear();
  FAdditionalChunkList.Clear();
  FImageHeader->ResetToDefault();
  FPaletteChunk.reset();
  FGammaChunk.reset();
  FChromaChunk.reset();
  FTimeChunk.reset();
  FSignificantBits.reset();
  FPhysicalDimensions.reset();
}

// Returns the number of bytes used, signature and IEND included; bytes behind IEND are ignored.
// The old image is dropped first, so after an exception the object holds only the chunks read up
// to that point.
std::size_t TPortableNetworkGraphic::LoadFromMemory(const std::uint8_t* Data, std::size_t Size) {
  Clear();
  if (Size < 8 || std::memcmp(Data, kPngSignature, 8) != 0) throw EPngError(RCStrNotAValidPNGFile);
  std::size_t position = 8;
  bool first = true;
  while (position < Size) {
    // The length and the type need eight bytes before either can be read.
    if (Size - position < 8) throw EPngError(RCStrNotAValidPNGFile);
    const std::uint32_t length = ReadBigEndian32(static_cast<const void*>(Data + position));
    const std::uint8_t* type = Data + position + 4;
    // Length, type, data and CRC must all lie inside the stream.
    if (length > kMaxChunkLength || std::size_t{length} + 12 > Size - position) throw EPngError(RCStrNotAValidPNGFile);
    // Tested before IEND, so a signature followed directly by IEND is refused as well.
    if (first && !IsChunk(type, "IHDR")) throw EPngError(RCStrNotAValidPNGFile);
    if (IsChunk(type, "IEND")) {
      if (std::memcmp(Data + position + 8 + length, kIendCrc, 4) != 0) throw EPngError(RCStrCRCError);
      return position + 12 + length;
    }
    // The chunk (length, type, data) is read in place, without a copy.
    TChunkReader chunk(Data + position, 8 + std::size_t{length});
    // The stored CRC is compared only after the chunk was parsed, so a malformed chunk reports its
    // own error rather than a CRC error.
    const std::uint32_t crc = ReadBigEndian32(static_cast<const void*>(Data + position + 8 + length));
    if (first) {
      FImageHeader->LoadFromStream(chunk);
      first = false;
    } else {
      ReadChunk(chunk);
    }
    if (crc != CalculateChunkCRC(Data + position, 8 + std::size_t{length})) throw EPngError(RCStrCRCError);
    // Twelve bytes surround the data: length, type and CRC. An IHDR at 8 with 13 data bytes puts
    // the next chunk at 33.
    position += 12 + length;
  }
  // A signature alone holds no image.
  if (first) throw EPngError(RCStrNotAValidPNGFile);
  // Reached when the data ends exactly behind a chunk without an IEND; such an image is accepted.
  return position;
}

// Reader must stand at the start of a chunk, on its length field; the type follows four bytes
// later. LoadFromMemory has already checked that the whole chunk is there.
void TPortableNetworkGraphic::ReadChunk(TChunkReader& Reader) {
  const std::uint8_t* type = Reader.Current() + 4;
  TChunkPngImageHeader& header = *FImageHeader;
  // The first IHDR is loaded by LoadFromMemory, so one that arrives here is a second header.
  if (IsChunk(type, "IHDR")) throw EPngError(RCStrNotAValidPNGFile);
  if (IsChunk(type, "IDAT")) {
    auto chunk = std::make_unique<TChunkPngImageData>(&header);
    chunk->LoadFromStream(Reader);
    // The order must be kept: the image data chunks are pieces of one compressed stream, and
    // GatherImageData joins them in list order.
    FDataChunkList.Add(std::move(chunk));
  } else if (IsChunk(type, "gAMA")) {
    LoadSingle(FGammaChunk, header, Reader, RCStrSeveralGammaChunks);
  } else if (IsChunk(type, "cHRM")) {
    LoadSingle(FChromaChunk, header, Reader, RCStrSeveralChromaChunks);
  } else if (IsChunk(type, "tIME")) {
    LoadSingle(FTimeChunk, header, Reader, RCStrSeveralTimeChunks);
  } else if (IsChunk(type, "sBIT")) {
    LoadSingle(FSignificantBits, header, Reader, RCStrSeveralSignificantBitsChunks);
  } else if (IsChunk(type, "pHYs")) {
    LoadSingle(FPhysicalDimensions, header, Reader, RCStrSeveralPhysicalChunks);
  } else if (IsChunk(type, "PLTE")) {
    LoadSingle(FPaletteChunk, header, Reader, RCStrSeveralPaletteChunks);
  } else {
    TChunkName name;
    std::memcpy(name.data(), type, 4);
    // A registered class may occur several times, as nothing here looks for an earlier chunk of
    // the same type.
    if (auto chunkClass = FindPngChunkByChunkName(name)) {
      auto chunk = chunkClass->Create(&header);
      chunk->LoadFromStream(Reader);
      FAdditionalChunkList.Add(std::move(chunk));
      return;
    }
    // A type of non-letters is no PNG chunk; an unknown critical chunk
    // (upper-case first letter) means the image cannot be understood.
    if (type[0] & 0x80) throw EPngError(RCStrUnknownAncillaryChunk);
    for (int i = 0; i < 4; ++i)
      if (!IsLetter(type[i])) throw EPngError(RCStrNotAValidPNGFile);
    // Bit 0x20 tells lower case from upper case in ASCII: 't' (0x74) has it and the chunk is kept,
    // 'T' (0x54) lacks it and the load fails.
    if (!(type[0] & 0x20)) throw EPngError(RCStrUnknownCriticalChunk);
    auto chunk = std::make_unique<TUnknownPngChunk>();
    chunk->LoadFromStream(Reader);
    FAdditionalChunkList.Add(std::move(chunk));
  }
}

void TPortableNetworkGraphic::LoadFromStream(TStream& Stream) {
  // The file is parsed in memory; the stream is then left right behind it.
  const std::int64_t start = Stream.Position();
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(Stream.Remaining()));
  Stream.ReadBuffer(bytes.data(), bytes.size());
  // Until the parser returns, the whole size counts as used, so after an exception the stream
  // stands at the end of the bytes read.
  std::size_t used = bytes.size();
  try {
    used = LoadFromMemory(bytes.data(), bytes.size());
  } catch (...) {
    Stream.SetPosition(start + static_cast<std::int64_t>(used));
    throw;
  }
  Stream.SetPosition(start + static_cast<std::int64_t>(used));
}

void TPortableNetworkGraphic::SaveToStream(TChunkWriter& Stream) {
  Stream.Write(kPngSignature, 8);
  // Each chunk saves itself in place; its CRC covers what it wrote from the type on.
  auto writeChunk = [&Stream](TCustomChunk& Chunk) {
    // An offset is kept, not a pointer, because the writer's buffer may move while the chunk
    // appends to it.
    const std::size_t start = Stream.Size();
    Chunk.SaveToStream(Stream);
    std::uint8_t crc[4];
    WriteBigEndian32(static_cast<void*>(crc), CalculateChunkCRC(Stream.Bytes().data() + start, Stream.Size() - start));
    Stream.Write(crc, 4);
  };
  // The order matters: the loader demands the header first, and PNG wants sBIT, gAMA and cHRM
  // ahead of the palette and the palette ahead of the image data.
  writeChunk(*FImageHeader);
  if (FPhysicalDimensions) writeChunk(*FPhysicalDimensions);
  if (FSignificantBits) writeChunk(*FSignificantBits);
  if (FGammaChunk) writeChunk(*FGammaChunk);
  if (FChromaChunk) writeChunk(*FChromaChunk);
  if (FPaletteChunk) writeChunk(*FPaletteChunk);
  // Additional chunks are written before the image data, even those that stood behind it in the
  // file they were loaded from.
  for (std::int32_t i = 0; i < FAdditionalChunkList.GetCount(); ++i) writeChunk(FAdditionalChunkList.GetItem(i));
  for (std::int32_t i = 0; i < FDataChunkList.GetCount(); ++i) writeChunk(FDataChunkList.GetItem(i));
  // A complete IEND chunk: zero length, type and constant CRC.
  const std::uint8_t iend[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  Stream.Write(iend, 12);
}

// The image is built in memory first, so nothing reaches Stream if a chunk fails to save itself.
void TPortableNetworkGraphic::SaveToStream(TStream& Stream) {
  TChunkWriter writer;
  SaveToStream(writer);
  Stream.WriteBuffer(writer.Bytes().data(), writer.Size());
}

void TPortableNetworkGraphic::Assign(const TPortableNetworkGraphic& Source) {
  // Without this test, assigning an object to itself would clear the lists before they could be
  // copied.
  if (&Source == this) return;
  FDataChunkList.Clear();
  FAdditionalChunkList.Clear();
  FImageHeader->Assign(*Source.FImageHeader);
  TChunkPngImageHeader& header = *FImageHeader;
  CopyOptional(FPaletteChunk, Source.FPaletteChunk.get(), header);
  CopyOptional(FGammaChunk, Source.FGammaChunk.get(), header);
  CopyOptional(FTimeChunk, Source.FTimeChunk.get(), header);
  CopyOptional(FSignificantBits, Source.FSignificantBits.get(), header);
  CopyOptional(FPhysicalDimensions, Source.FPhysicalDimensions.get(), header);
  CopyOptional(FChromaChunk, Source.FChromaChunk.get(), header);
  // The copies interpret their data with this object's header, not the source's.
  Source.FDataChunkList.AssignTo(FDataChunkList, &header);
  Source.FAdditionalChunkList.AssignTo(FAdditionalChunkList, &header);
  // The field is set directly, because SetCompressionLevel could recompress data that was just
  // copied in compressed form.
  FCompressionLevel = Source.FCompressionLevel;
}

// ---- properties

void TPortableNetworkGraphic::SetWidth(int) { throw EPngError(RCStrNewWidthNotSupported); }
// This setter and the ones below it down to SetGamma throw for any value, even the current one.
// The size and layout of the stored rows follow from the header fields, so changing height or bit
// depth there alone would leave image data that no longer fits.
void TPortableNetworkGraphic::SetHeight(int) { throw EPngError(RCStrNewHeightNotSupported); }
void TPortableNetworkGraphic::SetBitDepth(std::uint8_t) { throw EPngError(RCStrBitDepthTranscodingError); }
void TPortableNetworkGraphic::SetCompressionMethod(std::uint8_t) {
  throw EPngError(RCStrDirectCompressionMethodSetError);
}
void TPortableNetworkGraphic::SetFilterMethod(TFilterMethod) { throw EPngError(RCStrDirectFilterMethodSetError); }
void TPortableNetworkGraphic::SetInterlaceMethod(TInterlaceMethod) {
  throw EPngError(RCStrDirectInterlaceMethodSetError);
}
void TPortableNetworkGraphic::SetGamma(float) { throw EPngError(RCStrDirectGammaSetError); }

void TPortableNetworkGraphic::SetCompressionLevel(std::uint8_t Value) {
  if (Value == 0 || Value > 9) throw EPngError(RCStrInvalidCompressionLevel);
  // An unchanged level returns early and saves inflating and deflating the whole image.
  if (Value == FCompressionLevel) return;
  // Set before Recompress, which reaches the deflate call that reads this field.
  FCompressionLevel = Value;
  Recompress();
}

// Without a time chunk this does nothing; unlike the pixel unit setters it creates none.
void TPortableNetworkGraphic::SetModifiedTime(TDateTime Value) {
  if (FTimeChunk) FTimeChunk->SetModifiedDateTime(Value);
}

// Without a physical dimensions chunk the getters report 1 by 1 with unit 0, which in PNG means
// square pixels of unknown size.
std::uint32_t TPortableNetworkGraphic::GetPixelsPerUnitX() const {
  return FPhysicalDimensions ? FPhysicalDimensions->GetPixelsPerUnitX() : 1;
}

std::uint32_t TPortableNetworkGraphic::GetPixelsPerUnitY() const {
  return FPhysicalDimensions ? FPhysicalDimensions->GetPixelsPerUnitY() : 1;
}

std::uint8_t TPortableNetworkGraphic::GetPixelUnit() const {
  return FPhysicalDimensions ? FPhysicalDimensions->GetPixelUnit() : 0;
}

// Creates the chunk on first use, so setting any one of its values also adds it to the saved
// image.
TChunkPngPhysicalPixelDimensions& TPortableNetworkGraphic::PhysicalDimensions() {
  if (!FPhysicalDimensions)
    FPhysicalDimensions = std::make_unique<TChunkPngPhysicalPixelDimensions>(FImageHeader.get());
  return *FPhysicalDimensions;
}

void TPortableNetworkGraphic::SetPixelsPerUnitX(std::uint32_t Value) {
  // Checked before PhysicalDimensions() is called, so a refused value does not leave a newly
  // created chunk behind.
  if (Value == 0) throw EPngError(RCStrPixelsPerUnitZero);
  PhysicalDimensions().SetPixelsPerUnitX(Value);
}

void TPortableNetworkGraphic::SetPixelsPerUnitY(std::uint32_t Value) {
  if (Value == 0) throw EPngError(RCStrPixelsPerUnitZero);
  PhysicalDimensions().SetPixelsPerUnitY(Value);
}

void TPortableNetworkGraphic::SetPixelUnit(std::uint8_t Value) {
  // PNG defines two units: 0 for unknown and 1 for the metre.
  if (Value > 1) throw EPngError(RCStrUnspecifiedPixelUnit);
  PhysicalDimensions().SetPixelUnit(Value);
}

// Null removes the chunk. Otherwise a copy bound to this image's header is stored, and the caller
// keeps Value.
void TPortableNetworkGraphic::SetSignificantBitsChunk(const TChunkPngSignificantBits* Value) {
  CopyOptional(FSignificantBits, Value, *FImageHeader);
}

void TPortableNetworkGraphic::SetPrimaryChromaticitiesChunk(const TChunkPngPrimaryChromaticities* Value) {
  CopyOptional(FChromaChunk, Value, *FImageHeader);
}

// ---- image data

void TPortableNetworkGraphic::CheckImageSize() const {
  const std::int64_t width = FImageHeader->GetWidth();
  const std::int64_t height = FImageHeader->GetHeight();
  if (width < 0 || height < 0 || width > kPngMaxDimension || height > kPngMaxDimension)
    throw EPngError(RCStrImageTooLarge);
  // Dividing avoids forming the product, and the test for zero width guards the division. If the
  // limit were 100 and the width 30, then 100 / 30 = 3, so height 3 passes and height 4 is
  // refused.
  if (width != 0 && height > kPngMaxPixelCount / width) throw EPngError(RCStrImageTooLarge);
}

// Gives the size of the inflated image data: each row has one filter byte in front of its pixels.
// An image of 10 by 5 in 8-bit RGB has rows of 30 bytes and needs 5 * 31 = 155.
std::size_t TPortableNetworkGraphic::RawImageDataSize() const {
  CheckImageSize();
  const TChunkPngImageHeader& h = *FImageHeader;
  const std::int64_t width = h.GetWidth();
  const std::int64_t height = h.GetHeight();
  // A negative row size marks a combination of colour type and bit depth that is not supported; it
  // must be caught before it enters the products below.
  if (PngRowBytes(h.GetColorType(), h.GetBitDepth(), width) < 0) throw EPngError(RCStrUnsupportedFormat);
  // Within the pixel limit all products below fit in 64 bits.
  if (h.GetInterlaceMethod() == TInterlaceMethod::imNone)
    return static_cast<std::size_t>(height * (PngRowBytes(h.GetColorType(), h.GetBitDepth(), width) + 1));
  std::int64_t total = 0;
  for (int pass = 0; pass < 7; ++pass) {
    // Rounds up to count the columns a pass touches. In the second Adam7 pass, which starts at
    // column 4 with step 8, width 5 gives (5 - 4 + 7) / 8 = 1 and width 4 gives 7 / 8 = 0.
    const std::int64_t passWidth =
        (width - Adam7ColumnStart[pass] + Adam7ColumnIncrement[pass] - 1) / Adam7ColumnIncrement[pass];
    const std::int64_t passHeight =
        (height - Adam7RowStart[pass] + Adam7RowIncrement[pass] - 1) / Adam7RowIncrement[pass];
    // A pass without pixels is absent from the data, so its rows must not add filter bytes either.
    if (passWidth <= 0 || passHeight <= 0) continue;
    total += passHeight * (PngRowBytes(h.GetColorType(), h.GetBitDepth(), passWidth) + 1);
  }
  return static_cast<std::size_t>(total);
}

std::vector<TPngInflater::TPiece> TPortableNetworkGraphic::GatherImageData() const {
  if (FImageHeader->GetCompressionMethod() != 0) throw EPngError(RCStrCompressionMethodNotSupported);
  const std::size_t needed = RawImageDataSize();
  std::vector<TPngInflater::TPiece> pieces;
  // Summed so that hopelessly short data is refused before the output is allocated. If 1,032,000
  // bytes are needed, 1,032,000 / 1032 = 1000, so 998 compressed bytes or fewer are refused; the
  // added 1 leaves room for rounding.
  std::size_t compressedSize = 0;
  for (std::int32_t i = 0; i < FDataChunkList.GetCount(); ++i) {
    const auto* chunk = dynamic_cast<const TChunkPngImageData*>(&FDataChunkList.GetItem(i));
    KIV_ASSERT(chunk != nullptr);
    pieces.emplace_back(chunk->GetData());
    compressedSize += chunk->GetData().size();
  }
  // Deflate expands at most about 1032:1; less data cannot hold the image.
  if (needed / 1032 > compressedSize + 1) throw Exception(RCStrDataIncomplete);
  return pieces;
}

TRawImageData TPortableNetworkGraphic::DecompressImageDataToStream() const {
  // Gathering comes first because it checks the compression method, the image size and the amount
  // of data before memory is taken for the output.
  TPngInflater inflater(GatherImageData());
  // Inflation stops once the image is complete: a compressed bomb produces
  // no more than the image needs.
  TRawImageData output(RawImageDataSize());
  // An image of zero size needs no inflation. Otherwise the buffer is cut to the count that Run
  // returns, so callers must look at the size of the result.
  if (!output.empty()) output.resize(inflater.Run(output.data(), output.size()));
  return output;
}

void TPortableNetworkGraphic::CompressImageDataFromStream(const std::uint8_t* Data, std::size_t Size) {
  FImageHeader->SetCompressionMethod(0);
  auto chunk = std::make_unique<TChunkPngImageData>(FImageHeader.get());
  DeflateMemory(Data, Size, chunk->GetData(), FCompressionLevel);
  // The old chunks go only after deflating has succeeded. The whole image then sits in a single
  // chunk, however many there were before.
  FDataChunkList.Clear();
  if (!chunk->GetData().empty()) FDataChunkList.Add(std::move(chunk));
}

void TPortableNetworkGraphic::Recompress() {
  // Nothing to recompress before an image was read or encoded.
  if (FDataChunkList.GetCount() == 0) return;
  // The raw bytes are a separate copy, so the old chunks can be dropped while they are compressed
  // again. The filter bytes go through unchanged; only the deflate step is repeated.
  const TRawImageData raw = DecompressImageDataToStream();
  CompressImageDataFromStream(raw.data(), raw.size());
}

}  // namespace kiv
