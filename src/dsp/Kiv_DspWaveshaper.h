#pragma once
// A memoryless non-linearity P(x) = sum_h gain_h * T_{h+1}(x) of Chebyshev
// polynomials of the first kind: a full-scale cosine input yields each
// harmonic h+1 with its gain. Stored as an ordinary polynomial.
//
// Threads: one thread at a time. Processing never allocates; changing the
// order resizes the coefficient arrays.

#include <cstdint>
#include <vector>

#include "dsp/Kiv_Classes.h"

namespace kiv {

class TChebyshevWaveshaper : public TDspPersistent, public IDspProcessor64 {
  KIV_DSP_CLASS(TChebyshevWaveshaper)
 public:
  static constexpr std::int32_t kMaximumOrder = 24;

  // Order 1 with the fundamental at gain 1: the identity.
  TChebyshevWaveshaper();

  std::int32_t GetOrder() const { return static_cast<std::int32_t>(FGains.size()); }
  // Clamped to 1 ... 24. Existing gains are kept, new ones are 0, and the
  // fundamental's gain is set to 1.
  void SetOrder(std::int32_t Value);

  // Index 0 ... Order - 1, else "Index out of bounds (%d)". The setter
  // recomputes the polynomial without notifying.
  double GetHarmonicGain(std::int32_t Index) const;
  void SetHarmonicGain(std::int32_t Index, double Value);
  // True makes the gain -|gain|, False |gain|.
  void SetInverted(std::int32_t Index, bool Value);
  // The coefficient of x^Index, Index 0 ... Order.
  double GetChebyshevCoefficient(std::int32_t Index) const;

  // Audio thread. Horner evaluation; no clipping.
  double ProcessSample64(double Input) override;
  void ProcessBlock64(double* Data, std::int32_t SampleCount) override;

  void AssignTo(TNotifiablePersistent& Dest) const override;

 protected:
  virtual void CalculateChebyshevCoefficients();
  virtual void OrderChanged();

  std::vector<double> FChebyshevCoeffs;
  std::vector<double> FGains;
};

// The coefficient of x^k in T_n(x) (0 outside 0 <= k <= n), n up to 24.
double ChebyshevPolynomialCoefficient(std::int32_t N, std::int32_t K);

}  // namespace kiv
