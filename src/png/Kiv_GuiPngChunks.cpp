#include "png/Kiv_GuiPngChunks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "png/Kiv_GuiPngResourceStrings.h"

namespace kiv {

namespace {

// A zero-terminated name of at most MaxLength bytes; stops at the end of the data too.
std::string ReadName(TChunkReader& stream, std::size_t maxLength) {
  std::string name;
  while (stream.Remaining() > 0 && name.size() <= maxLength) {
    std::uint8_t byte = stream.ReadByte();
    if (byte == 0) break;
    name.push_back(static_cast<char>(byte));
  }
  return name;
}

constexpr std::size_t kMaxKeywordLength = 80;
constexpr std::size_t kMaxLanguageLength = 10;

void WriteName(TChunkWriter& stream, const std::string& name) {
  stream.Write(name.data(), name.size());
  stream.WriteByte(0);
}

std::uint32_t CheckedChunkSize(std::size_t size) {
  if (size > 0x7FFFFFFFu) throw EPngError(RCStrChunkSizeTooSmall);
  return static_cast<std::uint32_t>(size);
}

}  // namespace

void TCustomChunkPng::CheckDataSize(const TChunkReader& stream, std::size_t needed) {
  if (stream.Remaining() < needed) throw EPngError(RCStrChunkSizeTooSmall);
}

// ---- IHDR

std::int64_t PngRowBytes(std::uint8_t colorType, std::uint8_t bitDepth, std::int64_t width) {
  switch (colorType) {
    case 0:
    case 3: return (bitDepth * width + 7) / 8;
    case 2: return width * bitDepth * 3 / 8;
    case 4: return width * bitDepth * 2 / 8;
    case 6: return width * bitDepth * 4 / 8;
    default: return -1;
  }
}

std::int64_t TChunkPngImageHeader::BytesPerRow() const {
  std::int64_t bytes = PngRowBytes(FColorType, FBitDepth, FWidth);
  if (bytes < 0 && FWidth >= 0) throw EPngError(RCStrUnknownColorType);
  return bytes;
}

std::uint32_t TChunkPngImageHeader::PixelByteSize() const {
  switch (FColorType) {
    case 0: return FBitDepth == 16 ? 2 : 1;
    case 3: return 1;
    case 2: return FBitDepth * 3u / 8;
    case 4: return FBitDepth / 4u;
    case 6: return FBitDepth / 2u;
    default: return 0;
  }
}

void TChunkPngImageHeader::ResetToDefault() {
  FWidth = 0;
  FHeight = 0;
  FBitDepth = 8;
  FColorType = 2;
  FCompressionMethod = 0;
  FFilterMethod = TFilterMethod::fmAdaptiveFilter;
  FInterlaceMethod = TInterlaceMethod::imNone;
}

namespace {

bool BitDepthAllowed(std::uint8_t colorType, std::uint8_t bitDepth) {
  switch (colorType) {
    case 0: return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8 || bitDepth == 16;
    case 2:
    case 4:
    case 6: return bitDepth == 8 || bitDepth == 16;
    case 3: return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8;
    default: return true;  // the colour type itself is judged when drawing
  }
}

}  // namespace

void TChunkPngImageHeader::LoadFromStream(TChunkReader& stream) {
  TCustomChunkPng::LoadFromStream(stream);
  CheckDataSize(stream, 13);
  FWidth = static_cast<std::int32_t>(ReadBigEndian32(stream));
  FHeight = static_cast<std::int32_t>(ReadBigEndian32(stream));
  FBitDepth = stream.ReadByte();
  FColorType = stream.ReadByte();
  if (!BitDepthAllowed(FColorType, FBitDepth)) throw EPngError(RCStrWrongBitdepth);
  FCompressionMethod = stream.ReadByte();
  if (FCompressionMethod != 0) throw EPngError(RCStrUnsupportedCompressionMethod);
  std::uint8_t filterMethod = stream.ReadByte();
  if (filterMethod != 0) throw EPngError(RCStrUnsupportedFilterMethod);
  FFilterMethod = TFilterMethod::fmAdaptiveFilter;
  std::uint8_t interlaceMethod = stream.ReadByte();
  if (interlaceMethod >= 2) throw EPngError(RCStrUnsupportedInterlaceMethod);
  FInterlaceMethod = static_cast<TInterlaceMethod>(interlaceMethod);
}

void TChunkPngImageHeader::SaveToStream(TChunkWriter& stream) {
  FChunkSize = 13;
  WriteChunkHeader(stream);
  WriteBigEndian32(stream, static_cast<std::uint32_t>(FWidth));
  WriteBigEndian32(stream, static_cast<std::uint32_t>(FHeight));
  stream.WriteByte(FBitDepth);
  stream.WriteByte(FColorType);
  stream.WriteByte(FCompressionMethod);
  stream.WriteByte(static_cast<std::uint8_t>(FFilterMethod));
  stream.WriteByte(static_cast<std::uint8_t>(FInterlaceMethod));
}

void TChunkPngImageHeader::Assign(const TCustomChunk& source) {
  if (typeid(source) != typeid(TChunkPngImageHeader)) AssignError(source);
  *this = static_cast<const TChunkPngImageHeader&>(source);
}

std::unique_ptr<TCustomChunk> TChunkPngImageHeader::Clone() const {
  auto copy = std::make_unique<TChunkPngImageHeader>();
  copy->Assign(*this);
  return copy;
}

TCustomChunkPngWithHeader::TCustomChunkPngWithHeader(const TChunkName& name, TChunkPngImageHeader* header)
    : TCustomChunkPng(name), FHeader(header) {
  if (!header) throw EPngError(RCStrHeaderInvalid);
}

// ---- PLTE

void TChunkPngPalette::CheckIndex(std::int32_t index) const {
  if (index < 0 || index >= GetCount()) throw EPngError(Format(RCStrIndexOutOfBounds, index));
}

void TChunkPngPalette::SetCount(std::int32_t value) {
  if (value > 256) throw EPngError(RCStrPaletteLimited);
  if (value < 0) throw EPngError(Format(RCStrIndexOutOfBounds, value));
  if (value == GetCount()) return;
  FPaletteEntries.resize(static_cast<std::size_t>(value));
  PaletteEntriesChanged();
}

TRGB24 TChunkPngPalette::GetPaletteEntry(std::int32_t index) const {
  CheckIndex(index);
  return FPaletteEntries[static_cast<std::size_t>(index)];
}

void TChunkPngPalette::SetPaletteEntry(std::int32_t index, const TRGB24& value) {
  CheckIndex(index);
  FPaletteEntries[static_cast<std::size_t>(index)] = value;
}

void TChunkPngPalette::LoadFromStream(TChunkReader& stream) {
  TPngChunkImpl::LoadFromStream(stream);
  if (stream.Remaining() % 3 != 0) throw EPngError(RCStrPaletteIncomplete);
  FPaletteEntries.resize(stream.Remaining() / 3);
  for (auto& entry : FPaletteEntries) {
    entry.R = stream.ReadByte();
    entry.G = stream.ReadByte();
    entry.B = stream.ReadByte();
  }
}

void TChunkPngPalette::SaveToStream(TChunkWriter& stream) {
  FChunkSize = static_cast<std::uint32_t>(3 * FPaletteEntries.size());
  WriteChunkHeader(stream);
  for (const auto& entry : FPaletteEntries) {
    stream.WriteByte(entry.R);
    stream.WriteByte(entry.G);
    stream.WriteByte(entry.B);
  }
}

// ---- IDAT

void TChunkPngImageData::LoadFromStream(TChunkReader& stream) {
  TPngChunkImpl::LoadFromStream(stream);
  FData.insert(FData.end(), stream.Current(), stream.Current() + stream.Remaining());
  stream.Skip(stream.Remaining());
}

void TChunkPngImageData::SaveToStream(TChunkWriter& stream) {
  FChunkSize = CheckedChunkSize(FData.size());
  WriteChunkHeader(stream);
  stream.Write(FData.data(), FData.size());
}

// ---- gAMA, sRGB, cHRM, tIME, pHYs, oFFs

void TChunkPngGamma::SetGammaAsSingle(float value) {
  FGamma = static_cast<std::uint32_t>(std::nearbyint(static_cast<double>(value) * 100000.0));
}

void TChunkPngGamma::LoadFromStream(TChunkReader& stream) {
  TPngChunkImpl::LoadFromStream(stream);
  CheckDataSize(stream, 4);
  FGamma = ReadBigEndian32(stream);
}

void TChunkPngGamma::SaveToStream(TChunkWriter& stream) {
  FChunkSize = 4;
  WriteChunkHeader(stream);
  WriteBigEndian32(stream, FGamma);
}

void TChunkPngStandardColorSpaceRGB::LoadFromStream(TChunkReader& stream) {
  TPngChunkImpl::LoadFromStream(stream);
  CheckDataSize(stream, 1);
  FRenderingIntent = stream.ReadByte();
}

void TChunkPngStandardColorSpaceRGB::SaveToStream(TChunkWriter& stream) {
  FChunkSize = 1;
  WriteChunkHeader(stream);
  stream.WriteByte(FRenderingIntent);
}

std::int32_t TChunkPngPrimaryChromaticities::FromSingle(float value) {
  return static_cast<std::int32_t>(std::nearbyint(static_cast<double>(value) * 100000.0));
}

void TChunkPngPrimaryChromaticities::LoadFromStream(TChunkReader& stream) {
  TPngChunkImpl::LoadFromStream(stream);
  CheckDataSize(stream, 32);
  for (std::int32_t* field : {&FWhiteX, &FWhiteY, &FRedX, &FRedY, &FGreenX, &FGreenY, &FBlueX, &FBlueY})
    *field = static_cast<std::int32_t>(ReadBigEndian32(stream));
}

void TChunkPngPrimaryChromaticities::SaveToStream(TChunkWriter& stream) {
  FChunkSize = 32;
  WriteChunkHeader(stream);
  for (std::int32_t field : {FWhiteX, FWhiteY, FRedX, FRedY, FGreenX, FGreenY, FBlueX, FBlueY})
    WriteBigEndian32(stream, static_cast<std::uint32_t>(field));
}

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

constexpr std::int64_t kDateTimeEpochOffset = 25569;  // 1970-01-01 as a date-time value

}  // namespace

TDateTime TChunkPngTime::GetModifiedDateTime() const {
  if (FMonth < 1 || FMonth > 12 || FDay < 1 || FDay > 31) return 0;
  double days = static_cast<double>(DaysFromCivil(FYear, FMonth, FDay) + kDateTimeEpochOffset);
  return days + (FHour * 3600.0 + FMinute * 60.0 + FSecond) / 86400.0;
}

void TChunkPngTime::SetModifiedDateTime(TDateTime value) {
  double days = std::floor(value);
  std::int64_t seconds = std::llround((value - days) * 86400.0);
  std::int64_t day = static_cast<std::int64_t>(days) - kDateTimeEpochOffset + seconds / 86400;
  seconds %= 86400;
  std::int64_t year;
  unsigned month, dayOfMonth;
  CivilFromDays(day, year, month, dayOfMonth);
  FYear = static_cast<std::uint16_t>(year);
  FMonth = static_cast<std::uint8_t>(month);
  FDay = static_cast<std::uint8_t>(dayOfMonth);
  FHour = static_cast<std::uint8_t>(seconds / 3600);
  FMinute = static_cast<std::uint8_t>(seconds / 60 % 60);
  FSecond = static_cast<std::uint8_t>(seconds % 60);
}

void TChunkPngTime::LoadFromStream(TChunkReader& stream) {
  TPngChunkImpl::LoadFromStream(stream);
  CheckDataSize(stream, 7);
  FYear = ReadBigEndian16(stream);
  FMonth = stream.ReadByte();
  FDay = stream.ReadByte();
  FHour = stream.ReadByte();
  FMinute = stream.ReadByte();
  FSecond = stream.ReadByte();
}

void TChunkPngTime::SaveToStream(TChunkWriter& stream) {
  FChunkSize = 7;
  WriteChunkHeader(stream);
  WriteBigEndian16(stream, FYear);
  for (std::uint8_t field : {FMonth, FDay, FHour, FMinute, FSecond}) stream.WriteByte(field);
}

void TChunkPngPhysicalPixelDimensions::LoadFromStream(TChunkReader& stream) {
  TPngChunkImpl::LoadFromStream(stream);
  CheckDataSize(stream, 9);
  FPixelsPerUnitX = ReadBigEndian32(stream);
  FPixelsPerUnitY = ReadBigEndian32(stream);
  FUnit = stream.ReadByte();
}

void TChunkPngPhysicalPixelDimensions::SaveToStream(TChunkWriter& stream) {
  FChunkSize = 9;
  WriteChunkHeader(stream);
  WriteBigEndian32(stream, FPixelsPerUnitX);
  WriteBigEndian32(stream, FPixelsPerUnitY);
  stream.WriteByte(FUnit);
}

void TChunkPngImageOffset::LoadFromStream(TChunkReader& stream) {
  TPngChunkImpl::LoadFromStream(stream);
  CheckDataSize(stream, 9);
  FImagePositionX = static_cast<std::int32_t>(ReadBigEndian32(stream));
  FImagePositionY = static_cast<std::int32_t>(ReadBigEndian32(stream));
  FUnitSpecifier = stream.ReadByte();
}

void TChunkPngImageOffset::SaveToStream(TChunkWriter& stream) {
  FChunkSize = 9;
  WriteChunkHeader(stream);
  WriteBigEndian32(stream, static_cast<std::uint32_t>(FImagePositionX));
  WriteBigEndian32(stream, static_cast<std::uint32_t>(FImagePositionY));
  stream.WriteByte(FUnitSpecifier);
}

// ---- text and named chunks

void TChunkPngTextChunk::LoadFromStream(TChunkReader& stream) {
  TCustomDefinedChunkTextChunk::LoadFromStream(stream);
  FKeyword = ReadName(stream, kMaxKeywordLength);
  FText.assign(reinterpret_cast<const char*>(stream.Current()), stream.Remaining());
  stream.Skip(stream.Remaining());
}

void TChunkPngTextChunk::SaveToStream(TChunkWriter& stream) {
  FChunkSize = CheckedChunkSize(FKeyword.size() + 1 + FText.size());
  WriteChunkHeader(stream);
  WriteName(stream, FKeyword);
  stream.Write(FText.data(), FText.size());
}

void TChunkPngCompressedTextChunk::LoadFromStream(TChunkReader& stream) {
  TCustomDefinedChunkTextChunk::LoadFromStream(stream);
  FKeyword = ReadName(stream, kMaxKeywordLength);
  if (stream.Remaining() == 0) return;
  FCompressionMethod = stream.ReadByte();
  if (FCompressionMethod != 0) return;
  std::vector<std::uint8_t> text;
  InflateMemory(stream.Current(), stream.Remaining(), text);
  stream.Skip(stream.Remaining());
  FText.assign(text.begin(), text.end());
}

void TChunkPngCompressedTextChunk::SaveToStream(TChunkWriter& stream) {
  std::vector<std::uint8_t> compressed;
  DeflateMemory(FText.data(), FText.size(), compressed, 9);
  FChunkSize = CheckedChunkSize(FKeyword.size() + 2 + compressed.size());
  WriteChunkHeader(stream);
  WriteName(stream, FKeyword);
  stream.WriteByte(FCompressionMethod);
  stream.Write(compressed.data(), compressed.size());
}

void TChunkPngInternationalTextChunk::LoadFromStream(TChunkReader& stream) {
  TCustomDefinedChunkTextChunk::LoadFromStream(stream);
  FKeyword = ReadName(stream, kMaxKeywordLength);
  if (stream.Remaining() > 0) FCompressionFlag = stream.ReadByte();
  if (stream.Remaining() > 0) FCompressionMethod = stream.ReadByte();
  FLanguageString = ReadName(stream, kMaxLanguageLength);
  stream.Skip(stream.Remaining());
}

void TChunkPngInternationalTextChunk::SaveToStream(TChunkWriter&) { throw EPngError(RCStrNotYetImplemented); }

void TChunkPngEmbeddedIccProfile::LoadFromStream(TChunkReader& stream) {
  TPngChunkImpl::LoadFromStream(stream);
  FProfileName = ReadName(stream, kMaxKeywordLength);
  if (stream.Remaining() > 0) FCompressionMethod = stream.ReadByte();
  stream.Skip(stream.Remaining());
}

void TChunkPngEmbeddedIccProfile::SaveToStream(TChunkWriter& stream) {
  FChunkSize = CheckedChunkSize(FProfileName.size() + 2);
  WriteChunkHeader(stream);
  WriteName(stream, FProfileName);
  stream.WriteByte(FCompressionMethod);
}

void TChunkPngPixelCalibrator::LoadFromStream(TChunkReader& stream) {
  TPngChunkImpl::LoadFromStream(stream);
  FCalibratorName = ReadName(stream, kMaxKeywordLength);
  CheckDataSize(stream, 10);
  FOriginalZeroMin = static_cast<std::int32_t>(ReadBigEndian32(stream));
  FOriginalZeroMax = static_cast<std::int32_t>(ReadBigEndian32(stream));
  FEquationType = stream.ReadByte();
  FNumberOfParams = stream.ReadByte();
  FUnitName = ReadName(stream, kMaxKeywordLength);
  stream.Skip(stream.Remaining());
}

void TChunkPngPixelCalibrator::SaveToStream(TChunkWriter& stream) {
  // The parameters are not kept, so no data is written.
  FChunkSize = 0;
  WriteChunkHeader(stream);
}

void TChunkPngImageHistogram::LoadFromStream(TChunkReader& stream) {
  TPngChunkImpl::LoadFromStream(stream);
  stream.Skip(stream.Remaining());
}

void TChunkPngImageHistogram::SaveToStream(TChunkWriter& stream) {
  WriteChunkHeader(stream);
  throw Exception(RCStrNotYetImplemented);
}

// ---- format objects

void TCustomPngChunkFormat::AssignError(const TCustomPngChunkFormat& source) const {
  throw Exception(Format("Cannot assign a %s to a %s", typeid(source).name(), typeid(*this).name()));
}

void TPngTransparencyFormat3::LoadFromStream(TChunkReader& stream) {
  FTransparency.assign(stream.Current(), stream.Current() + stream.Remaining());
  stream.Skip(stream.Remaining());
}

void TPngTransparencyFormat3::SaveToStream(TChunkWriter& stream) const {
  stream.Write(FTransparency.data(), FTransparency.size());
}

void TPngTransparencyFormat3::Assign(const TCustomPngChunkFormat& source) {
  if (typeid(source) != typeid(TPngTransparencyFormat3)) AssignError(source);
  FTransparency = static_cast<const TPngTransparencyFormat3&>(source).FTransparency;
}

std::unique_ptr<TCustomPngChunkFormat> TPngTransparencyFormat3::Clone() const {
  auto copy = std::make_unique<TPngTransparencyFormat3>();
  copy->Assign(*this);
  return copy;
}

std::unique_ptr<TCustomPngChunkFormat> TChunkPngTransparency::CreateFormat(std::uint8_t colorType) {
  switch (colorType) {
    case 0: return std::make_unique<TPngTransparencyFormat0>();
    case 2: return std::make_unique<TPngTransparencyFormat2>();
    case 3: return std::make_unique<TPngTransparencyFormat3>();
    default: return nullptr;
  }
}

bool TChunkPngTransparency::VariableSize(const TCustomPngChunkFormat& format) {
  return typeid(format) == typeid(TPngTransparencyFormat3);
}

void TChunkPngTransparency::CheckFormat() const {
  std::uint8_t colorType = FHeader->GetColorType();
  if (colorType != 0 && colorType != 2 && colorType != 3) return;
  auto expected = CreateFormat(colorType);
  const TCustomPngChunkFormat* present = GetFormat();
  const TCustomPngChunkFormat& wanted = *expected;
  if (!present || typeid(*present) != typeid(wanted)) throw EPngError(RCStrWrongTransparencyFormat);
}

std::unique_ptr<TCustomPngChunkFormat> TChunkPngBackgroundColor::CreateFormat(std::uint8_t colorType) {
  switch (colorType) {
    case 0:
    case 4: return std::make_unique<TPngBackgroundColorFormat04>();
    case 2:
    case 6: return std::make_unique<TPngBackgroundColorFormat26>();
    case 3: return std::make_unique<TPngBackgroundColorFormat3>();
    default: return nullptr;
  }
}

std::unique_ptr<TCustomPngChunkFormat> TChunkPngSignificantBits::CreateFormat(std::uint8_t colorType) {
  switch (colorType) {
    case 0: return std::make_unique<TPngSignificantBitsFormat0>();
    case 2:
    case 3: return std::make_unique<TPngSignificantBitsFormat23>();
    case 4: return std::make_unique<TPngSignificantBitsFormat4>();
    case 6: return std::make_unique<TPngSignificantBitsFormat6>();
    default: return nullptr;
  }
}

// ---- chunk list

TCustomChunk& TPngChunkList::GetItem(std::int32_t index) const {
  if (static_cast<std::uint32_t>(index) >= FChunks.size()) throw EPngError(Format(RCStrIndexOutOfBounds, index));
  return *FChunks[static_cast<std::size_t>(index)];
}

TCustomChunk& TPngChunkList::Add(std::unique_ptr<TCustomChunk> item) {
  KIV_ASSERT(item != nullptr);
  FChunks.push_back(std::move(item));
  return *FChunks.back();
}

void TPngChunkList::Delete(std::int32_t index) {
  if (index < 0 || index >= GetCount()) throw EPngError(RCStrEmptyChunkList);
  FChunks.erase(FChunks.begin() + index);
}

std::int32_t TPngChunkList::IndexOf(const TCustomChunk* item) const {
  for (std::size_t i = 0; i < FChunks.size(); ++i)
    if (FChunks[i].get() == item) return static_cast<std::int32_t>(i);
  return -1;
}

void TPngChunkList::AssignTo(TPngChunkList& dest, TChunkPngImageHeader* header) const {
  if (&dest == this) return;
  dest.Clear();
  for (const auto& item : FChunks) {
    const auto* withHeader = dynamic_cast<const TCustomChunkPngWithHeader*>(item.get());
    if (withHeader) {
      dest.Add(withHeader->CloneFor(header ? *header : withHeader->GetHeader()));
    } else {
      dest.Add(item->Clone());
    }
  }
}

// ---- registry

namespace {

std::vector<TCustomChunkPngWithHeaderClass>& Registry() {
  static std::vector<TCustomChunkPngWithHeaderClass> registry = {
      PngChunkClass<TChunkPngImageData>(),
      PngChunkClass<TChunkPngPalette>(),
      PngChunkClass<TChunkPngGamma>(),
      PngChunkClass<TChunkPngStandardColorSpaceRGB>(),
      PngChunkClass<TChunkPngPrimaryChromaticities>(),
      PngChunkClass<TChunkPngTime>(),
      PngChunkClass<TChunkPngTransparency>(),
      PngChunkClass<TChunkPngEmbeddedIccProfile>(),
      PngChunkClass<TChunkPngPhysicalPixelDimensions>(),
      PngChunkClass<TChunkPngTextChunk>(),
      PngChunkClass<TChunkPngCompressedTextChunk>(),
      PngChunkClass<TChunkPngInternationalTextChunk>(),
      PngChunkClass<TChunkPngImageHistogram>(),
      PngChunkClass<TChunkPngBackgroundColor>(),
      PngChunkClass<TChunkPngSignificantBits>(),
      PngChunkClass<TChunkPngImageOffset>(),
      PngChunkClass<TChunkPngPixelCalibrator>(),
  };
  return registry;
}

}  // namespace

const std::vector<TCustomChunkPngWithHeaderClass>& PngChunkClasses() { return Registry(); }

bool IsPngChunkRegistered(TCustomChunkPngWithHeaderClass chunkClass) {
  const auto& registry = Registry();
  return std::find(registry.begin(), registry.end(), chunkClass) != registry.end();
}

void RegisterPngChunk(TCustomChunkPngWithHeaderClass chunkClass) {
  KIV_ASSERT(!IsPngChunkRegistered(chunkClass));
  Registry().push_back(chunkClass);
}

void RegisterPngChunks(std::initializer_list<TCustomChunkPngWithHeaderClass> chunkClasses) {
  for (auto chunkClass : chunkClasses) RegisterPngChunk(chunkClass);
}

TCustomChunkPngWithHeaderClass FindPngChunkByChunkName(const TChunkName& name) {
  for (auto chunkClass : Registry())
    if (chunkClass->ChunkName == name) return chunkClass;
  return nullptr;
}

}  // namespace kiv
