#include "dsp/Kiv_DspFilterBasics.h"

#include <cmath>
#include <numbers>

namespace kiv {

namespace {

constexpr double kSqrt2 = 1.4142135623730951;

double TanHalfW0(const TComplexDouble& E) { return E.Im / (1.0 + E.Re); }

}  // namespace

// b = (V, 0, 0), a = (1, 0, 0)
void TBasicGainFilter::CalculateCoefficients() { SetNormalized(FGainFactorSquared, 0.0, 0.0, 1.0, 0.0, 0.0); }

double TBasicGainFilter::ProcessSample64(double Input) { return Input * FGainFactor * FGainFactor; }

double TBasicGainFilter::ProcessSampleASM(double Input) { return Input * FGainFactor * FGainFactor; }

void TBasicGainFilter::ProcessBlock64(double* Data, std::int32_t SampleCount) {
  for (std::int32_t i = 0; i < SampleCount; ++i) Data[i] = Data[i] * FGainFactor * FGainFactor;
}

// b = (A + alpha V, -2cA, A - alpha V), a = (A + alpha, -2cA, A - alpha)
void TBasicPeakFilter::CalculateCoefficients() {
  const double A = FGainFactor, V = FGainFactorSquared, c = FExpW0.Re, alpha = FAlpha;
  SetNormalized(A + alpha * V, -2.0 * c * A, A - alpha * V, A + alpha, -2.0 * c * A, A - alpha);
}

// b = (1 + alpha V, -2c, 1 - alpha V), a = (1 + alpha, -2c, 1 - alpha)
void TBasicPeakAFilter::CalculateCoefficients() {
  const double V = FGainFactorSquared, c = FExpW0.Re, alpha = FAlpha;
  SetNormalized(1.0 + alpha * V, -2.0 * c, 1.0 - alpha * V, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

// b = V (1 - alpha, -2c, 1 + alpha), a = (1 + alpha, -2c, 1 - alpha)
void TBasicAllpassFilter::CalculateCoefficients() {
  const double V = FGainFactorSquared, c = FExpW0.Re, alpha = FAlpha;
  SetNormalized(V * (1.0 - alpha), -2.0 * c * V, V * (1.0 + alpha), 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

// Cookbook low shelf with beta = 2 sqrt(A) alpha.
void TBasicLowShelfFilter::CalculateCoefficients() {
  const double A = FGainFactor, c = FExpW0.Re, beta = 2.0 * std::sqrt(A) * FAlpha;
  SetNormalized(A * ((A + 1.0) - (A - 1.0) * c + beta), 2.0 * A * ((A - 1.0) - (A + 1.0) * c),
                A * ((A + 1.0) - (A - 1.0) * c - beta), (A + 1.0) + (A - 1.0) * c + beta,
                -2.0 * ((A - 1.0) + (A + 1.0) * c), (A + 1.0) + (A - 1.0) * c - beta);
}

// Cookbook high shelf with beta = 2 sqrt(A) alpha.
void TBasicHighShelfFilter::CalculateCoefficients() {
  const double A = FGainFactor, c = FExpW0.Re, beta = 2.0 * std::sqrt(A) * FAlpha;
  SetNormalized(A * ((A + 1.0) + (A - 1.0) * c + beta), -2.0 * A * ((A - 1.0) + (A + 1.0) * c),
                A * ((A + 1.0) + (A - 1.0) * c - beta), (A + 1.0) - (A - 1.0) * c + beta,
                2.0 * ((A - 1.0) - (A + 1.0) * c), (A + 1.0) - (A - 1.0) * c - beta);
}

// b = (1 + sqrt2 A K + V K^2, 2 (V K^2 - 1), 1 - sqrt2 A K + V K^2),
// a = (1 + B K + K^2, 2 (K^2 - 1), 1 - B K + K^2)
void TBasicLowShelfAFilter::CalculateCoefficients() {
  const double A = FGainFactor, V = FGainFactorSquared, B = FBandWidth, K = TanHalfW0(FExpW0);
  const double K2 = K * K;
  SetNormalized(1.0 + kSqrt2 * A * K + V * K2, 2.0 * (V * K2 - 1.0), 1.0 - kSqrt2 * A * K + V * K2, 1.0 + B * K + K2,
                2.0 * (K2 - 1.0), 1.0 - B * K + K2);
}

// b = (1 + B K + K^2, 2 (K^2 - 1), 1 - B K + K^2),
// a = (1 + (sqrt2/A) K + K^2/V, 2 (K^2/V - 1), 1 - (sqrt2/A) K + K^2/V)
void TBasicLowShelfBFilter::CalculateCoefficients() {
  const double A = FGainFactor, V = FGainFactorSquared, B = FBandWidth, K = TanHalfW0(FExpW0);
  const double K2 = K * K;
  SetNormalized(1.0 + B * K + K2, 2.0 * (K2 - 1.0), 1.0 - B * K + K2, 1.0 + (kSqrt2 / A) * K + K2 / V,
                2.0 * (K2 / V - 1.0), 1.0 - (kSqrt2 / A) * K + K2 / V);
}

// b = (V + sqrt2 A K + K^2, 2 (K^2 - V), V - sqrt2 A K + K^2),
// a = (1 + B K + K^2, 2 (K^2 - 1), 1 - B K + K^2)
void TBasicHighShelfAFilter::CalculateCoefficients() {
  const double A = FGainFactor, V = FGainFactorSquared, B = FBandWidth, K = TanHalfW0(FExpW0);
  const double K2 = K * K;
  SetNormalized(V + kSqrt2 * A * K + K2, 2.0 * (K2 - V), V - kSqrt2 * A * K + K2, 1.0 + B * K + K2, 2.0 * (K2 - 1.0),
                1.0 - B * K + K2);
}

// b = V (1 + B K + K^2, 2 (K^2 - 1), 1 - B K + K^2),
// a = (1 + sqrt2 A K + V K^2, 2 (V K^2 - 1), 1 - sqrt2 A K + V K^2)
void TBasicHighShelfBFilter::CalculateCoefficients() {
  const double A = FGainFactor, V = FGainFactorSquared, B = FBandWidth, K = TanHalfW0(FExpW0);
  const double K2 = K * K;
  SetNormalized(V * (1.0 + B * K + K2), 2.0 * V * (K2 - 1.0), V * (1.0 - B * K + K2), 1.0 + kSqrt2 * A * K + V * K2,
                2.0 * (V * K2 - 1.0), 1.0 - kSqrt2 * A * K + V * K2);
}

// b = V (1 - c) (1/2, 1, 1/2), a = (1 + alpha, -2c, 1 - alpha)
void TBasicHighcutFilter::CalculateCoefficients() {
  const double V = FGainFactorSquared, c = FExpW0.Re, alpha = FAlpha;
  const double b0 = V * (1.0 - c) * 0.5;
  SetNormalized(b0, V * (1.0 - c), b0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

// The general form with b1 = 2 b0, b2 = b0: |N|^2 = b0^2 (k + 2)^2.
double HighcutMagnitudeSquared(const std::array<double, 3>& Nominator, const std::array<double, 3>& Denominator,
                               double SampleRateReciprocal, double Frequency) {
  const double k = 2.0 * std::cos(2.0 * std::numbers::pi * Frequency * SampleRateReciprocal);
  const double b0 = Nominator[0], a1 = Denominator[1], a2 = Denominator[2];
  return b0 * b0 * (k + 2.0) * (k + 2.0) / ((1.0 - a2) * (1.0 - a2) + a1 * a1 + k * ((a2 + 1.0) * a1 + k * a2));
}

double TBasicHighcutFilter::MagnitudeSquared(double Frequency) {
  return HighcutMagnitudeSquared(FNominator, FDenominator, FSRR, Frequency);
}

namespace {

// |denominator(e^jw)|^2 of the core's response.
double ResponseDenominator(double A1, double A2, double C) {
  return A2 * A2 - 2.0 * A2 + A1 * A1 + 1.0 + 2.0 * C * (A1 * (A2 + 1.0) + 2.0 * C * A2);
}

}  // namespace

// The general form with b1 = 2 b0, b2 = b0 (reported for z = e^-jw).
void TBasicHighcutFilter::Complex(double Frequency, double& Real, double& Imaginary) {
  const double c = std::cos(2.0 * std::numbers::pi * Frequency * FSRR);
  const double b0 = FNominator[0], a1 = FDenominator[1], a2 = FDenominator[2];
  const double r = b0 / ResponseDenominator(a1, a2, c);
  Real = ((2.0 * c * c - 1.0) * (a2 + 1.0) + 1.0 + 2.0 * a1 + a2 + 2.0 * c * (a2 + 1.0 + a1)) * r;
  Imaginary = std::sqrt(1.0 - c * c) * 2.0 * (1.0 - a2) * (1.0 + c) * r;
}

// b = V (1 + c) (1/2, -1, 1/2), a = (1 + alpha, -2c, 1 - alpha)
void TBasicLowcutFilter::CalculateCoefficients() {
  const double V = FGainFactorSquared, c = FExpW0.Re, alpha = FAlpha;
  const double b0 = V * (1.0 + c) * 0.5;
  SetNormalized(b0, -V * (1.0 + c), b0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

// The general form with b1 = -2 b0, b2 = b0 (reported for z = e^-jw).
void TBasicLowcutFilter::Complex(double Frequency, double& Real, double& Imaginary) {
  const double c = std::cos(2.0 * std::numbers::pi * Frequency * FSRR);
  const double b0 = FNominator[0], a1 = FDenominator[1], a2 = FDenominator[2];
  const double r = b0 / ResponseDenominator(a1, a2, c);
  Real = ((2.0 * c * c - 1.0) * (a2 + 1.0) + 1.0 - 2.0 * a1 + a2 + 2.0 * c * (a1 - a2 - 1.0)) * r;
  Imaginary = -std::sqrt(1.0 - c * c) * 2.0 * (1.0 - a2) * (1.0 - c) * r;
}

// b = V alpha (1, 0, -1), a = (1 + alpha, -2c, 1 - alpha)
void TBasicBandpassFilter::CalculateCoefficients() {
  const double V = FGainFactorSquared, c = FExpW0.Re, alpha = FAlpha;
  SetNormalized(V * alpha, 0.0, -V * alpha, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

// b = V (1, -2c, 1), a = (1 + alpha, -2c, 1 - alpha)
void TBasicNotchFilter::CalculateCoefficients() {
  const double V = FGainFactorSquared, c = FExpW0.Re, alpha = FAlpha;
  SetNormalized(V, -2.0 * c * V, V, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

namespace {

const TDspPersistentClass kRegisteredDesigns[] = {
    TBasicGainFilter::Class(),       TBasicPeakFilter::Class(),       TBasicAllpassFilter::Class(),
    TBasicLowShelfFilter::Class(),   TBasicLowShelfAFilter::Class(),  TBasicLowShelfBFilter::Class(),
    TBasicHighShelfAFilter::Class(), TBasicHighShelfBFilter::Class(), TBasicHighcutFilter::Class(),
    TBasicLowcutFilter::Class(),     TBasicBandpassFilter::Class(),   TBasicNotchFilter::Class()};

const TDspClassRegistration kRegistration(kRegisteredDesigns, kRegisteredDesigns);

}  // namespace

}  // namespace kiv

// Referenced by the library's link options so that the registration above is
// linked into every binary that uses the library.
extern "C" const int kKivDspAnchorFilterBasics = 0;
