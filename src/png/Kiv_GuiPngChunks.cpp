/*
 * Reads and writes the payloads of the PNG chunks and keeps the list and the registry of chunk
 * classes. Loading follows one pattern: the inherited call comes first, the remaining size is
 * compared with the fixed fields where there are any, and the fields are taken in file order,
 * multi-byte numbers as big-endian. Saving mostly runs the other way round: the size is worked out
 * first, since it stands in the chunk header, and the payload follows. Both directions must keep
 * the same field order. Chunks whose layout depends on the colour type get their format object
 * from the CreateFormat functions here, and chunk CRCs are not computed at this level.
 */
#include "png/Kiv_GuiPngChunks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "png/Kiv_GuiPngResourceStrings.h"

namespace kiv {

namespace {

// A zero-terminated name of at most MaxLength bytes; stops at the end of the data too.
std::string ReadName(TChunkReader& Stream, std::size_t MaxLength) {
  std::string name;
  while (Stream.Remaining() > 0 && name.size() <= MaxLength) {
    std::uint8_t byte = Stream.ReadByte();
    // The zero is consumed but not stored, so the stream then stands on the next field. Data that
    // ends without a zero yields the name read so far, not an error.
    if (byte == 0) break;
    name.push_back(static_cast<char>(byte));
  }
  return name;
}

constexpr std::size_t kMaxKeywordLength = 80;
constexpr std::size_t kMaxLanguageLength = 10;

void WriteName(TChunkWriter& Stream, const std::string& Name) {
  Stream.Write(Name.data(), Name.size());
  // This byte is the reason why callers add one to the name's length when they work out the chunk
  // size.
  Stream.WriteByte(0);
}

std::uint32_t CheckedChunkSize(std::size_t Size) {
  // The PNG format limits a chunk length to 2^31 - 1. Checking before the cast matters, because a
  // size of 4294967301 would otherwise turn into 5.
  if (Size > 0x7FFFFFFFu) throw EPngError(RCStrChunkSizeTooSmall);
  return static_cast<std::uint32_t>(Size);
}

}  // namespace

void TCustomChunkPng::CheckDataSize(const TChunkReader& Stream, std::size_t Needed) {
  // Only a lower bound: extra bytes pass. It has to run after the inherited load and before the
  // first field is read.
  if (Stream.Remaining() < Needed) throw EPngError(RCStrChunkSizeTooSmall);
}

// ---- IHDR

std::int64_t PngRowBytes(std::uint8_t ColorType, std::uint8_t BitDepth, std::int64_t Width) {
  switch (ColorType) {
    case 0:
    // Pixels below 8 bits are packed, so the bits are rounded up to whole bytes: 10 pixels of 1
    // bit give (10 + 7) / 8 = 2 bytes.
    case 3: return (BitDepth * Width + 7) / 8;
    // This type and the two below allow only depths 8 and 16, so the division leaves no remainder:
    // 5 RGB pixels of 8 bits give 5 * 8 * 3 / 8 = 15 bytes.
    case 2: return Width * BitDepth * 3 / 8;
    case 4: return Width * BitDepth * 2 / 8;
    case 6: return Width * BitDepth * 4 / 8;
    // A marker for an unknown colour type, which BytesPerRow turns into an exception.
    default: return -1;
  }
}

std::int64_t TChunkPngImageHeader::BytesPerRow() const {
  std::int64_t bytes = PngRowBytes(FColorType, FBitDepth, FWidth);
  // A negative width makes the result negative as well, so the marker is recognised only when the
  // width is not negative.
  if (bytes < 0 && FWidth >= 0) throw EPngError(RCStrUnknownColorType);
  return bytes;
}

std::uint32_t TChunkPngImageHeader::PixelByteSize() const {
  // Rounded up to one byte where several pixels share a byte. Gray with alpha at 8 bits gives 8 /
  // 4 = 2, RGBA at 16 bits gives 16 / 2 = 8. An unknown colour type answers 0 and does not raise,
  // unlike BytesPerRow.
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
  // The result is an empty image of 8-bit RGB, a combination that BitDepthAllowed accepts.
  FWidth = 0;
  FHeight = 0;
  FBitDepth = 8;
  FColorType = 2;
  FCompressionMethod = 0;
  FFilterMethod = TFilterMethod::fmAdaptiveFilter;
  FInterlaceMethod = TInterlaceMethod::imNone;
}

namespace {

bool BitDepthAllowed(std::uint8_t ColorType, std::uint8_t BitDepth) {
  switch (ColorType) {
    case 0: return BitDepth == 1 || BitDepth == 2 || BitDepth == 4 || BitDepth == 8 || BitDepth == 16;
    case 2:
    case 4:
    case 6: return BitDepth == 8 || BitDepth == 16;
    case 3: return BitDepth == 1 || BitDepth == 2 || BitDepth == 4 || BitDepth == 8;
    default: return true;  // the colour type itself is judged when drawing
  }
}

}  // namespace

void TChunkPngImageHeader::LoadFromStream(TChunkReader& Stream) {
  TCustomChunkPng::LoadFromStream(Stream);
  // Two 4-byte sizes and five single bytes.
  CheckDataSize(Stream, 13);
  // The sizes are taken as they stand, zero included, and a value with the top bit set becomes
  // negative. Code that calculates with them has to check their range first.
  FWidth = static_cast<std::int32_t>(ReadBigEndian32(Stream));
  FHeight = static_cast<std::int32_t>(ReadBigEndian32(Stream));
  FBitDepth = Stream.ReadByte();
  FColorType = Stream.ReadByte();
  // Can be judged only once both bytes are known: depth 16 is fine for colour type 2 but not for
  // palette images of type 3. When this or a later check raises, the fields read before it keep
  // their new values.
  if (!BitDepthAllowed(FColorType, FBitDepth)) throw EPngError(RCStrWrongBitdepth);
  FCompressionMethod = Stream.ReadByte();
  if (FCompressionMethod != 0) throw EPngError(RCStrUnsupportedCompressionMethod);
  std::uint8_t filterMethod = Stream.ReadByte();
  if (filterMethod != 0) throw EPngError(RCStrUnsupportedFilterMethod);
  FFilterMethod = TFilterMethod::fmAdaptiveFilter;
  std::uint8_t interlaceMethod = Stream.ReadByte();
  if (interlaceMethod >= 2) throw EPngError(RCStrUnsupportedInterlaceMethod);
  // The cast relies on the check above, which leaves only 0 and 1.
  FInterlaceMethod = static_cast<TInterlaceMethod>(interlaceMethod);
}

void TChunkPngImageHeader::SaveToStream(TChunkWriter& Stream) {
  FChunkSize = 13;
  WriteChunkHeader(Stream);
  WriteBigEndian32(Stream, static_cast<std::uint32_t>(FWidth));
  WriteBigEndian32(Stream, static_cast<std::uint32_t>(FHeight));
  Stream.WriteByte(FBitDepth);
  Stream.WriteByte(FColorType);
  Stream.WriteByte(FCompressionMethod);
  Stream.WriteByte(static_cast<std::uint8_t>(FFilterMethod));
  Stream.WriteByte(static_cast<std::uint8_t>(FInterlaceMethod));
}

void TChunkPngImageHeader::Assign(const TCustomChunk& Source) {
  // Only the exact class is accepted; the assignment below then copies the base class fields along
  // with the header's own.
  if (typeid(Source) != typeid(TChunkPngImageHeader)) AssignError(Source);
  *this = static_cast<const TChunkPngImageHeader&>(Source);
}

std::unique_ptr<TCustomChunk> TChunkPngImageHeader::Clone() const {
  auto copy = std::make_unique<TChunkPngImageHeader>();
  copy->Assign(*this);
  return copy;
}

TCustomChunkPngWithHeader::TCustomChunkPngWithHeader(const TChunkName& Name, TChunkPngImageHeader* Header)
    : TCustomChunkPng(Name), FHeader(Header) {
  // Chunks of this family can therefore use FHeader without testing it for null.
  if (!Header) throw EPngError(RCStrHeaderInvalid);
}

// ---- PLTE

void TChunkPngPalette::CheckIndex(std::int32_t Index) const {
  // With an empty palette every index is rejected, 0 included.
  if (Index < 0 || Index >= GetCount()) throw EPngError(Format(RCStrIndexOutOfBounds, Index));
}

void TChunkPngPalette::SetCount(std::int32_t Value) {
  // A palette index has at most 8 bits, so more than 256 entries could not be addressed.
  if (Value > 256) throw EPngError(RCStrPaletteLimited);
  if (Value < 0) throw EPngError(Format(RCStrIndexOutOfBounds, Value));
  if (Value == GetCount()) return;
  FPaletteEntries.resize(static_cast<std::size_t>(Value));
  // Called after the resize, so that it meets the new count, and skipped when the count stays the
  // same.
  PaletteEntriesChanged();
}

TRGB24 TChunkPngPalette::GetPaletteEntry(std::int32_t Index) const {
  CheckIndex(Index);
  return FPaletteEntries[static_cast<std::size_t>(Index)];
}

void TChunkPngPalette::SetPaletteEntry(std::int32_t Index, const TRGB24& Value) {
  CheckIndex(Index);
  FPaletteEntries[static_cast<std::size_t>(Index)] = Value;
}

void TChunkPngPalette::LoadFromStream(TChunkReader& Stream) {
  TPngChunkImpl::LoadFromStream(Stream);
  // Each entry takes three bytes: 768 bytes make 256 entries, while 770 leave a remainder of 2 and
  // raise.
  if (Stream.Remaining() % 3 != 0) throw EPngError(RCStrPaletteIncomplete);
  FPaletteEntries.resize(Stream.Remaining() / 3);
  for (auto& entry : FPaletteEntries) {
    entry.R = Stream.ReadByte();
    entry.G = Stream.ReadByte();
    entry.B = Stream.ReadByte();
  }
}

void TChunkPngPalette::SaveToStream(TChunkWriter& Stream) {
  FChunkSize = static_cast<std::uint32_t>(3 * FPaletteEntries.size());
  WriteChunkHeader(Stream);
  for (const auto& entry : FPaletteEntries) {
    Stream.WriteByte(entry.R);
    Stream.WriteByte(entry.G);
    Stream.WriteByte(entry.B);
  }
}

// ---- IDAT

void TChunkPngImageData::LoadFromStream(TChunkReader& Stream) {
  TPngChunkImpl::LoadFromStream(Stream);
  // Appends and does not replace, so loading several chunks into one object joins their data in
  // the order of the calls.
  FData.insert(FData.end(), Stream.Current(), Stream.Current() + Stream.Remaining());
  // Reading through Current does not move the stream, so the bytes are skipped explicitly.
  Stream.Skip(Stream.Remaining());
}

void TChunkPngImageData::SaveToStream(TChunkWriter& Stream) {
  // The size check comes before the first write, so data beyond the limit leaves the stream
  // untouched.
  FChunkSize = CheckedChunkSize(FData.size());
  WriteChunkHeader(Stream);
  Stream.Write(FData.data(), FData.size());
}

// ---- gAMA, sRGB, cHRM, tIME, pHYs, oFFs

void TChunkPngGamma::SetGammaAsSingle(float Value) {
  // The file stores gamma times 100000. Rounding is needed because 0.45455 as a float is slightly
  // smaller, giving about 45454.9998; cutting that off would store 45454, not 45455.
  FGamma = static_cast<std::uint32_t>(std::nearbyint(static_cast<double>(Value) * 100000.0));
}

void TChunkPngGamma::LoadFromStream(TChunkReader& Stream) {
  TPngChunkImpl::LoadFromStream(Stream);
  CheckDataSize(Stream, 4);
  FGamma = ReadBigEndian32(Stream);
}

void TChunkPngGamma::SaveToStream(TChunkWriter& Stream) {
  FChunkSize = 4;
  WriteChunkHeader(Stream);
  WriteBigEndian32(Stream, FGamma);
}

void TChunkPngStandardColorSpaceRGB::LoadFromStream(TChunkReader& Stream) {
  TPngChunkImpl::LoadFromStream(Stream);
  CheckDataSize(Stream, 1);
  FRenderingIntent = Stream.ReadByte();
}

void TChunkPngStandardColorSpaceRGB::SaveToStream(TChunkWriter& Stream) {
  FChunkSize = 1;
  WriteChunkHeader(Stream);
  Stream.WriteByte(FRenderingIntent);
}

std::int32_t TChunkPngPrimaryChromaticities::FromSingle(float Value) {
  // The same scale as gamma but signed: 0.3127 becomes 31270.
  return static_cast<std::int32_t>(std::nearbyint(static_cast<double>(Value) * 100000.0));
}

void TChunkPngPrimaryChromaticities::LoadFromStream(TChunkReader& Stream) {
  TPngChunkImpl::LoadFromStream(Stream);
  CheckDataSize(Stream, 32);
  // The list gives the order in the file: white point, red, green, blue, each with x before y.
  // SaveToStream repeats it and has to change together with it.
  for (std::int32_t* field : {&FWhiteX, &FWhiteY, &FRedX, &FRedY, &FGreenX, &FGreenY, &FBlueX, &FBlueY})
    *field = static_cast<std::int32_t>(ReadBigEndian32(Stream));
}

void TChunkPngPrimaryChromaticities::SaveToStream(TChunkWriter& Stream) {
  FChunkSize = 32;
  WriteChunkHeader(Stream);
  for (std::int32_t field : {FWhiteX, FWhiteY, FRedX, FRedY, FGreenX, FGreenY, FBlueX, FBlueY})
    WriteBigEndian32(Stream, static_cast<std::uint32_t>(field));
}

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t DaysFromCivil(std::int64_t Y, unsigned M, unsigned D) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // is the last day of its year.
  Y -= M <= 2;
  // An era is 400 years. Subtracting 399 first makes the division round down for negative years,
  // which keeps the year within the era between 0 and 399.
  const std::int64_t era = (Y >= 0 ? Y : Y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(Y - era * 400);
  // Day of the year from 1 March, which gives 0. January is month 10 in this count, so 1 January
  // gives (153 * 10 + 2) / 5 = 306. The unsigned sum with -3 wraps round to the right value.
  const unsigned doy = (153 * (M + (M > 2 ? -3 : 9)) + 2) / 5 + D - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era has 146097 days, and 719468 days separate 0000-03-01 from 1970-01-01. For the latter,
  // era 4 gives 584388 and the day within the era is 135080; their sum less 719468 is 0.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t Z, std::int64_t& Y, unsigned& M, unsigned& D) {
  Z += 719468;
  // Rounds down for negative day numbers too, so the day within the era stays between 0 and
  // 146096.
  const std::int64_t era = (Z >= 0 ? Z : Z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(Z - era * 146097);
  // The leap days passed so far are taken out before dividing by 365; without this the last days
  // of an era would be counted into a later year.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Turns the day into a month counted from March, the inverse of the formula in DaysFromCivil:
  // day 306 gives 1532 / 153 = 10, which the next lines turn into 1 January.
  const unsigned mp = (5 * doy + 2) / 153;
  D = doy - (153 * mp + 2) / 5 + 1;
  M = mp < 10 ? mp + 3 : mp - 9;
  // January and February were counted with the year before, so one is added back.
  Y = static_cast<std::int64_t>(yoe) + era * 400 + (M <= 2);
}

constexpr std::int64_t kDateTimeEpochOffset = 25569;  // 1970-01-01 as a date-time value

}  // namespace

TDateTime TChunkPngTime::GetModifiedDateTime() const {
  // An impossible month or day answers 0 and does not raise. Days up to 31 pass in any month: 31
  // February of a common year runs on to 3 March.
  if (FMonth < 1 || FMonth > 12 || FDay < 1 || FDay > 31) return 0;
  double days = static_cast<double>(DaysFromCivil(FYear, FMonth, FDay) + kDateTimeEpochOffset);
  // The time is the fraction of a day: 18:00:00 gives 64800 / 86400 = 0.75.
  return days + (FHour * 3600.0 + FMinute * 60.0 + FSecond) / 86400.0;
}

void TChunkPngTime::SetModifiedDateTime(TDateTime Value) {
  // Rounding down, not towards zero, keeps the time of day from becoming negative for negative
  // values.
  double days = std::floor(Value);
  std::int64_t seconds = std::llround((Value - days) * 86400.0);
  // Rounding to seconds can reach a full day: a fraction of 0.999999 gives 86399.91, rounded to
  // 86400. The division carries that into the next date, and the remainder below becomes midnight.
  std::int64_t day = static_cast<std::int64_t>(days) - kDateTimeEpochOffset + seconds / 86400;
  seconds %= 86400;
  std::int64_t year;
  unsigned month, dayOfMonth;
  CivilFromDays(day, year, month, dayOfMonth);
  FYear = static_cast<std::uint16_t>(year);
  FMonth = static_cast<std::uint8_t>(month);
  FDay = static_cast<std::uint8_t>(dayOfMonth);
  FHour = static_cast<std::uint8_t>(seconds / 3600);
  // For 3725 seconds the three lines give 1 hour, 62 % 60 = 2 minutes and 5 seconds.
  FMinute = static_cast<std::uint8_t>(seconds / 60 % 60);
  FSecond = static_cast<std::uint8_t>(seconds % 60);
}

void TChunkPngTime::LoadFromStream(TChunkReader& Stream) {
  TPngChunkImpl::LoadFromStream(Stream);
  // A 2-byte year and five single bytes.
  CheckDataSize(Stream, 7);
  FYear = ReadBigEndian16(Stream);
  FMonth = Stream.ReadByte();
  FDay = Stream.ReadByte();
  FHour = Stream.ReadByte();
  FMinute = Stream.ReadByte();
  FSecond = Stream.ReadByte();
}

void TChunkPngTime::SaveToStream(TChunkWriter& Stream) {
  FChunkSize = 7;
  WriteChunkHeader(Stream);
  WriteBigEndian16(Stream, FYear);
  for (std::uint8_t field : {FMonth, FDay, FHour, FMinute, FSecond}) Stream.WriteByte(field);
}

void TChunkPngPhysicalPixelDimensions::LoadFromStream(TChunkReader& Stream) {
  TPngChunkImpl::LoadFromStream(Stream);
  CheckDataSize(Stream, 9);
  FPixelsPerUnitX = ReadBigEndian32(Stream);
  FPixelsPerUnitY = ReadBigEndian32(Stream);
  FUnit = Stream.ReadByte();
}

void TChunkPngPhysicalPixelDimensions::SaveToStream(TChunkWriter& Stream) {
  FChunkSize = 9;
  WriteChunkHeader(Stream);
  WriteBigEndian32(Stream, FPixelsPerUnitX);
  WriteBigEndian32(Stream, FPixelsPerUnitY);
  Stream.WriteByte(FUnit);
}

void TChunkPngImageOffset::LoadFromStream(TChunkReader& Stream) {
  TPngChunkImpl::LoadFromStream(Stream);
  CheckDataSize(Stream, 9);
  // Offsets may be negative, unlike the pixel densities above: 0xFFFFFFFF is read as -1.
  FImagePositionX = static_cast<std::int32_t>(ReadBigEndian32(Stream));
  FImagePositionY = static_cast<std::int32_t>(ReadBigEndian32(Stream));
  FUnitSpecifier = Stream.ReadByte();
}

void TChunkPngImageOffset::SaveToStream(TChunkWriter& Stream) {
  FChunkSize = 9;
  WriteChunkHeader(Stream);
  WriteBigEndian32(Stream, static_cast<std::uint32_t>(FImagePositionX));
  WriteBigEndian32(Stream, static_cast<std::uint32_t>(FImagePositionY));
  Stream.WriteByte(FUnitSpecifier);
}

// ---- text and named chunks

void TChunkPngTextChunk::LoadFromStream(TChunkReader& Stream) {
  TCustomDefinedChunkTextChunk::LoadFromStream(Stream);
  FKeyword = ReadName(Stream, kMaxKeywordLength);
  // The text is everything behind the keyword's zero. It has no terminator of its own, so its
  // length comes from the chunk size.
  FText.assign(reinterpret_cast<const char*>(Stream.Current()), Stream.Remaining());
  Stream.Skip(Stream.Remaining());
}

void TChunkPngTextChunk::SaveToStream(TChunkWriter& Stream) {
  FChunkSize = CheckedChunkSize(FKeyword.size() + 1 + FText.size());
  WriteChunkHeader(Stream);
  WriteName(Stream, FKeyword);
  Stream.Write(FText.data(), FText.size());
}

void TChunkPngCompressedTextChunk::LoadFromStream(TChunkReader& Stream) {
  TCustomDefinedChunkTextChunk::LoadFromStream(Stream);
  FKeyword = ReadName(Stream, kMaxKeywordLength);
  // A chunk that ends after its keyword is accepted, and FText keeps its present value.
  if (Stream.Remaining() == 0) return;
  FCompressionMethod = Stream.ReadByte();
  // Only method 0, deflate, can be unpacked. Any other leaves the text as it was and the
  // compressed bytes unread, without an error.
  if (FCompressionMethod != 0) return;
  std::vector<std::uint8_t> text;
  InflateMemory(Stream.Current(), Stream.Remaining(), text);
  Stream.Skip(Stream.Remaining());
  FText.assign(text.begin(), text.end());
}

void TChunkPngCompressedTextChunk::SaveToStream(TChunkWriter& Stream) {
  std::vector<std::uint8_t> compressed;
  // Has to come before the chunk header, because the compressed length is known only afterwards.
  DeflateMemory(FText.data(), FText.size(), compressed, 9);
  // The 2 stands for the keyword's zero and the compression method byte.
  FChunkSize = CheckedChunkSize(FKeyword.size() + 2 + compressed.size());
  WriteChunkHeader(Stream);
  WriteName(Stream, FKeyword);
  Stream.WriteByte(FCompressionMethod);
  Stream.Write(compressed.data(), compressed.size());
}

void TChunkPngInternationalTextChunk::LoadFromStream(TChunkReader& Stream) {
  TCustomDefinedChunkTextChunk::LoadFromStream(Stream);
  FKeyword = ReadName(Stream, kMaxKeywordLength);
  // Each field is read only if data is left, so a chunk cut short still loads with the fields it
  // has.
  if (Stream.Remaining() > 0) FCompressionFlag = Stream.ReadByte();
  if (Stream.Remaining() > 0) FCompressionMethod = Stream.ReadByte();
  FLanguageString = ReadName(Stream, kMaxLanguageLength);
  // Whatever follows the language, the text included, is passed over and not stored.
  Stream.Skip(Stream.Remaining());
}

// Raises before writing anything, so the stream holds no part of this chunk.
void TChunkPngInternationalTextChunk::SaveToStream(TChunkWriter&) { throw EPngError(RCStrNotYetImplemented); }

void TChunkPngEmbeddedIccProfile::LoadFromStream(TChunkReader& Stream) {
  TPngChunkImpl::LoadFromStream(Stream);
  FProfileName = ReadName(Stream, kMaxKeywordLength);
  if (Stream.Remaining() > 0) FCompressionMethod = Stream.ReadByte();
  // The profile data itself is not kept; only the name and the method byte remain in the object,
  // and these are what SaveToStream writes.
  Stream.Skip(Stream.Remaining());
}

void TChunkPngEmbeddedIccProfile::SaveToStream(TChunkWriter& Stream) {
  FChunkSize = CheckedChunkSize(FProfileName.size() + 2);
  WriteChunkHeader(Stream);
  WriteName(Stream, FProfileName);
  Stream.WriteByte(FCompressionMethod);
}

void TChunkPngPixelCalibrator::LoadFromStream(TChunkReader& Stream) {
  TPngChunkImpl::LoadFromStream(Stream);
  FCalibratorName = ReadName(Stream, kMaxKeywordLength);
  // Checked only now, because the name before it has no fixed length. The 10 bytes are two 4-byte
  // limits, the equation type and the parameter count.
  CheckDataSize(Stream, 10);
  FOriginalZeroMin = static_cast<std::int32_t>(ReadBigEndian32(Stream));
  FOriginalZeroMax = static_cast<std::int32_t>(ReadBigEndian32(Stream));
  FEquationType = Stream.ReadByte();
  FNumberOfParams = Stream.ReadByte();
  FUnitName = ReadName(Stream, kMaxKeywordLength);
  // The parameters behind the unit name are skipped; only their number is kept.
  Stream.Skip(Stream.Remaining());
}

void TChunkPngPixelCalibrator::SaveToStream(TChunkWriter& Stream) {
  // The parameters are not kept, so no data is written.
  FChunkSize = 0;
  WriteChunkHeader(Stream);
}

void TChunkPngImageHistogram::LoadFromStream(TChunkReader& Stream) {
  TPngChunkImpl::LoadFromStream(Stream);
  // The histogram values are passed over, so the object remembers nothing of them.
  Stream.Skip(Stream.Remaining());
}

void TChunkPngImageHistogram::SaveToStream(TChunkWriter& Stream) {
  WriteChunkHeader(Stream);
  throw Exception(RCStrNotYetImplemented);
}

// ---- format objects

void TCustomPngChunkFormat::AssignError(const TCustomPngChunkFormat& Source) const {
  // The target is named by its actual class, even though the call comes from a shared base. How
  // the names look depends on the compiler.
  throw Exception(Format("Cannot assign a %s to a %s", typeid(Source).name(), typeid(*this).name()));
}

void TPngTransparencyFormat3::LoadFromStream(TChunkReader& Stream) {
  // The entries are not compared with the palette here. PNG allows fewer alpha values than palette
  // entries, so the count is simply the size of the chunk.
  FTransparency.assign(Stream.Current(), Stream.Current() + Stream.Remaining());
  Stream.Skip(Stream.Remaining());
}

void TPngTransparencyFormat3::SaveToStream(TChunkWriter& Stream) const {
  Stream.Write(FTransparency.data(), FTransparency.size());
}

void TPngTransparencyFormat3::Assign(const TCustomPngChunkFormat& Source) {
  if (typeid(Source) != typeid(TPngTransparencyFormat3)) AssignError(Source);
  FTransparency = static_cast<const TPngTransparencyFormat3&>(Source).FTransparency;
}

std::unique_ptr<TCustomPngChunkFormat> TPngTransparencyFormat3::Clone() const {
  auto copy = std::make_unique<TPngTransparencyFormat3>();
  copy->Assign(*this);
  return copy;
}

std::unique_ptr<TCustomPngChunkFormat> TChunkPngTransparency::CreateFormat(std::uint8_t ColorType) {
  // Types 4 and 6 get no object because their pixels carry an alpha channel of their own.
  switch (ColorType) {
    case 0: return std::make_unique<TPngTransparencyFormat0>();
    case 2: return std::make_unique<TPngTransparencyFormat2>();
    case 3: return std::make_unique<TPngTransparencyFormat3>();
    default: return nullptr;
  }
}

bool TChunkPngTransparency::VariableSize(const TCustomPngChunkFormat& Format) {
  return typeid(Format) == typeid(TPngTransparencyFormat3);
}

void TChunkPngTransparency::CheckFormat() const {
  std::uint8_t colorType = FHeader->GetColorType();
  // CreateFormat has an object for just these three types, so this return also guards the
  // dereference of expected below.
  if (colorType != 0 && colorType != 2 && colorType != 3) return;
  auto expected = CreateFormat(colorType);
  const TCustomPngChunkFormat* present = GetFormat();
  const TCustomPngChunkFormat& wanted = *expected;
  // Catches a header whose colour type was changed after the format object was made, before a
  // payload of the wrong layout is written.
  if (!present || typeid(*present) != typeid(wanted)) throw EPngError(RCStrWrongTransparencyFormat);
}

std::unique_ptr<TCustomPngChunkFormat> TChunkPngBackgroundColor::CreateFormat(std::uint8_t ColorType) {
  // Alpha plays no part in a background, so each gray or RGB type shares its class with the
  // variant that has alpha. A palette image stores one index.
  switch (ColorType) {
    case 0:
    case 4: return std::make_unique<TPngBackgroundColorFormat04>();
    case 2:
    case 6: return std::make_unique<TPngBackgroundColorFormat26>();
    case 3: return std::make_unique<TPngBackgroundColorFormat3>();
    default: return nullptr;
  }
}

std::unique_ptr<TCustomPngChunkFormat> TChunkPngSignificantBits::CreateFormat(std::uint8_t ColorType) {
  // Palette images use the RGB layout, because the bits describe the palette's colours and not the
  // indices.
  switch (ColorType) {
    case 0: return std::make_unique<TPngSignificantBitsFormat0>();
    case 2:
    case 3: return std::make_unique<TPngSignificantBitsFormat23>();
    case 4: return std::make_unique<TPngSignificantBitsFormat4>();
    case 6: return std::make_unique<TPngSignificantBitsFormat6>();
    default: return nullptr;
  }
}

// ---- chunk list

TCustomChunk& TPngChunkList::GetItem(std::int32_t Index) const {
  // The cast turns a negative index into a very large number, -1 into 4294967295, so one
  // comparison covers both ends.
  if (static_cast<std::uint32_t>(Index) >= FChunks.size()) throw EPngError(Format(RCStrIndexOutOfBounds, Index));
  return *FChunks[static_cast<std::size_t>(Index)];
}

TCustomChunk& TPngChunkList::Add(std::unique_ptr<TCustomChunk> Item) {
  // The list relies on having no null items: GetItem and AssignTo dereference them without a test.
  KIV_ASSERT(Item != nullptr);
  FChunks.push_back(std::move(Item));
  return *FChunks.back();
}

void TPngChunkList::Delete(std::int32_t Index) {
  if (Index < 0 || Index >= GetCount()) throw EPngError(RCStrEmptyChunkList);
  // Destroys the chunk, so references to it end here, and the items behind it move down by one
  // index.
  FChunks.erase(FChunks.begin() + Index);
}

std::int32_t TPngChunkList::IndexOf(const TCustomChunk* Item) const {
  // Compares addresses, not contents: an equal copy of a chunk is not found.
  for (std::size_t i = 0; i < FChunks.size(); ++i)
    if (FChunks[i].get() == Item) return static_cast<std::int32_t>(i);
  return -1;
}

void TPngChunkList::AssignTo(TPngChunkList& Dest, TChunkPngImageHeader* Header) const {
  // Without this test, clearing Dest would destroy the very items that are about to be copied.
  if (&Dest == this) return;
  Dest.Clear();
  for (const auto& item : FChunks) {
    const auto* withHeader = dynamic_cast<const TCustomChunkPngWithHeader*>(item.get());
    if (withHeader) {
      // Binds the copy to the header of the receiving image. With a plain clone for the other
      // image, the copy would go on interpreting its data by the source's header.
      Dest.Add(withHeader->CloneFor(Header ? *Header : withHeader->GetHeader()));
    } else {
      Dest.Add(item->Clone());
    }
  }
}

// ---- registry

namespace {

std::vector<TCustomChunkPngWithHeaderClass>& Registry() {
  // Built on the first call, so a registration that runs during start-up in another unit finds the
  // standard classes in place. IHDR is not among them, as it is the header the other chunks are
  // created with.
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

// Refers to the live registry: later registrations show up in it, and they can invalidate
// iterators a caller still holds.
const std::vector<TCustomChunkPngWithHeaderClass>& PngChunkClasses() { return Registry(); }

bool IsPngChunkRegistered(TCustomChunkPngWithHeaderClass ChunkClass) {
  const auto& registry = Registry();
  // Looks for the same entry address, which works because PngChunkClass returns one fixed entry
  // per class.
  return std::find(registry.begin(), registry.end(), ChunkClass) != registry.end();
}

void RegisterPngChunk(TCustomChunkPngWithHeaderClass ChunkClass) {
  // Registering the same entry twice is a programming error. A different entry with a name already
  // in use is not noticed here.
  KIV_ASSERT(!IsPngChunkRegistered(ChunkClass));
  Registry().push_back(ChunkClass);
}

void RegisterPngChunks(std::initializer_list<TCustomChunkPngWithHeaderClass> ChunkClasses) {
  for (auto chunkClass : ChunkClasses) RegisterPngChunk(chunkClass);
}

TCustomChunkPngWithHeaderClass FindPngChunkByChunkName(const TChunkName& Name) {
  // The first match wins, so a class registered later under a standard name does not replace the
  // standard one.
  for (auto chunkClass : Registry())
    if (chunkClass->ChunkName == Name) return chunkClass;
  return nullptr;
}

}  // namespace kiv
