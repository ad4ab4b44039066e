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

  TPathChannelRun ChannelRun(int k, const double* values, double* kept) {
    TLoaded& l = Loaded[k];
    return {values, kept, &l.Up, &l.Down, l.Bands, l.Active};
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

float DecibelToGain(float decibel) {
  return decibel > -400.0f ? static_cast<float>(std::exp(decibel * kDecibelToLn)) : 0.0f;
}

// NaN becomes the minimum; everything else is held in [lo, hi].
float Bound(float value, float lo, float hi) {
  if (std::isnan(value)) return lo;
  return std::clamp(value, lo, hi);
}

const TEqParameterRow& BandRow(int band, TEqParameterKind kind) {
  return EqParameterRows()[static_cast<std::size_t>(EqBandParameterIndex(band, kind))];
}

TDspPersistentClass DesignClass(TEqBandType type) {
  switch (type) {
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
TBandSnapshot::TResponse DesignResponse(TEqBandType type) {
  return type == TEqBandType::Lowpass ? &HighcutMagnitudeSquared : &BiquadMagnitudeSquared;
}

}  // namespace

TQuennetEqualizerEngine::TQuennetEqualizerEngine()
    : FScratch(4 * kChunk + PathScratchSize(2, kChunk), 0.0), FRuns(std::make_unique<TRunSlot[]>(2)) {}

TQuennetEqualizerEngine::~TQuennetEqualizerEngine() = default;

void TQuennetEqualizerEngine::Open(int channels, double sampleRate) {
  if (channels != 1 && channels != 2) throw Exception("Unsupported Channel!");
  double rate = std::isfinite(sampleRate) && sampleRate != 0.0 ? std::fabs(sampleRate) : 44100.0;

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
  for (int c = 0; c < channels; ++c) {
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

void TQuennetEqualizerEngine::SetSampleRate(double sampleRate) {
  if (!(std::fabs(sampleRate) > 0.0) || !std::isfinite(sampleRate)) return;
  double rate = std::fabs(sampleRate);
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

float TQuennetEqualizerEngine::SetIOGain(int index, std::size_t slot, float decibel) {
  const TEqParameterRow& row = EqParameterRows()[static_cast<std::size_t>(index)];
  float applied = Bound(decibel, row.Min, row.Max);
  TLock lock(FCriticalSection);
  FGains[slot] = DecibelToGain(applied);
  return applied;
}

float TQuennetEqualizerEngine::SetInputGain(float decibel) { return SetIOGain(kEqInputIndex, 0, decibel); }

float TQuennetEqualizerEngine::SetOutputGain(float decibel) { return SetIOGain(kEqOutputIndex, 1, decibel); }

void TQuennetEqualizerEngine::SetBandEnabled(int band, bool enabled) {
  CheckBand(band);
  TLock lock(FCriticalSection);
  ReleaseRuns();
  FEnabled[static_cast<std::size_t>(band)] = enabled;
}

float TQuennetEqualizerEngine::SetBandFrequency(int band, float hertz) {
  CheckBand(band);
  const TEqParameterRow& row = BandRow(band, TEqParameterKind::Frequency);
  float applied = Bound(hertz, row.Min, row.Max);
  TLock lock(FCriticalSection);
  ReleaseRuns();
  FBands[static_cast<std::size_t>(band)].Frequency = static_cast<double>(applied) * 0.5;
  ApplyBandFrequency(band);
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

void TQuennetEqualizerEngine::ApplyBandFrequency(int band) {
  double frequency = std::min(FBands[static_cast<std::size_t>(band)].Frequency, kMaxFrequencyRatio * FSampleRate);
  for (auto& channel : FChannels) channel->Filters[static_cast<std::size_t>(band)]->SetFrequency(frequency);
}

float TQuennetEqualizerEngine::SetBandValue(int band, TEqParameterKind kind, float value, TFilterSetter setter) {
  CheckBand(band);
  const TEqParameterRow& row = BandRow(band, kind);
  float applied = Bound(value, row.Min, row.Max);
  TLock lock(FCriticalSection);
  ReleaseRuns();
  for (auto& channel : FChannels) (channel->Filters[static_cast<std::size_t>(band)]->*setter)(applied);
  return applied;
}

float TQuennetEqualizerEngine::SetBandBandwidth(int band, float octaves) {
  return SetBandValue(band, TEqParameterKind::Bandwidth, octaves, &TCustomBiquadIIRFilter::SetBandWidth);
}

float TQuennetEqualizerEngine::SetBandGain(int band, float decibel) {
  return SetBandValue(band, TEqParameterKind::Gain, decibel, &TCustomBiquadIIRFilter::SetGain);
}

void TQuennetEqualizerEngine::SetBandType(int band, float value) {
  CheckBand(band);
  TEqBandType type = EqBandTypeOf(value);
  auto slot = static_cast<std::size_t>(band);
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

void TQuennetEqualizerEngine::CheckBand(int band) const {
  if (static_cast<unsigned>(band) >= static_cast<unsigned>(kEqBandCount))
    throw Exception(Format("Index out of bounds (%d)", band));
}

double TBandSnapshot::MagnitudeLog10(double frequency) const { return 10.0 * std::log10(MagnitudeSquared(frequency)); }

TBandSnapshot TQuennetEqualizerEngine::TakeSnapshot(int band) const {
  auto slot = static_cast<std::size_t>(band);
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

TBandSnapshot TQuennetEqualizerEngine::BandSnapshot(int band) const {
  CheckBand(band);
  TLock lock(FCriticalSection);
  return TakeSnapshot(band);
}

TBandSnapshots TQuennetEqualizerEngine::BandSnapshots() const {
  TBandSnapshots snapshots;
  TLock lock(FCriticalSection);
  for (int band = 0; band < kEqBandCount; ++band) snapshots[static_cast<std::size_t>(band)] = TakeSnapshot(band);
  return snapshots;
}

void TQuennetEqualizerEngine::BandResponseLog10(int band, const double* frequencies, double* decibels,
                                                int count) const {
  const TBandSnapshot snapshot = BandSnapshot(band);
  for (int i = 0; i < count; ++i) decibels[i] = snapshot.MagnitudeLog10(frequencies[i] * 0.5);
}

bool TQuennetEqualizerEngine::BandEnabled(int band) const {
  CheckBand(band);
  TLock lock(FCriticalSection);
  return FEnabled[static_cast<std::size_t>(band)];
}

TEqBandType TQuennetEqualizerEngine::BandType(int band) const {
  CheckBand(band);
  TLock lock(FCriticalSection);
  return FBands[static_cast<std::size_t>(band)].Type;
}

float TQuennetEqualizerEngine::InputPeakLevel() const {
  float p = std::max(FPeaks[0][0].load(std::memory_order_relaxed), FPeaks[1][0].load(std::memory_order_relaxed));
  return PeakToDecibel(p);
}

float TQuennetEqualizerEngine::OutputPeakLevel() const {
  float p = std::max(FPeaks[0][1].load(std::memory_order_relaxed), FPeaks[1][1].load(std::memory_order_relaxed));
  return PeakToDecibel(p);
}

void TQuennetEqualizerEngine::Process32(const float* const* inputs, float* const* outputs, int channels, int frames) {
  Process(inputs, outputs, channels, frames);
}

void TQuennetEqualizerEngine::Process64(const double* const* inputs, double* const* outputs, int channels, int frames) {
  Process(inputs, outputs, channels, frames);
}

namespace {

// Whether the two ranges share memory.
template <class T>
bool Overlap(const T* a, const T* b, int count) {
  const auto x = reinterpret_cast<std::uintptr_t>(a), y = reinterpret_cast<std::uintptr_t>(b);
  const auto size = static_cast<std::uintptr_t>(count) * sizeof(T);
  return x < y + size && y < x + size;
}

// A band whose coefficients pass its input unchanged (y = x, and the state
// stays zero: s0 = x a1 - x a1, s1 = x a2 - x a2) can be left out while its
// state is zero: a run without it gives the same bits. A band that has just
// become flat reaches the zero state within two sub-samples.
bool PassesUnchanged(const TCascadeBand& band) {
  if (band.PlainGain) return band.GainFactor == 1.0;
  return band.b0 == 1.0 && band.b1 == band.a1 && band.b2 == band.a2 && band.s0 == 0.0 && band.s1 == 0.0;
}

}  // namespace

template <class T>
void TQuennetEqualizerEngine::Process(const T* const* inputs, T* const* outputs, int channels, int frames) {
  if (!inputs || !outputs || frames <= 0) return;
  TLock lock(FCriticalSection);
  if (channels > static_cast<int>(FChannels.size())) return;
  std::uint32_t seed = LoadFastRandomSeed();
  // Both channels in one loop, unless one channel's output shares memory
  // with the other's input (then the order of the channels shows).
  if (channels == 2 && inputs[0] && outputs[0] && inputs[1] && outputs[1] && !Overlap(outputs[0], inputs[1], frames) &&
      !Overlap(outputs[1], inputs[0], frames)) {
    TChannel* pair[2] = {FChannels[0].get(), FChannels[1].get()};
    ReleaseRun(FRuns[1]);
    ProcessChannels(FRuns[0], pair, inputs, outputs, frames, 2, seed);
  } else {
    if (FRuns[0].Channels == 2) ReleaseRun(FRuns[0]);
    for (int c = 0; c < channels; ++c) {
      if (!inputs[c] || !outputs[c]) continue;
      TChannel* channel = FChannels[static_cast<std::size_t>(c)].get();
      ProcessChannels(FRuns[c], &channel, inputs + c, outputs + c, frames, 1, seed);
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

void TQuennetEqualizerEngine::ReleaseRun(TRunSlot& slot) {
  if (slot.Channels == 0) return;
  TPathRun run{};
  run.Channels = slot.Channels;
  for (int k = 0; k < slot.Channels; ++k) run.Channel[k] = slot.ChannelRun(k, nullptr, nullptr);
  PathReleaseLanes(run, slot.Lanes);
  for (int k = 0; k < slot.Channels; ++k) {
    const TRunSlot::TLoaded& l = slot.Loaded[k];
    for (int b = 0; b < l.Active; ++b) StoreCascadeBand(l.Bands[b], *l.Owners[b]);
    StoreLowpass(l.Up, *slot.Sources[k]->Upsampler);
    StoreLowpass(l.Down, *slot.Sources[k]->Downsampler);
  }
  slot.Channels = 0;
}

void TQuennetEqualizerEngine::ReleaseRuns() {
  for (int k = 0; k < 2; ++k) ReleaseRun(FRuns[k]);
}

template <class T>
void TQuennetEqualizerEngine::ProcessChannels(TRunSlot& slot, TChannel* const* channels, const T* const* inputs,
                                              T* const* outputs, int count, int c, std::uint32_t& seed) {
  constexpr bool kSingle = std::is_same_v<T, float>;
  const TPathSettings settings{FGains[0], FGains[1], FNoiseAmplitude, FWSCoeffs[0], FWSCoeffs[1], FWSCoeffs[2]};
  // The filters' copies stay loaded from the last block unless a setting
  // changed since (the setters release them) or the run is another one.
  if (slot.Channels != c || slot.Single != kSingle || slot.Sources[0] != channels[0] ||
      (c == 2 && slot.Sources[1] != channels[1])) {
    ReleaseRun(slot);
    for (int k = 0; k < c; ++k) {
      TChannel& channel = *channels[k];
      TRunSlot::TLoaded& l = slot.Loaded[k];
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
      slot.Sources[k] = channels[k];
    }
    slot.Channels = c;
    slot.Single = kSingle;
  }
  // Runs of kChunk samples. Input is read before the output of the same
  // samples is written, so buffers may be shared. Channel k's noise is the
  // generator's sequence from k Count steps on, as when the channels run one
  // after the other.
  std::uint32_t seeds[2] = {seed, c == 2 ? FastRandomAdvance(seed, static_cast<std::uint32_t>(count)) : seed};
  double* values = FScratch.data();
  double* kept = values + 2 * kChunk;
  TPathRun run{&settings, c, 0, {}, values + 4 * kChunk, &slot.Lanes};
  for (int k = 0; k < c; ++k) run.Channel[k] = slot.ChannelRun(k, values + k * kChunk, kept + k * kChunk);
  for (int done = 0; done < count; done += kChunk) {
    const int n = std::min(kChunk, count - done);
    for (int k = 0; k < c; ++k) {
      if constexpr (kSingle)
        PathInputSingle(settings, inputs[k] + done, n, seeds[k], values + k * kChunk);
      else
        PathInputDouble(settings, inputs[k] + done, n, seeds[k], values + k * kChunk);
    }
    run.Count = n;
    if constexpr (kSingle)
      PathStagesSingle(run);
    else
      PathStagesDouble(run);
    for (int k = 0; k < c; ++k) {
      if constexpr (kSingle)
        PathOutputPeaksSingle(settings, kept + k * kChunk, values + k * kChunk, n, outputs[k] + done,
                              channels[k]->Peaks);
      else
        PathOutputPeaksDouble(settings, kept + k * kChunk, values + k * kChunk, n, outputs[k] + done,
                              channels[k]->Peaks);
    }
  }
  seed = seeds[c - 1];
}

}  // namespace kiv
