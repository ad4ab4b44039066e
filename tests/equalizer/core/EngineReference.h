#pragma once
// The engine's signal path written literally, one sample at a time through
// the DSP objects, as the fast block-wise engine must reproduce it exactly.

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "dsp/Kiv_DspFilterBasics.h"
#include "dsp/Kiv_DspUpDownsampling.h"
#include "equalizer/core/QuennetEqualizerLevels.h"
#include "equalizer/core/QuennetEqualizerParameters.h"
#include "equalizer/core/QuennetEqualizerPresets.h"

namespace kiv::test {

class TEngineReference {
 public:
  TEngineReference(int channels, double rate, const TEqProgramValues& settings, std::array<float, 3> saturation)
      : FSaturation(saturation) {
    auto db = [](float v) { return static_cast<float>(std::exp(v * 0.1151292546497022842)); };
    FGains = {db(settings[kEqInputIndex]), db(settings[kEqOutputIndex])};
    for (int c = 0; c < channels; ++c) {
      TChannel channel;
      channel.Resampler = std::make_unique<TKivUpDownsampling>();
      channel.Resampler->SetOrder(4);
      channel.Resampler->SetFactor(2);
      channel.Resampler->SetTransitionBandwidth(0.98);
      channel.Resampler->SetSampleRate(rate);
      for (int band = 0; band < kEqBandCount; ++band) {
        auto at = [&](TEqParameterKind kind) {
          return settings[static_cast<std::size_t>(EqBandParameterIndex(band, kind))];
        };
        FEnabled[static_cast<std::size_t>(band)] = at(TEqParameterKind::Enabled) > 0.5f;
        auto filter = MakeDesign(EqBandTypeOf(at(TEqParameterKind::Type)));
        filter->SetSampleRate(rate);
        filter->SetFrequency(at(TEqParameterKind::Frequency) * 0.5);
        filter->SetBandWidth(at(TEqParameterKind::Bandwidth));
        filter->SetGain(at(TEqParameterKind::Gain));
        channel.Filters[static_cast<std::size_t>(band)] = std::move(filter);
      }
      FChannels.push_back(std::move(channel));
    }
  }

  double Sample64(int c, double x, std::uint32_t& seed) {
    TChannel& ch = FChannels[static_cast<std::size_t>(c)];
    double noise = FastRandom(seed) * static_cast<double>(1e-8f);
    double v = std::isnan(x) ? noise : std::clamp(x, -1e6, 1e6) * FGains[0] + noise;
    FLastInput = v;
    double u[2];
    ch.Resampler->Upsample64(v, u);
    for (double& s : u) s = ((FSaturation[2] * s + FSaturation[1]) * s + FSaturation[0]) * s;
    for (int band = 0; band < kEqBandCount; ++band)
      if (FEnabled[static_cast<std::size_t>(band)])
        for (double& s : u) s = ch.Filters[static_cast<std::size_t>(band)]->ProcessSample64(s);
    return ch.Resampler->Downsample64(u) * static_cast<double>(FGains[1]);
  }

  float Sample32(int c, float x, std::uint32_t& seed) {
    TChannel& ch = FChannels[static_cast<std::size_t>(c)];
    auto noise = static_cast<float>(FastRandom(seed) * static_cast<double>(1e-8f));
    float v = std::isnan(x) ? noise
                            : static_cast<float>(std::clamp(static_cast<double>(x), -1e6, 1e6) * FGains[0] +
                                                 static_cast<double>(noise));
    FLastInput = v;
    float u[2];
    ch.Resampler->Upsample32(v, u);
    for (float& s : u) {
      double d = RoundToSingle(s);
      s = static_cast<float>(RoundToSingle(((FSaturation[2] * d + FSaturation[1]) * d + FSaturation[0]) * d));
    }
    for (int band = 0; band < kEqBandCount; ++band)
      if (FEnabled[static_cast<std::size_t>(band)])
        for (float& s : u) s = ch.Filters[static_cast<std::size_t>(band)]->ProcessSample32(s);
    return ch.Resampler->Downsample32(u) * FGains[1];
  }

  // The last sample's value after the input gain and the noise floor.
  double LastInput() const { return FLastInput; }

  void SetBandGain(int band, double decibel) {
    for (TChannel& channel : FChannels) channel.Filters[static_cast<std::size_t>(band)]->SetGain(decibel);
  }

  // As the engine: the bands run at twice the rate.
  void SetBandFrequency(int band, double hertz) {
    for (TChannel& channel : FChannels) channel.Filters[static_cast<std::size_t>(band)]->SetFrequency(hertz * 0.5);
  }

  void SetBandEnabled(int band, bool enabled) { FEnabled[static_cast<std::size_t>(band)] = enabled; }

  // As the engine: the new design takes the settings and starts from rest.
  void SetBandType(int band, TEqBandType type) {
    for (TChannel& channel : FChannels) {
      auto& filter = channel.Filters[static_cast<std::size_t>(band)];
      auto design = MakeDesign(type);
      design->Assign(*filter);
      design->RecalculateCoefficients();
      design->ResetStates();
      filter = std::move(design);
    }
  }

  // The design the Type parameter selects.
  static std::unique_ptr<TCustomBiquadIIRFilter> MakeDesign(TEqBandType type) {
    switch (type) {
      case TEqBandType::Lowpass: return std::make_unique<TBasicLowpassFilter>();
      case TEqBandType::Highpass: return std::make_unique<TBasicHighpassFilter>();
      case TEqBandType::LowShelf: return std::make_unique<TBasicLowShelfFilter>();
      case TEqBandType::HighShelf: return std::make_unique<TBasicHighShelfFilter>();
      case TEqBandType::Peak: return std::make_unique<TBasicPeakFilter>();
      case TEqBandType::PeakA: return std::make_unique<TBasicPeakAFilter>();
      case TEqBandType::LowShelfA: return std::make_unique<TBasicLowShelfAFilter>();
      case TEqBandType::LowShelfB: return std::make_unique<TBasicLowShelfBFilter>();
      case TEqBandType::HighShelfA: return std::make_unique<TBasicHighShelfAFilter>();
      case TEqBandType::HighShelfB: return std::make_unique<TBasicHighShelfBFilter>();
      case TEqBandType::Bandpass: return std::make_unique<TBasicBandpassFilter>();
      case TEqBandType::Notch: return std::make_unique<TBasicNotchFilter>();
      case TEqBandType::Allpass: return std::make_unique<TBasicAllpassFilter>();
      case TEqBandType::Gain: break;
    }
    return std::make_unique<TBasicGainFilter>();
  }

 private:
  struct TChannel {
    std::array<std::unique_ptr<TCustomBiquadIIRFilter>, kEqBandCount> Filters;
    std::unique_ptr<TKivUpDownsampling> Resampler;
  };

  std::array<float, 3> FSaturation;
  std::array<float, 2> FGains{};
  std::array<bool, kEqBandCount> FEnabled{};
  std::vector<TChannel> FChannels;
  double FLastInput = 0.0;
};

}  // namespace kiv::test
