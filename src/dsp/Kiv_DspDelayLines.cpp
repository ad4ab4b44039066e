/*
 * Delays audio through ring buffers: whole-sample lines return the sample written one buffer
 * length earlier, while fractional lines interpolate over the last four samples read from the
 * ring. The shared base keeps the size and the position, and each concrete line owns a ring of its
 * own sample type. A size change is therefore stored first and then handed down through
 * BufferSizeChanged. Processing indexes the ring without checks and relies on each resize leaving
 * the position inside it.
 */
#include "dsp/Kiv_DspDelayLines.h"

#include <algorithm>
#include <cmath>

#include "dsp/Kiv_DspAssert.h"

namespace kiv {

namespace {

// Resizes a ring of `size` places (at least one allocated place), keeping the
// stored samples at their indices and the position inside the ring.
template <typename T>
void ResizeRing(std::vector<T>& Ring, std::int32_t Size, std::int32_t& Position) {
  // Growing from 3 to 5 places adds zeros at indices 3 and 4. One place remains even at size 0,
  // because FractionalStep writes and reads a place on every call.
  Ring.resize(static_cast<std::size_t>(std::max(Size, std::int32_t{1})), T(0));
  // Shrinking from 8 to 4 with the position at 6 would leave it past the end, so it restarts at 0;
  // a position of 2 would stay.
  if (Position >= std::max(Size, std::int32_t{1})) Position = 0;
}

// out = ring[pos]; ring[pos] = in; pos advances and wraps at size.
template <typename T>
inline T RingStep(std::vector<T>& Ring, std::int32_t Size, std::int32_t& Position, T Input) {
  // Size 0 means no delay: the input is returned at once and the spare place is not used.
  if (Size <= 0) return Input;
  // Reading before writing makes the delay exactly Size samples: with a cleared ring of size 3,
  // the inputs 1, 2, 3, 4 return 0, 0, 0, 1.
  const T output = Ring[Position];
  Ring[Position] = Input;
  if (++Position >= Size) Position = 0;
  return output;
}

// Writes the input, advances, and shifts the sample now under the position
// into the history; the output interpolates the history at t.
template <typename T, typename THistory>
inline T FractionalStep(std::vector<T>& Ring, std::int32_t Size, std::int32_t& Position, THistory& History, T Input,
                        T AT) {
  const std::int32_t length = std::max(Size, std::int32_t{1});
  Ring[Position] = Input;
  if (++Position >= length) Position = 0;
  // The right side is built from the old values before it is assigned, so the shift loses only the
  // oldest one. History[0] is the newest: with length 4 it is the input of three calls ago, with
  // length 1 the input just written.
  History = {Ring[Position], History[0], History[1], History[2]};
  return HermiteInterpolate(History[0], History[1], History[2], History[3], AT);
}

}  // namespace

// ---- TCustomDelayLine ----------------------------------------------------------

TCustomDelayLine::TCustomDelayLine(std::int32_t BufferSize) : FBufferSize(std::max(BufferSize, 0)) {}

void TCustomDelayLine::SetBufferSize(std::int32_t Value) {
  Value = std::max(Value, 0);
  if (Value == FBufferSize) return;
  // Stored before the call, because the overrides read FBufferSize to resize their rings.
  FBufferSize = Value;
  BufferSizeChanged();
}

void TCustomDelayLine::Reset() {
  FBufferPos = 0;
  ClearBuffer();
}

// ---- whole-sample lines ----------------------------------------------------------

double TCustomDelayLineSamples::GetAbsMax() const {
  // An empty line still has one allocated place, but it holds no delayed sample, so there is no
  // peak to report.
  KIV_DSP_ASSERT(FBufferSize >= 1, "Delay line is empty");
  double result = 0.0;
  for (std::int32_t i = 0; i < FBufferSize; ++i) result = std::max(result, std::abs(GetSample(i)));
  return result;
}

double TCustomDelayLineSamples::GetMaximum() const {
  KIV_DSP_ASSERT(FBufferSize >= 1, "Delay line is empty");
  // Starts from a real sample instead of 0, so a line holding only -0.5 and -0.2 reports -0.2.
  // GetMinimum does the same for lines that are entirely positive.
  double result = GetSample(0);
  for (std::int32_t i = 1; i < FBufferSize; ++i) result = std::max(result, GetSample(i));
  return result;
}

double TCustomDelayLineSamples::GetMinimum() const {
  KIV_DSP_ASSERT(FBufferSize >= 1, "Delay line is empty");
  double result = GetSample(0);
  for (std::int32_t i = 1; i < FBufferSize; ++i) result = std::min(result, GetSample(i));
  return result;
}

// Any delay line as destination takes over the size and position, but only a whole-sample line
// also receives the samples. They travel as double, so 32-bit and 64-bit lines can be assigned to
// each other. A destination that is no delay line gets the base settings.
void TCustomDelayLineSamples::AssignTo(TNotifiablePersistent& Dest) const {
  auto* dest = dynamic_cast<TCustomDelayLine*>(&Dest);
  if (!dest) {
    TDspPersistent::AssignTo(Dest);
    return;
  }
  dest->SetBufferSize(FBufferSize);
  auto* samples = dynamic_cast<TCustomDelayLineSamples*>(dest);
  if (samples) {
    KIV_DSP_ASSERT(samples->GetBufferSize() == FBufferSize, "Delay line sizes differ");
    for (std::int32_t i = 0; i < FBufferSize; ++i) samples->SetSample(i, GetSample(i));
  }
  // After the resize, so that the position lies inside the ring of equal size.
  dest->FBufferPos = FBufferPos;
}

TCustomDelayLineSamples32::TCustomDelayLineSamples32(std::int32_t BufferSize) : TCustomDelayLineSamples(BufferSize) {
  // The base constructor only stores the size: a virtual call from there would not reach this
  // class, so each concrete constructor sizes its own ring.
  ResizeRing(FBuffer, FBufferSize, FBufferPos);
}

float TCustomDelayLineSamples32::ProcessSample32(float Input) {
  return RingStep(FBuffer, FBufferSize, FBufferPos, Input);
}

void TCustomDelayLineSamples32::ProcessBlock32(float* Data, std::int32_t SampleCount) {
  // Works in place: each input is read before its slot receives the output.
  for (std::int32_t i = 0; i < SampleCount; ++i) Data[i] = RingStep(FBuffer, FBufferSize, FBufferPos, Data[i]);
}

void TCustomDelayLineSamples32::ClearBuffer() { std::fill(FBuffer.begin(), FBuffer.end(), 0.0f); }

void TCustomDelayLineSamples32::BufferSizeChanged() { ResizeRing(FBuffer, FBufferSize, FBufferPos); }

TCustomDelayLineSamples64::TCustomDelayLineSamples64(std::int32_t BufferSize) : TCustomDelayLineSamples(BufferSize) {
  ResizeRing(FBuffer, FBufferSize, FBufferPos);
}

double TCustomDelayLineSamples64::ProcessSample64(double Input) {
  return RingStep(FBuffer, FBufferSize, FBufferPos, Input);
}

void TCustomDelayLineSamples64::ProcessBlock64(double* Data, std::int32_t SampleCount) {
  for (std::int32_t i = 0; i < SampleCount; ++i) Data[i] = RingStep(FBuffer, FBufferSize, FBufferPos, Data[i]);
}

void TCustomDelayLineSamples64::ClearBuffer() { std::fill(FBuffer.begin(), FBuffer.end(), 0.0); }

void TCustomDelayLineSamples64::BufferSizeChanged() { ResizeRing(FBuffer, FBufferSize, FBufferPos); }

// ---- fractional lines --------------------------------------------------------------

TCustomDelayLineFractional::TCustomDelayLineFractional(double FractionalBufferSize) : TCustomDelayLine(0) {
  // Not-a-number fails this comparison too, so it never reaches the integer conversion below.
  KIV_DSP_ASSERT(FractionalBufferSize >= 0.0, "Negative delay length");
  FractionalBufferSize = std::min(FractionalBufferSize, kMaxFractionalBufferSize);
  FBufferSize = static_cast<std::int32_t>(FractionalBufferSize);
  // A length of 10.25 becomes 10 whole places and a fraction of 0.25.
  FFractional = FractionalBufferSize - FBufferSize;
}

void TCustomDelayLineFractional::SetFractionalBufferSize(double Value) {
  KIV_DSP_ASSERT(Value >= 0.0, "Negative delay length");
  Value = std::min(Value, kMaxFractionalBufferSize);
  if (Value == GetFractionalBufferSize()) return;
  const auto whole = static_cast<std::int32_t>(Value);
  // Does nothing when the whole part is unchanged, so going from 10.25 to 10.75 moves just the
  // fraction and leaves the ring alone.
  SetBufferSize(whole);
  // The fraction is always in 0 .. 1, with 1 excluded, since the conversion above cuts towards
  // zero and the value is not negative.
  FFractional = Value - whole;
  FractionalChanged();
}

void TCustomDelayLineFractional::FractionalChanged() { KIV_DSP_ASSERT(FFractional >= 0.0, "Negative delay fraction"); }

TDelayLineFractional32::TDelayLineFractional32(double FractionalBufferSize)
    : TCustomDelayLineFractional(FractionalBufferSize) {
  ResizeRing(FBuffer, FBufferSize, FBufferPos);
}

float TDelayLineFractional32::ProcessSample32(float Input) {
  // The fraction is kept in double and narrowed here, so the interpolation runs entirely in single
  // precision.
  return FractionalStep(FBuffer, FBufferSize, FBufferPos, FIntBuffer, Input, static_cast<float>(FFractional));
}

void TDelayLineFractional32::ProcessBlock32(float* Data, std::int32_t SampleCount) {
  for (std::int32_t i = 0; i < SampleCount; ++i) Data[i] = ProcessSample32(Data[i]);
}

void TDelayLineFractional32::ClearBuffer() { std::fill(FBuffer.begin(), FBuffer.end(), 0.0f); }

void TDelayLineFractional32::BufferSizeChanged() { ResizeRing(FBuffer, FBufferSize, FBufferPos); }

TDelayLineFractional64::TDelayLineFractional64(double FractionalBufferSize)
    : TCustomDelayLineFractional(FractionalBufferSize) {
  ResizeRing(FBuffer, FBufferSize, FBufferPos);
}

double TDelayLineFractional64::ProcessSample64(double Input) {
  return FractionalStep(FBuffer, FBufferSize, FBufferPos, FIntBuffer, Input, FFractional);
}

void TDelayLineFractional64::ProcessBlock64(double* Data, std::int32_t SampleCount) {
  for (std::int32_t i = 0; i < SampleCount; ++i) Data[i] = ProcessSample64(Data[i]);
}

void TDelayLineFractional64::ClearBuffer() { std::fill(FBuffer.begin(), FBuffer.end(), 0.0); }

void TDelayLineFractional64::BufferSizeChanged() { ResizeRing(FBuffer, FBufferSize, FBufferPos); }

namespace {

const TDspPersistentClass kRegistered32[] = {TDelayLineSamples32::Class(), TDelayLineFractional32::Class()};
const TDspPersistentClass kRegistered64[] = {TDelayLineSamples64::Class(), TDelayLineFractional64::Class()};
// Must follow the two arrays: objects within one unit are initialised in the order of their
// definition, and the constructor reads both.
const TDspClassRegistration kRegistration(kRegistered32, kRegistered64);

}  // namespace

}  // namespace kiv

// The explicit extern gives this constant external linkage, which const alone would not. A
// reference to it from another unit makes the linker take this object out of a static library, and
// the registration above comes with it.
extern "C" const int kKivDspAnchorDelayLines = 0;
