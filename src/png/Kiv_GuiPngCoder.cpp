#include "png/Kiv_GuiPngCoder.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "png/Kiv_GuiPngResourceStrings.h"

namespace kiv {

// ---- colour mapping

TCustomPngCoder::TCustomPngCoder(const TChunkPngImageHeader& header, const TChunkPngGamma* gamma,
                                 const TChunkPngPalette* palette)
    : FHeader(header), FGamma(gamma), FPalette(palette) {
  BuildMappingTable();
}

namespace {

std::uint8_t GammaCorrect(double value01, double exponent) {
  return static_cast<std::uint8_t>(std::nearbyint(255.0 * std::pow(value01, exponent)));
}

}  // namespace

void TCustomPngCoder::BuildMappingTable() {
  const bool withGamma = FGamma && FGamma->GetGamma() != 0;
  // e = 1 / (file gamma x 2.2)
  const double exponent = withGamma ? 1.0 / (FGamma->GetGamma() * 0.000022) : 1.0;
  FIdentityMapping = false;
  if (FHeader.GetColorType() == 3) {
    FMappingTable.assign(256 * 3, 0);
    if (FPalette) {
      const auto& entries = FPalette->GetPaletteEntries();
      for (std::size_t i = 0; i < entries.size() && i < 256; ++i) {
        std::uint8_t rgb[3] = {entries[i].R, entries[i].G, entries[i].B};
        for (int c = 0; c < 3; ++c)
          FMappingTable[3 * i + c] = withGamma ? GammaCorrect(rgb[c] / 255.0, exponent) : rgb[c];
      }
    } else {
      const std::uint32_t maxIndex = (1u << std::min<std::uint32_t>(FHeader.GetBitDepth(), 8)) - 1;
      const float step = 1.0f / static_cast<float>(maxIndex);
      for (std::uint32_t i = 0; i <= maxIndex; ++i) {
        const double level = static_cast<double>(i) * static_cast<double>(step);
        const std::uint8_t v =
            withGamma ? GammaCorrect(level, exponent) : static_cast<std::uint8_t>(std::nearbyint(level * 255.0));
        std::memset(&FMappingTable[3 * i], v, 3);
      }
    }
    return;
  }
  FMappingTable.resize(256);
  for (std::uint32_t i = 0; i < 256; ++i)
    FMappingTable[i] = withGamma ? GammaCorrect(i / 255.0, exponent) : static_cast<std::uint8_t>(i);
  FIdentityMapping = true;
  for (std::uint32_t i = 0; i < 256; ++i) FIdentityMapping = FIdentityMapping && FMappingTable[i] == i;
}

// ---- row filters

namespace {

inline std::uint8_t PaethPredictor(int a, int b, int c) {
  // pa = |p - a| = |b - c|, pb = |p - b| = |a - c|, pc = |p - c| = |a + b - 2c|
  const int pa = std::abs(b - c);
  const int pb = std::abs(a - c);
  const int pc = std::abs(a + b - 2 * c);
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
  return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

// x[i] += a with a = x[i - bpp]
template <std::size_t Bpp>
void UnfilterSub(std::uint8_t* x, std::size_t n) {
  for (std::size_t i = Bpp; i < n; ++i) x[i] = static_cast<std::uint8_t>(x[i] + x[i - Bpp]);
}

void UnfilterUp(std::uint8_t* x, const std::uint8_t* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) x[i] = static_cast<std::uint8_t>(x[i] + b[i]);
}

// x[i] += (a + b) div 2
template <std::size_t Bpp>
void UnfilterAverage(std::uint8_t* x, const std::uint8_t* b, std::size_t n) {
  const std::size_t head = std::min(Bpp, n);
  for (std::size_t i = 0; i < head; ++i) x[i] = static_cast<std::uint8_t>(x[i] + (b[i] >> 1));
  for (std::size_t i = Bpp; i < n; ++i) x[i] = static_cast<std::uint8_t>(x[i] + ((x[i - Bpp] + b[i]) >> 1));
}

// x[i] += Paeth(a, b, c)
template <std::size_t Bpp>
void UnfilterPaeth(std::uint8_t* x, const std::uint8_t* b, std::size_t n) {
  const std::size_t head = std::min(Bpp, n);
  for (std::size_t i = 0; i < head; ++i) x[i] = static_cast<std::uint8_t>(x[i] + b[i]);  // Paeth(0, b, 0) = b
  for (std::size_t i = Bpp; i < n; ++i)
    x[i] = static_cast<std::uint8_t>(x[i] + PaethPredictor(x[i - Bpp], b[i], b[i - Bpp]));
}

#if defined(__SSE2__)
// Pixel-serial forms for 3- and 4-byte pixels: one pixel per 16-bit lane set.
template <std::size_t Bpp>
inline __m128i LoadPixel(const std::uint8_t* p) {
  std::uint32_t v = 0;
  std::memcpy(&v, p, Bpp);
  return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(v)), _mm_setzero_si128());
}

template <std::size_t Bpp>
inline void StorePixel(std::uint8_t* p, __m128i v) {
  const auto packed = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
  std::memcpy(p, &packed, Bpp);
}

inline __m128i Abs16(__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); }

inline __m128i Select(__m128i mask, __m128i ifTrue, __m128i ifFalse) {
  return _mm_or_si128(_mm_and_si128(mask, ifTrue), _mm_andnot_si128(mask, ifFalse));
}

template <std::size_t Bpp>
void UnfilterPaethPixels(std::uint8_t* x, const std::uint8_t* b, std::size_t n) {
  const __m128i mask = _mm_set1_epi16(0xFF);
  __m128i a = _mm_setzero_si128(), c = _mm_setzero_si128();
  for (std::size_t i = 0; i < n; i += Bpp) {
    const __m128i up = LoadPixel<Bpp>(b + i);
    const __m128i pa = Abs16(_mm_sub_epi16(up, c));                                      // |p - a|
    const __m128i pb = Abs16(_mm_sub_epi16(a, c));                                       // |p - b|
    const __m128i pc = Abs16(_mm_add_epi16(_mm_sub_epi16(up, c), _mm_sub_epi16(a, c)));  // |p - c|
    const __m128i smallest = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
    // Ties favour a over b over c.
    const __m128i nearest = Select(_mm_cmpeq_epi16(pa, smallest), a, Select(_mm_cmpeq_epi16(pb, smallest), up, c));
    a = _mm_and_si128(_mm_add_epi16(LoadPixel<Bpp>(x + i), nearest), mask);
    StorePixel<Bpp>(x + i, a);
    c = up;
  }
}

template <std::size_t Bpp>
void UnfilterAveragePixels(std::uint8_t* x, const std::uint8_t* b, std::size_t n) {
  const __m128i mask = _mm_set1_epi16(0xFF);
  __m128i a = _mm_setzero_si128();
  for (std::size_t i = 0; i < n; i += Bpp) {
    const __m128i average = _mm_srli_epi16(_mm_add_epi16(a, LoadPixel<Bpp>(b + i)), 1);
    a = _mm_and_si128(_mm_add_epi16(LoadPixel<Bpp>(x + i), average), mask);
    StorePixel<Bpp>(x + i, a);
  }
}
#endif

template <std::size_t Bpp>
void Unfilter(std::uint8_t filterType, std::uint8_t* x, const std::uint8_t* b, std::size_t n) {
  switch (filterType) {
    case 0: return;
    case 1: return UnfilterSub<Bpp>(x, n);
    case 2: return UnfilterUp(x, b, n);
    case 3:
#if defined(__SSE2__)
      if constexpr (Bpp == 3 || Bpp == 4) return UnfilterAveragePixels<Bpp>(x, b, n);
#endif
      return UnfilterAverage<Bpp>(x, b, n);
    case 4:
#if defined(__SSE2__)
      if constexpr (Bpp == 3 || Bpp == 4) return UnfilterPaethPixels<Bpp>(x, b, n);
#endif
      return UnfilterPaeth<Bpp>(x, b, n);
    default: throw Exception(RCStrUnsupportedFilter);
  }
}

}  // namespace

void DecodeFilterRow(std::uint8_t filterType, std::uint8_t* current, const std::uint8_t* previous,
                     std::size_t bytesPerRow, std::uint32_t pixelByteSize) {
  filterType &= 0x7F;
  std::uint8_t* x = current + 1;
  const std::uint8_t* b = previous + 1;
  switch (pixelByteSize) {
    case 1: return Unfilter<1>(filterType, x, b, bytesPerRow);
    case 2: return Unfilter<2>(filterType, x, b, bytesPerRow);
    case 3: return Unfilter<3>(filterType, x, b, bytesPerRow);
    case 4: return Unfilter<4>(filterType, x, b, bytesPerRow);
    case 6: return Unfilter<6>(filterType, x, b, bytesPerRow);
    case 8: return Unfilter<8>(filterType, x, b, bytesPerRow);
    default: return Unfilter<1>(filterType, x, b, bytesPerRow);
  }
}

// ---- decoding drivers

void TCustomPngDecoder::ReadRow(std::uint8_t* buffer, const std::uint8_t* previous, std::size_t rowBytes) {
  if (FStream.Run(buffer, rowBytes + 1) < rowBytes + 1) throw Exception(RCStrDataIncomplete);
  DecodeFilterRow(buffer[0], buffer, previous, rowBytes, FHeader.PixelByteSize());
}

TCustomPngNonInterlacedDecoder::TCustomPngNonInterlacedDecoder(TPngInflater& stream, const TChunkPngImageHeader& header,
                                                               const TChunkPngGamma* gamma,
                                                               const TChunkPngPalette* palette)
    : TCustomPngDecoder(stream, header, gamma, palette),
      FBytesPerRow(static_cast<std::size_t>(header.BytesPerRow())),
      FRowByteSize(FBytesPerRow + 1) {
  FRowBuffer[0].resize(FRowByteSize);
  FRowBuffer[1].resize(FRowByteSize);
}

void TCustomPngNonInterlacedDecoder::DecodeToScanline(void* bitmap, const TScanLineCallback& scanLine) {
  std::uint8_t* current = FRowBuffer[0].data();
  std::uint8_t* previous = FRowBuffer[1].data();
  std::memset(previous, 0, FRowByteSize);
  for (std::int32_t y = 0; y < FHeader.GetHeight(); ++y) {
    ReadRow(current, previous, FBytesPerRow);
    TransferData(current + 1, scanLine(bitmap, y));
    std::swap(current, previous);
  }
}

TCustomPngAdam7Decoder::TCustomPngAdam7Decoder(TPngInflater& stream, const TChunkPngImageHeader& header,
                                               const TChunkPngGamma* gamma, const TChunkPngPalette* palette)
    : TCustomPngDecoder(stream, header, gamma, palette) {
  const std::size_t size = static_cast<std::size_t>(header.BytesPerRow()) + 1;
  FRowBuffer[0].resize(size);
  FRowBuffer[1].resize(size);
}

void TCustomPngAdam7Decoder::DecodeToScanline(void* bitmap, const TScanLineCallback& scanLine) {
  const std::int64_t width = FHeader.GetWidth();
  for (std::int32_t pass = 0; pass < 7; ++pass) {
    const std::int64_t passWidth =
        (width - Adam7ColumnStart[pass] + Adam7ColumnIncrement[pass] - 1) / Adam7ColumnIncrement[pass];
    const std::int64_t rowBytes =
        passWidth > 0 ? PngRowBytes(FHeader.GetColorType(), FHeader.GetBitDepth(), passWidth) : 0;
    if (rowBytes <= 0) continue;
    std::uint8_t* current = FRowBuffer[0].data();
    std::uint8_t* previous = FRowBuffer[1].data();
    std::memset(previous, 0, static_cast<std::size_t>(rowBytes) + 1);
    for (std::int32_t y = Adam7RowStart[pass]; y < FHeader.GetHeight(); y += Adam7RowIncrement[pass]) {
      ReadRow(current, previous, static_cast<std::size_t>(rowBytes));
      TransferData(pass, current + 1, scanLine(bitmap, y));
      std::swap(current, previous);
    }
  }
}

// ---- encoding driver

TCustomPngNonInterlacedEncoder::TCustomPngNonInterlacedEncoder(TChunkWriter& stream, const TChunkPngImageHeader& header,
                                                               const TChunkPngGamma* gamma,
                                                               const TChunkPngPalette* palette)
    : TCustomPngEncoder(stream, header, gamma, palette),
      FBytesPerRow(static_cast<std::size_t>(header.BytesPerRow())),
      FRowByteSize(FBytesPerRow + 1) {
  FRowBuffer[0].resize(FRowByteSize);
  FRowBuffer[1].resize(FRowByteSize);
  if (palette) {
    const auto& entries = palette->GetPaletteEntries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const std::uint32_t key = entries[i].R | entries[i].G << 8 | entries[i].B << 16;
      FPaletteIndex.emplace(key, static_cast<std::int32_t>(i));  // the first entry wins
    }
  }
}

std::int32_t TCustomPngNonInterlacedEncoder::FindPaletteIndex(const std::uint8_t* bgra) const {
  const std::uint32_t key = bgra[2] | bgra[1] << 8 | bgra[0] << 16;
  auto found = FPaletteIndex.find(key);
  return found == FPaletteIndex.end() ? -1 : found->second;
}

void TCustomPngNonInterlacedEncoder::EncodeFromScanline(void* bitmap, const TScanLineCallback& scanLine) {
  std::memset(FRowBuffer[1].data(), 0, FRowByteSize);
  for (std::int32_t y = 0; y < FHeader.GetHeight(); ++y) {
    std::uint8_t* row = FRowBuffer[y & 1].data();
    row[0] = 0;  // filter type None
    TransferData(static_cast<const std::uint8_t*>(scanLine(bitmap, y)), row + 1);
    FStream.Write(row, FRowByteSize);
  }
}

}  // namespace kiv
