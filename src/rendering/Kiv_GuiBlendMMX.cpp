// MMX blend forms: one pixel per register in 16-bit lanes,
// ((B << 8) + (F - B) * w + 255) >> 8 on all four channels.

#include "rendering/Kiv_GuiBlendForms.h"

#if defined(KIV_BLEND_MMX)
#include <mmintrin.h>

#include <cstring>

namespace kiv::blend {
namespace {

// Spreads the four bytes into 16-bit lanes, B lowest and A highest, leaving room for the products.
inline __m64 Widen(TPixel32 P) {
  return _mm_unpacklo_pi8(_mm_cvtsi32_si64(static_cast<int>(P.ARGB)), _mm_setzero_si64());
}

// Lane results are at most 255, so the saturating pack changes no value.
inline TPixel32 Narrow(__m64 Lanes) {
  return TPixel32(static_cast<std::uint32_t>(_mm_cvtsi64_si32(_mm_packs_pu16(Lanes, _mm_setzero_si64()))));
}

// Reads the first 8 of an entry's 16 bytes, which is enough because its lanes are all equal.
inline __m64 TableEntry(const std::uint32_t* Entry) {
  __m64 value;
  std::memcpy(&value, Entry, sizeof value);
  return value;
}

// Intermediate steps may wrap at 16 bits, but the final sum is at most 255 * 256 + 255 = 65535, so
// the wrap cancels out. F = 200, B = 100, w = 128: (25600 + 12800 + 255) >> 8 = 150.
inline __m64 Lanes(__m64 F, __m64 B, __m64 W, __m64 Bias) {
  __m64 delta = _mm_mullo_pi16(_mm_sub_pi16(F, B), W);
  return _mm_srli_pi16(_mm_add_pi16(_mm_add_pi16(_mm_slli_pi16(B, 8), Bias), delta), 8);
}

// The alpha word copied into all four lanes.
inline __m64 AlphaLanes(__m64 F) {
  // The first unpack gives R, R, A, A; the second keeps the upper pair twice.
  __m64 high = _mm_unpackhi_pi16(F, F);
  return _mm_unpackhi_pi32(high, high);
}

inline TPixel32 Blend(TPixel32 F, TPixel32 B) {
  __m64 f = Widen(F);
  return Narrow(Lanes(f, Widen(B), AlphaLanes(f), TableEntry(BiasEntry)));
}

// W picks a table entry of four words, so a value outside 0..255 would read beyond the table.
inline TPixel32 Combine(TPixel32 X, TPixel32 Y, int W) {
  return Narrow(Lanes(Widen(X), Widen(Y), TableEntry(AlphaTable + 4 * W), TableEntry(BiasEntry)));
}

}  // namespace

TPixel32 BlendPixelMMX(TPixel32 F, TPixel32 B) { return Blend(F, B); }

void BlendPixelInPlaceMMX(TPixel32 F, TPixel32* B) {
  // Alpha is the top byte, so these two comparisons test for alpha 0 and 255 without extracting
  // it.
  if (F.ARGB < 0x01000000u) return;
  if (F.ARGB >= 0xFF000000u) {
    *B = F;
    return;
  }
  *B = Blend(F, *B);
}

void BlendRowMMX(const TPixel32* Src, TPixel32* Dst, int Count) {
  for (int i = 0; i < Count; ++i) BlendPixelInPlaceMMX(Src[i], &Dst[i]);
}

TPixel32 CombinePixelMMX(TPixel32 X, TPixel32 Y, int W) { return Combine(X, Y, W); }

void CombinePixelInPlaceMMX(TPixel32 F, TPixel32* B, int W) {
  if (W == 0) return;
  // The copy is not just faster: at w = 255 the formula turns F = 0 over B = 255 into 1, not 0.
  if (W == 255) {
    *B = F;
    return;
  }
  *B = Combine(F, *B, W);
}

void CombineRowMMX(const TPixel32* Src, TPixel32* Dst, int Count, int W) {
  if (Count <= 0 || W == 0) return;
  if (W == 255) {
    // memmove, unlike memcpy, permits the two rows to overlap.
    std::memmove(Dst, Src, static_cast<std::size_t>(Count) * sizeof(TPixel32));
    return;
  }
  const __m64 w = TableEntry(AlphaTable + 4 * W), bias = TableEntry(BiasEntry), zero = _mm_setzero_si64();
  int i = 0;
  // Two pixels per step; an odd last pixel is done singly with the same formula, so Count = 5
  // takes two steps and one single.
  for (; i + 2 <= Count; i += 2) {
    __m64 s, d;
    std::memcpy(&s, Src + i, 8);
    std::memcpy(&d, Dst + i, 8);
    __m64 low = Lanes(_mm_unpacklo_pi8(s, zero), _mm_unpacklo_pi8(d, zero), w, bias);
    __m64 high = Lanes(_mm_unpackhi_pi8(s, zero), _mm_unpackhi_pi8(d, zero), w, bias);
    __m64 packed = _mm_packs_pu16(low, high);
    std::memcpy(static_cast<void*>(Dst + i), &packed, 8);
  }
  if (i < Count) Dst[i] = Combine(Src[i], Dst[i], W);
}

// MMX registers share storage with the x87 stack. Until this marks them empty, x87 floating-point
// code can give wrong results.
void EndBlendMMX() { _mm_empty(); }

}  // namespace kiv::blend
#endif
