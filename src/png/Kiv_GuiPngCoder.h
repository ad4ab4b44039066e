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
using TScanLineCallback = std::function<void*(void* bitmap, std::int32_t y)>;

// Adam7 passes 1 to 7 (index 0 to 6).
inline constexpr std::int32_t Adam7ColumnStart[7] = {0, 4, 0, 2, 0, 1, 0};
inline constexpr std::int32_t Adam7ColumnIncrement[7] = {8, 8, 4, 4, 2, 2, 1};
inline constexpr std::int32_t Adam7RowStart[7] = {0, 0, 4, 0, 2, 0, 1};
inline constexpr std::int32_t Adam7RowIncrement[7] = {8, 8, 8, 4, 4, 2, 2};

class TCustomPngCoder {
 public:
  TCustomPngCoder(const TChunkPngImageHeader& header, const TChunkPngGamma* gamma, const TChunkPngPalette* palette);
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
  TCustomPngDecoder(TPngInflater& stream, const TChunkPngImageHeader& header, const TChunkPngGamma* gamma,
                    const TChunkPngPalette* palette)
      : TCustomPngCoder(header, gamma, palette), FStream(stream) {}
  virtual void DecodeToScanline(void* bitmap, const TScanLineCallback& scanLine) = 0;

 protected:
  // Inflates the next row into Buffer (filter byte first) and unfilters it
  // against Previous; raises "Data not complete" or "Unsupported Filter".
  void ReadRow(std::uint8_t* buffer, const std::uint8_t* previous, std::size_t rowBytes);

  TPngInflater& FStream;
};

class TCustomPngNonInterlacedDecoder : public TCustomPngDecoder {
 public:
  TCustomPngNonInterlacedDecoder(TPngInflater& stream, const TChunkPngImageHeader& header, const TChunkPngGamma* gamma,
                                 const TChunkPngPalette* palette);
  void DecodeToScanline(void* bitmap, const TScanLineCallback& scanLine) override;

 protected:
  virtual void TransferData(const std::uint8_t* source, void* destination) = 0;
  std::size_t FBytesPerRow;
  std::size_t FRowByteSize;
};

class TCustomPngAdam7Decoder : public TCustomPngDecoder {
 public:
  TCustomPngAdam7Decoder(TPngInflater& stream, const TChunkPngImageHeader& header, const TChunkPngGamma* gamma,
                         const TChunkPngPalette* palette);
  void DecodeToScanline(void* bitmap, const TScanLineCallback& scanLine) override;

 protected:
  // Pass counts from 0 (the first pass) to 6.
  virtual void TransferData(std::int32_t pass, const std::uint8_t* source, void* destination) = 0;
};

// Undoes one row's filter in place. Both buffers hold the filter byte at
// index 0 and the row at 1 ... BytesPerRow.
void DecodeFilterRow(std::uint8_t filterType, std::uint8_t* current, const std::uint8_t* previous,
                     std::size_t bytesPerRow, std::uint32_t pixelByteSize);

// Creates the decoder for the header's interlace method, colour type and bit
// depth; any other combination raises EPngError "Unsupported Format".
std::unique_ptr<TCustomPngDecoder> CreatePngDecoder(TPngInflater& stream, const TChunkPngImageHeader& header,
                                                    const TChunkPngGamma* gamma, const TChunkPngPalette* palette);

class TCustomPngEncoder : public TCustomPngCoder {
 public:
  TCustomPngEncoder(TChunkWriter& stream, const TChunkPngImageHeader& header, const TChunkPngGamma* gamma,
                    const TChunkPngPalette* palette)
      : TCustomPngCoder(header, gamma, palette), FStream(stream) {}
  virtual void EncodeFromScanline(void* bitmap, const TScanLineCallback& scanLine) = 0;

 protected:
  TChunkWriter& FStream;
};

class TCustomPngNonInterlacedEncoder : public TCustomPngEncoder {
 public:
  TCustomPngNonInterlacedEncoder(TChunkWriter& stream, const TChunkPngImageHeader& header, const TChunkPngGamma* gamma,
                                 const TChunkPngPalette* palette);
  void EncodeFromScanline(void* bitmap, const TScanLineCallback& scanLine) override;

 protected:
  // The first palette entry with the colour's R, G, B; -1 when there is none.
  virtual std::int32_t FindPaletteIndex(const std::uint8_t* bgra) const;
  virtual void TransferData(const std::uint8_t* source, std::uint8_t* destination) = 0;
  std::size_t FBytesPerRow;
  std::size_t FRowByteSize;

 private:
  std::unordered_map<std::uint32_t, std::int32_t> FPaletteIndex;
};

// Creates the encoder for the header's colour type and bit depth; any other
// combination raises EPngError "Unsupported Format".
std::unique_ptr<TCustomPngEncoder> CreatePngEncoder(TChunkWriter& stream, const TChunkPngImageHeader& header,
                                                    const TChunkPngGamma* gamma, const TChunkPngPalette* palette);

}  // namespace kiv
