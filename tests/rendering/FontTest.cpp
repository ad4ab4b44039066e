// The font renderers against a text service of box glyphs: buffer sizes,
// where the masks land, the shadow path, the reductions, notifications and
// bad input.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "FakeTextService.h"
#include "rendering/Kiv_GuiFont.h"
#include "rendering/Kiv_GuiPixelMap.h"

namespace kiv {
namespace {

using test::TFakeTextService;

// Reads what the renderers keep to themselves.
class TOversampledProbe : public TGuiOversampledGDIFont {
 public:
  float BlurRadius() const { return FBlurFilter.Radius(); }
  float SaturationValue() const { return FSaturation.Value(); }
};

// A TColor keeps red in its lowest byte, the reverse of the ARGB value in a pixel: 0x0000FF here
// ends up as 0xFFFF0000 there.
constexpr TColor kRed = 0x0000FF;
constexpr TColor kGreen = 0x00FF00;

// The service member is installed for each test and removed after it, so a test that needs no
// service at all must not use this fixture. Fonts are locals of the test bodies and are gone
// before the service is.
class FontTest : public testing::Test {
 protected:
  FontTest() { map.SetSize(64, 64); }
  // Works only because a newly sized map is all zero: any channel that is set then means something
  // was drawn.
  bool Touched(int X, int Y) const { return map.PixelPointer(X, Y)->ARGB != 0; }
  TPixel32 At(int X, int Y) const { return *map.PixelPointer(X, Y); }

  TFakeTextService service;
  TGuiPixelMapMemory map;
};

TEST_F(FontTest, SimpleFontSizesItsBufferToTheNextMultipleOf4) {
  TGuiSimpleGDIFont font;
  font.Font().SetHeight(-12);
  font.Font().SetColor(kRed);
  EXPECT_EQ(font.TextExtend("J"), (TSize{10, 13}));
  font.TextOut("J", map, 3, 2);
  EXPECT_EQ(font.Buffer().Width(), 12);
  EXPECT_EQ(font.Buffer().Height(), 16);
  EXPECT_EQ(At(3, 2).R, 255);
  // The text covers 10 x 13 pixels from (3, 2), so (12, 14) is its last pixel, and column 13 and
  // row 15 are the first ones outside. The alpha is (255 * 255) >> 8 = 254.
  EXPECT_EQ(At(12, 14).A, 254);  // full coverage of an opaque colour
  EXPECT_FALSE(Touched(13, 2));
  EXPECT_FALSE(Touched(3, 15));
  // Now both sides are multiples of 4 already, yet they still grow, 8 to 12 and 12 to 16: the
  // rounding goes to the next multiple above, not to the nearest one that fits.
  font.Font().SetHeight(-11);
  font.TextOut("H", map, 0, 0);  // 8 x 12 needs the same buffer
  EXPECT_EQ(font.Buffer().Width(), 12);
  EXPECT_EQ(font.Buffer().Height(), 16);
}

TEST_F(FontTest, OversampledFontDrawsTheReducedMask) {
  TGuiOversampledGDIFont font;
  font.Font().SetHeight(-15);  // 11 points, 22 at 2x: height -29
  font.Font().SetColor(kRed);
  font.SetFontOversampling(TFontOversampling::fo2x);
  EXPECT_EQ(font.ScaledFont().Height(), -29);
  EXPECT_EQ(font.TextExtend("ZO"), (TSize{20, 15}));  // 41 x 30 halved, truncated
  font.TextOut("ZO", map, 1, 1);
  EXPECT_EQ(font.Buffer().Width(), 44);
  EXPECT_EQ(font.Buffer().Height(), 32);
  // The mask is 41 x 30 in the buffer. Reduced columns 0 to 19 each take two covered columns,
  // column 20 takes the covered column 40 and the empty 41, and row 15 would take the empty rows
  // 30 and 31.
  EXPECT_EQ(At(1 + 19, 1 + 14).A, 254);
  EXPECT_LT(At(1 + 20, 1).A, 254);  // half covered
  EXPECT_GT(At(1 + 20, 1).A, 0);
  EXPECT_FALSE(Touched(1 + 21, 1));
  EXPECT_FALSE(Touched(1, 1 + 15));
}

TEST_F(FontTest, WithoutOversamplingBothFontsDrawAlike) {
  TGuiSimpleGDIFont simple;
  TGuiOversampledGDIFont oversampled;
  // The casts give the list one element type, which the two different pointer types would not.
  for (TGuiCustomGDIFont* font :
       {static_cast<TGuiCustomGDIFont*>(&simple), static_cast<TGuiCustomGDIFont*>(&oversampled)}) {
    font->Font().SetHeight(-12);
    font->Font().SetColor(kGreen);
  }
  TGuiPixelMapMemory other;
  other.SetSize(64, 64);
  simple.TextOut("JOE", map, 5, 7);
  oversampled.TextOut("JOE", other, 5, 7);
  // Both maps start all zero, so comparing every byte also proves that neither font draws outside
  // the text.
  EXPECT_EQ(0, std::memcmp(map.DataPointer(), other.DataPointer(), 64 * 64 * 4));
}

TEST_F(FontTest, OversampledShadowMarginsBlurAndOffset) {
  TOversampledProbe font;
  font.Font().SetHeight(-9);  // 7 points, 28 at 4x: height -37
  font.Font().SetColor(kRed);
  font.SetFontOversampling(TFontOversampling::fo4x);
  font.Shadow().SetBlur(2);
  font.Shadow().SetColor(kGreen);
  // The reduced text is about 26 / 4 = 6.5 pixels wide, so an offset of 20 holds the shadow clear
  // of it and each can be probed alone.
  font.Shadow().SetOffset({20, 0});
  font.Shadow().SetVisible(true);
  const int x = 10, y = 10;
  font.TextOut("Z", map, x, y);  // 26 x 38 with a margin of 8 on each side
  // The sides are 26 + 2 * 8 = 42 and 38 + 2 * 8 = 54 before they are rounded up. The blur of 2 is
  // scaled by the factor 4 too, which gives the radius 8 below.
  EXPECT_EQ(font.Buffer().Width(), 44);
  EXPECT_EQ(font.Buffer().Height(), 56);
  EXPECT_EQ(font.BlurRadius(), 8.0f);
  EXPECT_EQ(At(x, y).R, 255);  // the text starts at (x, y)
  EXPECT_FALSE(Touched(x - 3, y + 5));
  // The margin of 8 buffer pixels is 2 pixels in the map, so the shadow's rectangle begins at x +
  // 20 - 2 = x + 18.
  EXPECT_GT(At(x + 18, y + 5).G, 0);     // the blurred shadow reaches its rectangle's edge...
  EXPECT_FALSE(Touched(x + 17, y + 5));  // ...and stops there
  EXPECT_EQ(At(x + 21, y + 5).R, 0);
}

TEST_F(FontTest, SimpleShadowMargin) {
  TGuiSimpleGDIFont font;
  font.Font().SetHeight(-12);
  font.Shadow().SetVisible(true);
  // This draw stays in the corner near (0, 0), so it cannot disturb the probes around (20, 20)
  // further down.
  font.TextOut("J", &map, 0, 0);  // blur 0: no margin, no blur
  EXPECT_EQ(font.Buffer().Width(), 12);
  EXPECT_EQ(font.Buffer().Height(), 16);
  font.Shadow().SetBlur(1);  // margin Round(1.5) = 2
  // Without an offset the shadow lies right under the text, and only what the blur spreads past
  // the glyph can be seen.
  font.Shadow().SetOffset({0, 0});
  font.Font().SetColor(kRed);
  font.Shadow().SetColor(kGreen);
  font.TextOut("J", map, 20, 20);
  // The margin is added on both sides: 10 + 4 = 14 rounds up to 16, and 13 + 4 = 17 to 20.
  EXPECT_EQ(font.Buffer().Width(), 16);
  EXPECT_EQ(font.Buffer().Height(), 20);
  EXPECT_GT(At(19, 25).G, 0);    // shadow spreads one pixel left of the text
  EXPECT_GT(At(20, 25).R, 250);  // text on top
  EXPECT_FALSE(Touched(17, 25));
}

TEST_F(FontTest, ShadowFollowsIntoColourAndSaturationValue) {
  TOversampledProbe font;
  EXPECT_EQ(font.ShadowColor().ARGB, 0xFF000000u);
  font.Shadow().SetColor(kRed);
  font.Shadow().SetOpacity(128);
  EXPECT_EQ(font.ShadowColor().ARGB, 0x80FF0000u);
  // The filter value is 2 to the power of a whole number made from the saturation: 2.5 still gives
  // 2^2. The exponent is held between -126 and 127, the range of normal floats, so that extreme
  // settings give neither infinity nor zero.
  const std::pair<float, float> cases[] = {
      {1, 2.0f}, {-1, 0.5f}, {2, 4.0f}, {2.5f, 4.0f}, {200, std::ldexp(1.0f, 127)}, {-300, std::ldexp(1.0f, -126)}};
  for (auto [saturation, value] : cases) {
    font.Shadow().SetSaturation(saturation);
    EXPECT_EQ(font.SaturationValue(), value) << saturation;
  }
  // An assigned shadow is drawn as it reads at once.
  TGuiShadow white;
  white.SetColor(0xFFFFFF);
  white.SetSaturation(3);
  // Assigning a shadow raises no notification by itself, so the font has to bring its derived
  // colour and filter value up to date here. Saturation 3 gives 2^3 = 8.
  font.SetShadow(white);
  EXPECT_EQ(font.ShadowColor().ARGB, 0xFFFFFFFFu);
  EXPECT_EQ(font.SaturationValue(), 8.0f);
  int changes = 0;
  font.OnChange = [&](TGuiCustomFont&) { ++changes; };
  font.Shadow().SetColor(0x00FF00);  // the font still hears its own shadow
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(font.ShadowColor().ARGB, 0xFF00FF00u);
}

TEST_F(FontTest, ChangesNotifyOnce) {
  TGuiOversampledGDIFont font;
  int changes = 0;
  font.OnChange = [&](TGuiCustomFont& Sender) {
    EXPECT_EQ(&Sender, &font);
    ++changes;
  };
  font.Font().SetHeight(-20);
  font.SetFontOversampling(TFontOversampling::fo3x);
  font.SetFontOversampling(TFontOversampling::fo3x);
  font.Shadow().SetBlur(2);
  TFont other;
  other.SetName("Arial");
  // The other font differs in both name and height (-11 against -20), yet this is one change. With
  // the height, the first oversampling call and the blur it makes four; the repeated oversampling
  // call adds none.
  font.SetFont(other);
  EXPECT_EQ(changes, 4);
  EXPECT_EQ(font.Font().Name(), "Arial");
  EXPECT_EQ(font.ScaledFont().Name(), "Arial");
  // Height 11 is 8.25 points, rounded to 8; three times that is 24 points, which makes a height of
  // -32.
  EXPECT_EQ(font.ScaledFont().Height(), -MulDiv(MulDiv(11, 72, 96) * 3, 96, 72));
}

TEST_F(FontTest, QualityCarriesIntoTheScaledFont) {
  TGuiOversampledGDIFont font;
  font.SetFontOversampling(TFontOversampling::fo2x);
  EXPECT_EQ(font.Font().Quality(), TFontQuality::fqDefault);
  font.SetAntialiasing(true);
  EXPECT_EQ(font.Font().Quality(), TFontQuality::fqAntialiased);
  font.SetAntialiasing(false);
  EXPECT_EQ(font.ScaledFont().Quality(), TFontQuality::fqNonAntialiased);
  // The service sees a description only when it is asked to create a font, so the text has to be
  // measured before Last can show the quality.
  font.TextExtend("A");
  EXPECT_EQ(service.Last.Quality, TGuiFontQuality::NonAntialiased);
  font.Font().SetName("DEFAULT");  // realised under the service's own name
  font.SetAntialiasing(true);
  EXPECT_EQ(font.Font().Name(), "Fake");
}

TEST_F(FontTest, ReductionsKeepTheMapSize) {
  TGuiOversampledGDIFont font;
  TGuiByteMapMemory bytes;
  bytes.SetSize(7, 3);
  for (int i = 0; i < 21; ++i) bytes.DataPointer()[i] = static_cast<std::uint8_t>(i * 10);
  font.SetFontOversampling(TFontOversampling::fo3x);
  font.DownsampleByteMap(bytes);
  // Columns 0 and 1 of row 0 take the means of the two 3 x 3 blocks.
  EXPECT_EQ(bytes.DataPointer()[0], 80);
  EXPECT_EQ(bytes.DataPointer()[1], 110);
  // The result is written over the start of the map, so every byte after the two reduced ones must
  // keep its old value.
  for (int i = 2; i < 21; ++i) EXPECT_EQ(bytes.DataPointer()[i], i * 10) << i;

  struct Case {
    TFontOversampling value;
    int factor;
  };
  const Case chains[] = {{TFontOversampling::fo6x, 6},
                         {TFontOversampling::fo8x, 8},
                         {TFontOversampling::fo12x, 12},
                         {TFontOversampling::fo16x, 16}};
  for (const Case& c : chains) {
    EXPECT_EQ(OversamplingFactor(c.value), c.factor);
    font.SetFontOversampling(c.value);
    bytes.SetSize(c.factor * 2, c.factor);
    bytes.Clear(0);
    bytes.FillRect(Rect(0, 0, c.factor, c.factor), 255);  // one reduced pixel full, one empty
    font.DownsampleByteMap(bytes);
    EXPECT_EQ(bytes.DataPointer()[0], 255) << c.factor;
    EXPECT_EQ(bytes.DataPointer()[1], 0) << c.factor;
  }
}

TEST_F(FontTest, BadInputDrawsNothingOrIsRefused) {
  TGuiOversampledGDIFont font;
  font.SetFontOversampling(TFontOversampling::fo4x);
  font.TextOut("", map, 0, 0);
  EXPECT_EQ(font.TextExtend(""), (TSize{0, 0}));
  EXPECT_EQ(font.Buffer().Width(), 8);  // untouched
  font.TextOut("Z", nullptr, 0, 0);     // the masks are made, nothing is laid
  // At 4x the default height of -11 becomes 8 * 4 = 32 points, and "Z" stays 26 wide whatever the
  // height, so the buffer is 28 wide.
  EXPECT_EQ(font.Buffer().Width(), 28);
  font.TextOut("ZZ", map, -1000, 1 << 30);  // far outside: clipped away
  TGuiPixelMapMemory empty;
  font.TextOut("ZZ", empty, 0, 0);
  for (int i = 0; i < 64 * 64; ++i) ASSERT_EQ(map.DataPointer()[i].ARGB, 0u);
  font.Shadow().SetVisible(true);
  font.Shadow().SetBlur(1e9f);
  EXPECT_THROW(font.TextOut("Z", map, 0, 0), Exception);  // refused before allocating
  // With the blur back at 0 the width alone must cause the next refusal: two advances of 2^30 come
  // to 2^31, which the fake service reports as INT_MAX.
  font.Shadow().SetBlur(0);
  EXPECT_THROW(font.TextOut("~~", map, 0, 0), Exception);
  EXPECT_EQ(font.Buffer().Width(), 56);  // as "ZZ" left it
}

TEST(FontWithoutService, MeasuresNothing) {
  // The test means nothing if a service is still installed, so it stops here in that case.
  ASSERT_EQ(GetTextService(), nullptr);
  TGuiSimpleGDIFont font;
  TGuiPixelMapMemory map;
  map.SetSize(4, 4);
  EXPECT_EQ(font.TextExtend("Value"), (TSize{0, 0}));
  font.TextOut("Value", map, 0, 0);
  EXPECT_EQ(map.DataPointer()[0].ARGB, 0u);
}

TEST(PlatformFont, SizeAndHeightConvertWithThePlatformsRounding) {
  TFont font;
  EXPECT_EQ(font.Name(), "Tahoma");
  EXPECT_EQ(font.Size(), 8);  // -11
  // The size is -height * 72 / 96, rounded to the nearest whole number with halves away from zero:
  // -9 gives 6.75 and so 7, -10 gives 7.5 and so 8. A positive height gives a negative size.
  const std::pair<int, int> heights[] = {{-9, 7}, {-13, 10}, {-10, 8}, {-12, 9}, {15, -11}};
  for (auto [height, size] : heights) {
    font.SetHeight(height);
    EXPECT_EQ(font.Size(), size) << height;
  }
  font.SetSize(28);
  EXPECT_EQ(font.Height(), -37);
  int changes = 0;
  font.OnChange = [&](TFont&) { ++changes; };
  TFont other;
  other.SetHeight(-37);
  font.Assign(other);  // all equal but the name
  other.SetName("Arial");
  other.SetStyle({TFontStyle::fsBold, TFontStyle::fsItalic});
  font.Assign(other);
  // The first Assign finds nothing different and stays silent; the second changes name and style
  // together and notifies once.
  EXPECT_EQ(changes, 1);
  const TGuiFontDescription description = font.Description();
  EXPECT_EQ(description.FaceName, "Arial");
  EXPECT_EQ(description.Weight, 700);
  EXPECT_TRUE(description.Italic);
  // Most bytes keep their value as code points, but 0x80 and 0x9F have their own characters in
  // this code page. 0x81 has none and passes through unchanged.
  EXPECT_EQ(Windows1252ToUtf16("\x80\xB5\x9F\x81"), std::u16string(u"\u20AC\u00B5\u0178\u0081"));
}

}  // namespace
}  // namespace kiv
