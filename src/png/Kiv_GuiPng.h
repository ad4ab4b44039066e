#pragma once
// The PNG image: its chunks as read from or written to a file, decoding of
// the image data into 32-bit pixel rows and encoding of such rows.
// An object is used by one thread at a time.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "png/Kiv_GuiPngChunks.h"
#include "png/Kiv_GuiPngCoder.h"
#include "rendering/Kiv_GuiFileFormats.h"
#include "rendering/Kiv_GuiPixelMap.h"
#include "rendering/Kiv_Streams.h"

namespace kiv {

// Documented limits of the decoder: images beyond them raise EPngError
// before anything is allocated for their pixels.
inline constexpr std::int64_t kPngMaxPixelCount = std::int64_t{1} << 26;  // e.g. 8192 x 8192
inline constexpr std::int64_t kPngMaxDimension = std::int64_t{1} << 16;   // width or height

// The 256-entry table of the standard CRC-32 (reflected polynomial 0xEDB88320).
const std::array<std::uint32_t, 256>& CRCTable();
// CRC-32 of a block (start value 0xFFFFFFFF, final complement).
std::uint32_t CalculateCRC(const std::uint8_t* Data, std::size_t Size);
// CRC of a chunk buffer (length, type, data): the bytes from offset 4 on.
std::uint32_t CalculateChunkCRC(const std::vector<std::uint8_t>& Buffer);
std::uint32_t CalculateChunkCRC(const std::uint8_t* Chunk, std::size_t Size);

// A byte block whose growth leaves new bytes uninitialised (they are written at once).
template <class T>
struct TUninitialisedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = TUninitialisedAllocator<U>;
  };
  template <class U>
  void construct(U* P) noexcept {
    ::new (static_cast<void*>(P)) U;
  }
  template <class U, class... Args>
  void construct(U* P, Args&&... AArgs) {
    ::new (static_cast<void*>(P)) U(std::forward<Args>(AArgs)...);
  }
};
using TRawImageData = std::vector<std::uint8_t, TUninitialisedAllocator<std::uint8_t>>;

// A chunk of a type without a registered class, kept as bytes.
class TUnknownPngChunk : public TUnknownChunk {
 public:
  TUnknownPngChunk() { FChunkFlags = cfSizeFirst | cfReversedByteOrder; }
  std::unique_ptr<TCustomChunk> Clone() const override;
};

class TPortableNetworkGraphic : public TGuiCustomFileFormat {
 public:
  TPortableNetworkGraphic();
  ~TPortableNetworkGraphic() override;
  TPortableNetworkGraphic(const TPortableNetworkGraphic&) = delete;
  TPortableNetworkGraphic& operator=(const TPortableNetworkGraphic&) = delete;

  // True when the data starts with 0x89 "PNG"; the stream form reads four
  // bytes and moves back.
  static bool CanLoad(const std::uint8_t* Data, std::size_t Size);
  static bool CanLoad(TStream& Stream);
  static bool CanLoad(const std::string& FileName);
  // True when Extension (with its dot) contains "png".
  static bool CanHandleExtension(const std::string& Extension);

  // Reads a PNG file from the start of Data and answers how many bytes it
  // used (up to the end of IEND's CRC). Raises EPngError on malformed input;
  // the chunks read before the failure stay.
  std::size_t LoadFromMemory(const std::uint8_t* Data, std::size_t Size);
  // The same from the stream's position, which ends right behind IEND's CRC.
  void LoadFromStream(TStream& Stream) override;
  // Writes the PNG file: signature, IHDR, pHYs, sBIT, gAMA, cHRM, PLTE, the
  // additional chunks, the image data, IEND.
  void SaveToStream(TChunkWriter& Stream);
  void SaveToStream(TStream& Stream) override;
  // The streamed "Data" property holds the complete PNG file.
  void ReadData(TStream& Stream) { LoadFromStream(Stream); }
  void WriteData(TStream& Stream) { SaveToStream(Stream); }

  // Copies header, optional chunks and both chunk lists.
  virtual void Assign(const TPortableNetworkGraphic& Source);
  void AssignTo(TPortableNetworkGraphic& Dest) const { Dest.Assign(*this); }
  using TGuiCustomFileFormat::Assign;
  using TGuiCustomFileFormat::AssignTo;
  virtual void Clear();
  // Inflates the image data and deflates it anew at CompressionLevel.
  virtual void Recompress();

  int GetWidth() const override { return FImageHeader->GetWidth(); }
  int GetHeight() const override { return FImageHeader->GetHeight(); }
  std::uint8_t GetBitDepth() const { return FImageHeader->GetBitDepth(); }
  std::uint8_t GetColorType() const { return FImageHeader->GetColorType(); }
  std::uint8_t GetCompressionMethod() const { return FImageHeader->GetCompressionMethod(); }
  TFilterMethod GetFilterMethod() const { return FImageHeader->GetFilterMethod(); }
  TInterlaceMethod GetInterlaceMethod() const { return FImageHeader->GetInterlaceMethod(); }
  // These always raise EPngError: the header follows from the image data.
  void SetWidth(int Value) override;
  void SetHeight(int Value) override;
  void SetBitDepth(std::uint8_t Value);
  void SetCompressionMethod(std::uint8_t Value);
  void SetFilterMethod(TFilterMethod Value);
  void SetInterlaceMethod(TInterlaceMethod Value);
  void SetGamma(float Value);

  std::uint8_t GetCompressionLevel() const { return FCompressionLevel; }
  // 1 to 9; other values raise "Invalid compression level".
  void SetCompressionLevel(std::uint8_t Value);
  std::int32_t GetPaletteEntryCount() const { return FPaletteChunk ? FPaletteChunk->GetCount() : 0; }
  float GetGamma() const { return FGammaChunk ? FGammaChunk->GetGammaAsSingle() : 1.0f; }
  TDateTime GetModifiedTime() const { return FTimeChunk ? FTimeChunk->GetModifiedDateTime() : 0; }
  // Changes an existing time chunk only.
  void SetModifiedTime(TDateTime Value);
  std::uint32_t GetPixelsPerUnitX() const;
  std::uint32_t GetPixelsPerUnitY() const;
  std::uint8_t GetPixelUnit() const;
  void SetPixelsPerUnitX(std::uint32_t Value);
  void SetPixelsPerUnitY(std::uint32_t Value);
  void SetPixelUnit(std::uint8_t Value);
  const TChunkPngSignificantBits* GetSignificantBitsChunk() const { return FSignificantBits.get(); }
  void SetSignificantBitsChunk(const TChunkPngSignificantBits* Value);
  const TChunkPngPrimaryChromaticities* GetPrimaryChromaticitiesChunk() const { return FChromaChunk.get(); }
  void SetPrimaryChromaticitiesChunk(const TChunkPngPrimaryChromaticities* Value);

  bool HasGammaInformation() const { return FGammaChunk != nullptr; }
  bool HasModifiedTimeInformation() const { return FTimeChunk != nullptr; }
  bool HasPhysicalPixelDimensionsInformation() const { return FPhysicalDimensions != nullptr; }
  void RemoveGammaInformation() { FGammaChunk.reset(); }
  void RemoveModifiedTimeInformation() { FTimeChunk.reset(); }
  void RemovePhysicalPixelDimensionsInformation() { FPhysicalDimensions.reset(); }

  const TChunkPngImageHeader& GetImageHeader() const { return *FImageHeader; }
  const TChunkPngPalette* GetPaletteChunk() const { return FPaletteChunk.get(); }
  const TChunkPngGamma* GetGammaChunk() const { return FGammaChunk.get(); }
  const TChunkPngTime* GetTimeChunk() const { return FTimeChunk.get(); }
  const TChunkPngPhysicalPixelDimensions* GetPhysicalDimensionsChunk() const { return FPhysicalDimensions.get(); }
  const TPngChunkList& GetDataChunkList() const { return FDataChunkList; }
  const TPngChunkList& GetAdditionalChunkList() const { return FAdditionalChunkList; }

 protected:
  // The compressed image data of all IDAT chunks in file order, after the
  // checks that come before anything is allocated for the image: compression
  // method, hostile sizes, data too short to hold the image.
  std::vector<TPngInflater::TPiece> GatherImageData() const;
  // The inflated image data, at most as long as the image needs.
  TRawImageData DecompressImageDataToStream() const;
  void CompressImageDataFromStream(const std::uint8_t* Data, std::size_t Size);
  // Bytes of filtered rows the image needs (all Adam7 passes included);
  // raises EPngError beyond the documented limits.
  std::size_t RawImageDataSize() const;
  void CheckImageSize() const;
  TChunkPngPhysicalPixelDimensions& PhysicalDimensions();

  std::uint8_t FCompressionLevel = 0;
  std::unique_ptr<TChunkPngImageHeader> FImageHeader;
  std::unique_ptr<TChunkPngPalette> FPaletteChunk;
  std::unique_ptr<TChunkPngGamma> FGammaChunk;
  std::unique_ptr<TChunkPngTime> FTimeChunk;
  std::unique_ptr<TChunkPngSignificantBits> FSignificantBits;
  std::unique_ptr<TChunkPngPhysicalPixelDimensions> FPhysicalDimensions;
  std::unique_ptr<TChunkPngPrimaryChromaticities> FChromaChunk;
  TPngChunkList FDataChunkList;
  TPngChunkList FAdditionalChunkList;

 private:
  // Reads one chunk after IHDR from a reader over exactly that chunk.
  void ReadChunk(TChunkReader& Reader);
};

// The PNG image as 32-bit pixels (bytes B, G, R, A, rows from the top): the
// registered image file format of the pixel maps.
class TPortableNetworkGraphicPixel32 : public TPortableNetworkGraphic {
 public:
  // Decodes the image into the rows the callback gives (each Width pixels).
  // Raises EPngError for unsupported formats and damaged data; rows written
  // before a failure stay.
  void DrawToScanline(void* Bitmap, const TScanLineCallback& ScanLine) const;
  // Decodes into a pixel map that already has the image's size.
  void DrawToPixelMap(TGuiCustomPixelMap& PixelMap) const;
  // Row Y of a pixel map; nothing for any other object.
  static void* GetScanLine(void* Bitmap, std::int32_t Y);

  // From a pixel map: encodes it. Any other map raises EConvertError.
  void Assign(const TGuiCustomMap& Source) override;
  // To a pixel map: sizes it to the image (the size is checked against the
  // limits first) and draws the image into it.
  void AssignTo(TGuiCustomMap& Dest) const override;
  // Encodes Width x Height pixels read through the callback, choosing the
  // smallest colour type that keeps every colour and the alpha.
  void AssignFromScanline(std::int32_t Width, std::int32_t Height, void* Bitmap, const TScanLineCallback& ScanLine);

  // Conveniences over a contiguous block of Width x Height pixels.
  void DrawToBuffer(std::uint8_t* Bgra) const;
  void AssignFromBuffer(std::int32_t Width, std::int32_t Height, const std::uint8_t* Bgra);

  using TPortableNetworkGraphic::Assign;
  using TPortableNetworkGraphic::AssignTo;
};

// Makes sure the PNG format is in the file-format registry (it registers
// itself at start-up when this unit is linked; programs that reach PNG files
// only through maps call this once to be sure it is).
void RegisterPngFileFormat();

}  // namespace kiv
