#include "equalizer/artwork/QuennetEqualizerArtwork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "png/Kiv_GuiPng.h"
#include "rendering/Kiv_GuiScaling.h"

namespace kiv {
namespace {

struct TDecoded {
  int Width = 0, Height = 0;
  std::uint8_t ColorType = 0, BitDepth = 0;
  std::vector<std::uint8_t> Bgra;
  const std::uint8_t* Pixel(int X, int Y) const { return &Bgra[(static_cast<std::size_t>(Y) * Width + X) * 4]; }
  int Luma(int X, int Y) const {
    const std::uint8_t* p = Pixel(X, Y);
    return (p[2] * 299 + p[1] * 587 + p[0] * 114) / 1000;
  }
};

TDecoded Decode(TResourceBytes Png) {
  TPortableNetworkGraphicPixel32 image;
  EXPECT_EQ(image.LoadFromMemory(Png.data(), Png.size()), Png.size());
  TDecoded d{image.GetWidth(), image.GetHeight(), image.GetColorType(), image.GetBitDepth(), {}};
  d.Bgra.resize(static_cast<std::size_t>(d.Width) * d.Height * 4);
  image.DrawToBuffer(d.Bgra.data());
  return d;
}

TDecoded DecodeResource(std::string_view Name) {
  RegisterQuennetEqualizerArtwork();
  auto bytes = FindResource(kQuennetEqualizerResourceType, std::string(Name));
  EXPECT_TRUE(bytes.has_value()) << Name;
  return bytes ? Decode(*bytes) : TDecoded{};
}

constexpr std::uint8_t kRgb = 2, kRgba = 6;

TEST(Artwork, ImagesHaveTheFormsSizesAndFormats) {
  struct Case {
    std::string_view Name;
    int Width, Height;
    std::uint8_t ColorType;
  } cases[] = {{"Background", 854, 357, kRgb},
               {"Reflection", 199, 135, kRgba},
               {"Glass", 170, 26, kRgba},
               {"Needle", 10, 20, kRgba}};
  for (const Case& c : cases) {
    const TDecoded d = DecodeResource(c.Name);
    EXPECT_EQ(d.Width, c.Width) << c.Name;
    EXPECT_EQ(d.Height, c.Height) << c.Name;
    EXPECT_EQ(d.ColorType, c.ColorType) << c.Name;
    EXPECT_EQ(d.BitDepth, 8) << c.Name;
  }
}

TEST(Artwork, StripsHaveTheImageListsFramesInOrder) {
  struct Case {
    std::string_view DisplayName;
    int GlyphCount, FrameWidth, FrameHeight;
    std::uint8_t ColorType;
  } cases[] = {{"DialRelative", 64, 40, 40, kRgba},
               {"DialAbsolute", 64, 40, 40, kRgba},
               {"Switch", 2, 23, 57, kRgb},
               {"Large Button", 2, 61, 26, kRgb},
               {"Button", 2, 23, 23, kRgb}};
  const auto& strips = QuennetEqualizerStrips();
  for (std::size_t i = 0; i < strips.size(); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(strips[i].DisplayName, c.DisplayName);
    EXPECT_EQ(strips[i].GlyphCount, c.GlyphCount);
    const TDecoded d = Decode(strips[i].Png);
    EXPECT_EQ(d.Width, c.GlyphCount * c.FrameWidth) << c.DisplayName;
    EXPECT_EQ(d.Height, c.FrameHeight) << c.DisplayName;
    EXPECT_EQ(d.ColorType, c.ColorType) << c.DisplayName;
    // Frames differ from each other: each state is visible.
    int differing = 0;
    for (int y = 0; y < c.FrameHeight; ++y)
      for (int x = 0; x < c.FrameWidth; ++x)
        differing += std::memcmp(d.Pixel(x, y), d.Pixel(x + c.FrameWidth, y), 4) != 0;
    EXPECT_GT(differing, 10) << c.DisplayName;
  }
}

// Pixels in the accent blue (the lit state) inside a part of a frame.
int LitPixels(const TDecoded& Strip, int FrameWidth, int Frame, int Top, int Bottom) {
  int count = 0;
  for (int y = Top; y < Bottom; ++y)
    for (int x = Frame * FrameWidth; x < (Frame + 1) * FrameWidth; ++x) {
      const std::uint8_t* p = Strip.Pixel(x, y);
      count += p[0] > 150 && p[0] > p[2] + 90;
    }
  return count;
}

TEST(Artwork, LitStatesAreTheRightFrames) {
  const auto& strips = QuennetEqualizerStrips();
  // Band enable: frame 1 (on) lights up, frame 0 (off) shows no light.
  const TDecoded enable = Decode(strips[3].Png);
  EXPECT_EQ(LitPixels(enable, 61, 0, 0, 26), 0);
  EXPECT_GT(LitPixels(enable, 61, 1, 0, 26), 15);
  // Meter source: frame 0 lights "IN" at the top, frame 1 "OUT" at the bottom.
  const TDecoded meter = Decode(strips[2].Png);
  EXPECT_GT(LitPixels(meter, 23, 0, 0, 14), 5);
  EXPECT_EQ(LitPixels(meter, 23, 0, 44, 57), 0);
  EXPECT_EQ(LitPixels(meter, 23, 1, 0, 14), 0);
  EXPECT_GT(LitPixels(meter, 23, 1, 44, 57), 5);
}

// The brightest pixel of a dial frame's ring (the pointer's white line lies
// inside the knob): where the pointer is, frame by frame.
double PointerAngle(const TDecoded& Strip, int Frame) {
  double best = -1, angle = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) {
      const double dx = x + 0.5 - 20, dy = y + 0.5 - 20, r = std::hypot(dx, dy);
      if (r < 7 || r > 11) continue;
      const std::uint8_t* p = Strip.Pixel(Frame * 40 + x, y);
      const double v = p[3] * (p[0] + p[1] + p[2]);
      if (v > best) best = v, angle = std::atan2(dx, -dy) * 180 / M_PI;
    }
  }
  return angle;
}

TEST(Artwork, DialPointerSweeps270DegreesAndArcsStartWhereTheyShould) {
  const auto& strips = QuennetEqualizerStrips();
  const TDecoded relative = Decode(strips[0].Png), absolute = Decode(strips[1].Png);
  for (int frame : {0, 16, 32, 47, 63}) {
    const double expected = -135.0 + 270.0 * frame / 63;
    EXPECT_NEAR(PointerAngle(relative, frame), expected, 8.0) << frame;
    EXPECT_NEAR(PointerAngle(absolute, frame), expected, 8.0) << frame;
  }
  // The lit arc at the top of the ring: present on a gain dial turned right,
  // absent at its centre; on a frequency dial lit once past the middle.
  auto blueAtTop = [](const TDecoded& Strip, int Frame) {
    const std::uint8_t* p = Strip.Pixel(Frame * 40 + 23, 3);
    return p[3] > 128 && p[0] > p[2] + 100;
  };
  EXPECT_TRUE(blueAtTop(relative, 63));
  EXPECT_FALSE(blueAtTop(relative, 32));
  EXPECT_TRUE(blueAtTop(absolute, 40));
  EXPECT_FALSE(blueAtTop(absolute, 20));
}

TEST(Artwork, BackgroundLinesUpWithTheGraphAndTheMeterAtEveryScale) {
  for (const double scale : kQuennetEqualizerScales) {
    SCOPED_TRACE(scale);
    auto px = [scale](double Length) { return ScaledPixels(Length, scale); };
    const int line = px(1);
    const TDecoded bg = Decode(QuennetEqualizerPng("Background", scale));
    // The 0 dB line of the graph (523, 58, 260 x 120): the pixels of 1x row
    // 118 stand out from the rows beside them across the graph's width.
    const int row = px(118);
    int brighter = 0;
    for (int x = px(530); x < px(780); ++x)
      brighter += bg.Luma(x, row) > bg.Luma(x, row - line - 1) + 8 && bg.Luma(x, row) > bg.Luma(x, row + 2 * line) + 8;
    EXPECT_GT(brighter, px(240));

    // The meter's major marks lie where the needle's centre stands for
    // -25, -20, ..., 0 dB: the meter box at 570, the needle at
    // round((L + 25) * 5.44) + 12 in it, its centre 5 further, each placed
    // on its own pixels.
    const int markRow = px(219 + 26 - 6);
    for (int level = -25; level <= 0; level += 5) {
      const int x = px(570) + px(std::nearbyint((level + 25) * 5.44) + 12) + px(5);
      EXPECT_GT(bg.Luma(x, markRow), bg.Luma(x - line - 1, markRow) + 40) << level;
      EXPECT_GT(bg.Luma(x + line - 1, markRow), bg.Luma(x + 2 * line, markRow) + 40) << level;
    }
  }
}

TEST(Artwork, ReflectionFadesOutBeforeItsEdgesAndStaysOnTheScreen) {
  const TDecoded r = DecodeResource("Reflection");
  int maxEdge = 0, maxAboveScreen = 0, maxInside = 0;
  for (int y = 0; y < r.Height; ++y) {
    for (int x = 0; x < r.Width; ++x) {
      const int a = r.Pixel(x, y)[3];
      // The screen's glass starts at row 15 (form row 50).
      if (y < 15) maxAboveScreen = std::max(maxAboveScreen, a);
      if (x == 0 || x == r.Width - 1 || y == r.Height - 1) maxEdge = std::max(maxEdge, a);
      maxInside = std::max(maxInside, a);
    }
  }
  EXPECT_EQ(maxAboveScreen, 0);
  EXPECT_LE(maxEdge, 3);  // no seam where it meets the background
  EXPECT_GT(maxInside, 20);
}

TEST(Artwork, NeedleCentreIsItsSixthColumnAtEveryScale) {
  for (const double scale : kQuennetEqualizerScales) {
    const TDecoded needle = Decode(QuennetEqualizerPng("Needle", scale));
    const int row = needle.Height / 2;
    auto lit = [&](int X) { return needle.Luma(X, row) * needle.Pixel(X, row)[3]; };
    int brightest = 0;
    for (int x = 1; x < needle.Width; ++x)
      if (lit(x) > lit(brightest)) brightest = x;
    // On the pixels of the sixth 1x column, as the meter's marks are drawn.
    EXPECT_GE(brightest, ScaledPixels(5, scale)) << scale;
    EXPECT_LT(brightest, ScaledPixels(5, scale) + ScaledPixels(1, scale)) << scale;
    // Transparent outside its glow.
    EXPECT_EQ(needle.Pixel(0, 0)[3], 0) << scale;
  }
}

// Premultiplied channel C (0..3, B G R A) of a pixel, as the pictures are blended.
double Premultiplied(const TDecoded& D, int X, int Y, int C) {
  const std::uint8_t* p = D.Pixel(X, Y);
  const double a = D.ColorType == kRgba ? p[3] : 255.0;
  return C == 3 ? a : p[C] * a / 255.0;
}

// The mean of the steepest hundredth of the luma steps between neighbours in
// rows Top..Bottom: how sharp the edges are in the picture's own pixels (an
// interpolating upscale halves it).
double SteepestSteps(const TDecoded& D, int Top, int Bottom) {
  std::vector<int> steps;
  for (int y = Top; y < Bottom; ++y)
    for (int x = 0; x + 1 < D.Width; ++x) steps.push_back(std::abs(D.Luma(x + 1, y) - D.Luma(x, y)));
  std::sort(steps.rbegin(), steps.rend());
  const std::size_t n = std::max<std::size_t>(1, steps.size() / 100);
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += steps[i];
  return sum / static_cast<double>(n);
}

// The share of the aligned 2 x 2 blocks in rows Top..Bottom whose pixels
// differ (a pixel-repeating upscale has none).
double MixedBlocks(const TDecoded& D, int Top, int Bottom) {
  long mixed = 0, count = 0;
  for (int y = Top; y + 1 < Bottom; y += 2)
    for (int x = 0; x + 1 < D.Width; x += 2, ++count) {
      const int l[] = {D.Luma(x, y), D.Luma(x + 1, y), D.Luma(x, y + 1), D.Luma(x + 1, y + 1)};
      mixed += *std::max_element(l, l + 4) - *std::min_element(l, l + 4) > 16;
    }
  return count ? static_cast<double>(mixed) / static_cast<double>(count) : 0;
}

// The mean absolute difference per premultiplied channel between B and A
// box-resampled to B's size (A's pixels weighed by how much of each lies in
// a pixel of B).
double ResampledDifference(const TDecoded& A, const TDecoded& B) {
  const double sx = static_cast<double>(A.Width) / B.Width, sy = static_cast<double>(A.Height) / B.Height;
  auto weight = [](int U, int I, double S) {
    return std::max(0.0, std::min(U + 1.0, (I + 1) * S) - std::max(U * 1.0, I * S));
  };
  double difference = 0;
  for (int y = 0; y < B.Height; ++y) {
    const int v0 = static_cast<int>(y * sy), v1 = std::min(A.Height, static_cast<int>(std::ceil((y + 1) * sy)));
    for (int x = 0; x < B.Width; ++x) {
      const int u0 = static_cast<int>(x * sx), u1 = std::min(A.Width, static_cast<int>(std::ceil((x + 1) * sx)));
      double box[4] = {}, n = 0;
      for (int v = v0; v < v1; ++v)
        for (int u = u0; u < u1; ++u) {
          const double w = weight(u, x, sx) * weight(v, y, sy);
          for (int c = 0; c < 4; ++c) box[c] += w * Premultiplied(A, u, v, c);
          n += w;
        }
      for (int c = 0; c < 4; ++c) difference += std::abs(box[c] / n - Premultiplied(B, x, y, c));
    }
  }
  return difference / (4.0 * B.Width * B.Height);
}

TEST(Artwork, EveryScaleIsTheSameLayoutDrawnFiner) {
  const struct {
    const char* Name;
    int Frames;
  } pictures[] = {{"Background", 1},    {"Reflection", 1}, {"Glass", 1},       {"Needle", 1}, {"DialRelative", 64},
                  {"DialAbsolute", 64}, {"Switch", 2},     {"LargeButton", 2}, {"Button", 2}};
  for (const double scale : kQuennetEqualizerScales) {
    if (scale == 1.0) continue;
    SCOPED_TRACE(scale);
    for (const auto& p : pictures) {
      const TDecoded one = Decode(QuennetEqualizerPng(p.Name, 1)), more = Decode(QuennetEqualizerPng(p.Name, scale));
      // Each frame has the pixels the editor gives its control.
      ASSERT_EQ(more.Width, p.Frames * ScaledPixels(one.Width / p.Frames, scale)) << p.Name;
      ASSERT_EQ(more.Height, ScaledPixels(one.Height, scale)) << p.Name;
      EXPECT_EQ(more.ColorType, one.ColorType) << p.Name;
      // Box-resampled to 1x it is the 1x picture, but for the finer edges and
      // the lines that keep to whole pixels (the needle's core does so in a
      // picture of 10 columns: its centre is checked below instead).
      if (std::string_view(p.Name) != "Needle") {
        EXPECT_LT(ResampledDifference(more, one), 6.5) << p.Name;
      }
    }
    // Not an upscale: the band captions' and the dials' edges are as sharp
    // in its pixels as in 1x ones (an interpolating upscale softens them).
    struct TBand {
      const char* Name;
      int Top, Bottom;  // 1x rows
    } bands[] = {{"Background", 20, 36}, {"DialAbsolute", 0, 40}, {"DialRelative", 0, 40}};
    for (const TBand& b : bands) {
      const TDecoded one = Decode(QuennetEqualizerPng(b.Name, 1)), more = Decode(QuennetEqualizerPng(b.Name, scale));
      const double ratio = SteepestSteps(more, ScaledPixels(b.Top, scale), ScaledPixels(b.Bottom, scale)) /
                           SteepestSteps(one, b.Top, b.Bottom);
      EXPECT_GT(ratio, 0.8) << b.Name;
      // And no pixel-repeating one: detail lies within 2 x 2 blocks at 2x and above.
      if (scale >= 2) {
        EXPECT_GT(MixedBlocks(more, ScaledPixels(b.Top, scale), ScaledPixels(b.Bottom, scale)), 0.02) << b.Name;
      }
    }
  }
  EXPECT_THROW(QuennetEqualizerPng("Background", 4), std::logic_error);
  EXPECT_THROW(QuennetEqualizerStrips(1.1), std::logic_error);
}

}  // namespace
}  // namespace kiv
