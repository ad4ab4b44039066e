/*
 * Computes the expected output for the engine tests. The constructor turns a program's settings
 * into gains, band switches and one filter per band and channel. Each Sample64 or Sample32 call
 * then takes one input through gain and noise, upsampling, saturation, the enabled bands in order,
 * downsampling and output gain. Filters and resamplers carry state, so a channel's samples must
 * come in time order, and both precisions share the same objects. The caller owns the noise seed,
 * so the order in which channels are run decides which noise each one gets.
 */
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
  // Saturation holds the factors of the linear, quadratic and cubic terms, in that order. The
  // tests pass the engine's own, so both sides use the same curve.
  TEngineReference(int Channels, double Rate, const TEqProgramValues& Settings, std::array<float, 3> Saturation)
      : FSaturation(Saturation) {
    // The constant is ln(10) / 20, so 6 dB gives exp(0.691), about 1.995. The result is rounded to
    // float, and Sample64 uses that rounded gain too.
    auto db = [](float V) { return static_cast<float>(std::exp(V * 0.1151292546497022842)); };
    FGains = {db(Settings[kEqInputIndex]), db(Settings[kEqOutputIndex])};
    for (int c = 0; c < Channels; ++c) {
      TChannel channel;
      channel.Resampler = std::make_unique<TKivUpDownsampling>();
      channel.Resampler->SetOrder(4);
      // The factor of 2 sets the size of the u arrays in Sample64 and Sample32.
      channel.Resampler->SetFactor(2);
      channel.Resampler->SetTransitionBandwidth(0.98);
      channel.Resampler->SetSampleRate(Rate);
      for (int band = 0; band < kEqBandCount; ++band) {
        auto at = [&](TEqParameterKind Kind) {
          return Settings[static_cast<std::size_t>(EqBandParameterIndex(band, Kind))];
        };
        FEnabled[static_cast<std::size_t>(band)] = at(TEqParameterKind::Enabled) > 0.5f;
        auto filter = MakeDesign(EqBandTypeOf(at(TEqParameterKind::Type)));
        filter->SetSampleRate(Rate);
        // The filter is told the base rate but receives two samples per frame, so frequencies are
        // halved: 500 Hz at 44100 is the same point as 1000 Hz at 88200.
        filter->SetFrequency(at(TEqParameterKind::Frequency) * 0.5);
        filter->SetBandWidth(at(TEqParameterKind::Bandwidth));
        filter->SetGain(at(TEqParameterKind::Gain));
        channel.Filters[static_cast<std::size_t>(band)] = std::move(filter);
      }
      FChannels.push_back(std::move(channel));
    }
  }

  double Sample64(int C, double X, std::uint32_t& Seed) {
    TChannel& ch = FChannels[static_cast<std::size_t>(C)];
    // Drawn before the NaN test, so bad input uses up a random number like any other sample and
    // later noise stays in step.
    double noise = FastRandom(Seed) * static_cast<double>(1e-8f);
    // NaN needs its own test because clamp would let it through; infinities end at the limit. The
    // limit applies before the gain.
    double v = std::isnan(X) ? noise : std::clamp(X, -1e6, 1e6) * FGains[0] + noise;
    FLastInput = v;
    double u[2];
    ch.Resampler->Upsample64(v, u);
    // Horner's form of c2*s^3 + c1*s^2 + c0*s. The order of operations decides the last bits, so
    // it must stay as written.
    for (double& s : u) s = ((FSaturation[2] * s + FSaturation[1]) * s + FSaturation[0]) * s;
    // Both upsampled samples pass one band before the next band starts. A disabled band isn't run,
    // so its state stands still.
    for (int band = 0; band < kEqBandCount; ++band)
      if (FEnabled[static_cast<std::size_t>(band)])
        for (double& s : u) s = ch.Filters[static_cast<std::size_t>(band)]->ProcessSample64(s);
    return ch.Resampler->Downsample64(u) * static_cast<double>(FGains[1]);
  }

  // The same path as Sample64, with values rounded to float between the stages; where each
  // rounding happens is part of the expected result.
  float Sample32(int C, float X, std::uint32_t& Seed) {
    TChannel& ch = FChannels[static_cast<std::size_t>(C)];
    auto noise = static_cast<float>(FastRandom(Seed) * static_cast<double>(1e-8f));
    float v = std::isnan(X) ? noise
                            : static_cast<float>(std::clamp(static_cast<double>(X), -1e6, 1e6) * FGains[0] +
                                                 static_cast<double>(noise));
    FLastInput = v;
    float u[2];
    ch.Resampler->Upsample32(v, u);
    for (float& s : u) {
      // The polynomial is evaluated in double and rounded once at the end, not after each step.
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

  // Changes the existing filters in place, on every channel.
  void SetBandGain(int Band, double Decibel) {
    for (TChannel& channel : FChannels) channel.Filters[static_cast<std::size_t>(Band)]->SetGain(Decibel);
  }

  // As the engine: the bands run at twice the rate.
  void SetBandFrequency(int Band, double Hertz) {
    for (TChannel& channel : FChannels) channel.Filters[static_cast<std::size_t>(Band)]->SetFrequency(Hertz * 0.5);
  }

  // One switch serves all channels. The filter object is kept while off and goes on with its old
  // state when enabled again.
  void SetBandEnabled(int Band, bool Enabled) { FEnabled[static_cast<std::size_t>(Band)] = Enabled; }

  // As the engine: the new design takes the settings and starts from rest.
  void SetBandType(int Band, TEqBandType Type) {
    for (TChannel& channel : FChannels) {
      auto& filter = channel.Filters[static_cast<std::size_t>(Band)];
      auto design = MakeDesign(Type);
      // The old filter is read here, so it may be replaced only at the end of the loop body.
      design->Assign(*filter);
      design->RecalculateCoefficients();
      design->ResetStates();
      filter = std::move(design);
    }
  }

  // The design the Type parameter selects.
  static std::unique_ptr<TCustomBiquadIIRFilter> MakeDesign(TEqBandType Type) {
    switch (Type) {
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
      // Leaves the switch for the gain filter below, which also serves values outside the
      // enumerators.
      case TEqBandType::Gain: break;
    }
    return std::make_unique<TBasicGainFilter>();
  }

 private:
  // The filters are held through their base class because a band's design can change while
  // running.
  struct TChannel {
    std::array<std::unique_ptr<TCustomBiquadIIRFilter>, kEqBandCount> Filters;
    std::unique_ptr<TKivUpDownsampling> Resampler;
  };

  std::array<float, 3> FSaturation;
  // Linear factors: input first, then output.
  std::array<float, 2> FGains{};
  std::array<bool, kEqBandCount> FEnabled{};
  std::vector<TChannel> FChannels;
  // Overwritten by each sample of any channel, so it has to be read before the next call.
  double FLastInput = 0.0;
};

}  // namespace kiv::test
