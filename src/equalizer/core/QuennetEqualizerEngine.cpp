#include "equalizer/core/QuennetEqualizerEngine.h"

#include <algorithm>
#include <cmath>

#include "common/Kiv_Exception.h"
#include "dsp/Kiv_DspFilterBasics.h"
#include "dsp/Kiv_DspUpDownsampling.h"
#include "dsp/Kiv_DspWaveshaper.h"
#include "equalizer/core/QuennetEqualizerLevels.h"
#include "equalizer/core/QuennetEqualizerPath.h"

namespace kiv {
namespace {
constexpr std::size_t kDesignCount = static_cast<std::size_t>(TEqBandType::Allpass) + 1;
}  // namespace

struct TQuennetEqualizerEngine::TChannel {
  // Every design of every band exists from Open on, so a type switch only
  // points the band at another one: no heap work on any parameter write.
  std::array<std::array<std::unique_ptr<TCustomBiquadIIRFilter>, kDesignCount>, kEqBandCount> Designs;
  std::array<TCustomBiquadIIRFilter*, kEqBandCount> Filters{};  // the designs in use
  std::unique_ptr<TKivUpDownsampling> Resampler;
  // The resampler's anti-imaging and anti-aliasing low-passes, run inline.
  TCustomButterworthFilter* Upsampler = nullptr;
  TCustomButterworthFilter* Downsampler = nullptr;
  float Peaks[2] = {0.0f, 0.0f};
};

// The copies of one or two channels' filters a run works on, and the vector
// loop's lanes. Between blocks they hold the filters' states; ReleaseRun
// gives them back.
struct TQuennetEqualizerEngine::TRunSlot {
  struct TLoaded {
    TLowpass4 Up, Down;
    TCascadeBand Bands[kEqBandCount];
    TCustomBiquadIIRFilter* Owners[kEqBandCount];
    int Active = 0;
  };
  TLoaded Loaded[2];
  TChannel* Sources[2] = {nullptr, nullptr};
  int Channels = 0;  // 0: nothing loaded
  bool Single = false;
  TPathLanes Lanes;

  TPathChannelRun ChannelRun(int Index, const double* Values, double* Kept) {
    TLoaded& l = Loaded[Index];
    return {Values, Kept, &l.Up, &l.Down, l.Bands, l.Active};
  }
  // Forgets the copies (their filters are gone).
  void Drop() {
    Channels = 0;
    Lanes.Key = 0;
  }
};

namespace {

// ln(10)/20: 10^(dB/20) = exp(dB * this).
constexpr double kDecibelToLn = 0.1151292546497022842;
// Band filters stay below this fraction of the host rate they are set to:
// the frequency they act at (twice theirs, at the doubled rate) then stays
// below 0.98 of the doubled rate's Nyquist frequency, where every design is
// stable (at it the tan(w0/2) designs divide by zero).
constexpr double kMaxFrequencyRatio = 0.49;

float DecibelToGain(float Decibel) {
  return Decibel > -400.0f ? static_cast<float>(std::exp(Decibel * kDecibelToLn)) : 0.0f;
}

// NaN becomes the minimum; everything else is held in [lo, hi].
float Bound(float Value, float Lo, float Hi) {
  if (std::isnan(Value)) return Lo;
  return std::clamp(Value, Lo, Hi);
}

const TEqParameterRow& BandRow(int Band, TEqParameterKind Kind) {
  return EqParameterRows()[static_cast<std::size_t>(EqBandParameterIndex(Band, Kind))];
}

TDspPersistentClass DesignClass(TEqBandType Type) {
  switch (Type) {
    case TEqBandType::Lowpass: return TBasicLowpassFilter::Class();
    case TEqBandType::Highpass: return TBasicHighpassFilter::Class();
    case TEqBandType::LowShelf: return TBasicLowShelfFilter::Class();
    case TEqBandType::HighShelf: return TBasicHighShelfFilter::Class();
    case TEqBandType::Peak: return TBasicPeakFilter::Class();
    case TEqBandType::PeakA: return TBasicPeakAFilter::Class();
    case TEqBandType::LowShelfA: return TBasicLowShelfAFilter::Class();
    case TEqBandType::LowShelfB: return TBasicLowShelfBFilter::Class();
    case TEqBandType::HighShelfA: return TBasicHighShelfAFilter::Class();
    case TEqBandType::HighShelfB: return TBasicHighShelfBFilter::Class();
    case TEqBandType::Bandpass: return TBasicBandpassFilter::Class();
    case TEqBandType::Notch: return TBasicNotchFilter::Class();
    case TEqBandType::Allpass: return TBasicAllpassFilter::Class();
    case TEqBandType::Gain: break;
  }
  return TBasicGainFilter::Class();
}

// How a design evaluates its response: the low-pass has its own form
// (TBasicHighcutFilter::MagnitudeSquared), every other design the biquad's.
TBandSnapshot::TResponse DesignResponse(TEqBandType Type) {
  return Type == TEqBandType::Lowpass ? &HighcutMagnitudeSquared : &BiquadMagnitudeSquared;
}

}  // namespace

TQuennetEqualizerEngine::TQuennetEqualizerEngine()
    : FScratch(4 * kChunk + PathScratchSize(2, kChunk), 0.0), FRuns(std::make_unique<TRunSlot[]>(2)) {}

TQuennetEqualizerEngine::~TQuennetEqualizerEngine() = default;

void TQuennetEqualizerEngine::Open(int Channels, double SampleRate) {
  if (Channels != 1 && Channels != 2) throw Exception("Unsupported Channel!");
  double rate = std::isfinite(SampleRate) && SampleRate != 0.0 ? std::fabs(SampleRate) : 44100.0;

  // The saturation polynomial: x + 1e-4 (2x^2 - 1) - 1e-5 (4x^3 - 3x),
  // normalised so that 1 maps to about 1.
  TChebyshevWaveshaper waveshaper;
  waveshaper.SetOrder(3);
  waveshaper.SetHarmonicGain(0, 1.0);
  waveshaper.SetHarmonicGain(1, 1e-4);
  waveshaper.SetHarmonicGain(2, 1e-5);
  waveshaper.SetInverted(2, true);
  double a = 1.0 / waveshaper.ProcessSample64(1.0);
  std::array<float, 3> coefficients = {static_cast<float>(a * waveshaper.GetChebyshevCoefficient(1)),
                                       static_cast<float>(a * a * waveshaper.GetChebyshevCoefficient(2)),
                                       static_cast<float>(a * a * a * waveshaper.GetChebyshevCoefficient(3))};

  std::vector<std::unique_ptr<TChannel>> built;
  for (int c = 0; c < Channels; ++c) {
    auto channel = std::make_unique<TChannel>();
    channel->Resampler = std::make_unique<TKivUpDownsampling>();
    channel->Resampler->SetOrder(4);
    channel->Resampler->SetFactor(2);
    channel->Resampler->SetTransitionBandwidth(0.98);
    channel->Resampler->SetSampleRate(rate);
    channel->Upsampler = dynamic_cast<TCustomButterworthFilter*>(&channel->Resampler->Filter(0));
    channel->Downsampler = dynamic_cast<TCustomButterworthFilter*>(&channel->Resampler->Filter(1));
    KIV_ASSERT(channel->Upsampler && channel->Upsampler->GetOrder() == 4 &&
               channel->Upsampler->GetDownsampleAmount() == 0);
    KIV_ASSERT(channel->Downsampler && channel->Downsampler->GetOrder() == 4 &&
               channel->Downsampler->GetDownsampleAmount() == 0);
    for (std::size_t band = 0; band < kEqBandCount; ++band) {
      for (std::size_t type = 0; type < kDesignCount; ++type) {
        auto& design = channel->Designs[band][type];
        design = CreateDspObject<TCustomBiquadIIRFilter>(DesignClass(static_cast<TEqBandType>(type)));
        design->SetSampleRate(rate);
        design->SetFrequency(1000.0);
        design->SetGain(0.0);
      }
      channel->Filters[band] = channel->Designs[band][static_cast<std::size_t>(TEqBandType::Gain)].get();
    }
    built.push_back(std::move(channel));
  }

  TLock lock(FCriticalSection);
  FGains = {1.0f, 1.0f};
  FWSCoeffs = coefficients;
  FNoiseAmplitude = 1e-8f;
  FSampleRate = rate;
  for (TBandSettings& band : FBands) band = TBandSettings{};
  FChannels.swap(built);
  for (int k = 0; k < 2; ++k) FRuns[k].Drop();
  // Peaks keep what a previous open left (the arrays keep their contents).
  for (std::size_t c = 0; c < FChannels.size(); ++c)
    for (int k = 0; k < 2; ++k) FChannels[c]->Peaks[k] = FPeaks[c][k].load(std::memory_order_relaxed);
}

void TQuennetEqualizerEngine::Close() {
  std::vector<std::unique_ptr<TChannel>> released;
  {
    TLock lock(FCriticalSection);
    released.swap(FChannels);
    for (int k = 0; k < 2; ++k) FRuns[k].Drop();
  }
}

void TQuennetEqualizerEngine::SetSampleRate(double SampleRate) {
  if (!(std::fabs(SampleRate) > 0.0) || !std::isfinite(SampleRate)) return;
  double rate = std::fabs(SampleRate);
  TLock lock(FCriticalSection);
  ReleaseRuns();
  FSampleRate = rate;
  for (auto& channel : FChannels) {
    channel->Resampler->SetSampleRate(rate);
    channel->Upsampler = dynamic_cast<TCustomButterworthFilter*>(&channel->Resampler->Filter(0));
    channel->Downsampler = dynamic_cast<TCustomButterworthFilter*>(&channel->Resampler->Filter(1));
    KIV_ASSERT(channel->Upsampler && channel->Upsampler->GetOrder() == 4 &&
               channel->Upsampler->GetDownsampleAmount() == 0);
    KIV_ASSERT(channel->Downsampler && channel->Downsampler->GetOrder() == 4 &&
               channel->Downsampler->GetDownsampleAmount() == 0);
    for (auto& filter : channel->Filters) filter->SetSampleRate(rate);
  }
  for (int band = 0; band < kEqBandCount; ++band) ApplyBandFrequency(band);
}

float TQuennetEqualizerEngine::SetIOGain(int Index, std::size_t Slot, float Decibel) {
  const TEqParameterRow& row = EqParameterRows()[static_cast<std::size_t>(Index)];
  float applied = Bound(Decibel, row.Min, row.Max);
  TLock lock(FCriticalSection);
  FGains[Slot] = DecibelToGain(applied);
  return applied;
}

float TQuennetEqualizerEngine::SetInputGain(float Decibel) { return SetIOGain(kEqInputIndex, 0, Decibel); }

float TQuennetEqualizerEngine::SetOutputGain(float Decibel) { return SetIOGain(kEqOutputIndex, 1, Decibel); }

void TQuennetEqualizerEngine::SetBandEnabled(int Band, bool Enabled) {
  CheckBand(Band);
  TLock lock(FCriticalSection);
  ReleaseRuns();
  FEnabled[static_cast<std::size_t>(Band)] = Enabled;
}

float TQuennetEqualizerEngine::SetBandFrequency(int Band, float Hertz) {
  CheckBand(Band);
  const TEqParameterRow& row = BandRow(Band, TEqParameterKind::Frequency);
  float applied = Bound(Hertz, row.Min, row.Max);
  TLock lock(FCriticalSection);
  ReleaseRuns();
  FBands[static_cast<std::size_t>(Band)].Frequency = static_cast<double>(applied) * 0.5;
  ApplyBandFrequency(Band);
  return applied;
}

bool TQuennetEqualizerEngine::IsOpen() const {
  TLock lock(FCriticalSection);
  return !FChannels.empty();
}

int TQuennetEqualizerEngine::ChannelCount() const {
  TLock lock(FCriticalSection);
  return static_cast<int>(FChannels.size());
}

std::array<float, 3> TQuennetEqualizerEngine::SaturationCoefficients() const {
  TLock lock(FCriticalSection);
  return FWSCoeffs;
}

void TQuennetEqualizerEngine::ApplyBandFrequency(int Band) {
  double frequency = std::min(FBands[static_cast<std::size_t>(Band)].Frequency, kMaxFrequencyRatio * FSampleRate);
  for (auto& channel : FChannels) channel->Filters[static_cast<std::size_t>(Band)]->SetFrequency(frequency);
}

float TQuennetEqualizerEngine::SetBandValue(int Band, TEqParameterKind Kind, float Value, TFilterSetter Setter) {
  CheckBand(Band);
  const TEqParameterRow& row = BandRow(Band, Kind);
  float applied = Bound(Value, row.Min, row.Max);
  TLock lock(FCriticalSection);
  ReleaseRuns();
  for (auto& channel : FChannels) (channel->Filters[static_cast<std::size_t>(Band)]->*Setter)(applied);
  return applied;
}

float TQuennetEqualizerEngine::SetBandBandwidth(int Band, float Octaves) {
  return SetBandValue(Band, TEqParameterKind::Bandwidth, Octaves, &TCustomBiquadIIRFilter::SetBandWidth);
}

float TQuennetEqualizerEngine::SetBandGain(int Band, float Decibel) {
  return SetBandValue(Band, TEqParameterKind::Gain, Decibel, &TCustomBiquadIIRFilter::SetGain);
}

void TQuennetEqualizerEngine::SetBandType(int Band, float Value) {
  CheckBand(Band);
  TEqBandType type = EqBandTypeOf(Value);
  auto slot = static_cast<std::size_t>(Band);
  TLock lock(FCriticalSection);
  ReleaseRuns();
  FBands[slot].Type = type;
  for (auto& channel : FChannels) {
    TCustomBiquadIIRFilter*& filter = channel->Filters[slot];
    TCustomBiquadIIRFilter* design = channel->Designs[slot][static_cast<std::size_t>(type)].get();
    if (filter == design) continue;
    // Assign copies the settings; the recalculation makes the new design's
    // coefficients current even when the bandwidth did not change.
    design->Assign(*filter);
    design->RecalculateCoefficients();
    design->ResetStates();
    filter = design;
  }
}

void TQuennetEqualizerEngine::CheckBand(int Band) const {
  if (static_cast<unsigned>(Band) >= static_cast<unsigned>(kEqBandCount))
    throw Exception(Format("Index out of bounds (%d)", Band));
}

double TBandSnapshot::MagnitudeLog10(double AFrequency) const {
  return 10.0 * std::log10(MagnitudeSquared(AFrequency));
}

TBandSnapshot TQuennetEqualizerEngine::TakeSnapshot(int Band) const {
  auto slot = static_cast<std::size_t>(Band);
  TBandSnapshot snapshot;
  snapshot.Enabled = FEnabled[slot];
  snapshot.Type = FBands[slot].Type;
  if (FChannels.empty()) return snapshot;
  const TCustomBiquadIIRFilter& filter = *FChannels[0]->Filters[slot];
  snapshot.SampleRate = filter.GetSampleRate();
  snapshot.Frequency = filter.GetFrequency();
  snapshot.Gain = filter.GetGain();
  snapshot.Bandwidth = filter.GetBandWidth();
  snapshot.Nominator = filter.Nominator();
  snapshot.Denominator = filter.Denominator();
  snapshot.SampleRateReciprocal = filter.GetSampleRateReciprocal();
  snapshot.Response = DesignResponse(snapshot.Type);
  return snapshot;
}

TBandSnapshot TQuennetEqualizerEngine::BandSnapshot(int Band) const {
  CheckBand(Band);
  TLock lock(FCriticalSection);
  return TakeSnapshot(Band);
}

TBandSnapshots TQuennetEqualizerEngine::BandSnapshots() const {
  TBandSnapshots snapshots;
  TLock lock(FCriticalSection);
  for (int band = 0; band < kEqBandCount; ++band) snapshots[static_cast<std::size_t>(band)] = TakeSnapshot(band);
  return snapshots;
}

void TQuennetEqualizerEngine::BandResponseLog10(int Band, const double* Frequencies, double* Decibels,
                                                int Count) const {
  const TBandSnapshot snapshot = BandSnapshot(Band);
  for (int i = 0; i < Count; ++i) Decibels[i] = snapshot.MagnitudeLog10(Frequencies[i] * 0.5);
}

bool TQuennetEqualizerEngine::BandEnabled(int Band) const {
  CheckBand(Band);
  TLock lock(FCriticalSection);
  return FEnabled[static_cast<std::size_t>(Band)];
}

TEqBandType TQuennetEqualizerEngine::BandType(int Band) const {
  CheckBand(Band);
  TLock lock(FCriticalSection);
  return FBands[static_cast<std::size_t>(Band)].Type;
}

float TQuennetEqualizerEngine::InputPeakLevel() const {
  float p = std::max(FPeaks[0][0].load(std::memory_order_relaxed), FPeaks[1][0].load(std::memory_order_relaxed));
  return PeakToDecibel(p);
}

float TQuennetEqualizerEngine::OutputPeakLevel() const {
  float p = std::max(FPeaks[0][1].load(std::memory_order_relaxed), FPeaks[1][1].load(std::memory_order_relaxed));
  return PeakToDecibel(p);
}

void TQuennetEqualizerEngine::Process32(const float* const* Inputs, float* const* Outputs, int Channels, int Frames) {
  Process(Inputs, Outputs, Channels, Frames);
}

void TQuennetEqualizerEngine::Process64(const double* const* Inputs, double* const* Outputs, int Channels, int Frames) {
  Process(Inputs, Outputs, Channels, Frames);
}

namespace {

// Whether the two ranges share memory.
template <class T>
bool Overlap(const T* A, const T* B, int Count) {
  const auto x = reinterpret_cast<std::uintptr_t>(A), y = reinterpret_cast<std::uintptr_t>(B);
  const auto size = static_cast<std::uintptr_t>(Count) * sizeof(T);
  return x < y + size && y < x + size;
}

// A band whose coefficients pass its input unchanged (y = x, and the state
// stays zero: s0 = x a1 - x a1, s1 = x a2 - x a2) can be left out while its
// state is zero: a run without it gives the same bits. A band that has just
// become flat reaches the zero state within two sub-samples.
bool PassesUnchanged(const TCascadeBand& Band) {
  if (Band.PlainGain) return Band.GainFactor == 1.0;
  return Band.b0 == 1.0 && Band.b1 == Band.a1 && Band.b2 == Band.a2 && Band.s0 == 0.0 && Band.s1 == 0.0;
}

}  // namespace

void TQuennetEqualizerEngine::ClearChannels() {
  // The runs' copies hold the states between blocks: forgotten, not given back.
  for (int k = 0; k < 2; ++k) FRuns[k].Drop();
  for (const std::unique_ptr<TChannel>& channel : FChannels) {
    // Every design, not only those in use: a later type switch must find none ringing.
    for (auto& designs : channel->Designs)
      for (const std::unique_ptr<TCustomBiquadIIRFilter>& design : designs) design->ResetStates();
    channel->Upsampler->ResetStates();
    channel->Downsampler->ResetStates();
    channel->Peaks[0] = channel->Peaks[1] = 0.0f;
  }
}

template <class T>
void TQuennetEqualizerEngine::Process(const T* const* Inputs, T* const* Outputs, int Channels, int Frames) {
  if (!Inputs || !Outputs || Frames <= 0) return;
  TLock lock(FCriticalSection);
  if (Channels > static_cast<int>(FChannels.size())) return;
  if (FClearPending.exchange(false, std::memory_order_acquire)) ClearChannels();
  std::uint32_t seed = LoadFastRandomSeed();
  // Both Channels in one loop, unless one channel's output shares memory
  // with the other's input (then the order of the Channels shows).
  if (Channels == 2 && Inputs[0] && Outputs[0] && Inputs[1] && Outputs[1] && !Overlap(Outputs[0], Inputs[1], Frames) &&
      !Overlap(Outputs[1], Inputs[0], Frames)) {
    TChannel* pair[2] = {FChannels[0].get(), FChannels[1].get()};
    ReleaseRun(FRuns[1]);
    ProcessChannels(FRuns[0], pair, Inputs, Outputs, Frames, 2, seed);
  } else {
    if (FRuns[0].Channels == 2) ReleaseRun(FRuns[0]);
    for (int c = 0; c < Channels; ++c) {
      if (!Inputs[c] || !Outputs[c]) continue;
      TChannel* channel = FChannels[static_cast<std::size_t>(c)].get();
      ProcessChannels(FRuns[c], &channel, Inputs + c, Outputs + c, Frames, 1, seed);
    }
  }
  for (std::size_t c = 0; c < FChannels.size(); ++c)
    for (int k = 0; k < 2; ++k) {
      float& peak = FChannels[c]->Peaks[k];
      peak = HeldPeak(peak);
      FPeaks[c][k].store(peak, std::memory_order_relaxed);
    }
  StoreFastRandomSeed(seed);
}

void TQuennetEqualizerEngine::ReleaseRun(TRunSlot& Slot) {
  if (Slot.Channels == 0) return;
  TPathRun run{};
  run.Channels = Slot.Channels;
  for (int k = 0; k < Slot.Channels; ++k) run.Channel[k] = Slot.ChannelRun(k, nullptr, nullptr);
  PathReleaseLanes(run, Slot.Lanes);
  for (int k = 0; k < Slot.Channels; ++k) {
    const TRunSlot::TLoaded& l = Slot.Loaded[k];
    for (int b = 0; b < l.Active; ++b) StoreCascadeBand(l.Bands[b], *l.Owners[b]);
    StoreLowpass(l.Up, *Slot.Sources[k]->Upsampler);
    StoreLowpass(l.Down, *Slot.Sources[k]->Downsampler);
  }
  Slot.Channels = 0;
}

void TQuennetEqualizerEngine::ReleaseRuns() {
  for (int k = 0; k < 2; ++k) ReleaseRun(FRuns[k]);
}

template <class T>
void TQuennetEqualizerEngine::ProcessChannels(TRunSlot& Slot, TChannel* const* Channels, const T* const* Inputs,
                                              T* const* Outputs, int Count, int C, std::uint32_t& Seed) {
  constexpr bool kSingle = std::is_same_v<T, float>;
  const TPathSettings settings{FGains[0], FGains[1], FNoiseAmplitude, FWSCoeffs[0], FWSCoeffs[1], FWSCoeffs[2]};
  // The filters' copies stay loaded from the last block unless a setting
  // changed since (the setters release them) or the run is another one.
  if (Slot.Channels != C || Slot.Single != kSingle || Slot.Sources[0] != Channels[0] ||
      (C == 2 && Slot.Sources[1] != Channels[1])) {
    ReleaseRun(Slot);
    for (int k = 0; k < C; ++k) {
      TChannel& channel = *Channels[k];
      TRunSlot::TLoaded& l = Slot.Loaded[k];
      l.Up = LoadLowpass(*channel.Upsampler);
      l.Down = LoadLowpass(*channel.Downsampler);
      l.Active = 0;
      // A disabled band is skipped; its filter keeps its state.
      for (int band = 0; band < kEqBandCount; ++band) {
        if (!FEnabled[static_cast<std::size_t>(band)]) continue;
        TCustomBiquadIIRFilter& filter = *channel.Filters[static_cast<std::size_t>(band)];
        TCascadeBand& loadedBand = l.Bands[l.Active];
        LoadCascadeBand(filter, !kSingle && filter.ClassType() == TBasicGainFilter::Class(), loadedBand);
        if (PassesUnchanged(loadedBand)) continue;
        l.Owners[l.Active++] = &filter;
      }
      Slot.Sources[k] = Channels[k];
    }
    Slot.Channels = C;
    Slot.Single = kSingle;
  }
  // Runs of kChunk samples. Input is read before the output of the same
  // samples is written, so buffers may be shared. Channel k's noise is the
  // generator's sequence from k Count steps on, as when the channels run one
  // after the other.
  std::uint32_t seeds[2] = {Seed, C == 2 ? FastRandomAdvance(Seed, static_cast<std::uint32_t>(Count)) : Seed};
  double* values = FScratch.data();
  double* kept = values + 2 * kChunk;
  TPathRun run{&settings, C, 0, {}, values + 4 * kChunk, &Slot.Lanes};
  for (int k = 0; k < C; ++k) run.Channel[k] = Slot.ChannelRun(k, values + k * kChunk, kept + k * kChunk);
  for (int done = 0; done < Count; done += kChunk) {
    const int n = std::min(kChunk, Count - done);
    for (int k = 0; k < C; ++k) {
      if constexpr (kSingle)
        PathInputSingle(settings, Inputs[k] + done, n, seeds[k], values + k * kChunk);
      else
        PathInputDouble(settings, Inputs[k] + done, n, seeds[k], values + k * kChunk);
    }
    run.Count = n;
    if constexpr (kSingle)
      PathStagesSingle(run);
    else
      PathStagesDouble(run);
    for (int k = 0; k < C; ++k) {
      if constexpr (kSingle)
        PathOutputPeaksSingle(settings, kept + k * kChunk, values + k * kChunk, n, Outputs[k] + done,
                              Channels[k]->Peaks);
      else
        PathOutputPeaksDouble(settings, kept + k * kChunk, values + k * kChunk, n, Outputs[k] + done,
                              Channels[k]->Peaks);
    }
  }
  Seed = seeds[C - 1];
}

}  // namespace kiv
