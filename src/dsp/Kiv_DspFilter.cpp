/*
 * Runs a second-order recursive filter on single samples or blocks, in float, double or 64-bit
 * integer form, and reports its frequency response from the same coefficients. A setting change
 * flows one way: the setter compares the value with the stored one, a hook refreshes the derived
 * values (sample-rate reciprocal, then angle, then bandwidth term), the coefficients are
 * recomputed, and Changed comes last. Processing reads those coefficients and advances the two
 * state words, while the response methods leave the state alone. The coefficient formulas come
 * from derived classes.
 */
#include "dsp/Kiv_DspFilter.h"

#include <bit>
#include <cmath>
#include <numbers>
#include <typeinfo>

#include "common/Kiv_Exception.h"

namespace kiv {

namespace {

constexpr double kLn10Over20 = 0.1151292546497022842;
const double kLn2Half = 0.5 * std::log(2.0);
constexpr double kMaximumW0 = 3.141;

// Rounds to the nearest integer, ties to even (the default rounding mode).
std::int64_t RoundProduct(double Value) { return std::llrint(Value); }

// The roots p +- sqrt(-r): a conjugate pair when r > 0, else two real roots.
void StoreRoots(double P, double R, TCustomBiquadIIRFilter::TRoots& Roots) {
  // For z^2 + a1 z + a2 the caller passes P = -a1/2 and R = a2 - P^2. With a1 = -1, a2 = 0.5 that
  // is P = 0.5, R = 0.25: the pair 0.5 +- 0.5i. R = 0 takes the other branch and stores P twice.
  if (R > 0.0) {
    const double q = std::sqrt(R);
    Roots[0] = {static_cast<float>(P), static_cast<float>(q)};
    Roots[1] = {static_cast<float>(P), static_cast<float>(-q)};
  } else {
    const double q = std::sqrt(-R);
    Roots[0] = {static_cast<float>(P + q), 0.0f};
    Roots[1] = {static_cast<float>(P - q), 0.0f};
  }
}

}  // namespace

// ---- TCustomFilter ---------------------------------------------------------

TCustomFilter::TCustomFilter() { TCustomFilter::CalculateSampleRateReciprocal(); }

float TCustomFilter::ProcessSample32(float Input) {
  return static_cast<float>(ProcessSample64(static_cast<double>(Input)));
}

double TCustomFilter::ProcessSampleASM(double Input) { return ProcessSample64(Input); }

void TCustomFilter::ProcessBlock32(float* Data, std::int32_t SampleCount) {
  for (std::int32_t i = 0; i < SampleCount; ++i) Data[i] = ProcessSample32(Data[i]);
}

void TCustomFilter::ProcessBlock64(double* Data, std::int32_t SampleCount) {
  for (std::int32_t i = 0; i < SampleCount; ++i) Data[i] = ProcessSample64(Data[i]);
}

double TCustomFilter::Phase(double Frequency) {
  double re = 0.0, im = 0.0;
  Complex(Frequency, re, im);
  return std::atan2(im, re);
}

void TCustomFilter::Complex(double Frequency, float& Real, float& Imaginary) {
  // The locals must be double: they select the pure virtual overload, whereas float locals would
  // make this method call itself.
  double re = 0.0, im = 0.0;
  Complex(Frequency, re, im);
  Real = static_cast<float>(re);
  Imaginary = static_cast<float>(im);
}

// The response of the cleared filter; the running state is saved and restored.
template <typename TSample>
void TCustomFilter::FillImpulseResponse(std::span<TSample> ImpulseResponse) {
  if (ImpulseResponse.empty()) return;
  // Save before clearing: the pop below then brings back the running state. Both steps must stay
  // paired on every path, or the stack grows with each call.
  PushStates();
  ResetStates();
  // The argument type selects the overload, so the literal must stay 1.0; a plain 1 would be
  // ambiguous between the double and the integer version.
  ImpulseResponse[0] = static_cast<TSample>(ProcessSample64(1.0));
  for (std::size_t i = 1; i < ImpulseResponse.size(); ++i)
    ImpulseResponse[i] = static_cast<TSample>(ProcessSample64(0.0));
  PopStates();
}

void TCustomFilter::GetIR(std::span<float> ImpulseResponse) { FillImpulseResponse(ImpulseResponse); }

void TCustomFilter::GetIR(std::span<double> ImpulseResponse) { FillImpulseResponse(ImpulseResponse); }

void TCustomFilter::AssignTo(TNotifiablePersistent& Dest) const {
  TDspSampleRatePersistent::AssignTo(Dest);
  if (auto* dest = dynamic_cast<TCustomFilter*>(&Dest)) dest->FSRR = FSRR;
}

void TCustomFilter::SampleRateChanged() {
  RecalculateSampleRateDependents();
  Changed();
}

void TCustomFilter::CalculateSampleRateReciprocal() { FSRR = 1.0 / FSampleRate; }

void TCustomFilter::RecalculateSampleRateDependents() { CalculateSampleRateReciprocal(); }

// ---- TCustomFilterWithOrder ------------------------------------------------

void TCustomFilterWithOrder::RecalculateCoefficients() { CalculateCoefficients(); }

// ---- TCustomGainFrequencyFilter --------------------------------------------

TCustomGainFrequencyFilter::TCustomGainFrequencyFilter() { TCustomGainFrequencyFilter::CalculateW0(); }

void TCustomGainFrequencyFilter::SetFrequency(double Value) {
  // The limit comes before the comparison, so setting 0 twice stores 1e-10 once and the second
  // call recomputes nothing.
  if (Value < 1e-10) Value = 1e-10;
  if (Value != FFrequency) {
    FFrequency = Value;
    FrequencyChanged();
  }
}

void TCustomGainFrequencyFilter::SetGain(double Value) {
  if (Value != FGain_dB) {
    FGain_dB = Value;
    GainChanged();
  }
}

void TCustomGainFrequencyFilter::AssignTo(TNotifiablePersistent& Dest) const {
  TCustomFilterWithOrder::AssignTo(Dest);
  if (auto* dest = dynamic_cast<TCustomGainFrequencyFilter*>(&Dest)) {
    // Settings and derived values are written straight into the fields, so this level triggers no
    // recomputation in Dest; derived classes that hold coefficients have to bring those up to date
    // themselves.
    dest->FGain_dB = FGain_dB;
    dest->FGainFactor = FGainFactor;
    dest->FGainFactorSquared = FGainFactorSquared;
    dest->FFrequency = FFrequency;
    dest->FSRR = FSRR;
    dest->FW0 = FW0;
    dest->FExpW0 = FExpW0;
  }
}

void TCustomGainFrequencyFilter::RecalculateSampleRateDependents() {
  // The order matters: the angle needs the new reciprocal, and the coefficients need the new
  // angle. CalculateW0 is virtual, so a bandwidth filter refreshes its alpha in the same step.
  TCustomFilterWithOrder::RecalculateSampleRateDependents();
  CalculateW0();
  RecalculateCoefficients();
}

void TCustomGainFrequencyFilter::CalculateW0() {
  FW0 = 2.0 * std::numbers::pi * FFrequency * FSRR;
  // Taken before the clamp below. 1000 Hz at 44100 Hz gives an angle of about 0.1425, cosine
  // 0.9899 and sine 0.1420; at half the sample rate the angle is pi, so FW0 becomes 3.141 while
  // the cosine stays -1.
  FExpW0 = {std::cos(FW0), std::sin(FW0)};
  if (FW0 > kMaximumW0) FW0 = kMaximumW0;
}

void TCustomGainFrequencyFilter::CalculateGainFactor() {
  // Halving the gain first makes the factor the square root of the linear gain: 20 dB gives t =
  // 10, a factor of 3.162 and a square of 10.
  const double t = 0.5 * FGain_dB;
  FGainFactor = t > -1000.0 ? std::exp(t * kLn10Over20) : 0.0;
  FGainFactorSquared = FGainFactor * FGainFactor;
}

void TCustomGainFrequencyFilter::FrequencyChanged() {
  CalculateW0();
  RecalculateCoefficients();
  Changed();
}

void TCustomGainFrequencyFilter::GainChanged() {
  CalculateGainFactor();
  RecalculateCoefficients();
  Changed();
}

// ---- TCustomOrderFilter ----------------------------------------------------

TCustomOrderFilter::TCustomOrderFilter(std::uint32_t Order) : FOrder(Order) {}

void TCustomOrderFilter::SetOrder(std::uint32_t Value) {
  const std::uint32_t maximum = GetMaximumOrder();
  // Limited before the comparison: with a maximum of 8, asking for 12 stores 8, and asking again
  // changes nothing.
  if (Value > maximum) Value = maximum;
  if (Value != GetOrder()) {
    FOrder = Value;
    OrderChanged();
  }
}

void TCustomOrderFilter::AssignTo(TNotifiablePersistent& Dest) const {
  TCustomGainFrequencyFilter::AssignTo(Dest);
  if (auto* dest = dynamic_cast<TCustomOrderFilter*>(&Dest)) dest->FOrder = FOrder;
}

void TCustomOrderFilter::OrderChanged() {
  RecalculateCoefficients();
  Changed();
}

// ---- TCustomBandwidthIIRFilter ---------------------------------------------

TCustomBandwidthIIRFilter::TCustomBandwidthIIRFilter() { TCustomBandwidthIIRFilter::CalculateAlpha(); }

void TCustomBandwidthIIRFilter::SetBandWidth(double Value) {
  if (Value <= 0.001) Value = 0.001;
  if (Value != FBandWidth) {
    FBandWidth = Value;
    BandwidthChanged();
  }
}

void TCustomBandwidthIIRFilter::AssignTo(TNotifiablePersistent& Dest) const {
  // Must run first: it hands Dest the new angle, sine and cosine, from which BandwidthChanged,
  // reached by either branch below, computes alpha.
  TCustomIIRFilter::AssignTo(Dest);
  auto* dest = dynamic_cast<TCustomBandwidthIIRFilter*>(&Dest);
  if (!dest) return;
  // With equal bandwidths the setter would see no change and leave Dest with
  // the coefficients of its previous settings, so recompute explicitly.
  if (dest->FBandWidth == FBandWidth)
    dest->BandwidthChanged();
  else
    dest->SetBandWidth(FBandWidth);
}

void TCustomBandwidthIIRFilter::CalculateW0() {
  // Alpha depends on the angle, so each angle update has to end here. Base constructors cannot
  // reach this override, which is why this class's own constructor calls CalculateAlpha.
  TCustomIIRFilter::CalculateW0();
  CalculateAlpha();
}

void TCustomBandwidthIIRFilter::CalculateAlpha() {
  const double c = FExpW0.Re;
  const double s = FExpW0.Im;
  // A zero sine would make the quotient in the other branch 0/0; here alpha simply becomes 0. At
  // low frequencies the root and FW0/s both approach 1, so one octave gives about s * sinh(0.3466)
  // = 0.3536 * s.
  if (s == 0.0)
    FAlpha = s / (2.0 * FBandWidth);
  else
    FAlpha = s * std::sinh(std::sqrt((1.0 + c) * 0.5) * kLn2Half * FBandWidth * FW0 / s);
}

void TCustomBandwidthIIRFilter::BandwidthChanged() {
  CalculateAlpha();
  RecalculateCoefficients();
  Changed();
}

// ---- TCustomBiquadIIRFilter ------------------------------------------------

TCustomBiquadIIRFilter::TCustomBiquadIIRFilter() {
  FBandWidth = 1.0;
  ResetStates();
}

void TCustomBiquadIIRFilter::InitializeDesign() {
  // The roots are derived from the coefficients, so these come first. RecalculateCoefficients does
  // not refresh the roots when a setting changes later.
  CalculateCoefficients();
  CalculatePoleZeros();
}

void TCustomBiquadIIRFilter::SetOrder(std::uint32_t) { throw Exception("Order is fixed!"); }

// Does nothing when the gain is already 0 dB; frequency and bandwidth keep their values in either
// case.
void TCustomBiquadIIRFilter::Reset() { SetGain(0.0); }

void TCustomBiquadIIRFilter::ResetStates() { FState = {0.0, 0.0}; }

void TCustomBiquadIIRFilter::ResetStatesInt64() { FState = {0.0, 0.0}; }  // all bits zero either way

void TCustomBiquadIIRFilter::SetNormalized(double B0, double B1, double B2, double A0, double A1, double A2) {
  // A0 must not be 0. For example B = (1, 2, 1) and A = (4, -2, 1) are stored as (0.25, 0.5, 0.25)
  // and (1, -0.5, 0.25).
  const double r = 1.0 / A0;
  FNominator = {B0 * r, B1 * r, B2 * r};
  FDenominator = {1.0, A1 * r, A2 * r};
}

// y = x*b0 + s0;  s0' = x*b1 - y*a1 + s1;  s1' = x*b2 - y*a2.
// The sum for s0' adds x*b1 + s1 first so that only one multiplication and
// two additions lie on the loop-carried path from y to the next y.
double TCustomBiquadIIRFilter::ProcessSample64(double Input) {
  const double y = Input * FNominator[0] + FState[0];
  // Needs the old FState[1], so it must run before the next line overwrites it.
  FState[0] = (Input * FNominator[1] + FState[1]) - y * FDenominator[1];
  FState[1] = Input * FNominator[2] - y * FDenominator[2];
  return y;
}

// The qualified call skips virtual dispatch, here and in ProcessSample32: a class that overrides
// ProcessSample64 must override these too for its version to be used.
double TCustomBiquadIIRFilter::ProcessSampleASM(double Input) { return TCustomBiquadIIRFilter::ProcessSample64(Input); }

float TCustomBiquadIIRFilter::ProcessSample32(float Input) {
  return static_cast<float>(TCustomBiquadIIRFilter::ProcessSample64(static_cast<double>(Input)));
}

// The same recurrence on integer state: y = R(x*b0) + s0;
// s0' = R(x*b1) - R(y*a1) + s1;  s1' = R(x*b2) - R(y*a2), R rounding to nearest.
// The sums wrap around in two's complement instead of overflowing.
std::int64_t TCustomBiquadIIRFilter::ProcessSample64(std::int64_t Input) {
  const auto wrap = [](std::uint64_t V) { return static_cast<std::int64_t>(V); };
  const auto u = [](std::int64_t V) { return static_cast<std::uint64_t>(V); };
  const double x = static_cast<double>(Input);
  // The state words hold integer bit patterns here, not numeric doubles: a stored 1 would read as
  // a tiny denormal in the double version. Clear the state when switching between the two; zero is
  // the same pattern in both.
  const std::int64_t s0 = std::bit_cast<std::int64_t>(FState[0]);
  const std::int64_t s1 = std::bit_cast<std::int64_t>(FState[1]);
  // Each product is rounded by itself before the sum: x = 3 with b0 = 0.5 gives 1.5, which rounds
  // to 2, and then s0 is added. The feedback below uses this rounded y.
  const std::int64_t y = wrap(u(RoundProduct(x * FNominator[0])) + u(s0));
  const double yd = static_cast<double>(y);
  const std::int64_t n0 = wrap(u(RoundProduct(x * FNominator[1])) - u(RoundProduct(yd * FDenominator[1])) + u(s1));
  const std::int64_t n1 = wrap(u(RoundProduct(x * FNominator[2])) - u(RoundProduct(yd * FDenominator[2])));
  FState[0] = std::bit_cast<double>(n0);
  FState[1] = std::bit_cast<double>(n1);
  return y;
}

// The same filter over a block. After the first two samples the state holds
// nothing but past inputs and outputs, so the loop switches to the direct
// form y = (x*b0 + x1*b1 + x2*b2 - y2*a2) - y1*a1, whose loop-carried path from
// one output to the next is a single multiply and subtract (the transposed
// form needs one more addition). The transposed state is rebuilt at the end:
// s1 = x*b2 - y*a2, s0 = (x*b1 + x1*b2 - y1*a2) - y*a1. Results agree with
// ProcessSample64 to rounding.
template <typename TSample>
static void RunBiquadBlock(TSample* Data, std::int32_t Count, const std::array<double, 3>& B,
                           const std::array<double, 3>& A, std::array<double, 2>& State) {
  // Local copies matter for speed: with double samples, a write through Data could alias the
  // coefficients or the state and force reloads on each pass.
  const double b0 = B[0], b1 = B[1], b2 = B[2], a1 = A[1], a2 = A[2];
  double s0 = State[0], s1 = State[1];
  double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
  const std::int32_t head = Count < 2 ? Count : 2;
  // These samples still depend on the state left by the previous block. After one sample s0 still
  // contains the old s1; only after the second do both words consist of this block's inputs and
  // outputs.
  for (std::int32_t i = 0; i < head; ++i) {
    const double x = static_cast<double>(Data[i]);
    const double y = x * b0 + s0;
    s0 = (x * b1 + s1) - y * a1;
    s1 = x * b2 - y * a2;
    Data[i] = static_cast<TSample>(y);
    // The older values must move first. y1 keeps the full double result, not the value narrowed
    // into a float buffer, so feedback loses no precision.
    x2 = x1, x1 = x, y2 = y1, y1 = y;
  }
  if (Count <= 2) {
    // Short blocks never leave the transposed form, so its state is stored as it is; a count of 0
    // or less leaves the state untouched.
    if (Count > 0) State = {s0, s1};
    return;
  }
  for (std::int32_t i = 2; i < Count; ++i) {
    const double x = static_cast<double>(Data[i]);
    const double y = ((x * b0 + x1 * b1) + (x2 * b2 - y2 * a2)) - y1 * a1;
    Data[i] = static_cast<TSample>(y);
    x2 = x1, x1 = x, y2 = y1, y1 = y;
  }
  // After the last shift x1 and y1 belong to the final sample and x2 and y2 to the one before, so
  // they stand for x, y, x1 and y1 in the formulas above.
  State = {(x1 * b1 + (x2 * b2 - y2 * a2)) - y1 * a1, x1 * b2 - y1 * a2};
}

void TCustomBiquadIIRFilter::ProcessBlock32(float* Data, std::int32_t SampleCount) {
  RunBiquadBlock(Data, SampleCount, FNominator, FDenominator, FState);
}

void TCustomBiquadIIRFilter::ProcessBlock64(double* Data, std::int32_t SampleCount) {
  RunBiquadBlock(Data, SampleCount, FNominator, FDenominator, FState);
}

double BiquadMagnitudeSquared(const std::array<double, 3>& Nominator, const std::array<double, 3>& Denominator,
                              double SampleRateReciprocal, double Frequency) {
  // With k = 2cos(w), 2cos(2w) equals k^2 - 2, so one cosine serves both harmonics. Check with b =
  // (1, 2, 1): at 0 Hz k = 2 and the numerator is 4 + 2 * (4 + 2) = 16, the square of 1 + 2 + 1;
  // at half the sample rate k = -2 gives 0.
  const double k = 2.0 * std::cos(2.0 * std::numbers::pi * Frequency * SampleRateReciprocal);
  const double b0 = Nominator[0], b1 = Nominator[1], b2 = Nominator[2];
  const double a1 = Denominator[1], a2 = Denominator[2];
  const double numerator = (b0 - b2) * (b0 - b2) + b1 * b1 + k * ((b0 + b2) * b1 + k * b0 * b2);
  const double denominator = (1.0 - a2) * (1.0 - a2) + a1 * a1 + k * ((a2 + 1.0) * a1 + k * a2);
  return numerator / denominator;
}

double TCustomBiquadIIRFilter::MagnitudeSquared(double Frequency) {
  return BiquadMagnitudeSquared(FNominator, FDenominator, FSRR, Frequency);
}

double TCustomBiquadIIRFilter::MagnitudeLog10(double Frequency) {
  // The factor is 10, not 20, because the magnitude is already squared: 0.25 gives about -6.02 dB.
  // An exact zero gives minus infinity.
  return 10.0 * std::log10(MagnitudeSquared(Frequency));
}

namespace {

struct TResponseTerms {
  double Re;  // numerator of the real part
  double Im;  // numerator of the reported imaginary part
  double D;   // |denominator|^2
};

TResponseTerms BiquadResponse(const std::array<double, 3>& B, const std::array<double, 3>& A, double Cw) {
  const double b0 = B[0], b1 = B[1], b2 = B[2], a1 = A[1], a2 = A[2];
  TResponseTerms t;
  t.D = a2 * a2 - 2.0 * a2 + a1 * a1 + 1.0 + 2.0 * Cw * (a1 * (a2 + 1.0) + 2.0 * Cw * a2);
  t.Re = (2.0 * Cw * Cw - 1.0) * (b0 * a2 + b2) + b0 + b1 * a1 + a2 * b2 + Cw * (b1 * (a2 + 1.0) + a1 * (b0 + b2));
  // The sine is recovered from the cosine as a non-negative root, which holds only up to half the
  // sample rate. A one-sample delay, b = (0, 1, 0) without feedback, gives +1 at a quarter of the
  // rate, where H itself is -j.
  t.Im = std::sqrt(1.0 - Cw * Cw) * ((b2 - b0) * a1 + (1.0 - a2) * b1 + 2.0 * Cw * (b2 - b0 * a2));
  return t;
}

}  // namespace

double TCustomBiquadIIRFilter::Real(double Frequency) {
  const auto t = BiquadResponse(FNominator, FDenominator, std::cos(2.0 * std::numbers::pi * Frequency * FSRR));
  return t.Re / t.D;
}

double TCustomBiquadIIRFilter::Imaginary(double Frequency) {
  const auto t = BiquadResponse(FNominator, FDenominator, std::cos(2.0 * std::numbers::pi * Frequency * FSRR));
  return t.Im / t.D;
}

void TCustomBiquadIIRFilter::Complex(double Frequency, double& Real, double& Imaginary) {
  const auto t = BiquadResponse(FNominator, FDenominator, std::cos(2.0 * std::numbers::pi * Frequency * FSRR));
  // One evaluation and one division serve both parts, so this is cheaper than calling Real and
  // Imaginary in turn.
  const double r = 1.0 / t.D;
  Real = t.Re * r;
  Imaginary = t.Im * r;
}

double TCustomBiquadIIRFilter::Phase(double Frequency) {
  double re = 0.0, im = 0.0;
  Complex(Frequency, re, im);
  return std::atan2(im, re);
}

void TCustomBiquadIIRFilter::PushStates() { FStateStack.push_back(FState); }

void TCustomBiquadIIRFilter::PopStates() {
  if (FStateStack.empty()) return;
  FState = FStateStack.back();
  FStateStack.pop_back();
}

void TCustomBiquadIIRFilter::CalculatePoleZeros() {
  // The numerator is not scaled to a leading 1, hence the division by b0; the denominator is, so
  // halving -a1 is enough. Numerator (0.25, 0.5, 0.25) gives p = -1 and a remainder of 0: both
  // zeros at -1.
  const double p = -FNominator[1] / (2.0 * FNominator[0]);
  StoreRoots(p, FNominator[2] / FNominator[0] - p * p, FZeros);
  const double q = -FDenominator[1] * 0.5;
  StoreRoots(q, FDenominator[2] - q * q, FPoles);
}

void TCustomBiquadIIRFilter::AssignTo(TNotifiablePersistent& Dest) const {
  TCustomBandwidthIIRFilter::AssignTo(Dest);
  auto* dest = dynamic_cast<TCustomBiquadIIRFilter*>(&Dest);
  // Only an object of exactly the same class takes the coefficients, roots and running state.
  // Another design keeps the coefficients that the base call made it compute from the copied
  // settings.
  if (!dest || typeid(*dest) != typeid(*this)) return;
  dest->FDenominator = FDenominator;
  dest->FNominator = FNominator;
  dest->FPoles = FPoles;
  dest->FZeros = FZeros;
  dest->FState = FState;
  dest->FStateStack = FStateStack;
}

}  // namespace kiv
