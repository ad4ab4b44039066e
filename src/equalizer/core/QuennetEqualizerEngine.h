#pragma once
// The equalizer's processing engine: per channel input gain with a noise
// floor, up-sampling by two, a cubic saturation, five band filters at the
// doubled rate, down-sampling and output gain, plus the meter's peaks.
//
// Threads: Open, Close and SetSampleRate come from the host's dispatcher
// thread; the parameter setters from any thread; Process32/Process64 from the
// audio thread. One lock serialises them: processing holds it for a whole
// block, setters only while they change DSP objects, a batch across a series
// of setters. The peak levels are read without the lock. Readers outside the
// engine (the editor's curve) get copies taken under the lock, never
// pointers into the engine's filters.

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

#include "common/Kiv_ThreadSafety.h"
#include "dsp/Kiv_DspFilter.h"
#include "equalizer/core/QuennetEqualizerParameters.h"

namespace kiv {

// One band as the editor's curve needs it: its switch, design, settings and
// coefficients, copied under the engine's lock. It holds no pointer into the
// engine, so it stays valid and unchanged whatever the engine does later.
// The curve at real frequency F multiplies MagnitudeSquared(F / 2) of the
// enabled bands of one BandSnapshots() copy, exactly as the live filters
// would answer. A value; any thread.
struct TBandSnapshot {
  bool Enabled = false;
  TEqBandType Type = TEqBandType::Gain;
  // Filter units: the filters carry the host rate and half the parameter's
  // frequency (they run at twice the host rate).
  double SampleRate = 44100.0;
  double Frequency = 1000.0;
  double Gain = 0.0;       // dB
  double Bandwidth = 1.0;  // octaves
  // The channel-0 filter's b0..b2 and (1, a1, a2); a flat band while the engine is closed.
  TCustomBiquadIIRFilter::TCoefficients Nominator{1.0, 0.0, 0.0};
  TCustomBiquadIIRFilter::TCoefficients Denominator{1.0, 0.0, 0.0};
  double SampleRateReciprocal = 1.0 / 44100.0;
  // The design's own evaluation of its response (plain code, no object).
  using TResponse = double (*)(const TCustomBiquadIIRFilter::TCoefficients& Nominator,
                               const TCustomBiquadIIRFilter::TCoefficients& Denominator, double SampleRateReciprocal,
                               double Frequency);
  TResponse Response = &BiquadMagnitudeSquared;

  // Exactly what the band's filter answers for MagnitudeSquared and
  // MagnitudeLog10 at Frequency in filter units (the real frequency F is F/2).
  double MagnitudeSquared(double AFrequency) const {
    return Response(Nominator, Denominator, SampleRateReciprocal, AFrequency);
  }
  double MagnitudeLog10(double AFrequency) const;
};

using TBandSnapshots = std::array<TBandSnapshot, kEqBandCount>;

class TKivUpDownsampling;

class TQuennetEqualizerEngine {
 public:
  TQuennetEqualizerEngine();
  ~TQuennetEqualizerEngine();
  TQuennetEqualizerEngine(const TQuennetEqualizerEngine&) = delete;
  TQuennetEqualizerEngine& operator=(const TQuennetEqualizerEngine&) = delete;

  // [main-thread] Builds the DSP objects for Channels (1 or 2, else "Unsupported Channel!").
  // A rate of 0, NaN or infinity falls back to 44100 Hz; a negative one is
  // taken as its magnitude.
  // Allocates; dispatcher thread.
  void Open(int Channels, double SampleRate);
  // [main-thread] Frees the DSP objects; until the next Open the setters touch no filter.
  void Close();
  // [thread-safe]
  bool IsOpen() const;
  int ChannelCount() const;

  // [main-thread] Rates of 0 (and NaN) are ignored, negative ones taken as their magnitude.
  void SetSampleRate(double SampleRate);

  // [thread-safe] Parameter handlers. Each answers the value it applied: values are kept in
  // their parameter's range (NaN becomes the minimum), so no setting can make
  // the filters blow up. Any thread.
  float SetInputGain(float Decibel);
  float SetOutputGain(float Decibel);
  void SetBandEnabled(int Band, bool Enabled);
  // The parameter's frequency in Hz (the filter runs at twice the host rate
  // and is set to half of it).
  float SetBandFrequency(int Band, float Hertz);
  float SetBandBandwidth(int Band, float Octaves);
  float SetBandGain(int Band, float Decibel);
  // The design of the rounded Value; outside 1..13 the plain gain design.
  void SetBandType(int Band, float Value);

  // [audio-thread] No allocation, one lock per call. Processes Channels
  // channels (one for the mono handlers) of Frames samples each, in place or
  // not. Does nothing while closed or for Channels above the open count.
  void Process32(const float* const* Inputs, float* const* Outputs, int Channels, int Frames);
  void Process64(const double* const* Inputs, double* const* Outputs, int Channels, int Frames);

  // [thread-safe] Forgets the signal so far: every filter's history and the
  // meter's peaks are cleared at the start of the next block. Takes no lock
  // and allocates nothing, so a host's reset may call it on the audio thread.
  void ClearHistory() { FClearPending.store(true, std::memory_order_release); }

  // [thread-safe] Meter levels in dB of the larger channel peak, read without the lock.
  float InputPeakLevel() const;
  float OutputPeakLevel() const;

  // [thread-safe, not audio-thread] A copy of Band (a band outside 0..4 raises "Index out of bounds (%d)"),
  // and of all five bands under one lock, so that the curve drawn from them
  // is one state of the engine. Any thread but the audio one.
  TBandSnapshot BandSnapshot(int Band) const;
  TBandSnapshots BandSnapshots() const;
  // [thread-safe, not audio-thread] The channel-0 response of Band in dB at real Frequencies (the filter's
  // response at half of each), evaluated on a snapshot outside the lock.
  // Zeros while closed. Any thread but the audio one.
  void BandResponseLog10(int Band, const double* Frequencies, double* Decibels, int Count) const;
  bool BandEnabled(int Band) const;
  TEqBandType BandType(int Band) const;

  // [thread-safe] Holds the lock across a series of setter calls on this thread (the
  // setters may be called inside), so that no block runs with only part of
  // them applied: a program switch, a chunk restore. Every BeginBatch needs
  // its EndBatch on the same thread; batches nest.
  void BeginBatch() KIV_ACQUIRE(FCriticalSection) { FCriticalSection.lock(); }
  void EndBatch() KIV_RELEASE(FCriticalSection) { FCriticalSection.unlock(); }
  // The lock the batches hold, for the annotations of what it guards outside
  // the engine.
  TRecursiveMutex& BatchLock() const KIV_RETURN_CAPABILITY(FCriticalSection) { return FCriticalSection; }

  // Samples per pass of the block-wise path; longer blocks run in passes.
  static constexpr int kChunk = 1024;
  // The delay hosts compensate, in samples at every rate: the resampling
  // pair's group delay (1.33 to 1.36 samples below 5 kHz), rounded.
  static constexpr int kLatency = 1;

  // The saturation polynomial c1 x + c2 x^2 + c3 x^3 derived at open.
  std::array<float, 3> SaturationCoefficients() const;

 private:
  struct TChannel;
  struct TRunSlot;
  struct TBandSettings {
    double Frequency = 1000.0;  // filter units (half the parameter value), before the rate limit
    TEqBandType Type = TEqBandType::Gain;
  };
  using TFilterSetter = void (TCustomBiquadIIRFilter::*)(double);
  using TLock = TRecursiveLock;

  template <class T>
  void Process(const T* const* Inputs, T* const* Outputs, int Channels, int Frames);
  // One channel, or two in one loop (C = 2).
  template <class T>
  void ProcessChannels(TRunSlot& Slot, TChannel* const* Channels, const T* const* Inputs, T* const* Outputs, int Count,
                       int C, std::uint32_t& Seed) KIV_REQUIRES(FCriticalSection);
  // The filters' copies a slot holds back into the filters; before anything
  // changes or reads the filters.
  void ReleaseRun(TRunSlot& Slot) KIV_REQUIRES(FCriticalSection);
  void ReleaseRuns() KIV_REQUIRES(FCriticalSection);
  float SetIOGain(int Index, std::size_t Slot, float Decibel);
  float SetBandValue(int Band, TEqParameterKind Kind, float Value, TFilterSetter Setter);
  void ApplyBandFrequency(int Band) KIV_REQUIRES(FCriticalSection);
  void CheckBand(int Band) const;
  void ClearChannels() KIV_REQUIRES(FCriticalSection);
  TBandSnapshot TakeSnapshot(int Band) const KIV_REQUIRES(FCriticalSection);

  mutable TRecursiveMutex FCriticalSection;
  std::vector<std::unique_ptr<TChannel>> FChannels KIV_GUARDED_BY(FCriticalSection);
  std::array<float, 2> FGains KIV_GUARDED_BY(FCriticalSection){1.0f, 1.0f};
  std::array<bool, kEqBandCount> FEnabled KIV_GUARDED_BY(FCriticalSection){};
  std::array<TBandSettings, kEqBandCount> FBands KIV_GUARDED_BY(FCriticalSection){};
  std::array<float, 3> FWSCoeffs KIV_GUARDED_BY(FCriticalSection){1.0f, 0.0f, 0.0f};
  float FNoiseAmplitude KIV_GUARDED_BY(FCriticalSection) = 1e-8f;
  double FSampleRate KIV_GUARDED_BY(FCriticalSection) = 44100.0;
  // Per channel [input, output] peak; written once per block, read by the meter.
  std::array<std::array<std::atomic<float>, 2>, 2> FPeaks{};
  std::atomic<bool> FClearPending{false};
  // Per channel input values and kept outputs, then the vector loop's scratch.
  std::vector<double> FScratch KIV_GUARDED_BY(FCriticalSection);
  // The filters as the last run left them, one slot for both channels
  // together or for channel 0, one for channel 1 alone: copies kept from
  // block to block while no setting changes (the filters' own states are
  // behind them then).
  std::unique_ptr<TRunSlot[]> FRuns KIV_GUARDED_BY(FCriticalSection);
};

}  // namespace kiv
