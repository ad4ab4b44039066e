/*
 * Holds the in-memory form of PNG chunks, each of which reads its own data from a stream, writes
 * it back and can be copied. The image header stands by itself, while the other concrete chunks
 * keep a plain pointer to one header object. That header has to be built before them and must
 * outlive them. Typed access to the stored values goes through small inline accessors, and a
 * template supplies the copying, so a chunk class adds its four-letter name, its fields and its
 * two stream methods. Copying moves the data but leaves open which header it belongs to: Assign
 * keeps the target's, and CloneFor takes the one it is given.
 */
#pragma once
// The PNG chunk set: one class per chunk type with its fields and checks, the
// format objects of tRNS, bKGD and sBIT, the chunk list and the class registry.
// All of it is used by one thread at a time.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "png/Kiv_ChunkClasses.h"
#include "png/Kiv_GuiPngClasses.h"
#include "png/Kiv_GuiPngTypes.h"
#include "rendering/Kiv_GuiBlend.h"

namespace kiv {

class TChunkPngImageHeader;

// A PNG chunk: 32-bit big-endian data length, then the four-character type.
// LoadFromStream expects a stream holding exactly this one chunk (header and
// data, no CRC); the data runs to the end of that stream.
class TCustomChunkPng : public TDefinedChunk {
 protected:
  explicit TCustomChunkPng(const TChunkName& Name) : TDefinedChunk(Name) {
    // A plain assignment, not an OR, so flags set by the base constructor are replaced. Chunk
    // classes derived from here get the length-first, big-endian layout without setting anything
    // themselves.
    FChunkFlags = cfSizeFirst | cfReversedByteOrder;
  }
  // Raises "Chunk size too small!" when fewer than Needed data bytes remain.
  static void CheckDataSize(const TChunkReader& Stream, std::size_t Needed);
};

// Derives straight from TCustomChunkPng because it is the header the other chunks point to and
// needs none itself. The setters store what they are given, without checks and without telling
// those chunks.
class TChunkPngImageHeader : public TCustomChunkPng {
 public:
  static constexpr TChunkName GetClassChunkName() { return {'I', 'H', 'D', 'R'}; }
  // ResetToDefault is virtual, but a call from a constructor runs this class's version. A subclass
  // that overrides it must call its own version from its own constructor.
  TChunkPngImageHeader() : TCustomChunkPng(GetClassChunkName()) { ResetToDefault(); }

  std::int32_t GetWidth() const { return FWidth; }
  void SetWidth(std::int32_t Value) { FWidth = Value; }
  std::int32_t GetHeight() const { return FHeight; }
  void SetHeight(std::int32_t Value) { FHeight = Value; }
  std::uint8_t GetBitDepth() const { return FBitDepth; }
  // Bits per sample, not per pixel. Depths below 8 pack several pixels into a byte: 10 greyscale
  // pixels at depth 1 take 10 bits, so their row fills 2 bytes.
  void SetBitDepth(std::uint8_t Value) { FBitDepth = Value; }
  std::uint8_t GetColorType() const { return FColorType; }
  // PNG defines 0 greyscale, 2 RGB, 3 indexed, 4 greyscale with alpha and 6 RGB with alpha.
  // Another value is accepted here and shows up only later, for instance when BytesPerRow raises
  // its error.
  void SetColorType(std::uint8_t Value) { FColorType = Value; }
  std::uint8_t GetCompressionMethod() const { return FCompressionMethod; }
  void SetCompressionMethod(std::uint8_t Value) { FCompressionMethod = Value; }
  TFilterMethod GetFilterMethod() const { return FFilterMethod; }
  void SetFilterMethod(TFilterMethod Value) { FFilterMethod = Value; }
  TInterlaceMethod GetInterlaceMethod() const { return FInterlaceMethod; }
  void SetInterlaceMethod(TInterlaceMethod Value) { FInterlaceMethod = Value; }

  // Type 3 means that pixels are positions in the PLTE chunk. A truecolour image may also carry a
  // PLTE as a suggestion for limited displays, yet this still returns false for it, so it does not
  // tell whether such a chunk is present.
  bool HasPalette() const { return FColorType == 3; }
  // Bytes of one unfiltered row; an unknown colour type raises EPngError.
  std::int64_t BytesPerRow() const;
  // Bytes of one complete pixel (at least 1 for known types): the filter distance.
  std::uint32_t PixelByteSize() const;

  virtual void ResetToDefault();
  void LoadFromStream(TChunkReader& Stream) override;
  void SaveToStream(TChunkWriter& Stream) override;
  void Assign(const TCustomChunk& Source) override;
  std::unique_ptr<TCustomChunk> Clone() const override;

 private:
  std::int32_t FWidth = 0;
  std::int32_t FHeight = 0;
  // Together with colour type 2 this describes three 8-bit samples, 24 bits or 3 bytes a pixel.
  // The initialisers run before the constructor body, so whatever ResetToDefault sets replaces
  // them.
  std::uint8_t FBitDepth = 8;
  std::uint8_t FColorType = 2;
  std::uint8_t FCompressionMethod = 0;
  TFilterMethod FFilterMethod = TFilterMethod::fmAdaptiveFilter;
  TInterlaceMethod FInterlaceMethod = TInterlaceMethod::imNone;
};

// Bytes of one unfiltered row of Width pixels for a colour type and bit depth
// (the header's rule, also used per Adam7 pass); -1 for an unknown colour type.
std::int64_t PngRowBytes(std::uint8_t ColorType, std::uint8_t BitDepth, std::int64_t Width);

// Base of the chunks that need the image header to make sense of their data. It only borrows the
// header: deleting a chunk leaves the header alone, and deleting the header first leaves the chunk
// with a dangling pointer.
class TCustomChunkPngWithHeader : public TCustomChunkPng {
 public:
  // Returns a modifiable header even from a const chunk. A change made through it is seen by all
  // chunks bound to the same header object.
  TChunkPngImageHeader& GetHeader() const { return *FHeader; }
  // Hook for chunks whose stored form depends on header fields; the default has nothing to adapt.
  // The header's setters do not call it, so a changed field does not reach a chunk through this
  // hook by itself.
  virtual void HeaderChanged() {}
  // A copy of this chunk that interprets its data with Header.
  virtual std::unique_ptr<TCustomChunkPngWithHeader> CloneFor(TChunkPngImageHeader& Header) const = 0;
  // The copy shares this chunk's header object. When a whole image is duplicated, use CloneFor
  // with the new image's header instead, or the copies stay tied to the old one.
  std::unique_ptr<TCustomChunk> Clone() const override { return CloneFor(*FHeader); }

 protected:
  // Raises "The provided header is not valid!" without a header.
  TCustomChunkPngWithHeader(const TChunkName& Name, TChunkPngImageHeader* Header);
  // Not owned. The constructor refuses a missing header, which is why GetHeader can dereference
  // this without a test; derived classes must never set it to null.
  TChunkPngImageHeader* FHeader;
};

// Gives a chunk class its Assign (same class only; the header stays) and CloneFor.
template <class T>
class TPngChunkImpl : public TCustomChunkPngWithHeader {
 public:
  // T is the concrete chunk class itself. Its name comes from a static function because no T
  // object exists yet while this base is being constructed.
  explicit TPngChunkImpl(TChunkPngImageHeader* Header) : TCustomChunkPngWithHeader(T::GetClassChunkName(), Header) {}
  void Assign(const TCustomChunk& Source) override {
    // Compares the exact run-time type, so even a subclass of T is refused as a source.
    // AssignError must not return, since the cast of Source below is only valid for a real T.
    if (typeid(Source) != typeid(T)) AssignError(Source);
    // T's assignment operator copies all fields, FHeader among them, so the own pointer is put
    // aside first. Example: a chunk bound to header A is assigned from one bound to B; after the
    // copy it points to B, and the last line sets it back to A. Without that it would follow
    // another image's header.
    TChunkPngImageHeader* header = FHeader;
    // The cast reaches the full class, so fields declared in T and in classes between T and this
    // template are copied too. A new plain field in a chunk class therefore needs no extra code
    // here.
    static_cast<T&>(*this) = static_cast<const T&>(Source);
    FHeader = header;
  }
  std::unique_ptr<TCustomChunkPngWithHeader> CloneFor(TChunkPngImageHeader& Header) const override {
    // Needs a T constructor that takes just a header pointer, which is why the chunk classes
    // inherit this template's constructor with a using line.
    auto copy = std::make_unique<T>(&Header);
    // The copy is already bound to the new header, and Assign leaves that binding in place.
    // Because Assign insists on the exact type T, a class derived from a concrete chunk must
    // override both Assign and CloneFor to be cloned.
    copy->Assign(*this);
    return copy;
  }
};

class TChunkPngPalette : public TPngChunkImpl<TChunkPngPalette> {
 public:
  static constexpr TChunkName GetClassChunkName() { return {'P', 'L', 'T', 'E'}; }
  using TPngChunkImpl::TPngChunkImpl;

  std::int32_t GetCount() const { return static_cast<std::int32_t>(FPaletteEntries.size()); }
  void SetCount(std::int32_t Value);
  TRGB24 GetPaletteEntry(std::int32_t Index) const;
  void SetPaletteEntry(std::int32_t Index, const TRGB24& Value);
  // Refers to the live list, not a copy. Changing the number of entries can move the storage, so
  // do not hold the reference or an iterator across such a change.
  const std::vector<TRGB24>& GetPaletteEntries() const { return FPaletteEntries; }

  void LoadFromStream(TChunkReader& Stream) override;
  void SaveToStream(TChunkWriter& Stream) override;

 protected:
  // Hook for subclasses that keep something derived from the palette. TPngChunkImpl's Assign
  // copies the entry list directly and does not call it.
  virtual void PaletteEntriesChanged() {}

 private:
  void CheckIndex(std::int32_t Index) const;
  std::vector<TRGB24> FPaletteEntries;
};

// One piece of the image's zlib stream. PNG lets that stream be split over several consecutive
// IDAT chunks at any byte, so one chunk's data may not be decodable alone; the pieces have to be
// joined in file order.
class TChunkPngImageData : public TPngChunkImpl<TChunkPngImageData> {
 public:
  static constexpr TChunkName GetClassChunkName() { return {'I', 'D', 'A', 'T'}; }
  using TPngChunkImpl::TPngChunkImpl;
  const std::vector<std::uint8_t>& GetData() const { return FData; }
  // Hands out the buffer itself, so bytes written or appended through it change the chunk at once.
  std::vector<std::uint8_t>& GetData() { return FData; }
  void LoadFromStream(TChunkReader& Stream) override;
  void SaveToStream(TChunkWriter& Stream) override;

 private:
  std::vector<std::uint8_t> FData;
};

class TChunkPngGamma : public TPngChunkImpl<TChunkPngGamma> {
 public:
  static constexpr TChunkName GetClassChunkName() { return {'g', 'A', 'M', 'A'}; }
  using TPngChunkImpl::TPngChunkImpl;
  std::uint32_t GetGamma() const { return FGamma; }
  void SetGamma(std::uint32_t Value) { FGamma = Value; }
  // The stored integer is the gamma times 100000: 45455 gives 0.45455. The product is computed in
  // double and narrowed to float only at the end.
  float GetGammaAsSingle() const { return static_cast<float>(FGamma * 0.00001); }
  void SetGammaAsSingle(float Value);
  void LoadFromStream(TChunkReader& Stream) override;
  void SaveToStream(TChunkWriter& Stream) override;

 private:
  // Stays 0 until a value is loaded or set, so code that divides by the gamma has to rule out zero
  // first.
  std::uint32_t FGamma = 0;
};

class TChunkPngStandardColorSpaceRGB : public TPngChunkImpl<TChunkPngStandardColorSpaceRGB> {
 public:
  static constexpr TChunkName GetClassChunkName() { return {'s', 'R', 'G', 'B'}; }
  using TPngChunkImpl::TPngChunkImpl;
  std::uint8_t GetRenderingIntent() const { return FRenderingIntent; }
  // PNG defines 0 perceptual, 1 relative colorimetric, 2 saturation and 3 absolute colorimetric.
  // The byte is stored unchecked.
  void SetRenderingIntent(std::uint8_t Value) { FRenderingIntent = Value; }
  void LoadFromStream(TChunkReader& Stream) override;
  void SaveToStream(TChunkWriter& Stream) override;

 private:
  std::uint8_t FRenderingIntent = 0;
};

// CIE x and y of the white point and the three primaries. The integers are the only stored form:
// float getters convert on each call and float setters convert back at once, so the two views
// cannot drift apart.
class TChunkPngPrimaryChromaticities : public TPngChunkImpl<TChunkPngPrimaryChromaticities> {
 public:
  static constexpr TChunkName GetClassChunkName() { return {'c', 'H', 'R', 'M'}; }
  using TPngChunkImpl::TPngChunkImpl;

  std::int32_t GetWhiteX() const { return FWhiteX; }
  std::int32_t GetWhiteY() const { return FWhiteY; }
  std::int32_t GetRedX() const { return FRedX; }
  std::int32_t GetRedY() const { return FRedY; }
  std::int32_t GetGreenX() const { return FGreenX; }
  std::int32_t GetGreenY() const { return FGreenY; }
  std::int32_t GetBlueX() const { return FBlueX; }
  std::int32_t GetBlueY() const { return FBlueY; }
  float GetWhiteXAsSingle() const { return AsSingle(FWhiteX); }
  float GetWhiteYAsSingle() const { return AsSingle(FWhiteY); }
  float GetRedXAsSingle() const { return AsSingle(FRedX); }
  float GetRedYAsSingle() const { return AsSingle(FRedY); }
  float GetGreenXAsSingle() const { return AsSingle(FGreenX); }
  float GetGreenYAsSingle() const { return AsSingle(FGreenY); }
  float GetBlueXAsSingle() const { return AsSingle(FBlueX); }
  float GetBlueYAsSingle() const { return AsSingle(FBlueY); }
  void SetWhiteXAsSingle(float Value) { FWhiteX = FromSingle(Value); }
  void SetWhiteYAsSingle(float Value) { FWhiteY = FromSingle(Value); }
  void SetRedXAsSingle(float Value) { FRedX = FromSingle(Value); }
  void SetRedYAsSingle(float Value) { FRedY = FromSingle(Value); }
  void SetGreenXAsSingle(float Value) { FGreenX = FromSingle(Value); }
  void SetGreenYAsSingle(float Value) { FGreenY = FromSingle(Value); }
  void SetBlueXAsSingle(float Value) { FBlueX = FromSingle(Value); }
  void SetBlueYAsSingle(float Value) { FBlueY = FromSingle(Value); }

  void LoadFromStream(TChunkReader& Stream) override;
  void SaveToStream(TChunkWriter& Stream) override;

 private:
  // Same scale as the gamma chunk: 31270 becomes 0.3127.
  static float AsSingle(std::int32_t Value) { return static_cast<float>(Value * 0.00001); }
  static std::int32_t FromSingle(float Value);
  std::int32_t FWhiteX = 0, FWhiteY = 0, FRedX = 0, FRedY = 0;
  std::int32_t FGreenX = 0, FGreenY = 0, FBlueX = 0, FBlueY = 0;
};

// Days since 1899-12-30, the fraction being the time of day.
using TDateTime = double;

class TChunkPngTime : public TPngChunkImpl<TChunkPngTime> {
 public:
  static constexpr TChunkName GetClassChunkName() { return {'t', 'I', 'M', 'E'}; }
  using TPngChunkImpl::TPngChunkImpl;
  std::uint16_t GetYear() const { return FYear; }
  std::uint8_t GetMonth() const { return FMonth; }
  std::uint8_t GetDay() const { return FDay; }
  std::uint8_t GetHour() const { return FHour; }
  std::uint8_t GetMinute() const { return FMinute; }
  std::uint8_t GetSecond() const { return FSecond; }
  // In this date type 2.25 stands for 1 January 1900, 06:00.
  TDateTime GetModifiedDateTime() const;
  // The fields go down to whole seconds, so a smaller fraction in Value cannot be kept.
  void SetModifiedDateTime(TDateTime Value);
  void LoadFromStream(TChunkReader& Stream) override;
  void SaveToStream(TChunkWriter& Stream) override;

 private:
  // All zero until loaded or set. Month 0 and day 0 are no calendar date, so the fields should be
  // filled before a date is asked for.
  std::uint16_t FYear = 0;
  std::uint8_t FMonth = 0, FDay = 0, FHour = 0, FMinute = 0, FSecond = 0;
};

class TChunkPngEmbeddedIccProfile : public TPngChunkImpl<TChunkPngEmbeddedIccProfile> {
 public:
  static constexpr TChunkName GetClassChunkName() { return {'i', 'C', 'C', 'P'}; }
  using TPngChunkImpl::TPngChunkImpl;
  const std::string& GetProfileName() const { return FProfileName; }
  void SetProfileName(const std::string& Value) { FProfileName = Value; }
  std::uint8_t GetCompressionMethod() const { return FCompressionMethod; }
  void LoadFromStream(TChunkReader& Stream) override;
  void SaveToStream(TChunkWriter& Stream) override;

 private:
  std::string FProfileName;
  // 0 is zlib deflate, the one method PNG defines; the same holds for the method bytes of the text
  // chunks.
  std::uint8_t FCompressionMethod = 0;
};

class TChunkPngPhysicalPixelDimensions : public TPngChunkImpl<TChunkPngPhysicalPixelDimensions> {
 public:
  static constexpr TChunkName GetClassChunkName() { return {'p', 'H', 'Y', 's'}; }
  using TPngChunkImpl::TPngChunkImpl;
  std::uint32_t GetPixelsPerUnitX() const { return FPixelsPerUnitX; }
  void SetPixelsPerUnitX(std::uint32_t Value) { FPixelsPerUnitX = Value; }
  std::uint32_t GetPixelsPerUnitY() const { return FPixelsPerUnitY; }
  void SetPixelsPerUnitY(std::uint32_t Value) { FPixelsPerUnitY = Value; }
  // With unit 0 the two densities give only the pixel's aspect ratio; with unit 1 they count
  // pixels per metre, so 2835 is about 72 per inch (2835 x 0.0254). Set all three values together,
  // as each setter changes just its own.
  std::uint8_t GetPixelUnit() const { return FUnit; }
  void SetPixelUnit(std::uint8_t Value) { FUnit = Value; }
  void LoadFromStream(TChunkReader& Stream) override;
  void SaveToStream(TChunkWriter& Stream) override;

 private:
  // The initial 1 by 1 with unit 0 means square pixels of unknown size.
  std::uint32_t FPixelsPerUnitX = 1;
  std::uint32_t FPixelsPerUnitY = 1;
  std::uint8_t FUnit = 0;
};

// Keyword and text shared by the text chunks.
template <class T>
class TCustomDefinedChunkTextChunk : public TPngChunkImpl<T> {
 public:
  using TPngChunkImpl<T>::TPngChunkImpl;
  const std::string& GetKeyword() const { return FKeyword; }
  // Stored unchecked. PNG asks for 1 to 79 characters, and a zero byte ends the keyword in the
  // file, so callers must keep to that.
  void SetKeyword(const std::string& Value) { FKeyword = Value; }
  const std::string& GetText() const { return FText; }
  void SetText(const std::string& Value) { FText = Value; }

 protected:
  std::string FKeyword;
  std::string FText;
};

class TChunkPngTextChunk : public TCustomDefinedChunkTextChunk<TChunkPngTextChunk> {
 public:
  static constexpr TChunkName GetClassChunkName() { return {'t', 'E', 'X', 't'}; }
  using TCustomDefinedChunkTextChunk::TCustomDefinedChunkTextChunk;
  void LoadFromStream(TChunkReader& Stream) override;
  void SaveToStream(TChunkWriter& Stream) override;
};

class TChunkPngCompressedTextChunk : public TCustomDefinedChunkTextChunk<TChunkPngCompressedTextChunk> {
 public:
  static constexpr TChunkName GetClassChunkName() { return {'z', 'T', 'X', 't'}; }
  using TCustomDefinedChunkTextChunk::TCustomDefinedChunkTextChunk;
  std::uint8_t GetCompressionMethod() const { return FCompressionMethod; }
  void SetCompressionMethod(std::uint8_t Value) { FCompressionMethod = Value; }
  void LoadFromStream(TChunkReader& Stream) override;
  void SaveToStream(TChunkWriter& Stream) override;

 private:
  std::uint8_t FCompressionMethod = 0;
};

class TChunkPngInternationalTextChunk : public TCustomDefinedChunkTextChunk<TChunkPngInternationalTextChunk> {
 public:
  static constexpr TChunkName GetClassChunkName() { return {'i', 'T', 'X', 't'}; }
  using TCustomDefinedChunkTextChunk::TCustomDefinedChunkTextChunk;
  std::uint8_t GetCompressionMethod() const { return FCompressionMethod; }
  // 0 means the text is stored plain in the file, 1 that it is compressed; the method byte matters
  // only in the second case.
  std::uint8_t GetCompressionFlag() const { return FCompressionFlag; }
  const std::string& GetLanguageString() const { return FLanguageString; }
  const std::string& GetTranslatedKeyword() const { return FTranslatedKeyword; }
  void LoadFromStream(TChunkReader& Stream) override;
  void SaveToStream(TChunkWriter& Stream) override;

 private:
  std::uint8_t FCompressionMethod = 0;
  std::uint8_t FCompressionFlag = 0;
  std::string FLanguageString;
  std::string FTranslatedKeyword;
};

class TChunkPngImageHistogram : public TPngChunkImpl<TChunkPngImageHistogram> {
 public:
  static constexpr TChunkName GetClassChunkName() { return {'h', 'I', 'S', 'T'}; }
  using TPngChunkImpl::TPngChunkImpl;
  void LoadFromStream(TChunkReader& Stream) override;
  void SaveToStream(TChunkWriter& Stream) override;
};

class TChunkPngImageOffset : public TPngChunkImpl<TChunkPngImageOffset> {
 public:
  static constexpr TChunkName GetClassChunkName() { return {'o', 'F', 'F', 's'}; }
  using TPngChunkImpl::TPngChunkImpl;
  std::int32_t GetImagePositionX() const { return FImagePositionX; }
  std::int32_t GetImagePositionY() const { return FImagePositionY; }
  std::uint8_t GetUnitSpecifier() const { return FUnitSpecifier; }
  void LoadFromStream(TChunkReader& Stream) override;
  void SaveToStream(TChunkWriter& Stream) override;

 private:
  // Signed, since an image may lie left of or above the page origin. The unit is 0 for pixels and
  // 1 for micrometres.
  std::int32_t FImagePositionX = 0;
  std::int32_t FImagePositionY = 0;
  std::uint8_t FUnitSpecifier = 0;
};

class TChunkPngPixelCalibrator : public TPngChunkImpl<TChunkPngPixelCalibrator> {
 public:
  static constexpr TChunkName GetClassChunkName() { return {'p', 'C', 'A', 'L'}; }
  using TPngChunkImpl::TPngChunkImpl;
  const std::string& GetCalibratorName() const { return FCalibratorName; }
  std::int32_t GetOriginalZeroMin() const { return FOriginalZeroMin; }
  std::int32_t GetOriginalZeroMax() const { return FOriginalZeroMax; }
  std::uint8_t GetEquationType() const { return FEquationType; }
  std::uint8_t GetNumberOfParams() const { return FNumberOfParams; }
  const std::string& GetUnitName() const { return FUnitName; }
  void LoadFromStream(TChunkReader& Stream) override;
  void SaveToStream(TChunkWriter& Stream) override;

 private:
  std::string FCalibratorName;
  // The two ends of the original sample range. PNG's conversion divides by their difference, so
  // they must differ before the calibration can be applied; both start at 0.
  std::int32_t FOriginalZeroMin = 0;
  std::int32_t FOriginalZeroMax = 0;
  // Selects the formula from sample to physical value: 0 linear, 1 exponential to base e, 2
  // exponential to any base, 3 hyperbolic.
  std::uint8_t FEquationType = 0;
  std::uint8_t FNumberOfParams = 0;
  std::string FUnitName;
};

}  // namespace kiv

#include "png/Kiv_GuiPngChunkFormats.h"
