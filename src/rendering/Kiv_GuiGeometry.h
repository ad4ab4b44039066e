#pragma once
// Geometry shared by pixel and byte maps: clipping of one map placed on
// another, and the pixel sets of lines and frames.

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "rendering/Kiv_GuiTypes.h"

namespace kiv {

// The part of a map of MapWidth x MapHeight covered by a source of SourceWidth
// x SourceHeight whose top-left corner lies at X, Y (empty when nothing is
// covered). Computed in 64 bits, so any placement is safe.
inline TRect ClipPlacement(int MapWidth, int MapHeight, int SourceWidth, int SourceHeight, int X, int Y) {
  const std::int64_t x1 = std::min<std::int64_t>(MapWidth, std::int64_t{X} + SourceWidth);
  const std::int64_t y1 = std::min<std::int64_t>(MapHeight, std::int64_t{Y} + SourceHeight);
  TRect r{std::max(X, 0), std::max(Y, 0), static_cast<int>(std::max<std::int64_t>(x1, 0)),
          static_cast<int>(std::max<std::int64_t>(y1, 0))};
  if (r.Right <= r.Left || r.Bottom <= r.Top) return TRect{};
  return r;
}

// x from min(FromX, ToX) to max(FromX, ToX) - 1 on row Y.
template <typename TPlot>
void TraceHorizontalLine(int FromX, int ToX, int Y, TPlot&& Plot) {
  for (int x = std::min(FromX, ToX), end = std::max(FromX, ToX); x < end; ++x) Plot(x, Y);
}

template <typename TPlot>
void TraceVerticalLine(int X, int FromY, int ToY, TPlot&& Plot) {
  for (int y = std::min(FromY, ToY), end = std::max(FromY, ToY); y < end; ++y) Plot(X, y);
}

// A stepped line of max(|dx|, |dy|) pixels from (FromX, FromY); the end
// point is not drawn.
template <typename TPlot>
void TraceLine(int FromX, int FromY, int ToX, int ToY, TPlot&& Plot) {
  if (FromY == ToY) return TraceHorizontalLine(FromX, ToX, FromY, Plot);
  if (FromX == ToX) return TraceVerticalLine(FromX, FromY, ToY, Plot);
  const int dx = ToX - FromX, dy = ToY - FromY;
  const int sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
  const bool xMajor = std::abs(dx) > std::abs(dy);
  const int major = xMajor ? std::abs(dx) : std::abs(dy);
  const int minor = xMajor ? std::abs(dy) : std::abs(dx);
  int err = major / 2;
  int x = FromX, y = FromY;
  Plot(x, y);
  for (int i = 1; i < major; ++i) {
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
    Plot(x, y);
  }
}

// The border of a rectangle: top and bottom rows, then the sides between them.
template <typename TPlot>
void TraceFrame(const TRect& R, TPlot&& Plot) {
  TraceHorizontalLine(R.Left, R.Right, R.Top, Plot);
  TraceHorizontalLine(R.Left, R.Right, R.Bottom - 1, Plot);
  TraceVerticalLine(R.Left, R.Top + 1, R.Bottom - 1, Plot);
  TraceVerticalLine(R.Right - 1, R.Top + 1, R.Bottom - 1, Plot);
}

}  // namespace kiv
