/*
 * Runs Butterworth low-pass and high-pass filters of selectable order as cascades of second-order
 * sections, plus one first-order section for odd orders. A setting change flows from frequency and
 * downsampling to FW0 and FTanW0, then through DesignCascade into FCoeffs and one overall
 * FFilterGain. Sample, block and response methods all read those two results, so the tangent and
 * the order constants must be current before coefficients are calculated. The sample and block
 * paths share FState, so calls of both kinds can be mixed on one stream. The low-pass and
 * high-pass classes differ only in the template flag they pass to the shared helpers, and the
 * automatable classes swap in faster approximations of tan, cos and log2.
 */
#include "dsp/Kiv_DspFilterButterworth.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <complex>
#include <numbers>
#include <typeinfo>

namespace kiv {

namespace {

constexpr double kPi = std::numbers::pi;
// The Single nearest 1e-24, added to every low-pass input against denormals.
constexpr double kLowPassGuard = static_cast<double>(1e-24f);
// Turns decibels into the exponent of A = 10^(dB/40); squaring A then gives the amplitude factor
// 10^(dB/20).
constexpr double kLn10Over40 = 0.057564627325;
// Keeps the logarithm finite where the response is exactly zero, such as a low-pass at Nyquist: 10
// log10(1e-34) is -340 dB.
constexpr double kMagnitudeFloor = 1e-34;
// Converts a log2 of a squared magnitude to decibels: a squared magnitude of 4 has log2 = 2 and
// gives 6.02 dB.
constexpr double kTenLog10Of2 = 3.010299956639812;

// Shared by every high-pass filter: a tiny positive value (about 1e-19) that
// keeps the states away from denormals. Relaxed loads and stores: concurrent
// filters may see the same value, which is harmless.
std::atomic<std::uint32_t> gHighPassNoiseSeed{0x12345678u};

// The value has to vary from sample to sample, because the zeros of a high-pass at DC would cancel
// a constant offset.
double HighPassGuard() {
  std::uint32_t seed = gHighPassNoiseSeed.load(std::memory_order_relaxed);
  seed = seed * 134775813u + 1u;
  gHighPassNoiseSeed.store(seed, std::memory_order_relaxed);
  // The constant alone is the bit pattern of 2^-63. The seed's top nine bits land in the lowest
  // mantissa bits, so the result stays positive and changes by less than one part in ten thousand.
  return static_cast<double>(std::bit_cast<float>((seed >> 23) | 0x20000000u));
}

// One pass of a sample through the cascade, sections from the last to the
// first, then the first-order section of an odd order. Per section (TDF-II of
// (1 +- z^-1)^2 / (1 - c0 z^-1 - c1 z^-2)):
//   out = y + s0;  s0' = out*c0 + s1 +- 2y;  s1' = y + out*c1.
// First-order section: out = y + s;  s' = out*c +- y.
template <bool HighPass>
inline double RunCascade(double Y, std::uint32_t Order, const double* C, double* S) {
  constexpr double sign = HighPass ? -1.0 : 1.0;
  // The cast to signed comes before the subtraction, so orders 0 and 1 start at k = -1 and skip
  // the loop instead of wrapping around.
  for (std::int32_t k = static_cast<std::int32_t>(Order / 2) - 1; k >= 0; --k) {
    const double out = Y + S[2 * k];
    // S[2k + 1] must be read here before the next line overwrites it, since the new first state
    // needs the second state of the previous sample.
    S[2 * k] = out * C[2 * k] + (S[2 * k + 1] + sign * 2.0 * Y);
    S[2 * k + 1] = Y + out * C[2 * k + 1];
    Y = out;
  }
  if (Order & 1u) {
    const double out = Y + S[Order - 1];
    S[Order - 1] = out * C[Order - 1] + sign * Y;
    Y = out;
  }
  return Y;
}

// Callers multiply the result by the filter gain, so the guard is scaled together with the signal.
template <bool HighPass>
inline double GuardedInput(double X) {
  if constexpr (HighPass)
    return X + HighPassGuard();
  else
    return X + kLowPassGuard;
}

// A block through a cascade of S second-order sections (plus one first-order
// section when Odd) with the states in registers. After two samples a
// section's state is nothing but its last two inputs and outputs, so the loop
// switches to the direct form
//   out = ((x +- 2 x1) + (x2 + c1 out2)) + c0 out1   (first order: (x +- x1) + c out1),
// whose loop-carried path is one multiply and one add per section; the
// transposed states are rebuilt at the end. Agrees with the per-sample form
// to rounding.
template <bool HighPass, int S, bool Odd, typename TSample>
void RunFixedCascadeBlock(TSample* Data, std::int32_t Count, double Gain, const double* C, double* State) {
  constexpr double sign = HighPass ? -1.0 : 1.0;
  constexpr int kOrder = 2 * S + (Odd ? 1 : 0);
  constexpr int kSections = S + (Odd ? 1 : 0);
  // Working on local copies means State must be written back on each path that has processed
  // samples.
  double s[kOrder];
  for (int i = 0; i < kOrder; ++i) s[i] = State[i];
  double x1[kSections] = {}, x2[kSections] = {}, out1[kSections] = {}, out2[kSections] = {};
  // The older values have to move to x2 and out2 before x1 and out1 are replaced.
  auto remember = [&](int K, double X, double Out) { x2[K] = x1[K], x1[K] = X, out2[K] = out1[K], out1[K] = Out; };
  // The first two samples run in the transposed form, because only the incoming State knows what
  // happened before this block; they also fill both history slots of each section.
  const std::int32_t head = Count < 2 ? Count : 2;
  for (std::int32_t i = 0; i < head; ++i) {
    double y = GuardedInput<HighPass>(static_cast<double>(Data[i])) * Gain;
#pragma GCC unroll 8
    for (int k = S - 1; k >= 0; --k) {
      const double out = y + s[2 * k];
      s[2 * k] = out * C[2 * k] + (s[2 * k + 1] + sign * 2.0 * y);
      s[2 * k + 1] = y + out * C[2 * k + 1];
      remember(k, y, out);
      y = out;
    }
    if constexpr (Odd) {
      const double out = y + s[kOrder - 1];
      s[kOrder - 1] = out * C[kOrder - 1] + sign * y;
      remember(S, y, out);
      y = out;
    }
    Data[i] = static_cast<TSample>(y);
  }
  // With at most two samples the histories may not be full, but s already holds the exact state
  // and is stored directly. A count of zero or less leaves State untouched.
  if (Count <= 2) {
    for (int i = 0; i < kOrder && Count > 0; ++i) State[i] = s[i];
    return;
  }
  for (std::int32_t i = 2; i < Count; ++i) {
    double y = GuardedInput<HighPass>(static_cast<double>(Data[i])) * Gain;
#pragma GCC unroll 8
    for (int k = S - 1; k >= 0; --k) {
      const double out = ((y + sign * 2.0 * x1[k]) + (x2[k] + C[2 * k + 1] * out2[k])) + C[2 * k] * out1[k];
      remember(k, y, out);
      y = out;
    }
    if constexpr (Odd) {
      const double out = (y + sign * x1[S]) + C[kOrder - 1] * out1[S];
      remember(S, y, out);
      y = out;
    }
    Data[i] = static_cast<TSample>(y);
  }
#pragma GCC unroll 8
  // Substitutes the last two samples into the transposed update. The bracket x2 + c1 out2 is the
  // second state as it stood one sample earlier, which the first state's update needs.
  for (int k = 0; k < S; ++k) {
    const double c0 = C[2 * k], c1 = C[2 * k + 1];
    State[2 * k] = out1[k] * c0 + ((x2[k] + out2[k] * c1) + sign * 2.0 * x1[k]);
    State[2 * k + 1] = x1[k] + out1[k] * c1;
  }
  if constexpr (Odd) State[kOrder - 1] = out1[S] * C[kOrder - 1] + sign * x1[S];
}

// Picks a fixed-size kernel so that section count and parity are compile-time constants: order 5,
// for example, becomes two second-order sections plus the first-order one. Order 0 and orders
// above 8 fall through to the per-sample loop, where order 0 applies just guard and gain.
template <bool HighPass, typename TSample>
void RunCascadeBlock(TSample* Data, std::int32_t Count, double Gain, std::uint32_t Order, const double* C,
                     double* State) {
  switch (Order) {
    case 1: return RunFixedCascadeBlock<HighPass, 0, true>(Data, Count, Gain, C, State);
    case 2: return RunFixedCascadeBlock<HighPass, 1, false>(Data, Count, Gain, C, State);
    case 3: return RunFixedCascadeBlock<HighPass, 1, true>(Data, Count, Gain, C, State);
    case 4: return RunFixedCascadeBlock<HighPass, 2, false>(Data, Count, Gain, C, State);
    case 5: return RunFixedCascadeBlock<HighPass, 2, true>(Data, Count, Gain, C, State);
    case 6: return RunFixedCascadeBlock<HighPass, 3, false>(Data, Count, Gain, C, State);
    case 7: return RunFixedCascadeBlock<HighPass, 3, true>(Data, Count, Gain, C, State);
    case 8: return RunFixedCascadeBlock<HighPass, 4, false>(Data, Count, Gain, C, State);
    default: break;
  }
  for (std::int32_t i = 0; i < Count; ++i) {
    const double y = GuardedInput<HighPass>(static_cast<double>(Data[i])) * Gain;
    Data[i] = static_cast<TSample>(RunCascade<HighPass>(y, Order, C, State));
  }
}

// |gain * prod H_k(e^jw)|^2 + 1e-34 with k = 2 cos w; the numerators are
// |1 +- z^-1|^2 = 2 +- k per first-order factor.
template <bool HighPass>
double CascadeMagnitudeSquared(double K, double Gain, std::uint32_t Order, const double* C) {
  const double numerator = HighPass ? 2.0 - K : 2.0 + K;
  double m = Gain * Gain;
  for (std::uint32_t i = 0; 2 * i + 1 < Order; ++i) {
    const double c0 = C[2 * i], c1 = C[2 * i + 1];
    // The denominator is |1 - c0 z^-1 - c1 z^-2|^2 with cos 2w replaced by K^2/2 - 1, so a single
    // cosine serves the whole cascade.
    m *= numerator * numerator / (c0 * c0 + 1.0 + c1 * c1 + 2.0 * c1 + K * (c1 * (c0 - K) - c0));
  }
  if (Order & 1u) {
    const double c0 = C[Order - 1];
    m *= numerator / (c0 * c0 + 1.0 - K * c0);
  }
  // The absolute value removes a negative sign that rounding could leave near a zero of the
  // response; adding the floor then keeps the result positive.
  return std::abs(m) + kMagnitudeFloor;
}

// Evaluates the same cascade with complex arithmetic, keeping the phase that the squared form
// discards.
template <bool HighPass>
std::complex<double> CascadeResponse(double W, double Gain, std::uint32_t Order, const double* C) {
  const std::complex<double> zi = std::polar(1.0, -W);  // z^-1
  const std::complex<double> numerator = HighPass ? 1.0 - zi : 1.0 + zi;
  std::complex<double> h = Gain;
  for (std::uint32_t i = 0; 2 * i + 1 < Order; ++i)
    h *= numerator * numerator / (1.0 - zi * (C[2 * i] + zi * C[2 * i + 1]));
  if (Order & 1u) h *= numerator / (1.0 - zi * C[Order - 1]);
  return h;
}

// Coefficients from t = tan(w0/2): poles of the analogue prototype at angles
// (2k+1) pi / (2N), reached by rotating a unit vector by pi/N per section.
template <bool HighPass>
double DesignCascade(double T, double Gain, std::uint32_t Order, TComplexDouble Step, double* C) {
  // Step is the unit vector at pi/(2N), so its square turns by pi/N. This needs one multiplication
  // per section instead of a sine call.
  const std::complex<double> rotation = std::complex<double>(Step.Re, Step.Im) * std::complex<double>(Step.Re, Step.Im);
  std::complex<double> p(Step.Re, Step.Im);
  const double t2 = T * T;
  for (std::uint32_t k = 0; 2 * k + 1 < Order; ++k) {
    // The sine must be taken before p is rotated on to the next section. It sets the damping, so
    // section 0 is the least damped and, given the processing order, runs last of the second-order
    // sections.
    const double s = p.imag();
    p *= rotation;
    const double K = 2.0 * T * s;
    const double D = t2 + K + 1.0;
    // Section numerators are left unscaled and their factors collected in Gain. For a low-pass
    // with N = 2 and T = 1, s = 0.7071 gives K = 1.4142 and D = 3.4142, hence a factor of 0.2929,
    // c0 = 0 and c1 = -0.1716. The DC gain is then 4 * 0.2929 / 1.1716 = 1.
    Gain *= HighPass ? 1.0 / D : t2 / D;
    C[2 * k] = 2.0 * (1.0 - t2) / D;
    C[2 * k + 1] = (K - 1.0 - t2) / D;
  }
  if (Order & 1u) {
    // An odd order has one real pole left over, which becomes the first-order section stored in
    // the last used coefficient slot.
    Gain *= HighPass ? 1.0 / (T + 1.0) : T / (T + 1.0);
    C[Order - 1] = (1.0 - T) / (1.0 + T);
  }
  return Gain;
}

}  // namespace

// ---- fast approximations ---------------------------------------------------

namespace {

// tan x for |x| <= pi/4, a [5/4] Pade form.
double TanPade(double X) {
  // The polynomial is accurate only near zero, so FastTan folds each argument into this range
  // first.
  const double x2 = X * X;
  return X * (945.0 - 105.0 * x2 + x2 * x2) / (945.0 - 420.0 * x2 + 15.0 * x2 * x2);
}

}  // namespace

// Each quarter of the period is mapped to an argument of at most pi/4 through tan identities. For
// X = 2.0 the third form applies: -1 / tan(2.0 - pi/2) = -1 / 0.4576, about -2.185.
double FastTan(double X) {
  // Reduce to [0, pi) and pick the form by the quarter period.
  double x = std::fmod(X, kPi);
  // fmod keeps the sign of X, so a negative remainder is moved up by one period.
  if (x < 0.0) x += kPi;
  if (x <= 0.25 * kPi) return TanPade(x);
  if (x < 0.5 * kPi) return 1.0 / TanPade(0.5 * kPi - x);
  if (x < 0.75 * kPi) return -1.0 / TanPade(x - 0.5 * kPi);
  return -TanPade(kPi - x);
}

// Uses the even symmetry of cosine and its reflection about pi/2. For X = 4, the folding gives
// 2.2832, then 0.8584 with a negative sign, so the result is about -0.6536.
double FastCos(double X) {
  double x = std::fmod(std::abs(X), 2.0 * kPi);
  if (x > kPi) x = 2.0 * kPi - x;
  double sign = 1.0;
  if (x > 0.5 * kPi) {
    x = kPi - x;
    sign = -1.0;
  }
  // The first omitted term is x^14/14!, which is about 6e-9 at pi/2, the worst point of the range.
  const double x2 = x * x;
  // Taylor series to x^12 on [0, pi/2].
  const double p =
      1.0 +
      x2 * (-1.0 / 2 +
            x2 * (1.0 / 24 + x2 * (-1.0 / 720 + x2 * (1.0 / 40320 + x2 * (-1.0 / 3628800 + x2 * (1.0 / 479001600))))));
  return sign * p;
}

// Expects a positive X; the callers here pass squared magnitudes that already include the floor.
double FastLog2(double X) {
  int exponent = 0;
  const double mantissa = 2.0 * std::frexp(X, &exponent);  // in [1, 2)
  // log2 m = 2 atanh(s) / ln 2 with s = (m - 1)/(m + 1) in [0, 1/3].
  const double s = (mantissa - 1.0) / (mantissa + 1.0);
  const double s2 = s * s;
  // Cutting the series after s^9 costs about 1.6e-6 in the log2 at worst, as the mantissa
  // approaches 2.
  const double atanh = s * (1.0 + s2 * (1.0 / 3 + s2 * (1.0 / 5 + s2 * (1.0 / 7 + s2 * (1.0 / 9)))));
  // One is subtracted because the mantissa was doubled: for X = 8, frexp gives 0.5 and 4, so m =
  // 1, the series is 0 and the result is 3.
  return (exponent - 1) + 2.0 * atanh / std::numbers::ln2;
}

// ---- TCustomButterworthFilter ----------------------------------------------

TCustomButterworthFilter::TCustomButterworthFilter(std::uint32_t Order)
    : TCustomOrderFilter(Order > kMaximumOrder ? kMaximumOrder : Order) {}

// The order matters: CalculateCoefficients reads both the angle from SetupOrderConstants and the
// tangent from CalculateW0.
void TCustomButterworthFilter::InitializeDesign() {
  SetupOrderConstants();
  CalculateW0();
  CalculateCoefficients();
}

// Value is a power of two exponent, so 3 gives a factor of 8. Out-of-range values are clamped, and
// an unchanged value returns early without a new design.
void TCustomButterworthFilter::SetDownsampleAmount(std::int32_t Value) {
  if (Value < 0) Value = 0;
  if (Value > 30) Value = 30;  // 2^Value must stay a 32-bit integer
  if (Value == FDownsamplePow) return;
  FDownsamplePow = Value;
  FDownsampleFak = std::int32_t{1} << Value;
  CalculateW0();
  RecalculateCoefficients();
}

// Updates the gain factors and the tangent but leaves FCoeffs and FFilterGain alone, so the new
// values are heard only after CalculateCoefficients runs. A gain of 6 dB gives FGainFactor =
// 1.4125 and a square of 1.9953.
void TCustomButterworthFilter::SetFilterValues(float AFrequency, float AGain) {
  FFrequency = AFrequency;
  FGain_dB = AGain;
  FGainFactor = std::exp(AGain * kLn10Over40);
  FGainFactorSquared = FGainFactor * FGainFactor;
  CalculateW0();
}

// FTanW0 is the tangent of half of FW0, the prewarping of the bilinear transform. At 1 kHz and 48
// kHz without downsampling, FW0 = 0.1309 and FTanW0 = 0.0655; a factor of 2 doubles FW0.
void TCustomButterworthFilter::CalculateW0() {
  FW0 = 2.0 * kPi * FSRR * (FDownsampleFak * FFrequency);
  FTanW0 = std::tan(FW0 * 0.5);
}

void TCustomButterworthFilter::SetupOrderConstants() {
  // Avoids dividing by zero. The old constants may stay, because DesignCascade uses no angle when
  // there are no sections.
  if (FOrder == 0) return;
  FOrderInv = 1.0 / FOrder;
  FPiHalfOrderInv = 0.5 * kPi * FOrderInv;
  // The unit vector at pi/(2N), passed to DesignCascade as Step: for order 4 that is 22.5 degrees,
  // or (0.9239, 0.3827).
  FExpOrdPiHalf = {std::cos(FPiHalfOrderInv), std::sin(FPiHalfOrderInv)};
}

// The constants are refreshed first, so whatever the inherited handler recalculates sees the angle
// of the new order.
void TCustomButterworthFilter::OrderChanged() {
  SetupOrderConstants();
  TCustomOrderFilter::OrderChanged();
}

// The argument is already squared, hence the factor 10 rather than 20 for decibels.
double TCustomButterworthFilter::MagnitudeLog10(double Frequency) {
  return 10.0 * std::log10(MagnitudeSquared(Frequency));
}

double TCustomButterworthFilter::Real(double Frequency) {
  double re = 0.0, im = 0.0;
  Complex(Frequency, re, im);
  return re;
}

double TCustomButterworthFilter::Imaginary(double Frequency) {
  double re = 0.0, im = 0.0;
  Complex(Frequency, re, im);
  return im;
}

// Filters in double precision and rounds with the current rounding mode. Inputs beyond 2^53 in
// magnitude may already lose low bits in the conversion.
std::int64_t TCustomButterworthFilter::ProcessSample64(std::int64_t Input) {
  return std::llrint(ProcessSample64(static_cast<double>(Input)));
}

// Saves a copy of the delay memory alone; coefficients and gain are not part of it. Saved sets are
// restored last in, first out.
void TCustomButterworthFilter::PushStates() { FStateStack.push_back(FState); }

void TCustomButterworthFilter::PopStates() {
  // A pop without a matching push keeps the running states.
  if (FStateStack.empty()) return;
  FState = FStateStack.back();
  FStateStack.pop_back();
}

// Clears just the FOrder entries that the cascade uses; sets saved by PushStates remain.
void TCustomButterworthFilter::ResetStates() {
  for (std::uint32_t i = 0; i < FOrder; ++i) FState[i] = 0.0;
}

void TCustomButterworthFilter::ResetStatesInt64() { ResetStates(); }

// Works on the gain, setting it to 0 dB; clearing the delay memory is the job of ResetStates.
void TCustomButterworthFilter::Reset() { SetGain(0.0); }

// Copies the finished design and the running states, so a destination of the same type can
// continue without a new design. A destination outside this family receives just what the
// inherited method assigns.
void TCustomButterworthFilter::AssignTo(TNotifiablePersistent& Dest) const {
  TCustomOrderFilter::AssignTo(Dest);
  auto* dest = dynamic_cast<TCustomButterworthFilter*>(&Dest);
  if (!dest) return;
  dest->FDownsamplePow = FDownsamplePow;
  dest->FDownsampleFak = FDownsampleFak;
  dest->FFilterGain = FFilterGain;
  dest->FOrderInv = FOrderInv;
  dest->FPiHalfOrderInv = FPiHalfOrderInv;
  dest->FExpOrdPiHalf = FExpOrdPiHalf;
  dest->FTanW0 = FTanW0;
  dest->FCoeffs = FCoeffs;
  dest->FState = FState;
  dest->FStateStack = FStateStack;
  // A low-pass and a high-pass share their poles but not their gain.
  if (typeid(*dest) != typeid(*this)) {
    // The destination's own methods must rebuild its gain: for the same poles, a second-order
    // low-pass section contributes t^2/D and a high-pass section 1/D.
    dest->CalculateW0();
    dest->CalculateCoefficients();
  }
}

// ---- low-pass ----------------------------------------------------------------

void TCustomButterworthLowPassFilter::CalculateCoefficients() {
  // Order 0 is a plain gain stage; keep it following the gain.
  FFilterGain = DesignCascade<false>(FTanW0, FGainFactorSquared, FOrder, FExpOrdPiHalf, FCoeffs.data());
}

double TCustomButterworthLowPassFilter::ProcessSample64(double Input) {
  return RunCascade<false>(GuardedInput<false>(Input) * FFilterGain, FOrder, FCoeffs.data(), FState.data());
}

float TCustomButterworthLowPassFilter::ProcessSample32(float Input) {
  // The qualified call fixes the target to this class's version, bypassing any override in a
  // derived class.
  return static_cast<float>(TCustomButterworthLowPassFilter::ProcessSample64(static_cast<double>(Input)));
}

void TCustomButterworthLowPassFilter::ProcessBlock64(double* Data, std::int32_t SampleCount) {
  RunCascadeBlock<false>(Data, SampleCount, FFilterGain, FOrder, FCoeffs.data(), FState.data());
}

void TCustomButterworthLowPassFilter::ProcessBlock32(float* Data, std::int32_t SampleCount) {
  // Only input and output are single precision; states and arithmetic stay double, as in the
  // 64-bit version.
  RunCascadeBlock<false>(Data, SampleCount, FFilterGain, FOrder, FCoeffs.data(), FState.data());
}

double TCustomButterworthLowPassFilter::MagnitudeSquared(double Frequency) {
  const double k = 2.0 * std::cos(2.0 * kPi * Frequency * FSRR);
  return CascadeMagnitudeSquared<false>(k, FFilterGain, FOrder, FCoeffs.data());
}

void TCustomButterworthLowPassFilter::Complex(double Frequency, double& Real, double& Imaginary) {
  const auto h = CascadeResponse<false>(2.0 * kPi * Frequency * FSRR, FFilterGain, FOrder, FCoeffs.data());
  Real = h.real();
  Imaginary = h.imag();
}

double TCustomButterworthLowPassFilter::Phase(double Frequency) {
  // The gain is passed as 1 because a positive factor does not change the angle. The minus sign
  // reports lag as positive: a first-order low-pass gives +pi/4 at its cutoff.
  return -std::arg(CascadeResponse<false>(2.0 * kPi * Frequency * FSRR, 1.0, FOrder, FCoeffs.data()));
}

// ---- high-pass ---------------------------------------------------------------

void TCustomButterworthHighPassFilter::CalculateCoefficients() {
  // Squares FGainFactor here, so the result does not rely on FGainFactorSquared being current.
  FFilterGain = DesignCascade<true>(FTanW0, FGainFactor * FGainFactor, FOrder, FExpOrdPiHalf, FCoeffs.data());
}

double TCustomButterworthHighPassFilter::ProcessSample64(double Input) {
  // Each call also advances the noise seed shared by all high-pass filters, so the lowest bits of
  // the output depend on what other instances have processed.
  return RunCascade<true>(GuardedInput<true>(Input) * FFilterGain, FOrder, FCoeffs.data(), FState.data());
}

float TCustomButterworthHighPassFilter::ProcessSample32(float Input) {
  return static_cast<float>(TCustomButterworthHighPassFilter::ProcessSample64(static_cast<double>(Input)));
}

void TCustomButterworthHighPassFilter::ProcessBlock64(double* Data, std::int32_t SampleCount) {
  RunCascadeBlock<true>(Data, SampleCount, FFilterGain, FOrder, FCoeffs.data(), FState.data());
}

void TCustomButterworthHighPassFilter::ProcessBlock32(float* Data, std::int32_t SampleCount) {
  RunCascadeBlock<true>(Data, SampleCount, FFilterGain, FOrder, FCoeffs.data(), FState.data());
}

double TCustomButterworthHighPassFilter::MagnitudeSquared(double Frequency) {
  const double k = 2.0 * std::cos(2.0 * kPi * Frequency * FSRR);
  return CascadeMagnitudeSquared<true>(k, FFilterGain, FOrder, FCoeffs.data());
}

void TCustomButterworthHighPassFilter::Complex(double Frequency, double& Real, double& Imaginary) {
  const auto h = CascadeResponse<true>(2.0 * kPi * Frequency * FSRR, FFilterGain, FOrder, FCoeffs.data());
  Real = h.real();
  Imaginary = h.imag();
}

double TCustomButterworthHighPassFilter::Phase(double Frequency) {
  return -std::arg(CascadeResponse<true>(2.0 * kPi * Frequency * FSRR, 1.0, FOrder, FCoeffs.data()));
}

// ---- automatable variants ----------------------------------------------------

void TButterworthLowPassFilterAutomatable::CalculateW0() {
  // Same formula as the base class, but with the cheaper tangent, which suits a cutoff that is
  // recalculated often.
  FW0 = 2.0 * kPi * FSRR * (FDownsampleFak * FFrequency);
  FTanW0 = FastTan(FW0 * 0.5);
}

double TButterworthLowPassFilterAutomatable::MagnitudeSquared(double Frequency) {
  const double k = 2.0 * FastCos(2.0 * kPi * Frequency * FSRR);
  return CascadeMagnitudeSquared<false>(k, FFilterGain, FOrder, FCoeffs.data());
}

double TButterworthLowPassFilterAutomatable::MagnitudeLog10(double Frequency) {
  // Depends on the floor inside MagnitudeSquared to keep the argument of FastLog2 above zero.
  return kTenLog10Of2 * FastLog2(MagnitudeSquared(Frequency));
}

void TButterworthHighPassFilterAutomatable::CalculateW0() {
  FW0 = 2.0 * kPi * FSRR * (FDownsampleFak * FFrequency);
  FTanW0 = FastTan(FW0 * 0.5);
}

double TButterworthHighPassFilterAutomatable::MagnitudeSquared(double Frequency) {
  const double k = 2.0 * FastCos(2.0 * kPi * Frequency * FSRR);
  return CascadeMagnitudeSquared<true>(k, FFilterGain, FOrder, FCoeffs.data());
}

double TButterworthHighPassFilterAutomatable::MagnitudeLog10(double Frequency) {
  return kTenLog10Of2 * FastLog2(MagnitudeSquared(Frequency));
}

}  // namespace kiv
