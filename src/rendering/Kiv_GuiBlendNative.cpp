// Portable blend forms: two channels per 32-bit multiply,
// scale(c, w) = (c * w + 128) >> 8.

#include <cstring>

#include "rendering/Kiv_GuiBlendForms.h"

namespace kiv::blend {
namespace {

// Doubles as the smallest ARGB value with alpha 255, so comparing with it tests for an opaque
// pixel.
constexpr std::uint32_t kAlphaMask = 0xFF000000u;

// scale() of all four channels of P by w.
inline std::uint32_t Scale(std::uint32_t P, std::uint32_t W) {
  // Blue and red sit 16 bits apart, and 255 * 255 + 128 = 65153 still fits in 16 bits, so neither
  // product spills into the other. A channel of 200 at w = 128 gives 25728 >> 8 = 100.
  std::uint32_t br = ((((P & 0x00FF00FFu) * W) + 0x00800080u) & 0xFF00FF00u) >> 8;
  // Green and alpha are shifted down before the multiply, so the high byte of each product is
  // already in its final place.
  std::uint32_t ga = ((((P & 0xFF00FF00u) >> 8) * W) + 0x00800080u) & 0xFF00FF00u;
  return br | ga;
}

// The colour channels of F over B at alpha a (1..254), opaque. No channel
// carries into the next: scale(F, a) + scale(B, 255 - a) <= 255.
inline std::uint32_t BlendColour(std::uint32_t F, std::uint32_t B, std::uint32_t A) {
  return ((Scale(F, A) + Scale(B, 255 - A)) & ~kAlphaMask) | kAlphaMask;
}

// Unlike BlendColour, this mixes alpha by the same weights as the colours and does not force it to
// 255.
inline std::uint32_t Combine(std::uint32_t X, std::uint32_t Y, std::uint32_t W) {
  return Scale(X, W) + Scale(Y, 255 - W);
}

}  // namespace

TPixel32 BlendPixelNative(TPixel32 F, TPixel32 B) {
  if (F.ARGB >= kAlphaMask) return F;
  // A transparent F still makes the result opaque here, while the in-place form leaves *B wholly
  // untouched, alpha included.
  if (F.ARGB < 0x01000000u) return TPixel32(B.ARGB | kAlphaMask);
  return TPixel32(BlendColour(F.ARGB, B.ARGB, F.A));
}

void BlendPixelInPlaceNative(TPixel32 F, TPixel32* B) {
  if (F.ARGB < 0x01000000u) return;
  if (F.ARGB >= kAlphaMask) {
    *B = F;
    return;
  }
  B->ARGB = BlendColour(F.ARGB, B->ARGB, F.A);
}

void BlendColorRunNative(TPixel32 Color, TPixel32* Dst, int Count) {
  std::uint32_t a = Color.A;
  if (Count <= 0 || a == 0) return;
  if (a == 255) {
    for (int i = 0; i < Count; ++i) Dst[i] = Color;
    return;
  }
  // Colour and alpha are constant over the run, so the upper term is computed once. Each pixel
  // comes out the same as from BlendColour.
  std::uint32_t top = Scale(Color.ARGB, a);
  for (int i = 0; i < Count; ++i) Dst[i].ARGB = ((top + Scale(Dst[i].ARGB, 255 - a)) & ~kAlphaMask) | kAlphaMask;
}

void BlendRowNative(const TPixel32* Src, TPixel32* Dst, int Count) {
  for (int i = 0; i < Count; ++i) BlendPixelInPlaceNative(Src[i], &Dst[i]);
}

TPixel32 CombinePixelNative(TPixel32 X, TPixel32 Y, int W) {
  // Only the low 16 bits of W decide the shortcuts.
  if ((W & 0xFFFF) == 0) return Y;
  if ((W & 0xFFFF) == 255) return X;
  return TPixel32(Combine(X.ARGB, Y.ARGB, static_cast<std::uint32_t>(W)));
}

void CombinePixelInPlaceNative(TPixel32 F, TPixel32* B, int W) {
  // Tests the whole of W, where CombinePixelNative looks at its low 16 bits only.
  if (W == 0) return;
  if (W == 255) {
    *B = F;
    return;
  }
  B->ARGB = Combine(F.ARGB, B->ARGB, static_cast<std::uint32_t>(W));
}

void CombineColorRunNative(TPixel32 Color, TPixel32* Dst, int Count, int W) {
  // Goes through the bound variable, so rounding follows the form in use. If that is the MMX one,
  // EndBlend() is needed afterwards even though this routine is portable.
  for (int i = 0; i < Count; ++i) CombinePixelInPlace(Color, &Dst[i], W);
}

void CombineRowNative(const TPixel32* Src, TPixel32* Dst, int Count, int W) {
  if (Count <= 0 || W == 0) return;
  if (W == 255) {
    std::memmove(Dst, Src, static_cast<std::size_t>(Count) * sizeof(TPixel32));
    return;
  }
  for (int i = 0; i < Count; ++i) Dst[i].ARGB = Combine(Src[i].ARGB, Dst[i].ARGB, static_cast<std::uint32_t>(W));
}

void EndBlendNative() {}

TPixel32 MergePixelNative(TPixel32 F, TPixel32 B) {
  const int fa = F.A, ba = B.A;
  if (fa == 255) return F;
  if (fa == 0) return B;
  if (ba == 0) return F;
  // An opaque background needs no alpha division, so the bound BlendPixel handles it.
  if (ba == 255) return BlendPixel(F, B);

  // Both alphas are now 1..254, so ra is at least 509 and the division is defined. ra is the joint
  // coverage scaled by 65025, and wa is F's share of it scaled by 255. With fa = ba = 128: x =
  // 16129, ra = 48896, wa = 170 and the result alpha is 191.
  const int x = (255 - fa) * (255 - ba);
  const int ra = 65025 - x;
  const int wa = fa * 65025 / ra;
  TPixel32 result;
  result.A = static_cast<std::uint8_t>((ra + 128) >> 8);
  for (int c = 0; c < 3; ++c) {
    // Adding 255 keeps the product non-negative before the shift, and 1 - wa takes that offset out
    // again. F = 200, B = 100, wa = 170: 100 + 1 - 170 + 236 = 167. Rounding can reach 256, as
    // with F = B = 255 and wa = 100, hence the clamp.
    int value = B.Bytes[c] + 1 - wa + (((F.Bytes[c] - B.Bytes[c] + 255) * wa + 127) >> 8);
    result.Bytes[c] = static_cast<std::uint8_t>(value > 255 ? 255 : value);
  }
  return result;
}

void MergePixelInPlaceNative(TPixel32 F, TPixel32* B) { *B = MergePixelNative(F, *B); }

void MergeRowNative(const TPixel32* Src, TPixel32* Dst, unsigned Count) {
  // Calls through the bound MergePixel, whereas the in-place form calls the native routine
  // directly.
  for (unsigned i = 0; i < Count; ++i) Dst[i] = MergePixel(Src[i], Dst[i]);
}

}  // namespace kiv::blend
