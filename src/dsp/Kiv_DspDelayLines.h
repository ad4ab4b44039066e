#pragma once
// Delay lines: whole-sample ring buffers in single and double precision, and
// fractional-length delays that interpolate the ring's output with a 4-point
// cubic Hermite (Catmull-Rom) curve.
//
// Threads: one thread at a time. Processing never allocates; changing a
// length resizes the ring.

#include <cstdint>
#include <vector>

#include "common/Kiv_Types.h"
#include "dsp/Kiv_Classes.h"

namespace kiv {

class TCustomDelayLine : public TDspPersistent {
 public:
  // BufferSize below 0 is taken as 0.
  explicit TCustomDelayLine(std::int32_t BufferSize);

  std::int32_t GetBufferSize() const { return FBufferSize; }
  // Resizes the ring: stored samples keep their places, new places are 0.
  void SetBufferSize(std::int32_t Value);
  std::int32_t GetBufferPos() const { return FBufferPos; }

  // Position 0 and all samples 0.
  virtual void Reset();
  virtual void ClearBuffer() = 0;

 protected:
  friend class TCustomDelayLineSamples;  // its AssignTo sets another line's position
  virtual void BufferSizeChanged() = 0;

  std::int32_t FBufferPos = 0;
  std::int32_t FBufferSize = 0;
};

// Whole-sample lines: the output is the input of BufferSize calls before
// (a line of size 0 passes its input through).
class TCustomDelayLineSamples : public TCustomDelayLine {
 public:
  using TCustomDelayLine::TCustomDelayLine;

  // Over the whole ring; each asserts that BufferSize is at least 1.
  double GetAbsMax() const;
  double GetMaximum() const;
  double GetMinimum() const;

  // Element access in either precision (index 0 ... BufferSize - 1).
  virtual double GetSample(std::int32_t Index) const = 0;
  virtual void SetSample(std::int32_t Index, double Value) = 0;

  // Dest takes the position, the size and (when it is a whole-sample line)
  // the samples, converted between precisions as needed.
  void AssignTo(TNotifiablePersistent& Dest) const override;
};

class TCustomDelayLineSamples32 : public TCustomDelayLineSamples, public IDspProcessor32 {
 public:
  explicit TCustomDelayLineSamples32(std::int32_t BufferSize);

  float ProcessSample32(float Input) override;
  void ProcessBlock32(float* Data, std::int32_t SampleCount) override;
  void ClearBuffer() override;
  double GetSample(std::int32_t Index) const override { return FBuffer[Index]; }
  void SetSample(std::int32_t Index, double Value) override { FBuffer[Index] = static_cast<float>(Value); }

 protected:
  void BufferSizeChanged() override;

  std::vector<float> FBuffer;
};

class TCustomDelayLineSamples64 : public TCustomDelayLineSamples, public IDspProcessor64 {
 public:
  explicit TCustomDelayLineSamples64(std::int32_t BufferSize);

  double ProcessSample64(double Input) override;
  void ProcessBlock64(double* Data, std::int32_t SampleCount) override;
  void ClearBuffer() override;
  double GetSample(std::int32_t Index) const override { return FBuffer[Index]; }
  void SetSample(std::int32_t Index, double Value) override { FBuffer[Index] = Value; }

 protected:
  void BufferSizeChanged() override;

  std::vector<double> FBuffer;
};

class TDelayLineSamples32 : public TCustomDelayLineSamples32 {
  KIV_DSP_CLASS(TDelayLineSamples32)
 public:
  explicit TDelayLineSamples32(std::int32_t BufferSize = 0) : TCustomDelayLineSamples32(BufferSize) {}
};

class TDelayLineSamples64 : public TCustomDelayLineSamples64 {
  KIV_DSP_CLASS(TDelayLineSamples64)
 public:
  explicit TDelayLineSamples64(std::int32_t BufferSize = 0) : TCustomDelayLineSamples64(BufferSize) {}
};

// Fractional lines: a length L = whole part + fraction t delays by L samples
// (lengths below 1 delay by 1 + t): the ring's output and the three samples
// before it form the history, interpolated at t between history samples 1
// (t = 0) and 2 (t = 1).
class TCustomDelayLineFractional : public TCustomDelayLine {
 public:
  // The longest length: 2^24 samples (87 s at 192 kHz); longer ones are
  // taken as this.
  static constexpr double kMaxFractionalBufferSize = 16777216.0;

  // Asserts a length of at least 0 (NaN is refused too).
  explicit TCustomDelayLineFractional(double FractionalBufferSize);

  // Reads back the length that was set (after the limit).
  double GetFractionalBufferSize() const { return FBufferSize + FFractional; }
  void SetFractionalBufferSize(double Value);
  double GetFractional() const { return FFractional; }

 protected:
  virtual void FractionalChanged();

  double FFractional = 0.0;
};

class TDelayLineFractional32 : public TCustomDelayLineFractional, public IDspProcessor32 {
  KIV_DSP_CLASS(TDelayLineFractional32)
 public:
  explicit TDelayLineFractional32(double FractionalBufferSize = 0.0);

  float ProcessSample32(float Input) override;
  void ProcessBlock32(float* Data, std::int32_t SampleCount) override;
  void ClearBuffer() override;
  // The last four ring outputs, index 0 the newest (kept by Reset).
  const TKiv4SingleArray& History() const { return FIntBuffer; }

 protected:
  void BufferSizeChanged() override;

  std::vector<float> FBuffer;
  TKiv4SingleArray FIntBuffer{};
};

class TDelayLineFractional64 : public TCustomDelayLineFractional, public IDspProcessor64 {
  KIV_DSP_CLASS(TDelayLineFractional64)
 public:
  explicit TDelayLineFractional64(double FractionalBufferSize = 0.0);

  double ProcessSample64(double Input) override;
  void ProcessBlock64(double* Data, std::int32_t SampleCount) override;
  void ClearBuffer() override;
  const TKiv4DoubleArray& History() const { return FIntBuffer; }

 protected:
  void BufferSizeChanged() override;

  std::vector<double> FBuffer;
  TKiv4DoubleArray FIntBuffer{};
};

// The Catmull-Rom curve through y1 (t = 0) and y2 (t = 1) with neighbours y0, y3.
template <typename T>
T HermiteInterpolate(T Y0, T Y1, T Y2, T Y3, T AT) {
  const T c0 = Y1;
  const T c1 = (Y2 - Y0) * T(0.5);
  const T c2 = Y0 - T(2.5) * Y1 + T(2) * Y2 - Y3 * T(0.5);
  const T c3 = (Y3 - Y0) * T(0.5) + T(1.5) * (Y1 - Y2);
  return ((c3 * AT + c2) * AT + c1) * AT + c0;
}

}  // namespace kiv
