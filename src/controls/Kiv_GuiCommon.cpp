#include "controls/Kiv_GuiCommon.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/Kiv_Exception.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kiv {

namespace {

// The one-step factors a table factor is made of, in order.
struct TSteps {
  int Count;
  int Factors[2];
  const int* begin() const { return Factors; }
  const int* end() const { return Factors + Count; }
};

TSteps Steps(int OSFactor) {
  switch (OSFactor) {
    case 2: return {1, {2, 0}};
    case 3: return {1, {3, 0}};
    case 4: return {1, {4, 0}};
    case 8: return {2, {4, 2}};
    case 16: return {2, {4, 4}};
    default: throw Exception("not yet supported");
  }
}

struct TPixels {
  TPixel32* Data;
  int Width, Height;
  TPixel32* Row(int Y) const { return Data + static_cast<std::ptrdiff_t>(Y) * Width; }
};

TPixels PixelsOf(TBitmap& Bitmap) {
  return {Bitmap.Height() > 0 ? Bitmap.ScanLine32(0) : nullptr, Bitmap.Width(), Bitmap.Height()};
}

// Works from the last source row and column backwards: a block never
// covers a source pixel that is still to be read.
void UpsampleStep(const TPixels& P, int N) {
  const int w = P.Width / N, h = P.Height / N;
  for (int r = h - 1; r >= 0; --r) {
    const TPixel32* source = P.Row(r);
    TPixel32* target = P.Row(N * r);
    for (int c = w - 1; c >= 0; --c) std::fill_n(target + N * c, N, source[c]);
    for (int k = 1; k < N; ++k)
      std::memcpy(P.Row(N * r + k), target, sizeof(TPixel32) * static_cast<std::size_t>(N) * w);
  }
}

// Sums of N x N pixels with two channels per 32-bit word in 16-bit lanes
// (at most 16 * 255 each): blue and red, green and alpha.
struct TBlockSum {
  std::uint32_t BlueRed = 0, GreenAlpha = 0;
  void Add(std::uint32_t ARGB) {
    BlueRed += ARGB & 0x00FF00FF;
    GreenAlpha += (ARGB >> 8) & 0x00FF00FF;
  }
  std::uint32_t Shifted(int Shift) const {
    return ((BlueRed >> Shift) & 0x00FF00FF) | (((GreenAlpha >> Shift) & 0x00FF00FF) << 8);
  }
  std::uint32_t DividedBy9() const {
    const auto lane = [](std::uint32_t Sum, int Shift) { return ((Sum >> Shift) & 0xFFFF) / 9 << Shift; };
    return lane(BlueRed, 0) | lane(BlueRed, 16) | (lane(GreenAlpha, 0) | lane(GreenAlpha, 16)) << 8;
  }
};

// Rows and columns run forwards: the pixel written lies at or before every
// pixel of its block and after every block already read. The N rows of a
// band are summed one after the other, so memory is read in order.
template <int N>
void DownsampleStep(const TPixels& P, std::vector<TBlockSum>& Sums) {
  const int w = P.Width / N, h = P.Height / N;
#if defined(__SSE2__)
  if constexpr (N == 4) {
    // A block row is one 16-byte load; its channels are summed in 16-bit
    // lanes (at most 16 * 255), the same sums as below.
    const __m128i zero = _mm_setzero_si128();
    for (int r = 0; r < h; ++r) {
      const TPixel32* rows[4] = {P.Row(4 * r), P.Row(4 * r + 1), P.Row(4 * r + 2), P.Row(4 * r + 3)};
      TPixel32* target = P.Row(r);
      for (int i = 0; i < w; ++i) {
        __m128i sum = zero;
        for (const TPixel32* row : rows) {
          const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * i));
          sum = _mm_add_epi16(sum, _mm_add_epi16(_mm_unpacklo_epi8(v, zero), _mm_unpackhi_epi8(v, zero)));
        }
        sum = _mm_srli_epi16(_mm_add_epi16(sum, _mm_srli_si128(sum, 8)), 4);
        target[i].ARGB = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum)));
      }
    }
    return;
  }
#endif
  Sums.resize(static_cast<std::size_t>(w));
  for (int r = 0; r < h; ++r) {
    std::fill(Sums.begin(), Sums.end(), TBlockSum{});
    for (int k = 0; k < N; ++k) {
      const TPixel32* row = P.Row(N * r + k);
      for (int i = 0; i < w; ++i)
        for (int j = 0; j < N; ++j) Sums[static_cast<std::size_t>(i)].Add(row[N * i + j].ARGB);
    }
    TPixel32* target = P.Row(r);
    for (int i = 0; i < w; ++i) {
      const TBlockSum& sum = Sums[static_cast<std::size_t>(i)];
      target[i].ARGB = N == 3 ? sum.DividedBy9() : sum.Shifted(N == 2 ? 2 : 4);
    }
  }
}

}  // namespace

void DrawParentImage(TControl& Control, TBitmap& Bitmap) {
  if (!Control.HasParent()) return;
  TGuiPixelMapMemory image;
  image.SetSize(Control.GetWidth(), Control.GetHeight());
  Control.PaintParentImage(image);
  const int width = std::min(image.Width(), Bitmap.Width()), height = std::min(image.Height(), Bitmap.Height());
  for (int y = 0; y < height; ++y)
    std::memcpy(Bitmap.ScanLine32(y), image.ScanLine(y), sizeof(TPixel32) * static_cast<std::size_t>(width));
}

void UpsampleBitmap(TBitmap& Bitmap, int OSFactor) {
  const auto steps = Steps(OSFactor);
  KIV_ASSERT(Bitmap.BitsPerPixel() == 32);
  const TPixels pixels = PixelsOf(Bitmap);
  if (!pixels.Data) return;
  for (int n : steps) UpsampleStep(pixels, n);
}

void DownsampleBitmap(TBitmap& Bitmap, int OSFactor) {
  const auto steps = Steps(OSFactor);
  const TPixels pixels = PixelsOf(Bitmap);
  if (!pixels.Data) return;
  std::vector<TBlockSum> sums;
  for (int n : steps) {
    if (n == 2) DownsampleStep<2>(pixels, sums);
    if (n == 3) DownsampleStep<3>(pixels, sums);
    if (n == 4) DownsampleStep<4>(pixels, sums);
  }
}

}  // namespace kiv
