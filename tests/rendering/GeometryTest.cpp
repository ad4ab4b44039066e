// Lines and frames clipped to the map: the same pixels as the whole figure
// traced without clipping, for any coordinates.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "rendering/Kiv_GuiGeometry.h"
#include "rendering/Kiv_GuiPixelMap.h"

namespace kiv {
namespace {

using TPoints = std::vector<TPoint>;

constexpr TPixel32 kRedPixel(0xFFFF0000u);

// The stepped line walked over its whole length, then cut to the clip.
TPoints ReferenceLine(int FromX, int FromY, int ToX, int ToY, const TRect& Clip) {
  TPoints all;
  // 64 bits, because the distance between two int coordinates can be nearly 2^32.
  const std::int64_t dx = std::int64_t{ToX} - FromX, dy = std::int64_t{ToY} - FromY;
  const std::int64_t sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
  // Straight lines are listed in rising order whichever end comes first, and the larger coordinate
  // is left out. Equal ends give no point at all.
  if (dy == 0) {
    for (std::int64_t x = std::min(FromX, ToX); x < std::max(FromX, ToX); ++x) all.push_back({int(x), FromY});
  } else if (dx == 0) {
    for (std::int64_t y = std::min(FromY, ToY); y < std::max(FromY, ToY); ++y) all.push_back({FromX, int(y)});
  } else {
    const bool xMajor = std::abs(dx) > std::abs(dy);
    const std::int64_t major = xMajor ? std::abs(dx) : std::abs(dy), minor = xMajor ? std::abs(dy) : std::abs(dx);
    // The error starts at half the major length and loses the minor length per step; falling below
    // zero means a diagonal step. From (0, 0) to (3, 1) it starts at 1: the first step leaves 0
    // and plots (1, 0), the second gives -1, is raised to 2 and plots (2, 1). The loop stops short
    // of the major length, so the end point is left out.
    std::int64_t err = major / 2, x = FromX, y = FromY;
    all.push_back({FromX, FromY});
    for (std::int64_t i = 1; i < major; ++i) {
      err -= minor;
      if (err < 0) {
        err += major;
        x += sx;
        y += sy;
      } else if (xMajor) {
        x += sx;
      } else {
        y += sy;
      }
      all.push_back({int(x), int(y)});
    }
  }
  TPoints inside;
  for (TPoint p : all)
    if (p.X >= Clip.Left && p.X < Clip.Right && p.Y >= Clip.Top && p.Y < Clip.Bottom) inside.push_back(p);
  return inside;
}

// Points are kept in the order of the calls, so comparing with ReferenceLine checks the drawing
// order as well as the set of pixels.
TPoints Traced(int FromX, int FromY, int ToX, int ToY, const TRect& Clip) {
  TPoints points;
  TraceLine(FromX, FromY, ToX, ToY, Clip, [&](int X, int Y) { points.push_back({X, Y}); });
  return points;
}

TEST(Geometry, ClippedLinesPlotWhatTheWholeLinePlotsInside) {
  const TRect clip = Rect(0, 0, 6, 5);
  // Every line between points around a small map, in every direction.
  for (int x0 = -3; x0 <= 8; ++x0)
    for (int y0 = -3; y0 <= 7; ++y0)
      for (int x1 = -3; x1 <= 8; ++x1)
        for (int y1 = -3; y1 <= 7; ++y1)
          ASSERT_EQ(Traced(x0, y0, x1, y1, clip), ReferenceLine(x0, y0, x1, y1, clip))
              << x0 << "," << y0 << " - " << x1 << "," << y1;
  // Long lines through (or past) a clip away from the origin.
  const TRect away = Rect(-40, 25, -10, 50);
  // The fixed seed repeats the same lines on every run, so a failing index can be looked at again.
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> coordinate(-30000, 30000), near(-60, 80);
  // The count is small because the reference walks each line in full, often tens of thousands of
  // points.
  for (int i = 0; i < 40; ++i) {
    const int x0 = coordinate(rng), y0 = coordinate(rng), x1 = near(rng), y1 = near(rng);
    ASSERT_EQ(Traced(x0, y0, x1, y1, away), ReferenceLine(x0, y0, x1, y1, away)) << i;
    // Reversing a line is a case of its own, since its pixels may differ: (0, 0) to (2, 1) plots
    // (0, 0) and (1, 0), while the way back plots (2, 1) and (1, 1).
    ASSERT_EQ(Traced(x1, y1, x0, y0, away), ReferenceLine(x1, y1, x0, y0, away)) << i;
  }
}

TEST(Geometry, ExtremeCoordinatesDrawOnlyTheirVisiblePart) {
  auto row = [](int Y, int From, int To) {
    TPoints p;
    for (int x = From; x < To; ++x) p.push_back({x, Y});
    return p;
  };
  auto columns = [](int X0, int X1, int Height) {
    TPoints p;
    for (int y = 0; y < Height; ++y) p.insert(p.end(), {{X0, y}, {X1, y}});
    return p;
  };
  TPoints diagonal;
  for (int i = 0; i < 6; ++i) diagonal.push_back({i, i});
  TPoints steep = row(2, 0, 6);
  // Swapping the coordinates turns row 2 into column 2, the pixels of the steep line.
  for (TPoint& p : steep) std::swap(p.X, p.Y);
  const TPoints rowsTwoAndThree = [&] {
    TPoints p = row(2, 0, 6);
    const TPoints three = row(3, 0, 6);
    p.insert(p.end(), three.begin(), three.end());
    return p;
  }();
  // ReferenceLine would have to walk about 2^32 points here, so the expected pixels are listed
  // instead. In "one step at x = 0" the error starts at 2^31 - 1 and loses 1 per step; it falls
  // below zero after 2^31 steps, which is at INT_MIN + 2^31 = 0, so all visible pixels lie in row
  // 1.
  const struct {
    const char* Name;
    void (*Draw)(TGuiCustomPixelMap&);
    TPoints Expected;
  } cases[] = {
      {"diagonal", [](TGuiCustomPixelMap& M) { M.Line(INT_MIN, INT_MIN, INT_MAX, INT_MAX, kRedPixel); }, diagonal},
      {"one step at x = 0", [](TGuiCustomPixelMap& M) { M.Line(INT_MIN, 0, INT_MAX, 1, kRedPixel); }, row(1, 0, 6)},
      {"steep", [](TGuiCustomPixelMap& M) { M.Line(2, INT_MAX, 2, INT_MIN, kRedPixel); }, steep},
      {"horizontal", [](TGuiCustomPixelMap& M) { M.HorizontalLine(INT_MAX, INT_MIN, 4, kRedPixel); }, row(4, 0, 6)},
      {"frame rows", [](TGuiCustomPixelMap& M) { M.FrameRect(Rect(INT_MIN, 2, INT_MAX, 4), kRedPixel); },
       rowsTwoAndThree},
      {"frame sides", [](TGuiCustomPixelMap& M) { M.FrameRect(Rect(1, INT_MIN, 5, INT_MAX), kRedPixel); },
       columns(1, 4, 6)},
      {"frame around",
       [](TGuiCustomPixelMap& M) { M.FrameRect(Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), kRedPixel); },
       {}},
      // A bottom of INT_MIN: its row lies below INT_MIN, the sides run up to the top row.
      {"frame upside down", [](TGuiCustomPixelMap& M) { M.FrameRect(Rect(2, 3, 4, INT_MIN), kRedPixel); },
       columns(2, 3, 4)},
  };
  for (const auto& c : cases) {
    TGuiPixelMapMemory map;
    map.SetSize(6, 6);
    c.Draw(map);
    TPoints marked;
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 6; ++x)
        if (map.PixelPointer(x, y)->ARGB) marked.push_back({x, y});
    TPoints expected = c.Expected;
    // The scan of the map yields points in row order without repeats, so the expected list is
    // brought into the same form.
    std::sort(expected.begin(), expected.end(), [](TPoint A, TPoint B) { return A.Y != B.Y ? A.Y < B.Y : A.X < B.X; });
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    EXPECT_EQ(marked, expected) << c.Name;
  }
}

}  // namespace
}  // namespace kiv
