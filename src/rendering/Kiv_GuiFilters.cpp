#include "rendering/Kiv_GuiFilters.h"

#include <algorithm>
#include <cmath>

#include "common/Kiv_Exception.h"
#include "rendering/Kiv_GuiByteMap.h"
#include "rendering/Kiv_GuiPixelMap.h"

namespace kiv {

namespace {

// Sums of kernels up to this size are divided through the table.
constexpr int kMaxTableKernel = 32;

}  // namespace

void TGuiCustomBlurFilter::SetRadius(float Value) {
  if (!(Value > 0)) throw Exception("Radius must be larger than zero!");
  if (Value == FRadius) return;
  FRadius = Value;
  RadiusChanged();
}

void TGuiCustomBlurFilter::RadiusChanged() { FRadiusReciprocal = 1.0f / FRadius; }

void TGuiStackBlurFilter::RadiusChanged() {
  TGuiCustomBlurFilter::RadiusChanged();
  const double kernel = std::nearbyint(static_cast<double>(FRadius));  // ties to even
  FKernelSize = kernel >= kMaxKernelSize ? kMaxKernelSize : static_cast<int>(kernel);
  KernelSizeChanged();
}

void TGuiStackBlurFilter::PrepareDivisionTable() {
  const int r = FKernelSize;
  if (r > kMaxTableKernel || FDivisionKernel == r) return;
  const auto divisor = static_cast<std::size_t>(r + 1) * static_cast<std::size_t>(r + 1);
  FDivision.resize(256 * divisor);
  for (std::size_t q = 0; q < 256; ++q)
    std::fill_n(FDivision.begin() + static_cast<std::ptrdiff_t>(q * divisor), divisor, static_cast<std::uint32_t>(q));
  FDivisionKernel = r;
}

namespace {

// s div (r + 1)^2 for every sum a kernel can reach, by an exact multiply
// and shift (sums stay below 2^30, as 255 (2048 + 1)^2 does).
class TBlurDivision {
 public:
  explicit TBlurDivision(int Kernel) {
    const std::uint64_t d = static_cast<std::uint64_t>(Kernel + 1) * static_cast<std::uint64_t>(Kernel + 1);
    int l = 0;
    while ((std::uint64_t{1} << l) < d) ++l;
    FShift = 30 + l;
    FFactor = (std::uint64_t{1} << FShift) / d + 1;
  }
  std::uint8_t operator()(std::uint32_t Sum) const { return static_cast<std::uint8_t>((Sum * FFactor) >> FShift); }

 private:
  std::uint64_t FFactor;
  int FShift;
};

}  // namespace

// Both passes are running sums: sum carries the triangular weights
// r + 1 - |i| over the neighbours, insum the pixels of the right half that
// are entering, outsum those of the left half that are leaving, so each
// output follows from the previous one at the same cost whatever r is.
// Beyond the ends the edge pixel repeats.

// Rows: each is copied with r edge pixels repeated on the left and r + 1 on
// the right, so that no read needs clamping.
void TGuiStackBlurFilter::BlurRows(std::uint8_t* Data, int Width, int Height) {
  const int r = FKernelSize;
  const TBlurDivision quotient(r);
  const std::uint32_t* table = r <= kMaxTableKernel ? FDivision.data() : nullptr;
  const auto divide = [&](std::uint32_t Sum) { return table ? static_cast<std::uint8_t>(table[Sum]) : quotient(Sum); };
  FLine.resize(static_cast<std::size_t>(Width + 2 * r + 1));
  std::uint8_t* padded = FLine.data();
  for (int y = 0; y < Height; ++y) {
    std::uint8_t* p = Data + static_cast<std::ptrdiff_t>(y) * Width;
    std::fill_n(padded, r, p[0]);
    std::copy_n(p, Width, padded + r);
    std::fill_n(padded + r + Width, r + 1, p[Width - 1]);
    // padded[i + r] is the pixel at i, for i = -r ... Width + r.
    std::uint32_t sum = 0, insum = 0, outsum = 0;
    for (int i = -r; i <= r; ++i) {
      const std::uint8_t v = padded[i + r];
      sum += static_cast<std::uint32_t>(r + 1 - std::abs(i)) * v;
      (i > 0 ? insum : outsum) += v;
    }
    for (int x = 0; x < Width; ++x) {
      p[x] = divide(sum);
      sum -= outsum;
      outsum -= padded[x];             // the pixel at x - r leaves
      insum += padded[x + 2 * r + 1];  // the one at x + r + 1 enters
      sum += insum;
      outsum += padded[x + r + 1];  // the one at x + 1 crosses the middle
      insum -= padded[x + r + 1];
    }
  }
}

namespace {

// One step of every column's sums (separate arrays, so it vectorises).
void StepColumns(std::uint32_t* __restrict Sum, std::uint32_t* __restrict InSum, std::uint32_t* __restrict OutSum,
                 const std::uint8_t* __restrict Leaving, const std::uint8_t* __restrict Entering,
                 const std::uint8_t* __restrict Crossing, std::size_t Count) {
  for (std::size_t x = 0; x < Count; ++x) {
    const std::uint32_t in = InSum[x] + Entering[x];
    Sum[x] += in - OutSum[x];
    OutSum[x] += std::uint32_t{Crossing[x]} - Leaving[x];
    InSum[x] = in - Crossing[x];
  }
}

}  // namespace

// Columns, all at once row by row: each column has its own sums, and the
// rows already written are kept as they were in a ring of min(r + 1, h)
// rows (the oldest one still read is r rows back).
void TGuiStackBlurFilter::BlurColumns(std::uint8_t* Data, int Width, int Height) {
  const int r = FKernelSize;
  // No table here: the multiply-and-shift runs on whole rows at once.
  const TBlurDivision divide(r);
  const auto w = static_cast<std::size_t>(Width);
  const int ringRows = std::min(r + 1, Height);
  FRing.resize(static_cast<std::size_t>(ringRows) * w);
  FSums.assign(3 * w, 0);
  std::uint32_t* sum = FSums.data();
  std::uint32_t* insum = sum + w;
  std::uint32_t* outsum = insum + w;
  const auto row = [&](int Y) { return Data + static_cast<std::ptrdiff_t>(std::clamp(Y, 0, Height - 1)) * Width; };
  for (int i = -r; i <= r; ++i) {
    const std::uint8_t* v = row(i);
    const auto weight = static_cast<std::uint32_t>(r + 1 - std::abs(i));
    std::uint32_t* half = i > 0 ? insum : outsum;
    for (std::size_t x = 0; x < w; ++x) {
      sum[x] += weight * v[x];
      half[x] += v[x];
    }
  }
  for (int y = 0; y < Height; ++y) {
    std::uint8_t* p = row(y);
    std::copy_n(p, w, FRing.data() + static_cast<std::size_t>(y % ringRows) * w);
    for (std::size_t x = 0; x < w; ++x) p[x] = divide(sum[x]);
    if (y == Height - 1) break;
    const std::uint8_t* leaving = FRing.data() + static_cast<std::size_t>(std::max(y - r, 0) % ringRows) * w;
    const std::uint8_t* entering = row(y + r + 1);
    const std::uint8_t* crossing = row(y + 1);
    StepColumns(sum, insum, outsum, leaving, entering, crossing, w);
  }
}

void TGuiStackBlurFilter::Filter(TGuiCustomByteMap& ByteMap) {
  const int w = ByteMap.Width(), h = ByteMap.Height();
  std::uint8_t* data = ByteMap.DataPointer();
  if (FKernelSize < 1 || w == 0 || h == 0 || !data) return;
  PrepareDivisionTable();
  BlurRows(data, w, h);
  BlurColumns(data, w, h);
}

// ---------------------------------------------------------------------------

TGuiSaturationFilter::TGuiSaturationFilter() { CalculateLookUpTable(); }

void TGuiSaturationFilter::SetValue(float Value) {
  if (Value == FValue) return;
  FValue = Value;
  ValueChanged();
}

// table[i] = 255 i / (i - (255 - i) b), b = 1 - 2a / (a + v), a = |v| + 1:
// 0 and 255 stay, v > 0 lifts the values between, v < 0 lowers them.
void TGuiSaturationFilter::CalculateLookUpTable() {
  const long double v = FValue;
  const long double a = std::fabs(v) + 1;
  const double b = static_cast<double>(1 - 2 * a / (a + v));
  for (int i = 0; i < 256; ++i) {
    const long double value = 255.0L * i / (i - (255 - i) * static_cast<long double>(b));
    // A value of NaN or infinity has no curve: the identity stands in.
    FLookUpTable[static_cast<std::size_t>(i)] =
        std::isfinite(value) ? static_cast<std::uint8_t>(std::clamp(std::nearbyint(value), 0.0L, 255.0L))
                             : static_cast<std::uint8_t>(i);
  }
}

void TGuiSaturationFilter::Filter(TGuiCustomByteMap& ByteMap) {
  std::uint8_t* data = ByteMap.DataPointer();
  if (!data) return;
  const std::size_t count = static_cast<std::size_t>(ByteMap.Width()) * static_cast<std::size_t>(ByteMap.Height());
  for (std::size_t i = 0; i < count; ++i) data[i] = FLookUpTable[data[i]];
}

void TGuiSaturationFilter::Filter(TGuiCustomPixelMap& PixelMap) {
  auto* data = reinterpret_cast<std::uint8_t*>(PixelMap.DataPointer());
  if (!data) return;
  const std::size_t count =
      static_cast<std::size_t>(PixelMap.Width()) * static_cast<std::size_t>(PixelMap.Height()) * 4;
  for (std::size_t i = 0; i < count; ++i) data[i] = FLookUpTable[data[i]];
}

}  // namespace kiv
