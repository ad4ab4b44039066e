#pragma once
// Integer-factor up- and down-sampling around a non-linear stage: zero
// stuffing with gain Factor through an anti-imaging low-pass, and an
// anti-aliasing low-pass that keeps the first sample of each group.
//
// Threads: one thread at a time. The sample operations never allocate;
// changing Factor, Order, TransitionBandwidth or SampleRate retunes both
// filters and clears their states (a short discontinuity); changing the
// filter class allocates.

#include <array>
#include <cstdint>
#include <memory>

#include "dsp/Kiv_DspFilter.h"

namespace kiv {

// The settings: Factor (>= 1), the filter order and the cutoff as a fraction
// of the base rate's Nyquist frequency. SampleRate is the base (lower) rate.
class TKivResampling : public TDspSampleRatePersistent {
 public:
  TKivResampling() = default;

  TDspPersistentClass GetFilterClass() const { return FFilterClass; }
  // A class of order filters (TCustomOrderFilter descendants).
  void SetFilterClass(TDspPersistentClass Value);
  std::int32_t GetFactor() const { return FFactor; }
  // Values below 1 are taken as 1.
  void SetFactor(std::int32_t Value);
  std::int32_t GetOrder() const { return FOrder; }
  void SetOrder(std::int32_t Value);
  double GetTransitionBandwidth() const { return FTransitionBandwidth; }
  void SetTransitionBandwidth(double Value);

  void AssignTo(TNotifiablePersistent& Dest) const override;

 protected:
  void SampleRateChanged() override;
  virtual void FactorChanged();
  virtual void FilterClassChanged() = 0;
  virtual void OrderChanged();
  virtual void TransitionBandwidthChanged();
  virtual void UpdateFilters() = 0;

  TDspPersistentClass FFilterClass = nullptr;
  std::int32_t FFactor = 1;
  std::int32_t FOrder = 2;
  double FTransitionBandwidth = 0.99;
};

class TKivUpDownsampling : public TKivResampling {
  KIV_DSP_CLASS(TKivUpDownsampling)
 public:
  // Factor 1, Order 2, TransitionBandwidth 0.99, 44100 Hz, Butterworth low-passes.
  TKivUpDownsampling();

  // Audio thread. Output must hold Factor samples.
  void Upsample32(float Input, float* Output);
  void Upsample64(double Input, double* Output);
  // Audio thread. Input must hold Factor samples.
  float Downsample32(const float* Input);
  double Downsample64(const double* Input);

  // 0: the up-sampling (anti-imaging) filter, 1: the down-sampling one.
  TCustomOrderFilter& Filter(std::size_t Index) { return *FFilter.at(Index); }
  const TCustomOrderFilter& Filter(std::size_t Index) const { return *FFilter.at(Index); }

  void AssignTo(TNotifiablePersistent& Dest) const override;

 protected:
  void SampleRateChanged() override;
  void FilterClassChanged() override;
  void OrderChanged() override;
  void UpdateFilters() override;

  std::array<std::unique_ptr<TCustomOrderFilter>, 2> FFilter;
};

}  // namespace kiv
