// Every bound blend routine in each of its forms (the bindings are rebound to
// one feature set per test), against reference arithmetic written per channel.

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <vector>

#include "common/Kiv_Bindings.h"
#include "rendering/Kiv_GuiBlend.h"

namespace kiv {
namespace {

// Features is what the bindings are rebound to, and Simd picks the reference arithmetic. The MMX
// and SSE2 forms share one reference, so they must agree bit for bit.
struct TForm {
  const char* Name;
  TProcessorFeatures Features;
  bool Simd;
};

// Printed by name, so test names stay the same from build to build.
void PrintTo(const TForm& Form, std::ostream* Os) { *Os << Form.Name; }

const TForm kForms[] = {{"Portable", {}, false}, {"MMX", {pfMMX}, true}, {"SSE2", {pfMMX, pfSSE2}, true}};

TPixel32 Argb(std::uint32_t V) { return TPixel32(V); }

// Rounds to nearest but divides by 256, not 255, so full weight loses a little: 255 * 255 gives
// 254.
int Scale(int C, int W) { return (C * W + 128) >> 8; }
// The weights add up to 256 and the sum is rounded up. Two equal channels therefore come out
// unchanged, but W = 255 still lets B through: F = 0 over B = 255 gives 510 >> 8 = 1.
int Lane(int F, int B, int W) { return (F * W + B * (256 - W) + 255) >> 8; }

// Mix runs on alpha like on the colours. ColourOnly then replaces that alpha with 255, as the
// portable blend does.
TPixel32 PerChannel(TPixel32 F, TPixel32 B, int (*Mix)(int, int, int), int W, bool ColourOnly) {
  TPixel32 r;
  for (int c = 0; c < 4; ++c) r.Bytes[c] = static_cast<std::uint8_t>(Mix(F.Bytes[c], B.Bytes[c], W));
  if (ColourOnly) r.A = 255;
  return r;
}

// The two products are rounded separately, so mixing equal values can lose one: 255 with 255 at W
// = 100 gives 100 + 154 = 254.
int PortableMix(int F, int B, int W) { return Scale(F, W) + Scale(B, 255 - W); }

// The reference of BlendPixelInPlace / BlendRow for one form.
TPixel32 BlendInPlaceRef(TPixel32 F, TPixel32 B, bool Simd) {
  // These two shortcuts hold in every form. A transparent F leaves B with its own alpha, and an
  // opaque F replaces it exactly, where Lane would let a trace of B through.
  if (F.A == 0) return B;
  if (F.A == 255) return F;
  return Simd ? PerChannel(F, B, Lane, F.A, false) : PerChannel(F, B, PortableMix, F.A, true);
}

TPixel32 CombineRef(TPixel32 X, TPixel32 Y, int W, bool Simd) {
  // The vector forms have no shortcut for the weight. Zero still returns Y exactly, since (Y * 256
  // + 255) >> 8 is Y, but 255 need not return X.
  if (Simd) return PerChannel(X, Y, Lane, W, false);
  if (W == 0) return Y;
  if (W == 255) return X;
  return PerChannel(X, Y, PortableMix, W, false);
}

// Random pixels with plenty of fully transparent and opaque ones.
std::vector<TPixel32> RandomPixels(std::mt19937& Rng, std::size_t Count) {
  std::vector<TPixel32> pixels(Count);
  for (auto& p : pixels) {
    p = TPixel32(static_cast<std::uint32_t>(Rng()));
    // About a quarter of the pixels become transparent and a quarter opaque. Left to chance, each
    // of these alphas would turn up once in 256 pixels and the shortcuts would hardly be tested.
    switch (Rng() % 4) {
      case 0: p.A = 0; break;
      case 1: p.A = 255; break;
      default: break;
    }
  }
  return pixels;
}

class BlendForms : public ::testing::TestWithParam<TForm> {
 protected:
  void SetUp() override {
    // Skip before rebinding, because calling a form whose instructions the processor lacks would
    // crash the test program.
    if (!GetParam().Features.IsSubsetOf(ProcessorFeatures())) GTEST_SKIP() << "form not available here";
    BlendBindingList().Rebind(GetParam().Features);
  }
  void TearDown() override {
    EndBlend();
    // The bindings are shared by the whole program, so tests that run later need the processor's
    // own choice back.
    BlendBindingList().RebindProcessorSpecific();
  }
  bool Simd() const { return GetParam().Simd; }
};

TEST_P(BlendForms, BlendPixelExamples) {
  const TPixel32 white100 = Argb(0x64FFFFFF), white = Argb(0xFFFFFFFF), black = Argb(0xFF000000);
  if (Simd()) {
    // No shortcuts: the colour rounds up to 255, alpha follows the same formula.
    EXPECT_EQ(BlendPixel(white100, white).ARGB, 0xC3FFFFFFu);
    EXPECT_EQ(BlendPixel(black, white).ARGB, 0xFF010101u);
    EXPECT_EQ(BlendPixel(Argb(0x00123456), Argb(0x80ABCDEF)).ARGB, 0x80ABCDEFu);
  } else {
    EXPECT_EQ(BlendPixel(white100, white).ARGB, 0xFFFEFEFEu);
    EXPECT_EQ(BlendPixel(black, white).ARGB, 0xFF000000u);
    // The portable form forces alpha to 255 even when the upper pixel is transparent, while the
    // vector forms keep 0x80.
    EXPECT_EQ(BlendPixel(Argb(0x00123456), Argb(0x80ABCDEF)).ARGB, 0xFFABCDEFu);
  }
  TPixel32 target = white;
  // In place, an opaque pixel is stored as it is, so the result is pure black in every form,
  // unlike the 0xFF010101 that BlendPixel gives in the vector forms.
  BlendPixelInPlace(black, &target);
  EXPECT_EQ(target.ARGB, 0xFF000000u);
  target = Argb(0x40ABCDEF);
  BlendPixelInPlace(Argb(0x00FFFFFF), &target);
  EXPECT_EQ(target.ARGB, 0x40ABCDEFu);
}

TEST_P(BlendForms, CombinePixelEndpoints) {
  const TPixel32 x = Argb(0x80FF4010), y = Argb(0x20001122);
  EXPECT_EQ(CombinePixel(x, y, 0), y);
  if (Simd())
    EXPECT_EQ(CombinePixel(x, y, 255), PerChannel(x, y, Lane, 255, false));
  else
    EXPECT_EQ(CombinePixel(x, y, 255), x);
  TPixel32 target = y;
  CombinePixelInPlace(x, &target, 0);
  EXPECT_EQ(target, y);
  // The in-place routine treats 255 as a plain copy in every form, which CombinePixel above does
  // not.
  CombinePixelInPlace(x, &target, 255);
  EXPECT_EQ(target, x);
}

TEST_P(BlendForms, PixelRoutinesMatchReference) {
  std::mt19937 rng(7);
  const auto tops = RandomPixels(rng, 2000), bottoms = RandomPixels(rng, 2000);
  for (std::size_t i = 0; i < tops.size(); ++i) {
    const TPixel32 f = tops[i], b = bottoms[i];
    const int w = static_cast<int>(rng() % 256);
    // BlendPixel differs from the in-place routine at the ends. The vector forms run the formula
    // for alpha 0 and 255 as well, and the portable one returns a bottom pixel made opaque when
    // the top is transparent.
    TPixel32 blend = Simd() ? PerChannel(f, b, Lane, f.A, false)
                            : (f.A == 255 ? f
                               : f.A == 0 ? TPixel32(b.ARGB | 0xFF000000u)
                                          : BlendInPlaceRef(f, b, false));
    ASSERT_EQ(BlendPixel(f, b), blend) << i;
    TPixel32 inPlace = b;
    BlendPixelInPlace(f, &inPlace);
    ASSERT_EQ(inPlace, BlendInPlaceRef(f, b, Simd())) << i;
    ASSERT_EQ(CombinePixel(f, b, w), CombineRef(f, b, w, Simd())) << i << " w " << w;
    TPixel32 combined = b;
    CombinePixelInPlace(f, &combined, w);
    // Weights 0 and 255 are shortcuts here whatever the form, so CombineRef applies only to those
    // in between.
    ASSERT_EQ(combined, w == 0 ? b : w == 255 ? f : CombineRef(f, b, w, Simd())) << i;
  }
}

TEST_P(BlendForms, RowRoutinesMatchPixelRoutines) {
  std::mt19937 rng(11);
  // Odd lengths exercise the tails of the vector loops.
  for (int count : {0, 1, 2, 3, 5, 8, 17, 64}) {
    // The extra element is a guard that must keep its value. It also gives the empty row a valid
    // pointer.
    const auto src = RandomPixels(rng, static_cast<std::size_t>(count) + 1);
    const auto dst = RandomPixels(rng, static_cast<std::size_t>(count) + 1);
    for (int w : {0, 1, 77, 128, 254, 255}) {
      auto combined = dst;
      CombineRow(src.data(), combined.data(), count, w);
      for (int i = 0; i < count; ++i) {
        TPixel32 expected = dst[i];
        CombinePixelInPlace(src[i], &expected, w);
        ASSERT_EQ(combined[i], expected) << count << " " << w << " " << i;
      }
      EXPECT_EQ(combined[count], dst[count]) << "wrote past the row";
    }
    auto blended = dst;
    BlendRow(src.data(), blended.data(), count);
    auto merged = dst;
    MergeRow(src.data(), merged.data(), static_cast<unsigned>(count));
    for (int i = 0; i < count; ++i) {
      ASSERT_EQ(blended[i], BlendInPlaceRef(src[i], dst[i], Simd())) << count << " " << i;
      // MergePixel serves as its own reference here; its values are checked in a separate test.
      ASSERT_EQ(merged[i], MergePixel(src[i], dst[i]));
    }
    EXPECT_EQ(blended[count], dst[count]);
    EXPECT_EQ(merged[count], dst[count]);
  }
}

TEST_P(BlendForms, RunsAndRowsWithNothingToDo) {
  std::vector<TPixel32> src(4, Argb(0x80FFFFFF)), dst(4, Argb(0x11223344));
  const auto before = dst;
  // A negative count must behave like zero. MergeRow takes an unsigned count, so it is tried with
  // zero alone below.
  for (int count : {0, -3}) {
    BlendRow(src.data(), dst.data(), count);
    CombineRow(src.data(), dst.data(), count, 100);
    BlendColorRun(Argb(0xFF0000FF), dst.data(), count);
    CombineColorRun(Argb(0xFF0000FF), dst.data(), count, 100);
  }
  MergeRow(src.data(), dst.data(), 0);
  // From here the count is valid but the weight or the colour's alpha is zero, so the row must
  // still stay as it was.
  CombineRow(src.data(), dst.data(), 4, 0);
  BlendColorRun(Argb(0x000000FF), dst.data(), 4);
  EXPECT_EQ(dst, before);
  CombineRow(src.data(), dst.data(), 4, 255);
  // Full weight copies the source with its alpha of 0x80, without blending.
  EXPECT_EQ(dst, src);
}

TEST_P(BlendForms, ColorRuns) {
  std::vector<TPixel32> dst(3, Argb(0x40102030));
  BlendColorRun(Argb(0xFF0000FF), dst.data(), 3);
  EXPECT_EQ(dst, std::vector<TPixel32>(3, Argb(0xFF0000FF)));
  dst.assign(3, Argb(0x40102030));
  BlendColorRun(Argb(0x80FF8000), dst.data(), 3);
  // Portable arithmetic in every form: the run routine has one form.
  EXPECT_EQ(dst[2], PerChannel(Argb(0x80FF8000), Argb(0x40102030), PortableMix, 128, true));
  dst.assign(3, Argb(0x40102030));
  CombineColorRun(Argb(0x80FF8000), dst.data(), 3, 90);
  TPixel32 expected = Argb(0x40102030);
  // The expected value comes from the pixel routine of the form now bound, so the run has to
  // follow that form's rounding.
  CombinePixelInPlace(Argb(0x80FF8000), &expected, 90);
  EXPECT_EQ(dst, std::vector<TPixel32>(3, expected));
}

TEST_P(BlendForms, MergePixel) {
  // Alpha is the union of two halves: 128 + 128 - 128 * 128 / 255 = 191.7, stored as 191 (0xBF).
  // Red outweighs blue about two to one, because the lower pixel shows only through what the upper
  // leaves open.
  EXPECT_EQ(MergePixel(Argb(0x80FF0000), Argb(0x800000FF)).ARGB, 0xBFAA0056u);
  EXPECT_EQ(MergePixel(Argb(0x00FF0000), Argb(0x000000FF)).ARGB, 0x000000FFu);  // F transparent wins first
  EXPECT_EQ(MergePixel(Argb(0x10FF0000), Argb(0x000000FF)).ARGB, 0x10FF0000u);
  EXPECT_EQ(MergePixel(Argb(0xFF123456), Argb(0x80000000)).ARGB, 0xFF123456u);
  // Over an opaque pixel the merge is a blend, so its result depends on the bound form and is
  // compared with BlendPixel instead of a constant.
  EXPECT_EQ(MergePixel(Argb(0x80FF0000), Argb(0xFF0000FF)), BlendPixel(Argb(0x80FF0000), Argb(0xFF0000FF)));
  TPixel32 target = Argb(0x800000FF);
  MergePixelInPlace(Argb(0x80FF0000), &target);
  EXPECT_EQ(target.ARGB, 0xBFAA0056u);
  // No channel exceeds 255 anywhere in the translucent-over-translucent range.
  for (int fa = 1; fa < 255; fa += 3)
    for (int ba = 1; ba < 255; ba += 5) {
      TPixel32 m = MergePixel(TPixel32::FromARGB(static_cast<std::uint8_t>(fa), 255, 255, 0),
                              TPixel32::FromARGB(static_cast<std::uint8_t>(ba), 255, 0, 255));
      // Both inputs have red at 255, so the result should be 255 less rounding. A sum beyond 255
      // would wrap to a small byte and fail here.
      ASSERT_GE(m.R, 254) << fa << " " << ba;
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, BlendForms, ::testing::ValuesIn(kForms),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Blend, FormsAreBoundToTheirFeatureSets) {
  TFunctionBinding* binding = BlendBindingList().GetBindingByPointer(&BlendRow);
  ASSERT_NE(binding, nullptr);
  // The last qualifying candidate wins, so the order checked below matters: portable first, SSE2
  // last.
  ASSERT_EQ(binding->FunctionCount(), 3);
  EXPECT_TRUE(binding->Candidates(0).RequiredFeatures.IsEmpty());
  EXPECT_EQ(binding->Candidates(1).RequiredFeatures, TProcessorFeatures({pfMMX}));
  EXPECT_EQ(binding->Candidates(2).RequiredFeatures, TProcessorFeatures({pfSSE2}));
  // This count has to change whenever a routine is added to or removed from the list.
  EXPECT_EQ(BlendBindingList().BindingCount(), 12);
  BlendBindingList().Rebind({});
  // BlendRow is a variable holding the bound routine, so this compares its present value with the
  // candidate.
  EXPECT_EQ(reinterpret_cast<TBindingProc>(BlendRow), binding->Candidates(0).Proc);
  if (TProcessorFeatures({pfMMX, pfSSE2}).IsSubsetOf(ProcessorFeatures())) {
    BlendBindingList().Rebind({pfMMX, pfSSE2});
    EXPECT_EQ(reinterpret_cast<TBindingProc>(BlendRow), binding->Candidates(2).Proc);
  }
  BlendBindingList().RebindProcessorSpecific();
  // Portable-only routines have their one candidate.
  EXPECT_EQ(BlendBindingList().GetBindingByPointer(&MergeRow)->FunctionCount(), 1);
}

TEST(Blend, Tables) {
  ASSERT_NE(AlphaTable, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(AlphaTable) % 16, 0u);
  EXPECT_EQ(BiasEntry, AlphaTable + 4 * 255);
  // An entry is four elements, and i * 65537 puts i into both 16-bit halves: 255 gives 0x00FF00FF.
  // The entry for 255 doubles as the bias, the same + 255 that Lane adds.
  for (std::uint32_t i : {0u, 1u, 128u, 255u})
    for (int j = 0; j < 4; ++j) EXPECT_EQ(AlphaTable[4 * i + j], i * 65537u);
}

TEST(Blend, ColorToPixel32) {
  // A TColor keeps red in its lowest byte and a pixel keeps it in the third, so the conversion
  // swaps red and blue.
  EXPECT_EQ(ColorToPixel32(255).ARGB, 0xFFFF0000u);
  EXPECT_EQ(ColorToPixel32(0x7F332211).ARGB, 0xFF112233u);  // top byte dropped
  SetSysColorFunc([](int Index) -> TColor { return Index == 15 ? 0x00F0E0D0 : 0; });
  // The high bit marks a system colour. The rest, 15, is the index passed to the function.
  EXPECT_EQ(ColorToPixel32(static_cast<TColor>(0x8000000F)).ARGB, 0xFFD0E0F0u);
  // Remove the function again, or later conversions in this program would still get these colours.
  SetSysColorFunc(nullptr);
}

}  // namespace
}  // namespace kiv
