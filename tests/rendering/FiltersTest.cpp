// The stack blur and the saturation filter against worked values, and the
// shadow's properties, messages and notifications.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "rendering/Kiv_GuiByteMap.h"
#include "rendering/Kiv_GuiFilters.h"
#include "rendering/Kiv_GuiPixelMap.h"
#include "rendering/Kiv_GuiShadow.h"

namespace kiv {
namespace {

// Reads Width * Height bytes in one run, so it relies on the rows lying back to back with no
// padding between them.
std::vector<int> Bytes(const TGuiCustomByteMap& Map) {
  return std::vector<int>(Map.DataPointer(), Map.DataPointer() + Map.Width() * Map.Height());
}

// Sizes the map first, because DataPointer must already cover the new size when the loop writes.
// The list may hold at most Width * Height values, as the loop is bounded by the list and not by
// the map.
void Fill(TGuiByteMapMemory& Map, int Width, int Height, const std::vector<int>& Bytes) {
  Map.SetSize(Width, Height);
  for (std::size_t i = 0; i < Bytes.size(); ++i) Map.DataPointer()[i] = static_cast<std::uint8_t>(Bytes[i]);
}

// Both lists hold width * height values in row order.
struct BlurCase {
  float radius;
  int width, height;
  std::vector<int> input, expected;
};

TEST(StackBlur, WorkedExamples) {
  // Radius 1 weighs the pixels 1 2 1 over 4, so a lone 255 gives 255 / 4 = 63 beside it and 510 /
  // 4 = 127 in place, both rounded down. At the right edge the repeated pixel adds its share: (2 *
  // 255 + 255) / 4 = 191. Radius 2 weighs 1 2 3 2 1 over 9, giving 28, 56 and 85. In the 5 x 5
  // case the row results 63 and 127 are weighed again down the columns: 63 / 4 = 15, 127 / 4 = 31,
  // 254 / 4 = 63.
  const BlurCase cases[] = {
      {1, 3, 1, {0, 255, 0}, {63, 127, 63}},
      {1, 5, 1, {0, 0, 0, 0, 255}, {0, 0, 0, 63, 191}},  // the edge pixel repeats
      {2, 7, 1, {0, 0, 0, 255, 0, 0, 0}, {0, 28, 56, 85, 56, 28, 0}},
      {1, 1, 3, {0, 255, 0}, {63, 127, 63}},  // columns alike
      {1,
       5,
       5,
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {0, 0, 0, 0, 0, 0, 15, 31, 15, 0, 0, 31, 63, 31, 0, 0, 15, 31, 15, 0, 0, 0, 0, 0, 0}},
      {0.5f, 3, 1, {0, 255, 0}, {0, 255, 0}},  // kernel 0: nothing happens
      {40, 3, 1, {0, 255, 0}, {6, 6, 6}},      // far wider than the line: divided, not looked up
  };
  for (const BlurCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "radius " << c.radius << ", " << c.width << " x " << c.height);
    TGuiByteMapMemory map;
    Fill(map, c.width, c.height, c.input);
    TGuiStackBlurFilter blur;
    blur.SetRadius(c.radius);
    // The filter works in place, so the same map is input and result.
    blur.Filter(map);
    EXPECT_EQ(Bytes(map), c.expected);
  }
}

TEST(StackBlur, KernelSizeRoundsToEven) {
  TGuiStackBlurFilter blur;
  EXPECT_EQ(blur.KernelSize(), 1);
  // Halves go to the even neighbour: 0.5 to 0, but 1.5 and 2.5 both to 2. 3.49 simply goes to the
  // nearest whole number, and 1e30, which no int could hold, is capped at 2048.
  const std::pair<float, int> cases[] = {{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {3.49f, 3}, {1e30f, 2048}};
  for (auto [radius, kernel] : cases) {
    blur.SetRadius(radius);
    EXPECT_EQ(blur.KernelSize(), kernel) << radius;
  }
}

TEST(StackBlur, UniformMapsStayAndLargeKernelsAgreeWithSmall) {
  TGuiByteMapMemory map;
  map.SetSize(13, 7);
  map.Clear(77);
  TGuiStackBlurFilter blur;
  // The weights add up to the divisor, so a uniform 77 must come back as exactly 77, even where
  // the window reaches far past the 13 x 7 map. Since no pass may change the map, the same one
  // serves for every radius.
  for (float radius : {1.0f, 4.0f, 16.0f, 100.0f}) {
    blur.SetRadius(radius);
    blur.Filter(map);
    EXPECT_EQ(Bytes(map), std::vector<int>(13 * 7, 77)) << radius;
  }
  // Kernel 32 divides through the table, kernel 33 directly: a ramp shows
  // both give the same floor.
  std::vector<int> ramp(200);
  for (int i = 0; i < 200; ++i) ramp[static_cast<std::size_t>(i)] = i;
  TGuiByteMapMemory a, b;
  Fill(a, 200, 1, ramp);
  Fill(b, 200, 1, ramp);
  blur.SetRadius(32);
  blur.Filter(a);
  // With kernel 32 the window around 100 spans 68 to 132, well inside the ramp. The symmetric
  // weights cancel the slope, so the exact mean is 100 and a quotient only slightly too low would
  // show as 99.
  EXPECT_EQ(a.DataPointer()[100], 100);
  blur.SetRadius(33);
  blur.Filter(b);
  EXPECT_EQ(b.DataPointer()[100], 100);
}

TEST(StackBlur, RefusesRadiiNotAboveZeroAndEmptyMaps) {
  TGuiStackBlurFilter blur;
  // NaN needs its own case because every ordered comparison with it is false: a test for "radius
  // <= 0" would let it through.
  for (float radius : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    try {
      blur.SetRadius(radius);
      ADD_FAILURE() << radius;
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "Radius must be larger than zero!");
    }
    // The refusal must come before the value is stored, so the default of 1 survives each attempt.
    EXPECT_EQ(blur.Radius(), 1.0f);
  }
  TGuiByteMapMemory empty;
  empty.SetSize(0, 5);
  blur.Filter(empty);  // nothing to read
  TGuiPixelMapMemory pixels;
  pixels.SetSize(2, 2);
  pixels.Clear(TPixel32(0x80FF00FF));
  blur.Filter(pixels);  // colour images are left alone
  EXPECT_EQ(pixels.DataPointer()[0].ARGB, 0x80FF00FFu);
}

TEST(Saturation, TableValues) {
  struct Case {
    float value;
    std::vector<std::pair<int, int>> mapping;
  };
  // The curves hold 0 and 255 in place; positive values lift the middle and negative ones lower
  // it. Values 1 and -1 work against each other: 1 takes 64 to 128, and -1 takes 128 back to 64.
  const Case cases[] = {
      {0, {{0, 0}, {1, 1}, {128, 128}, {255, 255}}},
      {1, {{0, 0}, {1, 3}, {64, 128}, {128, 192}, {200, 234}, {255, 255}}},
      {2, {{128, 213}}},
      {0.5f, {{128, 170}}},
      {-1, {{64, 26}, {128, 64}, {200, 140}, {255, 255}}},
      {std::numeric_limits<float>::infinity(), {{0, 0}, {100, 100}, {255, 255}}},  // no curve: identity
  };
  for (const Case& c : cases) {
    TGuiSaturationFilter filter;
    filter.SetValue(c.value);
    for (auto [in, out] : c.mapping)
      EXPECT_EQ(filter.LookUpTable()[static_cast<std::size_t>(in)], out) << c.value << ": " << in;
  }
}

TEST(Saturation, FiltersEveryByteOfBothMapKinds) {
  TGuiSaturationFilter filter;
  filter.SetValue(1);
  TGuiByteMapMemory bytes;
  Fill(bytes, 2, 2, {0, 64, 128, 200});
  filter.Filter(bytes);
  EXPECT_EQ(Bytes(bytes), (std::vector<int>{0, 128, 192, 234}));
  TGuiPixelMapMemory pixels;
  pixels.SetSize(1, 1);
  pixels.Clear(TPixel32(0x40C88000));  // A 64, R 200, G 128, B 0
  filter.Filter(pixels);
  // All four channels go through the table, alpha included: 64 becomes 128 (0x80), 200 becomes 234
  // (0xEA), 128 becomes 192 (0xC0) and 0 stays.
  EXPECT_EQ(pixels.DataPointer()[0].ARGB, 0x80EAC000u);
}

// ---------------------------------------------------------------------------

TEST(Shadow, DefaultsSettersAndNotifications) {
  TGuiShadow shadow;
  EXPECT_EQ(shadow.Blur(), 0.0f);
  EXPECT_EQ(shadow.Color(), 0);
  EXPECT_EQ(shadow.Offset(), (TPoint{1, 1}));
  EXPECT_EQ(shadow.Opacity(), 255);
  EXPECT_EQ(shadow.Saturation(), 0.0f);
  EXPECT_FALSE(shadow.Visible());

  int changes = 0;
  shadow.OnChange = [&](TGuiShadow& Sender) {
    EXPECT_EQ(&Sender, &shadow);
    ++changes;
  };
  // Each setter gets the value the shadow already has, so these calls cover the comparison that
  // must come before any notification.
  shadow.SetBlur(0);
  shadow.SetColor(0);
  shadow.SetOffset({1, 1});
  shadow.SetOffsetX(1);
  shadow.SetOpacity(255);
  shadow.SetSaturation(0);
  shadow.SetVisible(false);
  EXPECT_EQ(changes, 0);  // nothing differed
  shadow.SetBlur(3);
  shadow.SetColor(0xFFFFFF);
  shadow.SetOffsetX(0);
  shadow.SetOffsetY(2);
  shadow.SetOffset({4, 5});  // both at once: one notification
  shadow.SetOpacity(128);
  shadow.SetSaturation(2);
  shadow.SetVisible(true);
  // Each of the eight calls above changes something; SetOffset counts once although both
  // coordinates differ.
  EXPECT_EQ(changes, 8);
  EXPECT_EQ(shadow.Offset(), (TPoint{4, 5}));
}

TEST(Shadow, RefusesNegativeAndNaNBlur) {
  TGuiShadow shadow;
  shadow.SetBlur(1.5f);
  // Unlike the radius of the blur filter, a blur of 0 is accepted, so the smallest refused values
  // lie just below it.
  for (float blur : {-0.1f, std::numeric_limits<float>::quiet_NaN()}) {
    try {
      shadow.SetBlur(blur);
      ADD_FAILURE() << blur;
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "Must be positive!");
    }
    EXPECT_EQ(shadow.Blur(), 1.5f);
  }
}

TEST(Shadow, AssignCopiesSettingsAndKeepsTheOwnHandler) {
  TGuiShadow source, dest;
  int sourceChanges = 0, destChanges = 0;
  source.OnChange = [&](TGuiShadow&) { ++sourceChanges; };
  source.SetBlur(3);
  source.SetColor(0x123456);
  source.SetOffset({0, 2});
  source.SetOpacity(9);
  source.SetSaturation(-1);
  source.SetVisible(true);
  // The setters above have already counted on the source, so the count starts afresh before
  // Assign.
  sourceChanges = 0;
  // The handler is attached before Assign, so that both a stray notification and a replaced
  // handler would show in the counts.
  dest.OnChange = [&](TGuiShadow&) { ++destChanges; };
  dest.Assign(source);
  EXPECT_EQ(destChanges + sourceChanges, 0);  // no notification either side
  EXPECT_EQ(dest.Blur(), 3.0f);
  EXPECT_EQ(dest.Color(), 0x123456);
  EXPECT_EQ(dest.Offset(), (TPoint{0, 2}));
  EXPECT_EQ(dest.Opacity(), 9);
  EXPECT_EQ(dest.Saturation(), -1.0f);
  EXPECT_TRUE(dest.Visible());
  dest.SetBlur(1);  // still heard by its own listener, not the source's
  EXPECT_EQ(destChanges, 1);
  EXPECT_EQ(sourceChanges, 0);
}

}  // namespace
}  // namespace kiv
