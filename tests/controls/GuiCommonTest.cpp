/*
 * Checks the two bitmap resampling routines, which work in place: the small picture sits in the
 * top left corner of the same bitmap that holds the large one. Downsampling is compared with a
 * slow reference that works on a separate copy, upsampling with the corner saved beforehand.
 * Rejected factors and empty bitmaps are covered at the end.
 */
#include "controls/Kiv_GuiCommon.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace kiv {
namespace {

// A fixed seed gives the same pixels on every run, so a failure can be repeated.
void FillRandom(TBitmap& Bitmap, int Width, int Height, unsigned Seed) {
  std::mt19937 random(Seed);
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) Bitmap.ScanLine32(y)[x].ARGB = static_cast<std::uint32_t>(random());
}

// Copies row by row because the bitmap may be wider than the part wanted; the result is packed,
// Width pixels per row.
std::vector<TPixel32> Corner(TBitmap& Bitmap, int Width, int Height) {
  std::vector<TPixel32> pixels;
  for (int y = 0; y < Height; ++y) pixels.insert(pixels.end(), Bitmap.ScanLine32(y), Bitmap.ScanLine32(y) + Width);
  return pixels;
}

// One reduction by N, channel by channel, from a separate copy.
std::vector<TPixel32> Reduced(const std::vector<TPixel32>& Pixels, int Width, int Height, int N) {
  std::vector<TPixel32> result;
  for (int r = 0; r < Height / N; ++r)
    for (int i = 0; i < Width / N; ++i) {
      TPixel32 p;
      for (int channel = 0; channel < 4; ++channel) {
        int sum = 0;
        for (int k = 0; k < N; ++k)
          for (int j = 0; j < N; ++j) sum += Pixels[(N * r + k) * Width + N * i + j].Bytes[channel];
        // Integer division drops the fraction: a 2x2 block of 1, 2, 2, 2 sums to 7 and gives 1.
        p.Bytes[channel] = static_cast<std::uint8_t>(sum / (N * N));
      }
      result.push_back(p);
    }
  return result;
}

TEST(GuiCommon, DownsampleAveragesEveryBlockPerChannel) {
  // Factor 8 is expected as 4 then 2, and 16 as 4 then 4. Each stage drops its own fractions, so a
  // single average over the whole block could give another value.
  const struct {
    int Factor;
    std::vector<int> Steps;
  } cases[] = {{2, {2}}, {3, {3}}, {4, {4}}, {8, {4, 2}}, {16, {4, 4}}};
  for (const auto& c : cases) {
    const int width = 3 * c.Factor + 1, height = 2 * c.Factor + 2;  // not multiples: the rest is ignored
    TBitmap bitmap(width, height);
    FillRandom(bitmap, width, height, c.Factor);
    std::vector<TPixel32> expected = Corner(bitmap, width, height);
    int w = width, h = height;
    // For factor 8 the size goes from 25x18 to 6x4 and then to 3x2, the same as dividing by 8 at
    // once.
    for (int n : c.Steps) {
      expected = Reduced(expected, w, h, n);
      w /= n;
      h /= n;
    }
    DownsampleBitmap(bitmap, c.Factor);
    const std::vector<TPixel32> actual = Corner(bitmap, width / c.Factor, height / c.Factor);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
      ASSERT_EQ(actual[i].ARGB, expected[i].ARGB) << "factor " << c.Factor << " pixel " << i;
  }
}

TEST(GuiCommon, UpsampleSpreadsTheCornerAndDownsampleGivesItBack) {
  for (int factor : {2, 3, 4, 8, 16}) {
    const int width = 5 * factor, height = 3 * factor;
    TBitmap bitmap(width, height);
    FillRandom(bitmap, width / factor, height / factor, factor);
    const std::vector<TPixel32> corner = Corner(bitmap, width / factor, height / factor);
    UpsampleBitmap(bitmap, factor);
    // With factor 4, column 7 must hold corner column 7 / 4 = 1.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        ASSERT_EQ(bitmap.ScanLine32(y)[x].ARGB, corner[(y / factor) * (width / factor) + x / factor].ARGB)
            << "factor " << factor << " at " << x << ", " << y;
    // Every block now holds one value, so the averages are exact and the corner returns without
    // rounding loss.
    DownsampleBitmap(bitmap, factor);
    EXPECT_EQ(Corner(bitmap, width / factor, height / factor), corner) << "factor " << factor;
  }
}

TEST(GuiCommon, FactorsOutsideTheTableAreNotSupported) {
  TBitmap bitmap(12, 12);
  for (int factor : {0, 1, 5, 6, 32, -2}) {
    // Both routines must refuse the factor with the same message.
    for (auto* sampling : {&UpsampleBitmap, &DownsampleBitmap}) {
      try {
        sampling(bitmap, factor);
        ADD_FAILURE() << "factor " << factor;
      } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "not yet supported");
      }
    }
  }
  // A bitmap without pixels is accepted with a supported factor; the test passes if neither call
  // throws.
  TBitmap empty;
  UpsampleBitmap(empty, 4);
  DownsampleBitmap(empty, 4);
}

}  // namespace
}  // namespace kiv
