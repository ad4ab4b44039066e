#pragma once
// In-place filters for 8-bit coverage masks: the stack blur (a triangular
// blur whose cost per pixel does not depend on the radius) and the
// saturation filter (a lookup curve that steepens or flattens coverage).
// Both leave the map's size unchanged and do nothing on an empty map.
//
//   TGuiStackBlurFilter blur;
//   blur.SetRadius(3);          // kernel Round(3) = 3, ties to even
//   blur.Filter(shadowMask);
//
// User-interface thread only; a filter object is not shared between threads.

#include <array>
#include <cstdint>
#include <vector>

namespace kiv {

class TGuiCustomByteMap;
class TGuiCustomPixelMap;

class TGuiCustomFilter {
 public:
  TGuiCustomFilter() = default;
  virtual ~TGuiCustomFilter() = default;
  virtual void Filter(TGuiCustomByteMap& ByteMap) = 0;
  virtual void Filter(TGuiCustomPixelMap& PixelMap) = 0;
};

class TGuiCustomBlurFilter : public TGuiCustomFilter {
 public:
  float Radius() const { return FRadius; }
  // Not above 0 (NaN included): "Radius must be larger than zero!", and the
  // radius stays.
  void SetRadius(float Value);

 protected:
  virtual void RadiusChanged();

  float FRadius = 1.0f;
  float FRadiusReciprocal = 0.0f;
};

class TGuiStackBlurFilter : public TGuiCustomBlurFilter {
 public:
  // Kernels above this act as this one: the ring, the sums and the division
  // stay bounded whatever the radius.
  static constexpr int kMaxKernelSize = 2048;

  int KernelSize() const { return FKernelSize; }
  using TGuiCustomFilter::Filter;
  void Filter(TGuiCustomByteMap& ByteMap) override;
  // Colour images are not blurred.
  void Filter(TGuiCustomPixelMap&) override {}

 protected:
  void RadiusChanged() override;
  virtual void KernelSizeChanged() {}

  int FKernelSize = 1;

 private:
  void BlurRows(std::uint8_t* Data, int Width, int Height);
  void BlurColumns(std::uint8_t* Data, int Width, int Height);
  void PrepareDivisionTable();

  // Quotients s div (r + 1)^2 for every reachable sum, kept while the kernel
  // stays the same; large kernels divide instead.
  std::vector<std::uint32_t> FDivision;
  int FDivisionKernel = -1;
  // Working rows, kept between calls: a padded row, the ring of rows the
  // column pass has written, its per-column sums.
  std::vector<std::uint8_t> FLine;
  std::vector<std::uint8_t> FRing;
  std::vector<std::uint32_t> FSums;
};

class TGuiSaturationFilter : public TGuiCustomFilter {
 public:
  TGuiSaturationFilter();
  float Value() const { return FValue; }
  void SetValue(float Value);
  const std::array<std::uint8_t, 256>& LookUpTable() const { return FLookUpTable; }

  using TGuiCustomFilter::Filter;
  void Filter(TGuiCustomByteMap& ByteMap) override;
  // Every byte of every pixel, alpha included.
  void Filter(TGuiCustomPixelMap& PixelMap) override;

 protected:
  virtual void ValueChanged() { CalculateLookUpTable(); }
  virtual void CalculateLookUpTable();

  std::array<std::uint8_t, 256> FLookUpTable{};
  float FValue = 0.0f;
};

}  // namespace kiv
