/*
 * Holds the shared machinery of the row coders: the colour mapping table, the undoing of the five
 * PNG row filters, and the loops over rows. A decoder inflates a row, unfilters it against the row
 * before it, and lets the derived class's TransferData write the pixels to the address the
 * callback returns. The Adam7 decoder does this for each of the seven passes. The encoder runs the
 * other way, packing each scanline through TransferData and writing it unfiltered to the chunk
 * stream.
 */
#include "png/Kiv_GuiPngCoder.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "png/Kiv_GuiPngResourceStrings.h"

namespace kiv {

// ---- colour mapping

TCustomPngCoder::TCustomPngCoder(const TChunkPngImageHeader& Header, const TChunkPngGamma* Gamma,
                                 const TChunkPngPalette* Palette)
    : FHeader(Header), FGamma(Gamma), FPalette(Palette) {
  // The table is computed once, here, so later changes to the gamma or palette do not reach it.
  // The header, gamma and palette are only referred to and must outlive the coder.
  BuildMappingTable();
}

namespace {

// For Value01 from 0 to 1 and a positive exponent the result stays within 0 to 255, so the cast
// loses nothing but the fraction already rounded away.
std::uint8_t GammaCorrect(double Value01, double Exponent) {
  return static_cast<std::uint8_t>(std::nearbyint(255.0 * std::pow(Value01, Exponent)));
}

}  // namespace

void TCustomPngCoder::BuildMappingTable() {
  // A stored gamma of 0 counts as none, which also avoids dividing by zero below. The file holds
  // gamma times 100000, hence 0.000022 for 2.2: a stored 100000 gives exponent 0.4545, and the
  // value 128 maps to 186.
  const bool withGamma = FGamma && FGamma->GetGamma() != 0;
  // e = 1 / (file gamma x 2.2)
  const double exponent = withGamma ? 1.0 / (FGamma->GetGamma() * 0.000022) : 1.0;
  FIdentityMapping = false;
  if (FHeader.GetColorType() == 3) {
    // Indexes beyond the end of the palette keep these zeros and decode as black.
    FMappingTable.assign(256 * 3, 0);
    if (FPalette) {
      const auto& entries = FPalette->GetPaletteEntries();
      for (std::size_t i = 0; i < entries.size() && i < 256; ++i) {
        std::uint8_t rgb[3] = {entries[i].R, entries[i].G, entries[i].B};
        for (int c = 0; c < 3; ++c)
          FMappingTable[3 * i + c] = withGamma ? GammaCorrect(rgb[c] / 255.0, exponent) : rgb[c];
      }
    } else {
      // Without a palette the indexes become an even grey ramp: at depth 2 maxIndex is 3 and the
      // levels are 0, 85, 170 and 255. The cap at 8 bits keeps the ramp within the 256 entries.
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
  // Tested on the finished table rather than on withGamma, because a gamma can round away
  // entirely: a stored 45455 gives an exponent of about 0.99999 and every value maps to itself.
  FIdentityMapping = true;
  for (std::uint32_t i = 0; i < 256; ++i) FIdentityMapping = FIdentityMapping && FMappingTable[i] == i;
}

// ---- row filters

namespace {

// Picks whichever of left (A), above (B) and upper left (C) lies nearest to A + B - C. For A = 50,
// B = 60, C = 50 the distances are 10, 0 and 10, so B is chosen. Ties must go to A, then B, as the
// PNG standard prescribes, or the row decodes wrongly.
inline std::uint8_t PaethPredictor(int A, int B, int C) {
  // pa = |p - a| = |b - c|, pb = |p - b| = |a - c|, pc = |p - c| = |a + b - 2c|
  const int pa = std::abs(B - C);
  const int pb = std::abs(A - C);
  const int pc = std::abs(A + B - 2 * C);
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(A);
  return static_cast<std::uint8_t>(pb <= pc ? B : C);
}

// x[i] += a with a = x[i - bpp]
template <std::size_t Bpp>
void UnfilterSub(std::uint8_t* X, std::size_t N) {
  // The first pixel has no left neighbour and stays as it is. The order must be ascending, since
  // each step adds a byte already decoded: 5, 3, 254 with Bpp 1 becomes 5, 8, 6, wrapping modulo
  // 256.
  for (std::size_t i = Bpp; i < N; ++i) X[i] = static_cast<std::uint8_t>(X[i] + X[i - Bpp]);
}

void UnfilterUp(std::uint8_t* X, const std::uint8_t* B, std::size_t N) {
  for (std::size_t i = 0; i < N; ++i) X[i] = static_cast<std::uint8_t>(X[i] + B[i]);
}

// x[i] += (a + b) div 2
template <std::size_t Bpp>
void UnfilterAverage(std::uint8_t* X, const std::uint8_t* B, std::size_t N) {
  const std::size_t head = std::min(Bpp, N);
  // The missing left neighbour counts as 0, leaving half of the byte above.
  for (std::size_t i = 0; i < head; ++i) X[i] = static_cast<std::uint8_t>(X[i] + (B[i] >> 1));
  // The sum is formed as int, so its ninth bit survives the shift: 200 and 101 average to 150.
  for (std::size_t i = Bpp; i < N; ++i) X[i] = static_cast<std::uint8_t>(X[i] + ((X[i - Bpp] + B[i]) >> 1));
}

// x[i] += Paeth(a, b, c)
template <std::size_t Bpp>
void UnfilterPaeth(std::uint8_t* X, const std::uint8_t* B, std::size_t N) {
  const std::size_t head = std::min(Bpp, N);
  for (std::size_t i = 0; i < head; ++i) X[i] = static_cast<std::uint8_t>(X[i] + B[i]);  // Paeth(0, b, 0) = b
  for (std::size_t i = Bpp; i < N; ++i)
    X[i] = static_cast<std::uint8_t>(X[i] + PaethPredictor(X[i - Bpp], B[i], B[i - Bpp]));
}

#if defined(__SSE2__)
// Pixel-serial forms for 3- and 4-byte pixels: one pixel per 16-bit lane set.
template <std::size_t Bpp>
inline __m128i LoadPixel(const std::uint8_t* P) {
  std::uint32_t v = 0;
  // Copies exactly Bpp bytes, so a 3-byte pixel at the end of the row is not read past. Widening
  // to 16 bits leaves room for carries and negative differences.
  std::memcpy(&v, P, Bpp);
  return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(v)), _mm_setzero_si128());
}

template <std::size_t Bpp>
inline void StorePixel(std::uint8_t* P, __m128i V) {
  // The pack saturates instead of wrapping, so callers mask the lanes to 0xFF first; an unmasked
  // 300 would be stored as 255 instead of 44.
  const auto packed = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(V, V)));
  std::memcpy(P, &packed, Bpp);
}

inline __m128i Abs16(__m128i V) { return _mm_max_epi16(V, _mm_sub_epi16(_mm_setzero_si128(), V)); }

// Works bit by bit, so each mask lane must be all ones or all zeros, as the compare instructions
// produce.
inline __m128i Select(__m128i Mask, __m128i IfTrue, __m128i IfFalse) {
  return _mm_or_si128(_mm_and_si128(Mask, IfTrue), _mm_andnot_si128(Mask, IfFalse));
}

// Gives the same bytes as UnfilterPaeth, working on all channels of a pixel at once. Pixels still
// go one by one, as each needs its decoded left neighbour. N must be a multiple of Bpp. Starting a
// and c at zero makes the first pixel's predictor the byte above, so no separate head loop is
// needed.
template <std::size_t Bpp>
void UnfilterPaethPixels(std::uint8_t* X, const std::uint8_t* B, std::size_t N) {
  const __m128i mask = _mm_set1_epi16(0xFF);
  __m128i a = _mm_setzero_si128(), c = _mm_setzero_si128();
  for (std::size_t i = 0; i < N; i += Bpp) {
    const __m128i up = LoadPixel<Bpp>(B + i);
    const __m128i pa = Abs16(_mm_sub_epi16(up, c));                                      // |p - a|
    const __m128i pb = Abs16(_mm_sub_epi16(a, c));                                       // |p - b|
    const __m128i pc = Abs16(_mm_add_epi16(_mm_sub_epi16(up, c), _mm_sub_epi16(a, c)));  // |p - c|
    const __m128i smallest = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
    // Ties favour a over b over c.
    const __m128i nearest = Select(_mm_cmpeq_epi16(pa, smallest), a, Select(_mm_cmpeq_epi16(pb, smallest), up, c));
    a = _mm_and_si128(_mm_add_epi16(LoadPixel<Bpp>(X + i), nearest), mask);
    StorePixel<Bpp>(X + i, a);
    // The pixel above becomes the upper left one of the next pixel, so this must follow its last
    // use.
    c = up;
  }
}

template <std::size_t Bpp>
void UnfilterAveragePixels(std::uint8_t* X, const std::uint8_t* B, std::size_t N) {
  const __m128i mask = _mm_set1_epi16(0xFF);
  __m128i a = _mm_setzero_si128();
  for (std::size_t i = 0; i < N; i += Bpp) {
    // Adds in 16 bits and shifts, which rounds down as the filter requires: 3 and 4 give 3, where
    // the SSE2 byte average would give 4.
    const __m128i average = _mm_srli_epi16(_mm_add_epi16(a, LoadPixel<Bpp>(B + i)), 1);
    a = _mm_and_si128(_mm_add_epi16(LoadPixel<Bpp>(X + i), average), mask);
    StorePixel<Bpp>(X + i, a);
  }
}
#endif

template <std::size_t Bpp>
void Unfilter(std::uint8_t FilterType, std::uint8_t* X, const std::uint8_t* B, std::size_t N) {
  switch (FilterType) {
    case 0: return;
    case 1: return UnfilterSub<Bpp>(X, N);
    case 2: return UnfilterUp(X, B, N);
    case 3:
#if defined(__SSE2__)
      if constexpr (Bpp == 3 || Bpp == 4) return UnfilterAveragePixels<Bpp>(X, B, N);
#endif
      return UnfilterAverage<Bpp>(X, B, N);
    case 4:
#if defined(__SSE2__)
      if constexpr (Bpp == 3 || Bpp == 4) return UnfilterPaethPixels<Bpp>(X, B, N);
#endif
      return UnfilterPaeth<Bpp>(X, B, N);
    default: throw Exception(RCStrUnsupportedFilter);
  }
}

}  // namespace

void DecodeFilterRow(std::uint8_t FilterType, std::uint8_t* Current, const std::uint8_t* Previous,
                     std::size_t BytesPerRow, std::uint32_t PixelByteSize) {
  // The top bit is ignored, so 132 is taken as filter 4, while 5 to 127 end in the exception.
  FilterType &= 0x7F;
  std::uint8_t* x = Current + 1;
  const std::uint8_t* b = Previous + 1;
  // Turns the pixel size into a template argument, so the inner loops run with a constant
  // distance. Sizes not listed use a distance of one byte.
  switch (PixelByteSize) {
    case 1: return Unfilter<1>(FilterType, x, b, BytesPerRow);
    case 2: return Unfilter<2>(FilterType, x, b, BytesPerRow);
    case 3: return Unfilter<3>(FilterType, x, b, BytesPerRow);
    case 4: return Unfilter<4>(FilterType, x, b, BytesPerRow);
    case 6: return Unfilter<6>(FilterType, x, b, BytesPerRow);
    case 8: return Unfilter<8>(FilterType, x, b, BytesPerRow);
    default: return Unfilter<1>(FilterType, x, b, BytesPerRow);
  }
}

// ---- decoding drivers

void TCustomPngDecoder::ReadRow(std::uint8_t* Buffer, const std::uint8_t* Previous, std::size_t RowBytes) {
  // Run comes back short only when the zlib stream has ended, so this catches streams holding too
  // few rows. The extra byte is the filter type in front of the row.
  if (FStream.Run(Buffer, RowBytes + 1) < RowBytes + 1) throw Exception(RCStrDataIncomplete);
  DecodeFilterRow(Buffer[0], Buffer, Previous, RowBytes, FHeader.PixelByteSize());
}

TCustomPngNonInterlacedDecoder::TCustomPngNonInterlacedDecoder(TPngInflater& Stream, const TChunkPngImageHeader& Header,
                                                               const TChunkPngGamma* Gamma,
                                                               const TChunkPngPalette* Palette)
    : TCustomPngDecoder(Stream, Header, Gamma, Palette),
      FBytesPerRow(static_cast<std::size_t>(Header.BytesPerRow())),
      FRowByteSize(FBytesPerRow + 1) {
  FRowBuffer[0].resize(FRowByteSize);
  FRowBuffer[1].resize(FRowByteSize);
}

void TCustomPngNonInterlacedDecoder::DecodeToScanline(void* Bitmap, const TScanLineCallback& ScanLine) {
  std::uint8_t* current = FRowBuffer[0].data();
  std::uint8_t* previous = FRowBuffer[1].data();
  // The first row has no row above, and the filters expect zeros in its place.
  std::memset(previous, 0, FRowByteSize);
  for (std::int32_t y = 0; y < FHeader.GetHeight(); ++y) {
    ReadRow(current, previous, FBytesPerRow);
    TransferData(current + 1, ScanLine(Bitmap, y));
    // The row just unfiltered becomes the reference for the next one. Swapping pointers avoids a
    // copy, and it has to wait until TransferData has read the row.
    std::swap(current, previous);
  }
}

TCustomPngAdam7Decoder::TCustomPngAdam7Decoder(TPngInflater& Stream, const TChunkPngImageHeader& Header,
                                               const TChunkPngGamma* Gamma, const TChunkPngPalette* Palette)
    : TCustomPngDecoder(Stream, Header, Gamma, Palette) {
  // No pass is wider than the image, so buffers for a full row serve all seven.
  const std::size_t size = static_cast<std::size_t>(Header.BytesPerRow()) + 1;
  FRowBuffer[0].resize(size);
  FRowBuffer[1].resize(size);
}

void TCustomPngAdam7Decoder::DecodeToScanline(void* Bitmap, const TScanLineCallback& ScanLine) {
  const std::int64_t width = FHeader.GetWidth();
  for (std::int32_t pass = 0; pass < 7; ++pass) {
    // Rounds up the number of columns from the pass's start: for pass index 1, width 5 gives (5 -
    // 4 + 7) / 8 = 1 and width 4 gives 0.
    const std::int64_t passWidth =
        (width - Adam7ColumnStart[pass] + Adam7ColumnIncrement[pass] - 1) / Adam7ColumnIncrement[pass];
    const std::int64_t rowBytes =
        passWidth > 0 ? PngRowBytes(FHeader.GetColorType(), FHeader.GetBitDepth(), passWidth) : 0;
    // A pass without columns has no bytes in the stream, not even filter types; reading any would
    // shift all later passes.
    if (rowBytes <= 0) continue;
    std::uint8_t* current = FRowBuffer[0].data();
    std::uint8_t* previous = FRowBuffer[1].data();
    // Each pass is filtered as an image of its own, so its first row must not see the last row of
    // the pass before.
    std::memset(previous, 0, static_cast<std::size_t>(rowBytes) + 1);
    // Here y is the row in the full image. A pass that starts below the last row simply runs no
    // iterations.
    for (std::int32_t y = Adam7RowStart[pass]; y < FHeader.GetHeight(); y += Adam7RowIncrement[pass]) {
      ReadRow(current, previous, static_cast<std::size_t>(rowBytes));
      TransferData(pass, current + 1, ScanLine(Bitmap, y));
      std::swap(current, previous);
    }
  }
}

// ---- encoding driver

TCustomPngNonInterlacedEncoder::TCustomPngNonInterlacedEncoder(TChunkWriter& Stream, const TChunkPngImageHeader& Header,
                                                               const TChunkPngGamma* Gamma,
                                                               const TChunkPngPalette* Palette)
    : TCustomPngEncoder(Stream, Header, Gamma, Palette),
      FBytesPerRow(static_cast<std::size_t>(Header.BytesPerRow())),
      FRowByteSize(FBytesPerRow + 1) {
  FRowBuffer[0].resize(FRowByteSize);
  FRowBuffer[1].resize(FRowByteSize);
  if (Palette) {
    const auto& entries = Palette->GetPaletteEntries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      // The key must be built as in FindPaletteIndex, which takes R from byte 2 of a B, G, R, A
      // pixel. R = 1, G = 2, B = 3 gives 197121 in both. Alpha takes no part.
      const std::uint32_t key = entries[i].R | entries[i].G << 8 | entries[i].B << 16;
      FPaletteIndex.emplace(key, static_cast<std::int32_t>(i));  // the first entry wins
    }
  }
}

std::int32_t TCustomPngNonInterlacedEncoder::FindPaletteIndex(const std::uint8_t* Bgra) const {
  const std::uint32_t key = Bgra[2] | Bgra[1] << 8 | Bgra[0] << 16;
  auto found = FPaletteIndex.find(key);
  return found == FPaletteIndex.end() ? -1 : found->second;
}

void TCustomPngNonInterlacedEncoder::EncodeFromScanline(void* Bitmap, const TScanLineCallback& ScanLine) {
  std::memset(FRowBuffer[1].data(), 0, FRowByteSize);
  for (std::int32_t y = 0; y < FHeader.GetHeight(); ++y) {
    // Buffers are reused every second row and not cleared, so TransferData must set every byte of
    // the row or old pixels remain.
    std::uint8_t* row = FRowBuffer[y & 1].data();
    row[0] = 0;  // filter type None
    TransferData(static_cast<const std::uint8_t*>(ScanLine(Bitmap, y)), row + 1);
    FStream.Write(row, FRowByteSize);
  }
}

}  // namespace kiv
