// The processing engine: signal path, band settings, type switch, peaks and
// bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

#include "common/Kiv_Exception.h"
#include "dsp/Kiv_DspFilterBasics.h"
#include "equalizer/core/QuennetEqualizerEngine.h"
#include "equalizer/core/QuennetEqualizerLevels.h"
#include "equalizer/core/QuennetEqualizerPath.h"
#include "equalizer/core/QuennetEqualizerPresets.h"
#include "EngineReference.h"

namespace kiv {
namespace {

constexpr double kRate = 44100.0;

// An open engine with program 0's settings (what the module writes at open).
void ApplyProgram(TQuennetEqualizerEngine& Engine, const TEqProgramValues& Values) {
  Engine.SetInputGain(Values[kEqInputIndex]);
  for (int band = 0; band < kEqBandCount; ++band) {
    auto at = [&](TEqParameterKind Kind) { return Values[static_cast<std::size_t>(EqBandParameterIndex(band, Kind))]; };
    Engine.SetBandEnabled(band, at(TEqParameterKind::Enabled) > 0.5f);
    Engine.SetBandFrequency(band, at(TEqParameterKind::Frequency));
    Engine.SetBandBandwidth(band, at(TEqParameterKind::Bandwidth));
    Engine.SetBandGain(band, at(TEqParameterKind::Gain));
    Engine.SetBandType(band, at(TEqParameterKind::Type));
  }
  Engine.SetOutputGain(Values[kEqOutputIndex]);
}

template <class T>
std::vector<T> Sine(double Hertz, int Frames, double Amplitude = 0.5) {
  std::vector<T> data(static_cast<std::size_t>(Frames));
  for (int i = 0; i < Frames; ++i)
    data[static_cast<std::size_t>(i)] = static_cast<T>(Amplitude * std::sin(2 * std::numbers::pi * Hertz * i / kRate));
  return data;
}

template <class T>
std::vector<T> RunMono(TQuennetEqualizerEngine& Engine, std::vector<T> Data, int Block = 512) {
  for (int done = 0; done < static_cast<int>(Data.size()); done += Block) {
    T* channel = Data.data() + done;
    int count = std::min(Block, static_cast<int>(Data.size()) - done);
    if constexpr (std::is_same_v<T, float>)
      Engine.Process32(&channel, &channel, 1, count);
    else
      Engine.Process64(&channel, &channel, 1, count);
  }
  return Data;
}

double Rms(const std::vector<double>& Data, std::size_t From) {
  double sum = 0;
  for (std::size_t i = From; i < Data.size(); ++i) sum += Data[i] * Data[i];
  return std::sqrt(sum / static_cast<double>(Data.size() - From));
}

bool AllFinite(const auto& Data) {
  for (auto v : Data)
    if (!std::isfinite(v)) return false;
  return true;
}

TEST(EqEngine, OpenDerivesTheSaturationAndRejectsOtherChannelCounts) {
  TQuennetEqualizerEngine engine;
  EXPECT_THROW(engine.Open(0, kRate), Exception);
  EXPECT_THROW(engine.Open(3, kRate), Exception);
  try {
    engine.Open(3, kRate);
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Unsupported Channel!");
  }
  EXPECT_FALSE(engine.IsOpen());
  engine.Open(1, kRate);
  const auto& c = engine.SaturationCoefficients();
  EXPECT_NEAR(c[0], 0.99994f, 1e-5);
  EXPECT_NEAR(c[1], 1.99964e-4f, 1e-8);
  EXPECT_NEAR(c[2], -3.99892e-5f, 1e-9);
  EXPECT_EQ(engine.BandType(0), TEqBandType::Gain);
}

TEST(EqEngine, FlatPathPassesNoiseFloorAndSettlesAtThePolynomial) {
  TQuennetEqualizerEngine engine;
  engine.Open(1, kRate);
  auto silent = RunMono(engine, std::vector<double>(4096, 0.0));
  for (double v : silent) ASSERT_LT(std::fabs(v), 3e-8);  // 1e-8 noise, filter overshoot
  auto ones = RunMono(engine, std::vector<double>(4096, 1.0));
  EXPECT_NEAR(ones.back(), 1.0001, 2e-5);
  auto onesSingle = RunMono(engine, std::vector<float>(4096, 1.0f));
  EXPECT_NEAR(onesSingle.back(), 1.0001f, 2e-5);
}

TEST(EqEngine, BandGainMatchesTheFilterResponseAtHalfFrequency) {
  struct Case {
    float type, gain, bandwidth, probe;
    double probe_hz;
  } cases[] = {{5, 6, 1, 1000, 1000},
               {5, -9, 0.5f, 1000, 1000},
               {3, 12, 2, 100, 100},
               {0, -6, 1, 3000, 3000},
               {1, 3, 1, 300, 300}};
  for (const Case& c : cases) {
    TQuennetEqualizerEngine engine;
    engine.Open(1, kRate);
    engine.SetBandEnabled(2, true);
    engine.SetBandFrequency(2, 1000);
    engine.SetBandGain(2, c.gain);
    engine.SetBandBandwidth(2, c.bandwidth);
    engine.SetBandType(2, c.type);
    const TBandSnapshot band = engine.BandSnapshot(2);
    EXPECT_DOUBLE_EQ(band.Frequency, 500.0);
    auto out = RunMono(engine, Sine<double>(c.probe, 44100, 0.1));
    double measured = 20 * std::log10(Rms(out, 22050) / (0.1 / std::sqrt(2.0)));
    EXPECT_NEAR(measured, band.MagnitudeLog10(c.probe * 0.5), 0.05) << c.type << " " << c.gain;
    double response = 0;
    engine.BandResponseLog10(2, &c.probe_hz, &response, 1);
    EXPECT_EQ(response, band.MagnitudeLog10(c.probe * 0.5));
  }
}

// A switch keeps the band's settings and takes the new design's
// coefficients; the snapshot's response is bit for bit that filter's.
TEST(EqEngine, TypeSwitchKeepsSettingsAndSnapshotsAnswerAsTheFilter) {
  TQuennetEqualizerEngine engine;
  engine.Open(2, kRate);
  engine.SetSampleRate(48000);  // the designs not in use take the rate with the switch
  engine.SetBandFrequency(1, 2000);
  engine.SetBandGain(1, 7);
  engine.SetBandBandwidth(1, 1);                                        // the bandwidth the filters already have
  for (int type : {5, 6, 0, 1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13, 6}) {  // Peak, then PeakA: same bandwidth
    engine.SetBandType(1, static_cast<float>(type));
    const TBandSnapshot band = engine.BandSnapshot(1);
    ASSERT_EQ(band.Type, static_cast<TEqBandType>(type));
    std::unique_ptr<TCustomBiquadIIRFilter> expected = test::TEngineReference::MakeDesign(band.Type);
    expected->SetSampleRate(48000);
    expected->SetFrequency(1000);
    expected->SetGain(7);
    expected->SetBandWidth(1);
    EXPECT_EQ(band.Nominator, expected->Nominator()) << type;
    EXPECT_EQ(band.Denominator, expected->Denominator()) << type;
    EXPECT_EQ(band.Frequency, 1000.0);
    EXPECT_EQ(band.SampleRate, 48000.0);
    EXPECT_EQ(band.Gain, 7.0);
    EXPECT_EQ(band.Bandwidth, 1.0);
    for (double f : {10.0, 499.0, 1000.0, 4321.5, 21000.0})
      ASSERT_EQ(band.MagnitudeSquared(f), expected->MagnitudeSquared(f)) << type << " at " << f;
  }

  engine.SetBandType(1, 2.5f);  // ties to even: Hipass
  EXPECT_EQ(engine.BandType(1), TEqBandType::Highpass);
  for (float outside : {-1.0f, 14.0f, 15.0f, 1e9f, std::numeric_limits<float>::quiet_NaN()}) {
    engine.SetBandType(1, outside);
    EXPECT_EQ(engine.BandSnapshot(1).Type, TEqBandType::Gain) << outside;
  }
  EXPECT_NEAR(engine.BandSnapshot(1).MagnitudeLog10(300), 7.0, 1e-9);
}

// A snapshot is a value: type switches, other settings and closing the
// engine leave it as it was taken, and it stays readable.
TEST(EqEngine, SnapshotsOutliveTypeSwitchesAndClose) {
  TQuennetEqualizerEngine engine;
  engine.Open(1, kRate);
  engine.SetBandEnabled(0, true);
  engine.SetBandType(0, 5);
  engine.SetBandFrequency(0, 1000);
  engine.SetBandGain(0, 6);
  const TBandSnapshots before = engine.BandSnapshots();
  const double peak = before[0].MagnitudeLog10(500);
  EXPECT_NEAR(peak, 6.0, 1e-9);
  engine.SetBandType(0, 1);
  engine.SetBandFrequency(0, 200);
  engine.Close();
  EXPECT_EQ(before[0].Type, TEqBandType::Peak);
  EXPECT_EQ(before[0].Frequency, 500.0);
  EXPECT_EQ(before[0].MagnitudeLog10(500), peak);
  EXPECT_TRUE(before[0].Enabled);
  EXPECT_FALSE(before[1].Enabled);
  // Closed: a flat band.
  EXPECT_EQ(engine.BandSnapshot(0).MagnitudeSquared(500), 1.0);
}

TEST(EqEngine, PeaksFollowDecayAndReadAsDecibels) {
  TQuennetEqualizerEngine engine;
  engine.Open(1, kRate);
  std::vector<double> burst(1, 1.0);
  RunMono(engine, burst);
  EXPECT_NEAR(engine.InputPeakLevel(), 0.0f, 1e-3);
  RunMono(engine, std::vector<double>(1000, 0.0));
  EXPECT_NEAR(engine.InputPeakLevel(), -1000 * 0.0000868, 2e-3);

  TQuennetEqualizerEngine stereo;
  stereo.Open(2, kRate);
  auto left = Sine<float>(50, 2048, 0.25), right = Sine<float>(50, 2048, 0.5);
  float* in[2] = {left.data(), right.data()};
  stereo.Process32(in, in, 2, 2048);
  EXPECT_NEAR(stereo.InputPeakLevel(), -6.02f, 0.01);  // the louder channel
  EXPECT_NEAR(stereo.OutputPeakLevel(), -6.02f, 0.01);
}

// A clear forgets the signal: a narrow resonance still rings in the next
// block without it, and with it (asked for between blocks, as a host's reset
// on the audio thread) a silent input gives the noise floor alone, in both
// precisions; the meter starts from silence too.
TEST(EqEngine, ClearHistoryLeavesSilenceSilent) {
  for (bool clear : {false, true}) {
    TQuennetEqualizerEngine engine;
    engine.Open(1, kRate);
    engine.SetBandEnabled(1, true);
    engine.SetBandType(1, static_cast<float>(TEqBandType::Peak));
    engine.SetBandFrequency(1, 60.0f);
    engine.SetBandBandwidth(1, 0.1f);
    engine.SetBandGain(1, 15.0f);
    RunMono(engine, Sine<double>(60, 8192, 0.9));
    RunMono(engine, Sine<float>(60, 8192, 0.9));
    if (clear) engine.ClearHistory();
    const std::vector<double> silent = RunMono(engine, std::vector<double>(512, 0.0));
    double loudest = 0;
    for (double v : silent) loudest = std::max(loudest, std::fabs(v));
    if (!clear) {
      EXPECT_GT(loudest, 1e-2);
      continue;
    }
    EXPECT_LT(loudest, 1e-6);  // 1e-8 noise through +15 dB
    EXPECT_LT(engine.InputPeakLevel(), -100.0f);
    engine.ClearHistory();
    for (float v : RunMono(engine, std::vector<float>(512, 0.0f))) ASSERT_LT(std::fabs(v), 1e-6f);
  }
}

// A burst of huge or infinite input (held at the input limit, 120 dB up)
// leaves the meter at its top, from where it releases at the usual rate.
TEST(EqEngine, HugeBurstsHoldThePeaksAtTheMetersTop) {
  for (double loud : {1e6, 3e7, std::numeric_limits<double>::infinity()}) {
    TQuennetEqualizerEngine engine;
    engine.Open(1, kRate);
    RunMono(engine, std::vector<double>(64, loud));
    EXPECT_EQ(engine.InputPeakLevel(), PeakToDecibel(kPeakTop)) << loud;
    EXPECT_EQ(engine.OutputPeakLevel(), PeakToDecibel(kPeakTop)) << loud;
    RunMono(engine, std::vector<double>(44100, 0.0));  // one second
    EXPECT_NEAR(engine.InputPeakLevel(), -44100 * 0.0000868, 0.05) << loud;
    EXPECT_LT(engine.OutputPeakLevel(), -3.0f) << loud;
  }
}

TEST(EqEngine, BandAccessRejectsBandsOutsideTheFive) {
  TQuennetEqualizerEngine engine;
  for (int band : {-1, 5}) {
    try {
      engine.BandSnapshot(band);
      ADD_FAILURE() << band;
    } catch (const Exception& e) {
      EXPECT_EQ(std::string(e.what()), Format("Index out of bounds (%d)", band));
    }
    EXPECT_THROW(engine.BandEnabled(band), Exception);
  }
}

// Runs of different lengths take different forms (the wavefront, the vector
// loop), which round differently; a state carried wrongly from block to
// block shows far above that.
TEST(EqEngine, BlockSplitDoesNotChangeTheOutput) {
  auto input = Sine<double>(440, 3000, 0.8);
  std::vector<std::vector<double>> outputs;
  for (int block : {3000, 1, 7, 256, 300, 1024}) {
    TQuennetEqualizerEngine engine;
    engine.Open(1, kRate);
    ApplyProgram(engine, EqFactoryPrograms()[2]);
    engine.SetBandGain(2, 9);
    StoreFastRandomSeed(12345);
    outputs.push_back(RunMono(engine, input, block));
  }
  for (std::size_t k = 1; k < outputs.size(); ++k)
    for (std::size_t i = 0; i < outputs[k].size(); ++i) ASSERT_NEAR(outputs[k][i], outputs[0][i], 1e-12) << k;
}

// The engine's block-wise path against the literal per-sample order, in
// every form this processor can run, both precisions, one channel and two
// (with different signals, so a channel mix-up fails), with bad input. Band
// 1 is flat from the start (left out), band 2 becomes flat half-way (left out
// once its state has died away). The portable form gives the order's bits;
// the vector forms (fused multiply-adds, 32 bits in double) its values
// within rounding.
TEST(EqEngine, MatchesThePerSampleReferenceInEveryForm) {
  TEqProgramValues settings = EqFactoryPrograms()[1];
  auto set = [&](int Band, TEqParameterKind Kind, float Value) {
    settings[static_cast<std::size_t>(EqBandParameterIndex(Band, Kind))] = Value;
  };
  settings[kEqInputIndex] = 4;
  set(0, TEqParameterKind::Gain, 8);
  set(1, TEqParameterKind::Gain, 0);
  set(1, TEqParameterKind::Type, 5);
  set(2, TEqParameterKind::Type, 0);
  set(2, TEqParameterKind::Gain, 3);
  set(3, TEqParameterKind::Enabled, 0);
  set(4, TEqParameterKind::Type, 12);
  constexpr int kFrames = 2000, kSwitch = 900;

  auto left = Sine<double>(97, kFrames, 0.9), right = Sine<double>(5003, kFrames, 0.3);
  left[100] = std::numeric_limits<double>::quiet_NaN();
  left[1500] = 3e6;  // held at the input limit
  right[700] = -std::numeric_limits<double>::infinity();
  for (TPathForm form : {TPathForm::Portable, TPathForm::Avx2, TPathForm::Avx512}) {
    if (!BindPathForm(form)) continue;
    const bool exact = form == TPathForm::Portable;
    for (int channels : {1, 2}) {
      for (bool single : {false, true}) {
        SCOPED_TRACE(::testing::Message()
                     << PathFormName(form) << ", " << channels << " channels, " << (single ? "32" : "64") << " bits");
        TQuennetEqualizerEngine engine;
        engine.Open(channels, kRate);
        ApplyProgram(engine, settings);
        test::TEngineReference reference(channels, kRate, settings, engine.SaturationCoefficients());
        StoreFastRandomSeed(777);
        std::vector<double> got[2] = {left, right};
        std::vector<float> gotSingle[2] = {std::vector<float>(left.begin(), left.end()),
                                           std::vector<float>(right.begin(), right.end())};
        for (int from : {0, kSwitch}) {
          if (from == kSwitch) engine.SetBandGain(2, 0);
          const int count = from ? kFrames - from : kSwitch;
          if (single) {
            float* io[2] = {gotSingle[0].data() + from, gotSingle[1].data() + from};
            engine.Process32(io, io, channels, count);
          } else {
            double* io[2] = {got[0].data() + from, got[1].data() + from};
            engine.Process64(io, io, channels, count);
          }
        }
        std::uint32_t seed = 777;
        // The meter's followers over the expected input and output.
        float inputPeak[2] = {0.0f, 0.0f}, outputPeak[2] = {0.0f, 0.0f};
        // Rounding relative to the largest output so far (bad input rings
        // far above full scale).
        double scale[2] = {1.0, 1.0};
        for (int from : {0, kSwitch}) {
          if (from == kSwitch) reference.SetBandGain(2, 0);
          const int to = from ? kFrames : kSwitch;
          for (int c = 0; c < channels; ++c) {
            const auto& in = c == 0 ? left : right;
            for (int i = from; i < to; ++i) {
              if (single) {
                float expected = reference.Sample32(c, static_cast<float>(in[i]), seed);
                scale[c] = std::max(scale[c], std::fabs(static_cast<double>(expected)));
                ASSERT_NEAR(gotSingle[c][i], expected, exact ? 0.0 : 2e-6 * scale[c])
                    << "channel " << c << " sample " << i;
                FollowPeak(outputPeak[c], std::fabs(static_cast<double>(expected)));
                FollowPeak(inputPeak[c], std::fabs(reference.LastInput()));
              } else {
                double expected = reference.Sample64(c, in[i], seed);
                scale[c] = std::max(scale[c], std::fabs(expected));
                ASSERT_NEAR(got[c][i], expected, exact ? 0.0 : 1e-10 * scale[c]) << "channel " << c << " sample " << i;
                FollowPeak(outputPeak[c], std::fabs(expected));
                FollowPeak(inputPeak[c], std::fabs(reference.LastInput()));
              }
            }
            // Each block's peaks end held at the meter's top.
            inputPeak[c] = HeldPeak(inputPeak[c]);
            outputPeak[c] = HeldPeak(outputPeak[c]);
          }
        }
        EXPECT_EQ(engine.InputPeakLevel(), PeakToDecibel(std::max(inputPeak[0], inputPeak[1])));
        EXPECT_NEAR(engine.OutputPeakLevel(), PeakToDecibel(std::max(outputPeak[0], outputPeak[1])),
                    exact ? 0.0 : 1e-4);
      }
    }
  }
  BindProcessorPathForm();
}

TEST(EqEngine, BadInputStaysFinite) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  std::vector<double> input;
  for (int i = 0; i < 8192; ++i) input.push_back((i / 50) % 2 ? 1.0 : -1.0);  // full-scale square
  input[10] = nan;
  input[20] = inf;
  input[30] = -inf;
  input[40] = 1e-310;
  input[50] = std::numeric_limits<double>::max();
  TQuennetEqualizerEngine engine;
  engine.Open(1, kRate);
  ApplyProgram(engine, EqStartValues());
  engine.SetInputGain(15);
  for (int band = 0; band < kEqBandCount; ++band) {
    engine.SetBandGain(band, 15);
    engine.SetBandBandwidth(band, 0.1f);
    engine.SetBandType(band, 5);
  }
  auto out = RunMono(engine, input);
  EXPECT_TRUE(AllFinite(out));
  auto outSingle = RunMono(engine, std::vector<float>(input.begin(), input.end()));
  EXPECT_TRUE(AllFinite(outSingle));
  // After the NaN the noise-only sample keeps the filters running.
  auto after = RunMono(engine, Sine<double>(1000, 4096));
  EXPECT_TRUE(AllFinite(after));
  EXPECT_GT(Rms(after, 2048), 0.1);
}

TEST(EqEngine, OutOfRangeSettingsAndRatesStayFinite) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const float values[] = {0.0f, 1.0f, -1.0f, 1e30f, -1e30f, inf, -inf, nan, 40000.0f, 0.1f};
  const double rates[] = {0.0, -44100.0, 8000.0, 384000.0, 1e-3, nan};
  for (float value : values) {
    for (double rate : rates) {
      TQuennetEqualizerEngine engine;
      engine.Open(1, rate);
      ApplyProgram(engine, EqStartValues());
      engine.SetSampleRate(rate);
      EXPECT_TRUE(std::isfinite(engine.SetInputGain(value)));
      engine.SetOutputGain(value);
      for (int band = 0; band < kEqBandCount; ++band) {
        engine.SetBandEnabled(band, true);
        engine.SetBandFrequency(band, value);
        engine.SetBandBandwidth(band, value);
        engine.SetBandGain(band, value);
        engine.SetBandType(band, static_cast<float>(band * 3));
      }
      engine.SetBandType(4, value);
      auto out = RunMono(engine, Sine<double>(2000, 2048, 1.0));
      ASSERT_TRUE(AllFinite(out)) << value << " at " << rate;
    }
  }
  TQuennetEqualizerEngine engine;
  engine.Open(1, kRate);
  EXPECT_EQ(engine.SetBandFrequency(0, 1e9f), 20000.0f);
  EXPECT_EQ(engine.SetBandGain(0, -100.0f), -15.0f);
  EXPECT_EQ(engine.SetBandBandwidth(0, nan), 0.1f);
  engine.SetBandFrequency(0, 20000);
  engine.SetSampleRate(8000);  // 20 kHz lies above the doubled rate's Nyquist
  EXPECT_LT(engine.BandSnapshot(0).Frequency, 4000.0);
  engine.SetSampleRate(96000);
  EXPECT_DOUBLE_EQ(engine.BandSnapshot(0).Frequency, 10000.0);
}

TEST(EqEngine, ClosedEngineIgnoresProcessingAndKeepsSettingsForReopen) {
  TQuennetEqualizerEngine engine;
  engine.Open(1, kRate);
  RunMono(engine, std::vector<double>(16, 0.5));
  engine.Close();
  engine.SetBandGain(0, 3);
  engine.SetBandType(0, 5);
  std::vector<double> data(16, 0.25);
  EXPECT_EQ(RunMono(engine, data), data);
  engine.Open(1, kRate);
  EXPECT_NEAR(engine.InputPeakLevel(), PeakToDecibel(0.5f), 2e-3);  // the peak survives the reopen
  RunMono(engine, data);
}

// The engine keeps its filters' copies and the vector loop's lanes from
// block to block: every change between blocks must still reach the next one
// with the states carried on, whichever run comes next (both channels in one
// loop or apart, 32 or 64 bits, the loop or the short runs' wavefront).
TEST(EqEngine, ChangesBetweenBlocksReachTheKeptFilters) {
  enum class TChange { None, Disable, Enable, Type, Gain, Frequency };
  struct TBlock {
    int Frames;
    bool Single, Apart;  // Apart: channel 1 writes over channel 0's input, so they run one after the other
    TChange After;
  };
  // Each change followed by a block of the same shape, then every change of
  // shape.
  constexpr TBlock kBlocks[] = {
      {96, false, false, TChange::None}, {96, false, false, TChange::Disable}, {96, false, false, TChange::Enable},
      {96, false, false, TChange::Type}, {96, false, false, TChange::Gain},    {96, false, false, TChange::Frequency},
      {96, false, false, TChange::None}, {5, false, false, TChange::None},     {96, false, false, TChange::None},
      {96, false, true, TChange::None},  {96, false, false, TChange::None},    {96, true, false, TChange::None},
      {96, true, true, TChange::None},   {64, true, false, TChange::None},
  };
  TEqProgramValues settings = EqFactoryPrograms()[1];
  for (int band = 0; band < kEqBandCount; ++band)
    settings[static_cast<std::size_t>(EqBandParameterIndex(band, TEqParameterKind::Gain))] = band % 2 ? 6.0f : -4.0f;
  for (TPathForm form : {TPathForm::Portable, TPathForm::Avx2, TPathForm::Avx512}) {
    if (!BindPathForm(form)) continue;
    SCOPED_TRACE(PathFormName(form));
    const bool exact = form == TPathForm::Portable;
    TQuennetEqualizerEngine engine;
    engine.Open(2, kRate);
    ApplyProgram(engine, settings);
    test::TEngineReference reference(2, kRate, settings, engine.SaturationCoefficients());
    StoreFastRandomSeed(99);
    std::uint32_t seed = 99;
    int at = 0;
    bool rounded = false;
    for (const TBlock& block : kBlocks) {
      SCOPED_TRACE(&block - kBlocks);
      const int n = block.Frames;
      // The 32-bit roundings stay in the states after a 32-bit block.
      rounded = rounded || block.Single;
      auto signal = [&](int Channel, int Index) {
        return 0.4 * std::sin(0.05 * (at + Index) * (Channel + 1)) + 0.1 * std::sin(1.3 * Index);
      };
      std::vector<double> in[2], out(static_cast<std::size_t>(n)), expected[2];
      for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i) {
          const double x = block.Single ? static_cast<float>(signal(c, i)) : signal(c, i);
          in[c].push_back(x);
        }
      // The reference runs the channels one after the other, each from the
      // same seed on as the engine's.
      for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
          expected[c].push_back(block.Single ? reference.Sample32(c, static_cast<float>(in[c][i]), seed)
                                             : reference.Sample64(c, in[c][i], seed));
      std::vector<double> got[2];
      if (block.Single) {
        std::vector<float> a(in[0].begin(), in[0].end()), b(in[1].begin(), in[1].end()), o(a.size());
        const float* inputs[2] = {a.data(), b.data()};
        float* outputs[2] = {block.Apart ? o.data() : a.data(), block.Apart ? a.data() : b.data()};
        engine.Process32(inputs, outputs, 2, n);
        got[0].assign(outputs[0], outputs[0] + n);
        got[1].assign(outputs[1], outputs[1] + n);
      } else {
        std::vector<double> a = in[0], b = in[1];
        const double* inputs[2] = {a.data(), b.data()};
        double* outputs[2] = {block.Apart ? out.data() : a.data(), block.Apart ? a.data() : b.data()};
        engine.Process64(inputs, outputs, 2, n);
        got[0].assign(outputs[0], outputs[0] + n);
        got[1].assign(outputs[1], outputs[1] + n);
      }
      for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
          ASSERT_NEAR(got[c][i], expected[c][i], exact ? 0.0 : rounded ? 2e-6 : 1e-10) << c << ", " << i;
      at += n;
      auto change = [&](auto& Target, auto Type) {
        switch (block.After) {
          case TChange::None: break;
          case TChange::Disable: Target.SetBandEnabled(1, false); break;
          case TChange::Enable: Target.SetBandEnabled(1, true); break;
          case TChange::Type: Target.SetBandType(2, Type); break;
          case TChange::Gain: Target.SetBandGain(3, -7.0f); break;
          case TChange::Frequency: Target.SetBandFrequency(0, 2500.0f); break;
        }
      };
      change(engine, 12.0f);
      change(reference, EqBandTypeOf(12.0f));
    }
  }
  BindProcessorPathForm();
}

// Every form within the rounding noise of the per-sample path in double
// precision: error RMS -140 dB relative to the signal, peak -120 dBFS. A
// table of settings (every band type, the ranges' ends, poles near the unit
// circle at low frequencies and high rates, I/O gains at their extremes) at
// the four common rates, both entries, one and two channels, blocks of 1 to
// 4096 frames with settings changed between them.
struct TAccuracyBand {
  float Type, Hertz, Bandwidth, Gain;
};
struct TAccuracyCase {
  double Rate;
  float Input, Output;
  TAccuracyBand Bands[kEqBandCount];  // a negative type: disabled
};
const TAccuracyCase kAccuracyCases[] = {
    {44100, 0, 0, {{1, 20, 0.1f, 0}, {2, 20000, 10, 0}, {3, 100, 1, 15}, {4, 8000, 2, -15}, {5, 1000, 0.1f, 15}}},
    {48000, 0, 0, {{6, 20, 0.1f, 15}, {7, 200, 0.5f, -15}, {8, 20, 10, 15}, {9, 12000, 1, 15}, {10, 20000, 0.1f, -15}}},
    {96000, 0, 0, {{11, 20, 0.1f, 0}, {12, 20000, 0.1f, 0}, {13, 50, 3, 0}, {0, 1000, 1, -15}, {14, 1000, 1, 15}}},
    {192000, 0, 0, {{5, 20, 0.1f, 15}, {5, 25, 0.1f, -15}, {3, 20, 0.1f, 15}, {1, 20, 0.1f, 0}, {6, 30, 0.1f, 15}}},
    {192000, 0, 0, {{4, 20000, 10, 15}, {2, 20, 0.1f, 0}, {12, 20, 0.1f, 0}, {13, 20, 0.1f, 0}, {9, 20, 0.1f, -15}}},
    {44100, 15, -15, {{5, 60, 0.3f, -15}, {-1, 0, 0, 0}, {5, 3000, 2, 6}, {3, 200, 1, -15}, {4, 10000, 1, -15}}},
    {48000, -15, 15, {{5, 20000, 10, 15}, {8, 100, 1, 15}, {-1, 0, 0, 0}, {11, 5000, 0.1f, 0}, {10, 4000, 5, 15}}},
    {96000, 15, 15, {{5, 440, 1, 0}, {5, 880, 1, 0}, {5, 1760, 1, 0}, {5, 3520, 1, 3}, {5, 7040, 1, -3}}},
};
// Blocks cycled over the run; after every third one a band's gain or
// frequency changes.
constexpr int kAccuracyBlocks[] = {1, 4096, 2, 16, 20, 21, 64, 3, 512, 17, 1000, 5};

TEqProgramValues AccuracySettings(const TAccuracyCase& C) {
  TEqProgramValues settings = EqStartValues();
  settings[kEqInputIndex] = C.Input;
  settings[kEqOutputIndex] = C.Output;
  for (int band = 0; band < kEqBandCount; ++band) {
    auto at = [&](TEqParameterKind Kind) -> float& {
      return settings[static_cast<std::size_t>(EqBandParameterIndex(band, Kind))];
    };
    const TAccuracyBand& b = C.Bands[band];
    at(TEqParameterKind::Enabled) = b.Type < 0 ? 0.0f : 1.0f;
    if (b.Type < 0) continue;
    at(TEqParameterKind::Type) = b.Type;
    at(TEqParameterKind::Frequency) = b.Hertz;
    at(TEqParameterKind::Bandwidth) = b.Bandwidth;
    at(TEqParameterKind::Gain) = b.Gain;
  }
  return settings;
}

// Log-spaced partials over the audio band with noise, peak near Level.
std::vector<double> AccuracySignal(int Frames, double Rate, double Level, unsigned Seed) {
  std::vector<double> signal(static_cast<std::size_t>(Frames));
  std::uint32_t random = Seed;
  for (int i = 0; i < Frames; ++i) {
    double x = 0.25 * FastRandom(random);
    for (int k = 0; k < 10; ++k)
      x += 0.1 * std::sin(2 * std::numbers::pi * 25.0 * std::pow(2.0, k) * i / Rate + k + Seed);
    signal[static_cast<std::size_t>(i)] = Level * x;
  }
  return signal;
}

// The change after block B of the run (none for most blocks).
template <class TTarget>
void ChangeAfterBlock(int Block, TTarget& Target) {
  if (Block % 3 != 2) return;
  const int band = (Block / 3) % kEqBandCount;
  if ((Block / 3) % 2 == 0)
    Target.SetBandGain(band, Block % 2 ? 9.0f : -9.0f);
  else
    Target.SetBandFrequency(band, Block % 2 ? 30.0f : 15000.0f);
}

TEST(EqEngine, EveryFormStaysWithinRoundingNoiseOfThePerSamplePath) {
  constexpr TPathForm kForms[] = {TPathForm::Portable, TPathForm::Avx2, TPathForm::Avx512};
  double worstRms[3][2] = {}, worstPeak[3][2] = {};
  for (auto& row : worstRms) row[0] = row[1] = -400.0;
  for (auto& row : worstPeak) row[0] = row[1] = -400.0;
  int frames = 0;
  for (int block : kAccuracyBlocks) frames += block;
  for (const TAccuracyCase& c : kAccuracyCases) {
    const TEqProgramValues settings = AccuracySettings(c);
    // The output's peak near -6 dBFS whatever the gains.
    float boost = std::max(0.0f, c.Input) + std::max(0.0f, c.Output);
    float bandBoost = 0.0f;
    for (const TAccuracyBand& b : c.Bands) bandBoost = std::max(bandBoost, b.Gain);
    const double level = 0.5 * std::pow(10.0, -(boost + bandBoost) / 20.0);
    for (int channels : {1, 2}) {
      for (bool single : {false, true}) {
        std::vector<double> input[2];
        for (int ch = 0; ch < channels; ++ch) {
          input[ch] = AccuracySignal(frames, c.Rate, level, 11u + static_cast<unsigned>(ch));
          if (single)
            for (double& x : input[ch]) x = static_cast<double>(static_cast<float>(x));
        }
        // The oracle, once for every form.
        std::vector<double> expected[2];
        {
          TQuennetEqualizerEngine engine;
          engine.Open(channels, c.Rate);
          test::TEngineReference reference(channels, c.Rate, settings, engine.SaturationCoefficients());
          std::uint32_t seed = 4242;
          int done = 0, block = 0;
          for (int count : kAccuracyBlocks) {
            for (int ch = 0; ch < channels; ++ch)
              for (int i = done; i < done + count; ++i)
                expected[ch].push_back(reference.Sample64(ch, input[ch][static_cast<std::size_t>(i)], seed));
            done += count;
            ChangeAfterBlock(block++, reference);
          }
        }
        for (int f = 0; f < 3; ++f) {
          if (!BindPathForm(kForms[f])) continue;
          SCOPED_TRACE(::testing::Message()
                       << PathFormName(kForms[f]) << ", " << c.Rate << " Hz, " << channels << " channels, "
                       << (single ? "32" : "64") << " bits, case " << (&c - kAccuracyCases));
          TQuennetEqualizerEngine engine;
          engine.Open(channels, c.Rate);
          ApplyProgram(engine, settings);
          StoreFastRandomSeed(4242);
          std::vector<double> got[2] = {input[0], input[1]};
          std::vector<float> gotSingle[2] = {std::vector<float>(input[0].begin(), input[0].end()),
                                             std::vector<float>(input[1].begin(), input[1].end())};
          int done = 0, block = 0;
          for (int count : kAccuracyBlocks) {
            if (single) {
              float* io[2] = {gotSingle[0].data() + done, gotSingle[1].data() + done};
              engine.Process32(io, io, channels, count);
            } else {
              double* io[2] = {got[0].data() + done, got[1].data() + done};
              engine.Process64(io, io, channels, count);
            }
            done += count;
            ChangeAfterBlock(block++, engine);
          }
          double error = 0.0, signal = 0.0, peak = 0.0;
          for (int ch = 0; ch < channels; ++ch) {
            for (int i = 0; i < frames; ++i) {
              const double want = expected[ch][static_cast<std::size_t>(i)];
              const double have = single ? static_cast<double>(gotSingle[ch][static_cast<std::size_t>(i)])
                                         : got[ch][static_cast<std::size_t>(i)];
              error += (have - want) * (have - want);
              signal += want * want;
              peak = std::max(peak, std::fabs(have - want));
            }
          }
          const double rmsDb = 10 * std::log10(error / signal + 1e-40), peakDb = 20 * std::log10(peak + 1e-20);
          EXPECT_LT(rmsDb, -140.0);
          EXPECT_LT(peakDb, -120.0);
          worstRms[f][single] = std::max(worstRms[f][single], rmsDb);
          worstPeak[f][single] = std::max(worstPeak[f][single], peakDb);
        }
      }
    }
  }
  BindProcessorPathForm();
  for (int f = 0; f < 3; ++f)
    for (int single = 0; single < 2; ++single)
      if (PathFormAvailable(kForms[f]))
        std::printf("%s, %s bits: error RMS %.1f dB relative, peak %.1f dBFS (worst case)\n", PathFormName(kForms[f]),
                    single ? "32" : "64", worstRms[f][single], worstPeak[f][single]);
}

}  // namespace
}  // namespace kiv
