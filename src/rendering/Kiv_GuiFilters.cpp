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

// One running-sum pass over Count pixels Step bytes apart. sum carries the
// triangular weights r + 1 - |i|; insum holds the pixels entering the right
// half, outsum those leaving the left half, so each step costs the same
// whatever r is. Beyond the ends the edge pixel repeats.
void TGuiStackBlurFilter::BlurLine(std::uint8_t* Line, int Count, std::ptrdiff_t Step) {
  const int r = FKernelSize;
  const int size = 2 * r + 1;
  const std::uint32_t divisor = static_cast<std::uint32_t>(r + 1) * static_cast<std::uint32_t>(r + 1);
  const bool table = r <= kMaxTableKernel;
  std::uint8_t* stack = FStack.data();
  const auto at = [&](int i) -> std::uint8_t& { return Line[static_cast<std::ptrdiff_t>(i) * Step]; };

  std::uint32_t sum = 0, insum = 0, outsum = 0;
  for (int i = -r; i <= r; ++i) {
    const std::uint8_t v = at(std::clamp(i, 0, Count - 1));
    stack[i + r] = v;
    sum += static_cast<std::uint32_t>(r + 1 - std::abs(i)) * v;
    (i > 0 ? insum : outsum) += v;
  }
  int sp = r;
  for (int x = 0; x < Count; ++x) {
    at(x) = static_cast<std::uint8_t>(table ? FDivision[sum] : sum / divisor);
    sum -= outsum;
    int k = sp + r + 1;
    if (k >= size) k -= size;
    outsum -= stack[k];
    const std::uint8_t v = at(std::min(x + r + 1, Count - 1));
    stack[k] = v;
    insum += v;
    sum += insum;
    if (++sp >= size) sp = 0;
    outsum += stack[sp];
    insum -= stack[sp];
  }
}

void TGuiStackBlurFilter::Filter(TGuiCustomByteMap& ByteMap) {
  const int w = ByteMap.Width(), h = ByteMap.Height();
  std::uint8_t* data = ByteMap.DataPointer();
  if (FKernelSize < 1 || w == 0 || h == 0 || !data) return;
  PrepareDivisionTable();
  FStack.resize(static_cast<std::size_t>(2 * FKernelSize + 1));
  for (int y = 0; y < h; ++y) BlurLine(data + static_cast<std::ptrdiff_t>(y) * w, w, 1);
  for (int x = 0; x < w; ++x) BlurLine(data + x, h, w);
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
