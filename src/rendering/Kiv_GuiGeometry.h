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

// Tracers plot only the pixels inside Clip (the map's rectangle), exactly
// those the whole figure would plot there; they count in 64 bits, so any
// coordinates are safe, and the work is bounded by the size of Clip.

namespace geometry_detail {

// x from min(X0, X1) to max(X0, X1) - 1 on row Y.
template <typename TPlot>
void TraceRow(std::int64_t X0, std::int64_t X1, std::int64_t Y, const TRect& Clip, TPlot& Plot) {
  if (Y < Clip.Top || Y >= Clip.Bottom) return;
  const std::int64_t end = std::min<std::int64_t>(std::max(X0, X1), Clip.Right);
  for (std::int64_t x = std::max<std::int64_t>(std::min(X0, X1), Clip.Left); x < end; ++x)
    Plot(static_cast<int>(x), static_cast<int>(Y));
}

template <typename TPlot>
void TraceColumn(std::int64_t X, std::int64_t Y0, std::int64_t Y1, const TRect& Clip, TPlot& Plot) {
  if (X < Clip.Left || X >= Clip.Right) return;
  const std::int64_t end = std::min<std::int64_t>(std::max(Y0, Y1), Clip.Bottom);
  for (std::int64_t y = std::max<std::int64_t>(std::min(Y0, Y1), Clip.Top); y < end; ++y)
    Plot(static_cast<int>(X), static_cast<int>(y));
}

// The steps j in 0 ... Count - 1 for which From + Step * j (Step = +-1) lies
// in Lo ... Hi - 1, as First ... Last (First > Last when there are none).
struct TStepRange {
  std::int64_t First, Last;
};

inline TStepRange StepsInside(std::int64_t From, std::int64_t Step, std::int64_t Lo, std::int64_t Hi,
                              std::int64_t Count) {
  const std::int64_t first = Step > 0 ? Lo - From : From - Hi + 1;
  const std::int64_t last = Step > 0 ? Hi - From - 1 : From - Lo;
  return {std::max<std::int64_t>(first, 0), std::min(last, Count - 1)};
}

}  // namespace geometry_detail

// x from min(FromX, ToX) to max(FromX, ToX) - 1 on row Y.
template <typename TPlot>
void TraceHorizontalLine(int FromX, int ToX, int Y, const TRect& Clip, TPlot&& Plot) {
  geometry_detail::TraceRow(FromX, ToX, Y, Clip, Plot);
}

// y from min(FromY, ToY) to max(FromY, ToY) - 1 in column X.
template <typename TPlot>
void TraceVerticalLine(int X, int FromY, int ToY, const TRect& Clip, TPlot&& Plot) {
  geometry_detail::TraceColumn(X, FromY, ToY, Clip, Plot);
}

// A stepped line of max(|dx|, |dy|) pixels from (FromX, FromY); the end
// point is not drawn. Pixel i lies i steps along the major axis and k(i)
// steps along the minor one, where the error term of the stepping,
//   err(0) = major / 2;  err(i) = err(i - 1) - minor, plus major (and a minor
//   step) when that falls below 0,
// gives k(i) = (i * minor + major - 1 - major / 2) / major. Both axes' clip
// ranges become a range of i from that closed form, and the stepping starts
// at its first pixel. Every product stays below major^2 < 2^64.
template <typename TPlot>
void TraceLine(int FromX, int FromY, int ToX, int ToY, const TRect& Clip, TPlot&& Plot) {
  using geometry_detail::StepsInside;
  if (FromY == ToY) return TraceHorizontalLine(FromX, ToX, FromY, Clip, Plot);
  if (FromX == ToX) return TraceVerticalLine(FromX, FromY, ToY, Clip, Plot);
  const std::int64_t dx = std::int64_t{ToX} - FromX, dy = std::int64_t{ToY} - FromY;
  const std::int64_t sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
  const bool xMajor = std::abs(dx) > std::abs(dy);
  const std::uint64_t major = static_cast<std::uint64_t>(xMajor ? std::abs(dx) : std::abs(dy));
  const std::uint64_t minor = static_cast<std::uint64_t>(xMajor ? std::abs(dy) : std::abs(dx));
  const std::uint64_t half = major / 2;

  const auto countX = static_cast<std::int64_t>(xMajor ? major : minor + 1);
  const auto countY = static_cast<std::int64_t>(xMajor ? minor + 1 : major);
  const auto alongX = StepsInside(FromX, sx, Clip.Left, Clip.Right, countX);
  const auto alongY = StepsInside(FromY, sy, Clip.Top, Clip.Bottom, countY);
  const auto& steps = xMajor ? alongX : alongY;  // range of i
  const auto& turns = xMajor ? alongY : alongX;  // range of k
  if (steps.First > steps.Last || turns.First > turns.Last) return;
  const std::uint64_t kFirst = static_cast<std::uint64_t>(turns.First), kLast = static_cast<std::uint64_t>(turns.Last);
  // k(i) >= K from i = ceil(((K - 1) * major + half + 1) / minor); k(i) <= K up to (K * major + half) / minor.
  const std::uint64_t iFromK = kFirst == 0 ? 0 : ((kFirst - 1) * major + half + minor) / minor;
  const std::uint64_t iToK = (kLast * major + half) / minor;
  const std::uint64_t first = std::max(static_cast<std::uint64_t>(steps.First), iFromK);
  const std::uint64_t last = std::min(static_cast<std::uint64_t>(steps.Last), iToK);
  if (first > last) return;

  const std::uint64_t k = (first * minor + major - 1 - half) / major;
  std::int64_t err = static_cast<std::int64_t>(half + k * major - first * minor);
  const std::int64_t i0 = static_cast<std::int64_t>(first), k0 = static_cast<std::int64_t>(k);
  std::int64_t x = FromX + sx * (xMajor ? i0 : k0), y = FromY + sy * (xMajor ? k0 : i0);
  const std::int64_t majorStep = static_cast<std::int64_t>(major), minorStep = static_cast<std::int64_t>(minor);
  Plot(static_cast<int>(x), static_cast<int>(y));
  for (std::uint64_t i = first + 1; i <= last; ++i) {
    err -= minorStep;
    if (err < 0) {
      err += majorStep;
      x += sx;
      y += sy;
    } else if (xMajor) {
      x += sx;
    } else {
      y += sy;
    }
    Plot(static_cast<int>(x), static_cast<int>(y));
  }
}

// The border of a rectangle: top and bottom rows, then the sides between them.
template <typename TPlot>
void TraceFrame(const TRect& R, const TRect& Clip, TPlot&& Plot) {
  const std::int64_t top = R.Top, bottom = std::int64_t{R.Bottom} - 1;
  geometry_detail::TraceRow(R.Left, R.Right, top, Clip, Plot);
  geometry_detail::TraceRow(R.Left, R.Right, bottom, Clip, Plot);
  geometry_detail::TraceColumn(R.Left, top + 1, bottom, Clip, Plot);
  geometry_detail::TraceColumn(std::int64_t{R.Right} - 1, top + 1, bottom, Clip, Plot);
}

}  // namespace kiv
