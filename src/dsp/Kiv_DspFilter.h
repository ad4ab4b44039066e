#pragma once
// The filter family: the abstract filter, gain/frequency filters, the
// order-filter branch and the second-order section (biquad) core.
//
// Threads: a filter is used by one thread at a time; its owner serialises
// setting changes against processing. Processing and responses never
// allocate; setting changes recompute coefficients in place.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "common/Kiv_Types.h"
#include "dsp/Kiv_Classes.h"

namespace kiv {

// The abstract contract every filter meets.
class TCustomFilter : public TDspSampleRatePersistent, public IDspProcessor64, public IDspProcessor32 {
 public:
  TCustomFilter();

  // Audio thread. Filter one sample and advance the state.
  double ProcessSample64(double Input) override = 0;
  // Integer-state variant (the state words then hold 64-bit integers).
  virtual std::int64_t ProcessSample64(std::int64_t Input) = 0;
  float ProcessSample32(float Input) override;
  // A fast-path entry with the contract of ProcessSample64.
  virtual double ProcessSampleASM(double Input);
  // In place, sample by sample in index order; nothing for SampleCount <= 0.
  void ProcessBlock32(float* Data, std::int32_t SampleCount) override;
  void ProcessBlock64(double* Data, std::int32_t SampleCount) override;

  // Responses at a frequency in Hz. Any thread that owns the filter.
  virtual double MagnitudeSquared(double Frequency) = 0;
  virtual double MagnitudeLog10(double Frequency) = 0;
  virtual double Real(double Frequency) = 0;
  virtual double Imaginary(double Frequency) = 0;
  virtual double Phase(double Frequency);
  virtual void Complex(double Frequency, double& Real, double& Imaginary) = 0;
  virtual void Complex(double Frequency, float& Real, float& Imaginary);

  // The first samples of the impulse response; the running state is kept.
  void GetIR(std::span<float> ImpulseResponse);
  void GetIR(std::span<double> ImpulseResponse);

  // Save the state on the filter's own stack / restore the latest saved one
  // (no-op on an empty stack). Pushing may allocate: not for the audio thread.
  virtual void PushStates() = 0;
  virtual void PopStates() = 0;
  virtual void ResetStates() = 0;
  virtual void ResetStatesInt64() = 0;
  // Back to the neutral setting.
  virtual void Reset() = 0;

  double GetSampleRateReciprocal() const { return FSRR; }

  void AssignTo(TNotifiablePersistent& Dest) const override;

 protected:
  template <typename TSample>
  void FillImpulseResponse(std::span<TSample> ImpulseResponse);
  void SampleRateChanged() override;
  virtual void CalculateSampleRateReciprocal();
  virtual void RecalculateSampleRateDependents();

  double FSRR = 0.0;
};

class TCustomFilterWithOrder : public TCustomFilter {
 public:
  virtual std::uint32_t GetOrder() const = 0;
  virtual void SetOrder(std::uint32_t Value) = 0;

  // Computes the coefficients from the current settings (each design's own).
  virtual void CalculateCoefficients() = 0;
  // The hook every setting change goes through.
  virtual void RecalculateCoefficients();
};

class TCustomGainFrequencyFilter : public TCustomFilterWithOrder {
 public:
  TCustomGainFrequencyFilter();

  double GetFrequency() const { return FFrequency; }
  // Values below 1e-10 Hz are raised to 1e-10.
  void SetFrequency(double Value);
  double GetGain() const { return FGain_dB; }
  // In dB, not limited; at or below -2000 dB the factor is 0.
  void SetGain(double Value);

  // 10^(Gain/40) and its square, the linear gain.
  double GetGainFactor() const { return FGainFactor; }
  double GetGainFactorSquared() const { return FGainFactorSquared; }
  // 2*pi*Frequency/SampleRate, at most 3.141; ExpW0 keeps the unclamped angle.
  double GetW0() const { return FW0; }
  TComplexDouble GetExpW0() const { return FExpW0; }

  void AssignTo(TNotifiablePersistent& Dest) const override;

 protected:
  void RecalculateSampleRateDependents() override;
  virtual void CalculateW0();
  virtual void CalculateGainFactor();
  virtual void FrequencyChanged();
  virtual void GainChanged();

  double FGain_dB = 0.0;
  double FGainFactor = 1.0;
  double FGainFactorSquared = 1.0;
  double FFrequency = 1000.0;
  double FW0 = 0.0;
  TComplexDouble FExpW0;
};

// Filters of settable order.
class TCustomOrderFilter : public TCustomGainFrequencyFilter {
 public:
  explicit TCustomOrderFilter(std::uint32_t Order);

  std::uint32_t GetOrder() const override { return FOrder; }
  // The smaller of Value and the maximum order.
  void SetOrder(std::uint32_t Value) override;
  virtual std::uint32_t GetMaximumOrder() const = 0;

  void AssignTo(TNotifiablePersistent& Dest) const override;

 protected:
  virtual void OrderChanged();

  std::uint32_t FOrder = 0;
};

class TCustomIIRFilter : public TCustomGainFrequencyFilter {};

class TCustomBandwidthIIRFilter : public TCustomIIRFilter {
 public:
  TCustomBandwidthIIRFilter();

  // In octaves; values at or below 0.001 are raised to 0.001.
  double GetBandWidth() const { return FBandWidth; }
  void SetBandWidth(double Value);
  // The bandwidth term of the designs.
  double GetAlpha() const { return FAlpha; }

  // Copies the settings and makes Dest recompute its own coefficients.
  void AssignTo(TNotifiablePersistent& Dest) const override;

 protected:
  void CalculateW0() override;
  virtual void CalculateAlpha();
  virtual void BandwidthChanged();

  double FBandWidth = 1.0;
  double FAlpha = 0.0;
};

// The second-order section in transposed direct form II:
// |H|^2 at Frequency of b0..b2 over (1, a1, a2) at the rate 1/SampleRateReciprocal:
// what a biquad's MagnitudeSquared answers, for copies of its coefficients.
double BiquadMagnitudeSquared(const std::array<double, 3>& Nominator, const std::array<double, 3>& Denominator,
                              double SampleRateReciprocal, double Frequency);

// H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2).
// A concrete design supplies CalculateCoefficients and calls InitializeDesign
// from its constructor (base constructors cannot reach the override).
class TCustomBiquadIIRFilter : public TCustomBandwidthIIRFilter {
 public:
  using TCoefficients = std::array<double, 3>;
  using TStatePair = std::array<double, 2>;
  using TRoots = std::array<TComplexSingle, 2>;

  TCustomBiquadIIRFilter();

  std::uint32_t GetOrder() const override { return 2; }
  // Raises "Order is fixed!".
  void SetOrder(std::uint32_t Value) override;
  // Gain 0 dB through the setter; the states are kept.
  void Reset() override;
  void ResetStates() override;
  void ResetStatesInt64() override;

  using TCustomFilter::ProcessSample64;
  double ProcessSample64(double Input) override;
  std::int64_t ProcessSample64(std::int64_t Input) override;
  float ProcessSample32(float Input) override;
  double ProcessSampleASM(double Input) override;
  void ProcessBlock32(float* Data, std::int32_t SampleCount) override;
  void ProcessBlock64(double* Data, std::int32_t SampleCount) override;

  double MagnitudeSquared(double Frequency) override;
  double MagnitudeLog10(double Frequency) override;
  // The response is reported for z = e^-jw: Imaginary = -Im H(e^jw) and
  // Phase = -arg H(e^jw). Frequencies are expected in 0 ... SampleRate/2.
  double Real(double Frequency) override;
  double Imaginary(double Frequency) override;
  using TCustomFilter::Complex;
  void Complex(double Frequency, double& Real, double& Imaginary) override;
  double Phase(double Frequency) override;

  void PushStates() override;
  void PopStates() override;
  std::size_t GetStateStackDepth() const { return FStateStack.size(); }

  // Coefficients: b0, b1, b2 and (1, a1, a2). Read-only for fast callers.
  const TCoefficients& Nominator() const { return FNominator; }
  const TCoefficients& Denominator() const { return FDenominator; }
  // The running state s0, s1 (an owner running the recurrence inline writes it back).
  TStatePair& State() { return FState; }
  const TStatePair& State() const { return FState; }
  // Roots of the numerator and denominator as computed at construction.
  const TRoots& Poles() const { return FPoles; }
  const TRoots& Zeros() const { return FZeros; }

  void AssignTo(TNotifiablePersistent& Dest) const override;

 protected:
  void InitializeDesign();
  virtual void CalculatePoleZeros();
  // Stores b0/a0, b1/a0, b2/a0, a1/a0, a2/a0.
  void SetNormalized(double B0, double B1, double B2, double A0, double A1, double A2);

  TCoefficients FDenominator{1.0, 0.0, 0.0};  // index 0 is a0 = 1, never used
  TCoefficients FNominator{1.0, 0.0, 0.0};
  TRoots FPoles{};
  TRoots FZeros{};
  TStatePair FState{0.0, 0.0};
  std::vector<TStatePair> FStateStack;  // back() is the latest saved pair
};

// Publishes Gain, Frequency, SampleRate and Bandwidth.
class TBiquadIIRFilter : public TCustomBiquadIIRFilter {
 public:
  double GetBandwidth() const { return GetBandWidth(); }
  void SetBandwidth(double Value) { SetBandWidth(Value); }
};

}  // namespace kiv
