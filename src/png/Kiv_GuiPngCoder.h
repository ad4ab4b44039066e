#pragma once
// Row coders between PNG image data (filtered rows, inflated) and 32-bit
// pixel rows (bytes B, G, R, A): the decoders of every colour type and bit
// depth, plain and Adam7, and the encoders of the formats the writer chooses.

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "png/Kiv_ChunkClasses.h"
#include "png/Kiv_GuiPngChunks.h"

namespace kiv {

// The distinct colours of a map while its format is chosen.
using TPalette24 = std::vector<TRGB24>;

// Returns the address of row Y of the target (Width pixels of B, G, R, A).
using TScanLineCallback = std::function<void*(void* Bitmap, std::int32_t Y)>;

// Adam7 passes 1 to 7 (index 0 to 6).
inline constexpr std::int32_t Adam7ColumnStart[7] = {0, 4, 0, 2, 0, 1, 0};
inline constexpr std::int32_t Adam7ColumnIncrement[7] = {8, 8, 4, 4, 2, 2, 1};
inline constexpr std::int32_t Adam7RowStart[7] = {0, 0, 4, 0, 2, 0, 1};
inline constexpr std::int32_t Adam7RowIncrement[7] = {8, 8, 8, 4, 4, 2, 2};

class TCustomPngCoder {
 public:
  TCustomPngCoder(const TChunkPngImageHeader& Header, const TChunkPngGamma* Gamma, const TChunkPngPalette* Palette);
  virtual ~TCustomPngCoder() = default;
  TCustomPngCoder(const TCustomPngCoder&) = delete;
  TCustomPngCoder& operator=(const TCustomPngCoder&) = delete;

  const std::vector<std::uint8_t>& GetMappingTable() const { return FMappingTable; }

 protected:
  // Colour conversion table: 256 bytes, or three per palette entry for
  // indexed images (always 256 entries, so every index reads inside it).
  void BuildMappingTable();

  const TChunkPngImageHeader& FHeader;
  const TChunkPngGamma* FGamma;
  const TChunkPngPalette* FPalette;
  std::vector<std::uint8_t> FRowBuffer[2];
  std::vector<std::uint8_t> FMappingTable;
  bool FIdentityMapping = false;  // the table maps every value to itself
};

class TCustomPngDecoder : public TCustomPngCoder {
 public:
  TCustomPngDecoder(TPngInflater& Stream, const TChunkPngImageHeader& Header, const TChunkPngGamma* Gamma,
                    const TChunkPngPalette* Palette)
      : TCustomPngCoder(Header, Gamma, Palette), FStream(Stream) {}
  virtual void DecodeToScanline(void* Bitmap, const TScanLineCallback& ScanLine) = 0;

 protected:
  // Inflates the next row into Buffer (filter byte first) and unfilters it
  // against Previous; raises "Data not complete" or "Unsupported Filter".
  void ReadRow(std::uint8_t* Buffer, const std::uint8_t* Previous, std::size_t RowBytes);

  TPngInflater& FStream;
};

class TCustomPngNonInterlacedDecoder : public TCustomPngDecoder {
 public:
  TCustomPngNonInterlacedDecoder(TPngInflater& Stream, const TChunkPngImageHeader& Header, const TChunkPngGamma* Gamma,
                                 const TChunkPngPalette* Palette);
  void DecodeToScanline(void* Bitmap, const TScanLineCallback& ScanLine) override;

 protected:
  virtual void TransferData(const std::uint8_t* Source, void* Destination) = 0;
  std::size_t FBytesPerRow;
  std::size_t FRowByteSize;
};

class TCustomPngAdam7Decoder : public TCustomPngDecoder {
 public:
  TCustomPngAdam7Decoder(TPngInflater& Stream, const TChunkPngImageHeader& Header, const TChunkPngGamma* Gamma,
                         const TChunkPngPalette* Palette);
  void DecodeToScanline(void* Bitmap, const TScanLineCallback& ScanLine) override;

 protected:
  // Pass counts from 0 (the first pass) to 6.
  virtual void TransferData(std::int32_t Pass, const std::uint8_t* Source, void* Destination) = 0;
};

// Undoes one row's filter in place. Both buffers hold the filter byte at
// index 0 and the row at 1 ... BytesPerRow.
void DecodeFilterRow(std::uint8_t FilterType, std::uint8_t* Current, const std::uint8_t* Previous,
                     std::size_t BytesPerRow, std::uint32_t PixelByteSize);

// Creates the decoder for the header's interlace method, colour type and bit
// depth; any other combination raises EPngError "Unsupported Format".
std::unique_ptr<TCustomPngDecoder> CreatePngDecoder(TPngInflater& Stream, const TChunkPngImageHeader& Header,
                                                    const TChunkPngGamma* Gamma, const TChunkPngPalette* Palette);

class TCustomPngEncoder : public TCustomPngCoder {
 public:
  TCustomPngEncoder(TChunkWriter& Stream, const TChunkPngImageHeader& Header, const TChunkPngGamma* Gamma,
                    const TChunkPngPalette* Palette)
      : TCustomPngCoder(Header, Gamma, Palette), FStream(Stream) {}
  virtual void EncodeFromScanline(void* Bitmap, const TScanLineCallback& ScanLine) = 0;

 protected:
  TChunkWriter& FStream;
};

class TCustomPngNonInterlacedEncoder : public TCustomPngEncoder {
 public:
  TCustomPngNonInterlacedEncoder(TChunkWriter& Stream, const TChunkPngImageHeader& Header, const TChunkPngGamma* Gamma,
                                 const TChunkPngPalette* Palette);
  void EncodeFromScanline(void* Bitmap, const TScanLineCallback& ScanLine) override;

 protected:
  // The first palette entry with the colour's R, G, B; -1 when there is none.
  virtual std::int32_t FindPaletteIndex(const std::uint8_t* Bgra) const;
  virtual void TransferData(const std::uint8_t* Source, std::uint8_t* Destination) = 0;
  std::size_t FBytesPerRow;
  std::size_t FRowByteSize;

 private:
  std::unordered_map<std::uint32_t, std::int32_t> FPaletteIndex;
};

// Creates the encoder for the header's colour type and bit depth; any other
// combination raises EPngError "Unsupported Format".
std::unique_ptr<TCustomPngEncoder> CreatePngEncoder(TChunkWriter& Stream, const TChunkPngImageHeader& Header,
                                                    const TChunkPngGamma* Gamma, const TChunkPngPalette* Palette);

}  // namespace kiv
