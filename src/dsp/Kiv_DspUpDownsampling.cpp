/*
 * Changes the sample rate by an integer factor with two separate order filters, one for each
 * direction, so that a stage between them can run at the raised rate. The setters store a value
 * and call a change hook. The hooks for factor, order, bandwidth and sample rate lead to
 * UpdateFilters, which retunes both filters and clears their states, and then to Changed; the
 * class hook builds new filters instead. A sample call feeds its filter FFactor values, so the
 * calls must follow the order of the stream.
 */
#include "dsp/Kiv_DspUpDownsampling.h"

#include "dsp/Kiv_DspAssert.h"
#include "dsp/Kiv_DspFilterButterworth.h"

namespace kiv {

namespace {

// Denormal guards: alternating +-d keeps the filter states away from
// denormal numbers without a DC offset.
constexpr double kGuard32 = static_cast<double>(1e-24f);
constexpr double kGuard64 = 1e-34;

}  // namespace

// ---- TKivResampling ----------------------------------------------------------

void TKivResampling::SetFilterClass(TDspPersistentClass Value) {
  if (Value == FFilterClass) return;
  FFilterClass = Value;
  FilterClassChanged();
}

void TKivResampling::SetFactor(std::int32_t Value) {
  if (Value < 1) Value = 1;  // 0 would divide by zero, a negative factor writes nothing
  // Compared after the clamp: at factor 1, SetFactor(0) ends here and the filter states survive.
  if (Value == FFactor) return;
  FFactor = Value;
  FactorChanged();
}

void TKivResampling::SetOrder(std::int32_t Value) {
  if (Value == FOrder) return;
  FOrder = Value;
  OrderChanged();
}

void TKivResampling::SetTransitionBandwidth(double Value) {
  if (Value == FTransitionBandwidth) return;
  FTransitionBandwidth = Value;
  TransitionBandwidthChanged();
}

void TKivResampling::AssignTo(TNotifiablePersistent& Dest) const {
  TDspSampleRatePersistent::AssignTo(Dest);
  if (auto* dest = dynamic_cast<TKivResampling*>(&Dest)) {
    dest->FFactor = FFactor;
    dest->FOrder = FOrder;
    dest->FTransitionBandwidth = FTransitionBandwidth;
  }
}

void TKivResampling::SampleRateChanged() {
  UpdateFilters();
  Changed();
}

void TKivResampling::FactorChanged() {
  UpdateFilters();
  Changed();
}

void TKivResampling::OrderChanged() {
  UpdateFilters();
  Changed();
}

void TKivResampling::TransitionBandwidthChanged() {
  UpdateFilters();
  Changed();
}

// ---- TKivUpDownsampling --------------------------------------------------------

TKivUpDownsampling::TKivUpDownsampling() {
  FFilterClass = TButterworthLowPassFilter::Class();
  FilterClassChanged();
  UpdateFilters();
}

void TKivUpDownsampling::FilterClassChanged() {
  for (auto& filter : FFilter) {
    auto created = CreateDspObject<TCustomOrderFilter>(FFilterClass);
    KIV_DSP_ASSERT(created != nullptr, "Resampling filter class is no order filter");
    // A negative order becomes 0 before the conversion, as -1 would turn into 4294967295 when
    // unsigned.
    created->SetOrder(static_cast<std::uint32_t>(FOrder < 0 ? 0 : FOrder));
    if (filter) created->Assign(*filter);
    // Set after Assign, so that this object's rate holds whatever the old filter passed on.
    created->SetSampleRate(FSampleRate);
    filter = std::move(created);
  }
  Changed();
}

void TKivUpDownsampling::OrderChanged() {
  for (auto& filter : FFilter) {
    // The filters take the new order before the base hook retunes them and sends the notification.
    filter->SetOrder(static_cast<std::uint32_t>(FOrder < 0 ? 0 : FOrder));
    filter->ResetStates();
  }
  TKivResampling::OrderChanged();
}

void TKivUpDownsampling::SampleRateChanged() {
  for (auto& filter : FFilter) filter->SetSampleRate(FSampleRate);
  TKivResampling::SampleRateChanged();
}

void TKivUpDownsampling::UpdateFilters() {
  KIV_DSP_ASSERT(FFilter[0] && FFilter[1], "Resampling filters missing");
  // The filters are told the base rate but run FFactor times as often, so the cutoff is divided by
  // FFactor. At 44100 Hz, factor 4 and bandwidth 0.99 this gives 5457.375 Hz, which at the true
  // 176400 Hz acts as 21829.5 Hz, 0.99 of the base Nyquist frequency.
  const double cutoff = FTransitionBandwidth * 0.5 * FSampleRate / FFactor;
  for (auto& filter : FFilter) {
    filter->SetFrequency(cutoff);
    filter->ResetStates();
  }
}

void TKivUpDownsampling::AssignTo(TNotifiablePersistent& Dest) const {
  TKivResampling::AssignTo(Dest);
  if (auto* dest = dynamic_cast<TKivUpDownsampling*>(&Dest)) {
    dest->FFilter[0]->Assign(*FFilter[0]);
    dest->FFilter[1]->Assign(*FFilter[1]);
  }
}

// Output[0] = H(Factor*x + d), Output[i] = H(-d): zero stuffing with the gain
// that the stuffing divides away.
void TKivUpDownsampling::Upsample32(float Input, float* Output) {
  // With factor 4 an input of 0.5 enters as 2, 0, 0, 0 (guards aside), whose mean is 0.5 again.
  Output[0] = static_cast<float>(FFilter[0]->ProcessSample64(FFactor * static_cast<double>(Input) + kGuard32));
  for (std::int32_t i = 1; i < FFactor; ++i) Output[i] = static_cast<float>(FFilter[0]->ProcessSample64(-kGuard32));
}

void TKivUpDownsampling::Upsample64(double Input, double* Output) {
  Output[0] = FFilter[0]->ProcessSample64(FFactor * Input + kGuard64);
  for (std::int32_t i = 1; i < FFactor; ++i) Output[i] = FFilter[0]->ProcessSample64(-kGuard64);
}

// Keeps the filter's response at the first sample of each group.
float TKivUpDownsampling::Downsample32(const float* Input) {
  const double result = FFilter[1]->ProcessSample64(static_cast<double>(Input[0]) + kGuard32);
  // These results are dropped, but the calls must run: the filter's memory has to take in the
  // whole group before the next one starts.
  for (std::int32_t i = 1; i < FFactor; ++i) FFilter[1]->ProcessSample64(static_cast<double>(Input[i]) - kGuard32);
  return static_cast<float>(result);
}

double TKivUpDownsampling::Downsample64(const double* Input) {
  const double result = FFilter[1]->ProcessSample64(Input[0] + kGuard64);
  for (std::int32_t i = 1; i < FFactor; ++i) FFilter[1]->ProcessSample64(Input[i] - kGuard64);
  return result;
}

}  // namespace kiv
