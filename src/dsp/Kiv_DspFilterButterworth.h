#pragma once
// Butterworth low- and high-pass filters of order 0 to 64: a cascade of
// bilinear-transform second-order sections (numerator (1 +- z^-1)^2) plus one
// first-order section for odd orders, with the overall gain at the input.
//
// Threads: one thread at a time per filter. Processing and setting changes
// never allocate; PushStates may.

#include <array>
#include <cstdint>
#include <vector>

#include "dsp/Kiv_DspFilter.h"

namespace kiv {

class TCustomButterworthFilter : public TCustomOrderFilter {
 public:
  static constexpr std::uint32_t kMaximumOrder = 64;
  using TSectionArray = std::array<double, kMaximumOrder>;

  explicit TCustomButterworthFilter(std::uint32_t Order);

  std::uint32_t GetMaximumOrder() const override { return kMaximumOrder; }

  // The filter acts as if its frequency were multiplied by 2^DownsampleAmount.
  std::int32_t GetDownsampleAmount() const { return FDownsamplePow; }
  void SetDownsampleAmount(std::int32_t Value);
  std::int32_t GetDownsampleFaktor() const { return FDownsampleFak; }

  // Stores frequency and gain without notification or new coefficients; the
  // caller runs CalculateCoefficients once everything is set.
  virtual void SetFilterValues(float AFrequency, float AGain);

  double MagnitudeLog10(double Frequency) override;
  double Real(double Frequency) override;
  double Imaginary(double Frequency) override;

  using TCustomFilter::ProcessSample64;
  // Not part of the cascade's design: the double path rounded to an integer.
  std::int64_t ProcessSample64(std::int64_t Input) override;

  void PushStates() override;
  void PopStates() override;
  void ResetStates() override;
  void ResetStatesInt64() override;
  // Gain 0 dB through the setter.
  void Reset() override;

  // For owners that run the cascade inline: the overall gain, the sections'
  // feedback coefficients (-a1, -a2 per second-order section, then the
  // first-order one) and their states.
  double GetFilterGain() const { return FFilterGain; }
  const TSectionArray& Coefficients() const { return FCoeffs; }
  TSectionArray& State() { return FState; }
  const TSectionArray& State() const { return FState; }
  double GetTanW0() const { return FTanW0; }

  void AssignTo(TNotifiablePersistent& Dest) const override;

 protected:
  void InitializeDesign();
  void CalculateW0() override;
  void OrderChanged() override;
  void SetupOrderConstants();

  std::int32_t FDownsamplePow = 0;
  std::int32_t FDownsampleFak = 1;
  double FFilterGain = 1.0;
  double FOrderInv = 0.0;
  double FPiHalfOrderInv = 0.0;
  TComplexDouble FExpOrdPiHalf;
  double FTanW0 = 0.0;
  TSectionArray FCoeffs{};
  TSectionArray FState{};
  std::vector<TSectionArray> FStateStack;  // back() is the latest saved block
};

class TCustomButterworthLowPassFilter : public TCustomButterworthFilter {
 public:
  using TCustomButterworthFilter::TCustomButterworthFilter;

  using TCustomButterworthFilter::ProcessSample64;
  double ProcessSample64(double Input) override;
  float ProcessSample32(float Input) override;
  void ProcessBlock64(double* Data, std::int32_t SampleCount) override;
  void ProcessBlock32(float* Data, std::int32_t SampleCount) override;

  // |H|^2 + 1e-34, so that its logarithm is always defined.
  double MagnitudeSquared(double Frequency) override;
  // The plain convention: H(e^jw) itself.
  using TCustomFilter::Complex;
  void Complex(double Frequency, double& Real, double& Imaginary) override;
  // -arg H(e^jw), as the biquad core reports it.
  double Phase(double Frequency) override;
  void CalculateCoefficients() override;
};

class TCustomButterworthHighPassFilter : public TCustomButterworthFilter {
 public:
  using TCustomButterworthFilter::TCustomButterworthFilter;

  using TCustomButterworthFilter::ProcessSample64;
  double ProcessSample64(double Input) override;
  float ProcessSample32(float Input) override;
  void ProcessBlock64(double* Data, std::int32_t SampleCount) override;
  void ProcessBlock32(float* Data, std::int32_t SampleCount) override;

  double MagnitudeSquared(double Frequency) override;
  using TCustomFilter::Complex;
  void Complex(double Frequency, double& Real, double& Imaginary) override;
  double Phase(double Frequency) override;
  void CalculateCoefficients() override;
};

class TButterworthLowPassFilter : public TCustomButterworthLowPassFilter {
  KIV_DSP_CLASS(TButterworthLowPassFilter)
 public:
  explicit TButterworthLowPassFilter(std::uint32_t Order = 0) : TCustomButterworthLowPassFilter(Order) {
    InitializeDesign();
  }
};

class TButterworthHighPassFilter : public TCustomButterworthHighPassFilter {
  KIV_DSP_CLASS(TButterworthHighPassFilter)
 public:
  explicit TButterworthHighPassFilter(std::uint32_t Order = 0) : TCustomButterworthHighPassFilter(Order) {
    InitializeDesign();
  }
};

// Variants for frequent retuning: the tangent, the cosine of the responses and
// the logarithm of MagnitudeLog10 come from fast approximations.
class TButterworthLowPassFilterAutomatable : public TCustomButterworthLowPassFilter {
  KIV_DSP_CLASS(TButterworthLowPassFilterAutomatable)
 public:
  explicit TButterworthLowPassFilterAutomatable(std::uint32_t Order = 0) : TCustomButterworthLowPassFilter(Order) {
    InitializeDesign();
  }
  double MagnitudeSquared(double Frequency) override;
  double MagnitudeLog10(double Frequency) override;

 protected:
  void CalculateW0() override;
};

class TButterworthHighPassFilterAutomatable : public TCustomButterworthHighPassFilter {
  KIV_DSP_CLASS(TButterworthHighPassFilterAutomatable)
 public:
  explicit TButterworthHighPassFilterAutomatable(std::uint32_t Order = 0) : TCustomButterworthHighPassFilter(Order) {
    InitializeDesign();
  }
  double MagnitudeSquared(double Frequency) override;
  double MagnitudeLog10(double Frequency) override;

 protected:
  void CalculateW0() override;
};

// Fast approximations used by the automatable variants (relative error below
// about 1e-6 for the tangent and cosine, 1e-4 absolute for the logarithm).
double FastTan(double X);
double FastCos(double X);
double FastLog2(double X);

}  // namespace kiv
