/*
 * Owns the routine pointers through which callers mix colours, and points them at forms that suit
 * the processor. The pointers start at the portable forms; constructing the single TBlendUnit then
 * fills the alpha table and registers the available forms in one binding list. The table has to
 * come first, since the MMX and SSE2 forms read AlphaTable and BiasEntry while the portable ones
 * do not. Platform colour values are also turned into opaque pixels here, with system colours
 * looked up through a replaceable function.
 */
#include "rendering/Kiv_GuiBlend.h"

#include "common/Kiv_Exception.h"
#include "common/Kiv_Bindings.h"
#include "rendering/Kiv_GuiBlendForms.h"
#include "rendering/Kiv_MemoryUtils.h"

namespace kiv {

using namespace blend;

// Constant-initialised to the portable forms, so that callers running before
// the bindings are made (other units' start-up) still work.
TBlendPixel BlendPixel = BlendPixelNative;
TBlendPixelInPlace BlendPixelInPlace = BlendPixelInPlaceNative;
TBlendColorRun BlendColorRun = BlendColorRunNative;
TBlendRow BlendRow = BlendRowNative;
TCombinePixel CombinePixel = CombinePixelNative;
TCombinePixelInPlace CombinePixelInPlace = CombinePixelInPlaceNative;
TCombineColorRun CombineColorRun = CombineColorRunNative;
TCombineRow CombineRow = CombineRowNative;
TEndBlend EndBlend = EndBlendNative;
TMergePixel MergePixel = MergePixelNative;
TMergePixelInPlace MergePixelInPlace = MergePixelInPlaceNative;
TMergeRow MergeRow = MergeRowNative;

// Null until TBlendUnit is built and again once it is destroyed. The portable forms never read the
// table, so they do not depend on it.
const std::uint32_t* AlphaTable = nullptr;
const std::uint32_t* BiasEntry = nullptr;

namespace {

// The classic desktop scheme, indexed by system colour number.
constexpr TColor kDefaultSysColors[] = {
    0xC8D0D4, 0xA56E3A, 0x6A240A, 0x808080, 0xC8D0D4, 0xFFFFFF, 0x000000, 0x000000, 0x000000, 0xFFFFFF, 0xC8D0D4,
    0xC8D0D4, 0x808080, 0x6A240A, 0xFFFFFF, 0xC8D0D4, 0x808080, 0x808080, 0x000000, 0xC8D0D4, 0xFFFFFF, 0x404040,
    0xC8D0D4, 0x000000, 0xE1FFFF, 0xB5B5B5, 0x800000, 0xF0CAA6, 0xC0C0C0, 0xD77800, 0xC8D0D4,
};

TColor DefaultSysColor(int Index) {
  // An index outside the table answers 0 (black) instead of reading past the end.
  return Index >= 0 && Index < static_cast<int>(std::size(kDefaultSysColors)) ? kDefaultSysColors[Index] : 0;
}

TSysColorFunc gSysColorFunc = DefaultSysColor;

// The candidates for one routine. A null MMX or SSE2 member means that no such form is registered.
template <typename TFunc>
struct TForms {
  TFunc Native;
  TFunc MMX;
  TFunc SSE2;
};

// Start-up and shut-down of the unit: the tables, then the bindings.
class TBlendUnit {
 public:
  TBlendUnit() {
    // 256 entries of 16 bytes. The block must be 16-byte aligned, because the SSE2 forms read
    // entries with an aligned load.
    GetAlignedMemory(FTable, 256 * 16);
    // Multiplying by 65537 (0x10001) puts i in both halves of a word: i = 128 gives 0x00800080.
    for (std::uint32_t i = 0; i < 256; ++i)
      for (std::uint32_t j = 0; j < 4; ++j) FTable[4 * i + j] = i * 65537u;
    AlphaTable = FTable;
    BiasEntry = FTable + 4 * 255;
    KIV_ASSERT(BiasEntry[0] == 0x00FF00FFu);

#if defined(KIV_BLEND_MMX)
// Pastes the suffix onto the routine name, so KIV_MMX(BlendRow) is BlendRowMMX; without MMX
// support it is nullptr and Bind skips it.
#define KIV_MMX(f) f##MMX
#else
#define KIV_MMX(f) nullptr
#endif
#if defined(KIV_BLEND_SSE2)
#define KIV_SSE2(f) f##SSE2
#else
#define KIV_SSE2(f) nullptr
#endif
    // The SSE2 slot takes the empty native routine, because SSE2 registers are separate from the
    // x87 state that MMX code occupies.
    Bind(&EndBlend, TForms<TEndBlend>{EndBlendNative, KIV_MMX(EndBlend), EndBlendNative});
    Bind(&BlendPixel, TForms<TBlendPixel>{BlendPixelNative, KIV_MMX(BlendPixel), KIV_SSE2(BlendPixel)});
    Bind(&BlendPixelInPlace,
         TForms<TBlendPixelInPlace>{BlendPixelInPlaceNative, KIV_MMX(BlendPixelInPlace), KIV_SSE2(BlendPixelInPlace)});
    Bind(&BlendColorRun, TForms<TBlendColorRun>{BlendColorRunNative, nullptr, nullptr});
    Bind(&BlendRow, TForms<TBlendRow>{BlendRowNative, KIV_MMX(BlendRow), KIV_SSE2(BlendRow)});
    Bind(&CombinePixel, TForms<TCombinePixel>{CombinePixelNative, KIV_MMX(CombinePixel), KIV_SSE2(CombinePixel)});
    Bind(&CombinePixelInPlace, TForms<TCombinePixelInPlace>{CombinePixelInPlaceNative, KIV_MMX(CombinePixelInPlace),
                                                            KIV_SSE2(CombinePixelInPlace)});
    Bind(&CombineColorRun, TForms<TCombineColorRun>{CombineColorRunNative, nullptr, nullptr});
    Bind(&CombineRow, TForms<TCombineRow>{CombineRowNative, KIV_MMX(CombineRow), KIV_SSE2(CombineRow)});
    Bind(&MergePixel, TForms<TMergePixel>{MergePixelNative, nullptr, nullptr});
    Bind(&MergePixelInPlace, TForms<TMergePixelInPlace>{MergePixelInPlaceNative, nullptr, nullptr});
    Bind(&MergeRow, TForms<TMergeRow>{MergeRowNative, nullptr, nullptr});
#undef KIV_MMX
#undef KIV_SSE2
    FList.RebindProcessorSpecific();
  }

  ~TBlendUnit() {
    // The public pointers are cleared before the block they point into is freed.
    BiasEntry = nullptr;
    AlphaTable = nullptr;
    FreeAlignedMemory(FTable);
    // The bindings stay; the binding registry destroys them at exit.
  }

  TFunctionBindingList& List() { return FList; }

 private:
  // Registers one routine variable with its forms. The native form needs no processor feature, so
  // there is a candidate on any machine. The binding is handed to FList and must not be deleted
  // here.
  template <typename TFunc>
  void Bind(TFunc* Variable, const TForms<TFunc>& Forms) {
    auto* binding = new TFunctionBinding(Variable, Forms.Native);
    FList.AddBinding(binding);
    binding->Add(Forms.Native, {});
    if (Forms.MMX) binding->Add(Forms.MMX, {pfMMX});
    if (Forms.SSE2) binding->Add(Forms.SSE2, {pfSSE2});
    binding->RebindProcessorSpecific();
  }

  std::uint32_t* FTable = nullptr;
  TFunctionBindingList FList;
};

// Built on first use, so a call to BlendBindingList() from another unit's start-up still gets a
// complete unit.
TBlendUnit& BlendUnit() {
  static TBlendUnit unit;
  return unit;
}

// Runs the start-up while the library loads.
[[maybe_unused]] const bool kBlendUnitStarted = (BlendUnit(), true);

}  // namespace

TFunctionBindingList& BlendBindingList() { return BlendUnit().List(); }

void SetSysColorFunc(TSysColorFunc Func) { gSysColorFunc = Func ? Func : DefaultSysColor; }

TColor GetSysColor(int Index) { return gSysColorFunc(Index); }

TPixel32 ColorToPixel32(TColor Color) {
  // A negative value is looked up once by its low byte. Red is the lowest byte of a TColor but the
  // third of a pixel, so 0x00D77800 becomes 0xFF0078D7.
  if (Color < 0) Color = GetSysColor(Color & 0xFF);
  const auto value = static_cast<std::uint32_t>(Color);
  return TPixel32::FromARGB(255, static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                            static_cast<std::uint8_t>(value >> 16));
}

}  // namespace kiv
