/*
 * Declares the portable, MMX and SSE2 forms that the blending unit chooses between when it binds
 * its routine variables. Forms of one routine share a signature, so any of them fits the same
 * variable. The two macros defined here follow the compiler's target and decide which declarations
 * exist; the binding code tests the same macros and passes null for forms that are absent.
 */
#pragma once
// The implementations behind the bound blend routines (internal to the
// blending unit). The SIMD forms exist only where the compiler targets them.

#include "rendering/Kiv_GuiBlend.h"

#if defined(__MMX__)
#define KIV_BLEND_MMX 1
#endif
#if defined(__SSE2__)
#define KIV_BLEND_SSE2 1
#endif

namespace kiv::blend {

// The portable set is complete: each routine variable has a form here, which serves as its initial
// value.
TPixel32 BlendPixelNative(TPixel32 F, TPixel32 B);
void BlendPixelInPlaceNative(TPixel32 F, TPixel32* B);
void BlendColorRunNative(TPixel32 Color, TPixel32* Dst, int Count);
void BlendRowNative(const TPixel32* Src, TPixel32* Dst, int Count);
TPixel32 CombinePixelNative(TPixel32 X, TPixel32 Y, int W);
void CombinePixelInPlaceNative(TPixel32 F, TPixel32* B, int W);
void CombineColorRunNative(TPixel32 Color, TPixel32* Dst, int Count, int W);
void CombineRowNative(const TPixel32* Src, TPixel32* Dst, int Count, int W);
void EndBlendNative();
TPixel32 MergePixelNative(TPixel32 F, TPixel32 B);
void MergePixelInPlaceNative(TPixel32 F, TPixel32* B);
void MergeRowNative(const TPixel32* Src, TPixel32* Dst, unsigned Count);

#if defined(KIV_BLEND_MMX)
// Colour runs and merging have no MMX form and stay portable.
TPixel32 BlendPixelMMX(TPixel32 F, TPixel32 B);
void BlendPixelInPlaceMMX(TPixel32 F, TPixel32* B);
void BlendRowMMX(const TPixel32* Src, TPixel32* Dst, int Count);
TPixel32 CombinePixelMMX(TPixel32 X, TPixel32 Y, int W);
void CombinePixelInPlaceMMX(TPixel32 F, TPixel32* B, int W);
void CombineRowMMX(const TPixel32* Src, TPixel32* Dst, int Count, int W);
void EndBlendMMX();
#endif

#if defined(KIV_BLEND_SSE2)
// There is no EndBlend here; the binding uses the empty portable one for SSE2.
TPixel32 BlendPixelSSE2(TPixel32 F, TPixel32 B);
void BlendPixelInPlaceSSE2(TPixel32 F, TPixel32* B);
void BlendRowSSE2(const TPixel32* Src, TPixel32* Dst, int Count);
TPixel32 CombinePixelSSE2(TPixel32 X, TPixel32 Y, int W);
void CombinePixelInPlaceSSE2(TPixel32 F, TPixel32* B, int W);
void CombineRowSSE2(const TPixel32* Src, TPixel32* Dst, int Count, int W);
#endif

}  // namespace kiv::blend
