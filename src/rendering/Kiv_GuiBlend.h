#pragma once
// The colour record of every image (TPixel32), conversion of platform colour
// values, and the bound routines that mix colours with alpha.
//
// Each routine is a routine-pointer variable bound once while the library
// loads to a portable, MMX or SSE2 form. The forms differ in rounding, and
// that is deliberate: portable scales channels by (c * w + 128) >> 8 and has
// shortcuts for alpha 0 and 255; the SIMD forms use
// (F.c * w + B.c * (256 - w) + 255) >> 8 on all four channels.
// In every routine the first colour is laid on top of the second; results go
// to the second. After a series of calls, call EndBlend() before floating-
// point work. The routines validate nothing: pointers must address Count
// pixels and W must lie in 0..255. Any thread may call them.

#include <bit>
#include <cstdint>

namespace kiv {

static_assert(std::endian::native == std::endian::little, "TPixel32 relies on little-endian storage");

// Bytes B, G, R, A; as one 32-bit value 0xAARRGGBB. Straight (not
// premultiplied) colour; alpha 0 is transparent, 255 opaque.
union TPixel32 {
  struct {
    std::uint8_t B, G, R, A;
  };
  std::uint32_t ARGB;
  std::uint8_t Bytes[4];

  TPixel32() = default;  // uninitialised, like any plain record
  constexpr explicit TPixel32(std::uint32_t Value) : ARGB(Value) {}
  static constexpr TPixel32 FromARGB(std::uint8_t A, std::uint8_t R, std::uint8_t G, std::uint8_t B) {
    return TPixel32((std::uint32_t{A} << 24) | (std::uint32_t{R} << 16) | (std::uint32_t{G} << 8) | B);
  }
  bool operator==(const TPixel32& Other) const { return ARGB == Other.ARGB; }
};
static_assert(sizeof(TPixel32) == 4);

using TPixel32Array = TPixel32[];
using PPixel32Array = TPixel32*;

// A palette entry order: R, G, B.
struct TRGB24 {
  std::uint8_t R, G, B;
};
static_assert(sizeof(TRGB24) == 3);

// A platform colour value: 0x00BBGGRR, or negative for a system colour whose
// index is the lowest byte.
using TColor = std::int32_t;

// The system colour for an index, as 0x00BBGGRR. The default answers the
// classic desktop scheme; a platform layer may install its own.
using TSysColorFunc = TColor (*)(int Index);
void SetSysColorFunc(TSysColorFunc Func);  // null restores the default
TColor GetSysColor(int Index);

TPixel32 ColorToPixel32(TColor Color);

// Routine types.
using TBlendPixel = TPixel32 (*)(TPixel32 F, TPixel32 B);
using TBlendPixelInPlace = void (*)(TPixel32 F, TPixel32* B);
using TBlendColorRun = void (*)(TPixel32 Color, TPixel32* Dst, int Count);
using TBlendRow = void (*)(const TPixel32* Src, TPixel32* Dst, int Count);
using TCombinePixel = TPixel32 (*)(TPixel32 X, TPixel32 Y, int W);
using TCombinePixelInPlace = void (*)(TPixel32 F, TPixel32* B, int W);
using TCombineColorRun = void (*)(TPixel32 Color, TPixel32* Dst, int Count, int W);
using TCombineRow = void (*)(const TPixel32* Src, TPixel32* Dst, int Count, int W);
using TEndBlend = void (*)();
using TMergePixel = TPixel32 (*)(TPixel32 F, TPixel32 B);
using TMergePixelInPlace = void (*)(TPixel32 F, TPixel32* B);
using TMergeRow = void (*)(const TPixel32* Src, TPixel32* Dst, unsigned Count);

// F over B; the result is opaque in the portable form.
extern TBlendPixel BlendPixel;
// Alpha 0 leaves *B, 255 copies F, else blends.
extern TBlendPixelInPlace BlendPixelInPlace;
extern TBlendColorRun BlendColorRun;
extern TBlendRow BlendRow;
// W parts of X and 255 - W (portable) or 256 - W (SIMD) parts of Y.
extern TCombinePixel CombinePixel;
extern TCombinePixelInPlace CombinePixelInPlace;
extern TCombineColorRun CombineColorRun;
extern TCombineRow CombineRow;
extern TEndBlend EndBlend;
// F over a background that may itself be translucent.
extern TMergePixel MergePixel;
extern TMergePixelInPlace MergePixelInPlace;
extern TMergeRow MergeRow;

// 256 entries of four 32-bit words; entry i holds the 16-bit value i in all
// eight lanes. BiasEntry is entry 255 (the SIMD rounding bias).
extern const std::uint32_t* AlphaTable;
extern const std::uint32_t* BiasEntry;

class TFunctionBindingList;
// The bindings of the routines above (tests and benchmarks rebind them to a
// feature set; rebinding must not race with callers).
TFunctionBindingList& BlendBindingList();

}  // namespace kiv
