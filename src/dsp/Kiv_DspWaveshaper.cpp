/*
 * Evaluates a weighted sum of Chebyshev polynomials as one ordinary polynomial. A coefficient
 * table is built at compile time; a new gain or order folds the gains and that table into
 * FChebyshevCoeffs, and the sample and block calls read only this array. It must stay one element
 * longer than FGains and be recomputed whenever a gain is written.
 */
#include "dsp/Kiv_DspWaveshaper.h"

#include <array>
#include <cmath>

#include "common/Kiv_Exception.h"

namespace kiv {

namespace {

constexpr int kTableSize = TChebyshevWaveshaper::kMaximumOrder + 1;
using TChebyshevTable = std::array<std::array<double, kTableSize>, kTableSize>;

// T0 = 1, T1 = x, T(n, k) = 2 T(n-1, k-1) - T(n-2, k); the values are integers
// (at most 2^23 here), exact in doubles.
constexpr TChebyshevTable BuildChebyshevTable() {
  TChebyshevTable t{};
  t[0][0] = 1.0;
  t[1][1] = 1.0;
  // For n = 2: t[2][2] = 2 * 1 - 0 = 2 and t[2][0] = 0 - 1 = -1, so T2 = 2x^2 - 1. Entries with k
  // > n stay 0, which lets t[n - 2][k] be read up to k = n.
  for (int n = 2; n < kTableSize; ++n)
    for (int k = 0; k <= n; ++k) t[n][k] = (k > 0 ? 2.0 * t[n - 1][k - 1] : 0.0) - t[n - 2][k];
  return t;
}

constexpr TChebyshevTable kChebyshev = BuildChebyshevTable();

static_assert(kChebyshev[8][8] == 128.0 && kChebyshev[8][6] == -256.0 && kChebyshev[8][0] == 1.0);

}  // namespace

double ChebyshevPolynomialCoefficient(std::int32_t N, std::int32_t K) {
  if (N < 0 || N >= kTableSize || K < 0 || K > N) return 0.0;
  return kChebyshev[N][K];
}

TChebyshevWaveshaper::TChebyshevWaveshaper() {
  // FGains is still empty and the order therefore 0, so SetOrder(1) gets past its equality test
  // and creates both arrays.
  SetOrder(1);
  SetHarmonicGain(0, 1.0);
}

void TChebyshevWaveshaper::SetOrder(std::int32_t Value) {
  if (Value < 1) Value = 1;
  if (Value > kMaximumOrder) Value = kMaximumOrder;
  // Compared after clamping: at order 24, SetOrder(30) returns here and leaves the fundamental's
  // gain alone.
  if (Value == GetOrder()) return;
  FGains.resize(static_cast<std::size_t>(Value), 0.0);
  FChebyshevCoeffs.resize(static_cast<std::size_t>(Value) + 1, 0.0);
  FGains[0] = 1.0;
  OrderChanged();
}

double TChebyshevWaveshaper::GetHarmonicGain(std::int32_t Index) const {
  if (Index < 0 || Index >= GetOrder()) throw Exception(Format("Index out of bounds (%d)", Index));
  return FGains[static_cast<std::size_t>(Index)];
}

void TChebyshevWaveshaper::SetHarmonicGain(std::int32_t Index, double Value) {
  if (Index < 0 || Index >= GetOrder()) throw Exception(Format("Index out of bounds (%d)", Index));
  FGains[static_cast<std::size_t>(Index)] = Value;
  CalculateChebyshevCoefficients();
}

void TChebyshevWaveshaper::SetInverted(std::int32_t Index, bool Value) {
  // Taking the magnitude first makes repeated calls harmless: a gain of -0.5 stays -0.5 with True
  // and becomes 0.5 with False.
  const double gain = std::abs(GetHarmonicGain(Index));
  SetHarmonicGain(Index, Value ? -gain : gain);
}

double TChebyshevWaveshaper::GetChebyshevCoefficient(std::int32_t Index) const {
  if (Index < 0 || Index > GetOrder()) throw Exception(Format("Index out of bounds (%d)", Index));
  return FChebyshevCoeffs[static_cast<std::size_t>(Index)];
}

// P(x) = sum_h FGains[h] * T_{h+1}(x), collected per power of x.
void TChebyshevWaveshaper::CalculateChebyshevCoefficients() {
  const std::int32_t order = GetOrder();
  for (std::int32_t k = 0; k <= order; ++k) {
    // Gain h belongs to T_{h+1}, so T0 is not used. Gains {1, 0.5} give c0 = -0.5, c1 = 1 and c2 =
    // 1, that is x + 0.5 (2x^2 - 1).
    double c = kChebyshev[1][k] * FGains[0];
    for (std::int32_t h = 1; h < order; ++h)
      if (FGains[h] != 0.0) c += kChebyshev[h + 1][k] * FGains[h];
    FChebyshevCoeffs[k] = c;
  }
}

void TChebyshevWaveshaper::OrderChanged() {
  CalculateChebyshevCoefficients();
  Changed();
}

namespace {

// r = c[n]; r = r*x + c[k] for k = n-1 ... 0.
inline double Horner(const double* C, std::size_t Order, double X) {
  double r = C[Order];
  // The test comes before the decrement, so the unsigned k reaches 0 in the body and the loop ends
  // without using a wrapped index.
  for (std::size_t k = Order; k-- > 0;) r = r * X + C[k];
  return r;
}

}  // namespace

double TChebyshevWaveshaper::ProcessSample64(double Input) {
  return Horner(FChebyshevCoeffs.data(), FGains.size(), Input);
}

void TChebyshevWaveshaper::ProcessBlock64(double* Data, std::int32_t SampleCount) {
  // A local copy: the samples cannot alias the coefficients then.
  double c[kMaximumOrder + 1];
  const std::size_t order = FGains.size();
  for (std::size_t k = 0; k <= order; ++k) c[k] = FChebyshevCoeffs[k];
  for (std::int32_t i = 0; i < SampleCount; ++i) Data[i] = Horner(c, order, Data[i]);
}

void TChebyshevWaveshaper::AssignTo(TNotifiablePersistent& Dest) const {
  if (auto* dest = dynamic_cast<TChebyshevWaveshaper*>(&Dest)) {
    // Gains and coefficients are copied as a pair, so the destination needs no recalculation.
    dest->FGains = FGains;
    dest->FChebyshevCoeffs = FChebyshevCoeffs;
    return;
  }
  TDspPersistent::AssignTo(Dest);
}

namespace {

const TDspPersistentClass kRegisteredShapers[] = {TChebyshevWaveshaper::Class()};
const TDspClassRegistration kRegistration({}, kRegisteredShapers);

}  // namespace

}  // namespace kiv

// A reference to this symbol makes a linker take this object out of a static library, and the
// registration above comes with it.
extern "C" const int kKivDspAnchorWaveshaper = 0;
