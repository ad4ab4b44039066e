// SSE2 blend forms: the MMX lane formula, ((B << 8) + (F - B) * w + 255) >> 8
// on all four channels, two pixels per register in the row routines.

#include "rendering/Kiv_GuiBlendForms.h"

#if defined(KIV_BLEND_SSE2)
#include <emmintrin.h>

#include <cstring>

namespace kiv::blend {
namespace {

// Pixel rows may start at any pixel, so they are loaded and stored unaligned.
inline __m128i Load4(const TPixel32* P) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(P)); }
inline void Store4(TPixel32* P, __m128i V) { _mm_storeu_si128(reinterpret_cast<__m128i*>(P), V); }
// An aligned load, which faults unless the address is a multiple of 16. Only whole entries of the
// alpha table may be passed.
inline __m128i Entry(const std::uint32_t* Entry) { return _mm_load_si128(reinterpret_cast<const __m128i*>(Entry)); }

// The 16-bit arithmetic may wrap on the way, but the final sum lies in 0..65535. F = 0, B = 255, w
// = 255: the true sum is 510, giving 1. The shift must be the logical one, since sums above 32767
// have the top bit set.
inline __m128i Lanes(__m128i F, __m128i B, __m128i W, __m128i Bias) {
  __m128i delta = _mm_mullo_epi16(_mm_sub_epi16(F, B), W);
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(B, 8), Bias), delta), 8);
}

// Each pixel's alpha word copied into that pixel's four lanes.
inline __m128i AlphaLanes(__m128i F) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(F, 0xFF), 0xFF); }

// Only the lower four lanes carry the pixel; the upper four are zero and Narrow discards them.
inline __m128i Widen(TPixel32 P) {
  return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(P.ARGB)), _mm_setzero_si128());
}
inline TPixel32 Narrow(__m128i Lanes) {
  return TPixel32(static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(Lanes, Lanes))));
}

inline TPixel32 Blend(TPixel32 F, TPixel32 B) {
  __m128i f = Widen(F);
  return Narrow(Lanes(f, Widen(B), AlphaLanes(f), Entry(BiasEntry)));
}

// W selects an entry of four words and must be in 0..255.
inline TPixel32 Combine(TPixel32 X, TPixel32 Y, int W) {
  return Narrow(Lanes(Widen(X), Widen(Y), Entry(AlphaTable + 4 * W), Entry(BiasEntry)));
}

}  // namespace

// Has no shortcut for alpha 0 or 255, so an opaque F goes through the formula and can differ by
// one from the in-place result.
TPixel32 BlendPixelSSE2(TPixel32 F, TPixel32 B) { return Blend(F, B); }

void BlendPixelInPlaceSSE2(TPixel32 F, TPixel32* B) {
  if (F.ARGB < 0x01000000u) return;
  if (F.ARGB >= 0xFF000000u) {
    *B = F;
    return;
  }
  *B = Blend(F, *B);
}

// Four pixels at a time. A transparent source pixel gives (B << 8 + 255) >> 8
// = B through the formula itself; opaque ones are selected from the source.
void BlendRowSSE2(const TPixel32* Src, TPixel32* Dst, int Count) {
  const __m128i bias = Entry(BiasEntry), zero = _mm_setzero_si128();
  // Compared with the alpha after it is shifted down to the low byte of each 32-bit lane.
  const __m128i opaque = _mm_set1_epi32(0xFF);
  int i = 0;
  for (; i + 4 <= Count; i += 4) {
    __m128i s = Load4(Src + i);
    __m128i alpha = _mm_srli_epi32(s, 24);
    int transparent = _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero));
    // The mask has one bit per byte, so 0xFFFF means that all four pixels are transparent; the
    // destination is then neither read nor written.
    if (transparent == 0xFFFF) continue;
    __m128i isOpaque = _mm_cmpeq_epi32(alpha, opaque);
    if (_mm_movemask_epi8(isOpaque) == 0xFFFF) {
      Store4(Dst + i, s);
      continue;
    }
    // Mixed group: each half is widened to two pixels, and each pixel is weighted by its own
    // alpha.
    __m128i d = Load4(Dst + i);
    __m128i sLow = _mm_unpacklo_epi8(s, zero), sHigh = _mm_unpackhi_epi8(s, zero);
    __m128i low = Lanes(sLow, _mm_unpacklo_epi8(d, zero), AlphaLanes(sLow), bias);
    __m128i high = Lanes(sHigh, _mm_unpackhi_epi8(d, zero), AlphaLanes(sHigh), bias);
    __m128i mixed = _mm_packus_epi16(low, high);
    // Takes the source where its alpha is 255 and the mixed value elsewhere. Without this, opaque
    // black over white would leave 1 in the colour channels.
    Store4(Dst + i, _mm_or_si128(_mm_and_si128(isOpaque, s), _mm_andnot_si128(isOpaque, mixed)));
  }
  // The last one to three pixels get the same results as they would inside a group.
  for (; i < Count; ++i) BlendPixelInPlaceSSE2(Src[i], &Dst[i]);
}

TPixel32 CombinePixelSSE2(TPixel32 X, TPixel32 Y, int W) { return Combine(X, Y, W); }

void CombinePixelInPlaceSSE2(TPixel32 F, TPixel32* B, int W) {
  if (W == 0) return;
  if (W == 255) {
    *B = F;
    return;
  }
  *B = Combine(F, *B, W);
}

void CombineRowSSE2(const TPixel32* Src, TPixel32* Dst, int Count, int W) {
  if (Count <= 0 || W == 0) return;
  // At full weight the formula would not reproduce the source exactly, so the row is copied;
  // memmove permits overlapping rows.
  if (W == 255) {
    std::memmove(Dst, Src, static_cast<std::size_t>(Count) * sizeof(TPixel32));
    return;
  }
  // Weight and bias are loaded once per row.
  const __m128i w = Entry(AlphaTable + 4 * W), bias = Entry(BiasEntry), zero = _mm_setzero_si128();
  int i = 0;
  // Works in groups of four, then singly: Count = 7 gives one group and three single pixels. One
  // weight serves the whole row, so no per-pixel alpha test is needed.
  for (; i + 4 <= Count; i += 4) {
    __m128i s = Load4(Src + i), d = Load4(Dst + i);
    __m128i low = Lanes(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), w, bias);
    __m128i high = Lanes(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), w, bias);
    Store4(Dst + i, _mm_packus_epi16(low, high));
  }
  for (; i < Count; ++i) Dst[i] = Combine(Src[i], Dst[i], W);
}

}  // namespace kiv::blend
#endif
