// The vector loops (AVX2, AVX-512; one and two channels) and the wavefronts
// against the block-wise reference, for every band count, both precisions
// and short runs, and each form's input, output and peak stages against the
// scalar ones. The wavefronts give the reference's bits; the loops (fused
// multiply-adds, 32-bit runs in double throughout) stay within rounding of
// the reference in double.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "PathReference.h"
#include "equalizer/core/QuennetEqualizerPath.h"

namespace kiv {
namespace {

std::vector<TCascadeBand> Bands(int N, bool PlainGainLast) {
  std::vector<TCascadeBand> bands;
  for (int k = 0; k < N; ++k) {
    double r = 0.9 - 0.1 * k, w = 0.3 + 0.4 * k;
    bands.push_back({1.0 + 0.1 * k, -1.2 + 0.05 * k, 0.5, -2 * r * std::cos(w), r * r, 1e-3 * k, -2e-3, false, 1.0});
  }
  if (PlainGainLast && N > 0) bands.back() = {1.5, 0, 0, 0, 0, 0, 0, true, std::sqrt(1.5)};
  return bands;
}

// A 4th-order low-pass near the resampler's, with some state.
TLowpass4 Lowpass(double Shift) { return {0.01 + Shift, 1.6, -0.7, 1.3, -0.45, 1e-3 + Shift, -2e-3, 5e-4, Shift}; }

// One channel through a form's stages.
void RunOne(TPathStagesProc Stages, const std::vector<double>& V, TLowpass4& Up, TLowpass4& Down,
            std::vector<TCascadeBand>& Bands, const TPathSettings& P, std::vector<double>& Kept) {
  const int count = static_cast<int>(V.size());
  std::vector<double> scratch(static_cast<std::size_t>(PathScratchSize(1, count)));
  TPathRun run{&P, 1, count, {}, scratch.data()};
  run.Channel[0] = {V.data(), Kept.data(), &Up, &Down, Bands.data(), static_cast<int>(Bands.size())};
  Stages(run);
}

// How far a value may stray from the reference: none for the wavefronts;
// for a loop, relative to the value, double rounding as the filters grow it
// (their states reach hundreds), and in 32 bits the rounding of the kept
// samples to Single.
template <class T>
double Tolerance(bool Exact) {
  return Exact ? 0.0 : std::is_same_v<T, float> ? 1e-7 : 1e-10;
}

void ExpectNear(double Got, double Expected, double Tolerance) {
  if (Tolerance == 0.0)
    ASSERT_EQ(Got, Expected);
  else
    ASSERT_NEAR(Got, Expected, Tolerance * std::max(1.0, std::fabs(Expected)));
}

template <class T>
void CheckForm(TPathStagesProc Form, bool Exact) {
  // The loops against the reference in double.

  constexpr bool kSingle = std::is_same_v<T, float>;
  const double tolerance = Tolerance<T>(Exact), state = Exact ? 0.0 : 1e-10;
  const TPathSettings p{1.0, 1.0, 0.0, 1.0002, -2e-4, -4e-5};
  for (int n = 0; n <= kPathMaxBands; ++n) {
    for (int count : {1, 2, 5, 24, 25, 64, 300}) {
      for (bool plainGain : {false, true}) {
        std::vector<double> v;
        for (int i = 0; i < count; ++i)
          v.push_back(static_cast<double>(static_cast<float>(0.8 * std::sin(0.37 * i) + 0.2 * std::cos(1.9 * i))));
        auto expectedBands = Bands(n, plainGain && !kSingle), bands = expectedBands;
        TLowpass4 expectedUp = Lowpass(0.0), expectedDown = Lowpass(0.01), up = expectedUp, down = expectedDown;
        std::vector<double> expected(v.size()), kept(v.size());
        // Two runs: the second starts from the states the first left.
        for (int run = 0; run < 2; ++run) {
          if (Exact)
            test::PathReferenceStages<T>(p, v, expectedUp, expectedDown, expectedBands, expected);
          else
            test::PathReferenceStages<double>(p, v, expectedUp, expectedDown, expectedBands, expected);
          RunOne(Form, v, up, down, bands, p, kept);
          SCOPED_TRACE(::testing::Message() << n << " bands, " << count << " samples, run " << run);
          for (std::size_t i = 0; i < kept.size(); ++i) ExpectNear(kept[i], expected[i], tolerance);
        }
        for (int k = 0; k < n; ++k) {
          ExpectNear(bands[k].s0, expectedBands[k].s0, state);
          ExpectNear(bands[k].s1, expectedBands[k].s1, state);
        }
        const TLowpass4* pairs[2][2] = {{&up, &expectedUp}, {&down, &expectedDown}};
        for (auto& pair : pairs) {
          ExpectNear(pair[0]->s0, pair[1]->s0, state);
          ExpectNear(pair[0]->s1, pair[1]->s1, state);
          ExpectNear(pair[0]->s2, pair[1]->s2, state);
          ExpectNear(pair[0]->s3, pair[1]->s3, state);
        }
      }
    }
  }
}

// Every form's table, for those this processor can run.
struct TFormTable {
  TPathForm Form;
  const TPathFormStages* Stages;
};
const TFormTable kForms[] = {{TPathForm::Portable, &kPathPortableForm},
                             {TPathForm::Avx2, &kPathFormAvx2},
                             {TPathForm::Avx512, &kPathFormAvx512}};

TEST(EqPathFused, EqualsTheReference) {
  for (const TFormTable& form : kForms) {
    if (!PathFormAvailable(form.Form) || !form.Stages->LoopSingle) continue;
    SCOPED_TRACE(PathFormName(form.Form));
    CheckForm<double>(form.Stages->LoopDouble, false);
    CheckForm<float>(form.Stages->LoopSingle, false);
  }
}

// Two channels in one loop, each with its own signal, states and bands
// (band counts differing too), against each channel's scalar stages in
// double: a channel mix-up or a lane taking the other channel's value fails.
template <class T>
void CheckStereo(TPathStagesProc Loop) {
  constexpr bool kSingle = std::is_same_v<T, float>;
  const double tolerance = Tolerance<T>(false);
  const TPathSettings p{1.0, 1.0, 0.0, 1.0002, -2e-4, -4e-5};
  const int bandCounts[][2] = {{5, 5}, {5, 3}, {0, 2}, {4, 0}, {1, 1}};
  for (const auto& counts : bandCounts) {
    for (int count : {1, 5, 25, 64, 300}) {
      std::vector<double> v[2];
      std::vector<TCascadeBand> bands[2], expectedBands[2];
      TLowpass4 up[2], down[2], expectedUp[2], expectedDown[2];
      std::vector<double> kept[2], expected[2];
      TPathRun run{&p, 2, count, {}, nullptr};
      for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < count; ++i)
          v[c].push_back(
              static_cast<double>(static_cast<float>(c ? 0.3 * std::cos(2.3 * i) : 0.8 * std::sin(0.37 * i))));
        bands[c] = expectedBands[c] = Bands(counts[c], !kSingle && c == 1);
        for (auto& band : bands[c]) band.s1 += 0.01 * c;
        expectedBands[c] = bands[c];
        up[c] = expectedUp[c] = Lowpass(0.002 * c);
        down[c] = expectedDown[c] = Lowpass(0.01 + 0.003 * c);
        kept[c].resize(v[c].size());
        expected[c].resize(v[c].size());
        run.Channel[c] = {v[c].data(), kept[c].data(), &up[c], &down[c], bands[c].data(), counts[c]};
      }
      std::vector<double> scratch(static_cast<std::size_t>(PathScratchSize(2, count)));
      run.Scratch = scratch.data();
      for (int pass = 0; pass < 2; ++pass) {
        Loop(run);
        for (int c = 0; c < 2; ++c) {
          test::PathReferenceStages<double>(p, v[c], expectedUp[c], expectedDown[c], expectedBands[c], expected[c]);
          SCOPED_TRACE(::testing::Message() << "channel " << c << ", bands " << counts[0] << "/" << counts[1] << ", "
                                            << count << " samples, pass " << pass);
          for (std::size_t i = 0; i < kept[c].size(); ++i) ExpectNear(kept[c][i], expected[c][i], tolerance);
          for (int k = 0; k < counts[c]; ++k) ExpectNear(bands[c][k].s0, expectedBands[c][k].s0, 1e-10);
          ExpectNear(up[c].s0, expectedUp[c].s0, 1e-10);
          ExpectNear(down[c].s3, expectedDown[c].s3, 1e-10);
        }
      }
    }
  }
}

TEST(EqPathFused, TwoChannelsEqualTheirReferences) {
  for (const TFormTable& form : kForms) {
    if (!PathFormAvailable(form.Form) || !form.Stages->LoopSingle) continue;
    SCOPED_TRACE(PathFormName(form.Form));
    CheckStereo<double>(form.Stages->LoopDouble);
    CheckStereo<float>(form.Stages->LoopSingle);
  }
}

TEST(EqPathWavefront, EqualsTheReference) {
  CheckForm<double>(&PathWavefrontDouble, true);
  CheckForm<float>(&PathWavefrontSingle, true);
  if (!PathFormAvailable(TPathForm::Avx2)) GTEST_SKIP() << "no AVX2";
  CheckForm<double>(&PathWavefrontAvx2Double, true);
  CheckForm<float>(&PathWavefrontAvx2Single, true);
}

template <class T>
std::vector<T> EdgeSignal(int Count) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const double edges[] = {nan, inf, -inf, 1e6, -1e6, 3e6, 1e-310, -0.0, 0.0, 1e-40, 1e300, -nan};
  std::vector<T> signal;
  for (int i = 0; i < Count; ++i)
    signal.push_back(static_cast<T>(i % 5 == 3 ? edges[(i / 5) % std::size(edges)] : 0.7 * std::sin(0.3 * i)));
  return signal;
}

template <class T>
std::vector<std::uint64_t> Bits(const std::vector<T>& Data) {
  std::vector<std::uint64_t> bits;
  for (T x : Data)
    bits.push_back(std::is_same_v<T, float> ? std::bit_cast<std::uint32_t>(static_cast<float>(x))
                                            : std::bit_cast<std::uint64_t>(static_cast<double>(x)));
  return bits;
}

// The noise streams across seeds whose values need all 32 bits (above 2^31
// and near the wrap), every tail length of the lanes, and the edge values.
template <class T>
void CheckInput(void (*Input)(const TPathSettings&, const T*, int, std::uint32_t&, double*)) {
  for (double gain : {1.5848932266235352, 0.0, 5.623413251903491}) {
    const TPathSettings p{gain, 1.0, static_cast<double>(1e-8f), 1.0, 0.0, 0.0};
    for (std::uint32_t start : {0u, 777u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
      for (int count : {0, 1, 3, 4, 7, 8, 9, 15, 17, 100}) {
        const std::vector<T> signal = EdgeSignal<T>(count);
        std::vector<double> expected(signal.size()), got(signal.size());
        std::uint32_t expectedSeed = start, seed = start;
        PathInput(p, signal.data(), count, expectedSeed, expected.data());
        Input(p, signal.data(), count, seed, got.data());
        ASSERT_EQ(Bits(got), Bits(expected)) << "gain " << gain << ", seed " << start << ", " << count << " samples";
        ASSERT_EQ(seed, expectedSeed);
      }
    }
  }
}

TEST(EqPathLaneStages, InputEqualsTheScalarStage) {
  for (const TFormTable& form : kForms) {
    if (!PathFormAvailable(form.Form)) continue;
    SCOPED_TRACE(PathFormName(form.Form));
    CheckInput<float>(form.Stages->InputSingle);
    CheckInput<double>(form.Stages->InputDouble);
  }
}

// The output gain and the two followers against the plain operations
// sample by sample: spans that only release, spans with a new peak
// at their start, middle or end, peaks that leave their binade or change
// their step, and NaN, infinities, subnormals and zeros in the data.
template <class T>
void CheckOutputPeaks(void (*OutputPeaks)(const TPathSettings&, const double*, const double*, int, T*, float*)) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  constexpr int kCount = 1000;
  std::vector<double> kept(kCount), values(kCount);
  for (int i = 0; i < kCount; ++i) {
    const double quiet = i % 300 < 200 ? 0.01 : 1.0;
    kept[i] = static_cast<float>(quiet * 0.8 * std::sin(0.05 * i));
    values[i] = static_cast<float>((i % 170 < 20 ? 0.9 : 0.05) * std::sin(0.37 * i));
  }
  // New peaks at a span's first, middle and last sample, and behind a NaN
  // in the same lane of a span's vectors.
  for (int i : {320, 328, 335, 351}) kept[i] = values[i] = 1.5 + 1e-3 * i;
  kept[368] = values[368] = nan;
  kept[376] = values[376] = 2.5;
  // The edges from sample 600 on (an infinity holds the peak from there).
  const double edges[][2] = {{nan, nan}, {inf, -inf}, {-inf, 1e-310}, {-0.0, 0.0}, {1e-40, -1e-45}, {2.5e-40, nan}};
  for (std::size_t e = 0; e < std::size(edges); ++e) {
    kept[600 + 37 * e] = edges[e][0];
    values[700 + 41 * e] = edges[e][1];
  }
  // And a run that starts with spans of NaN: the peaks that cannot be
  // released from the bits (zero, subnormal, infinite, at a binade's bottom)
  // step through them.
  std::vector<double> nanKept = kept, nanValues = values;
  for (int i = 0; i < 40; ++i) nanKept[i] = nanValues[i] = nan;
  const std::vector<double>* runs[][2] = {{&kept, &values}, {&nanKept, &nanValues}};
  const float starts[] = {0.0f,       1e-40f, 1e-30f,
                          0.3f,       1.0f,   std::nextafter(1.0f, 2.0f),
                          1.9999999f, 4.0f,   std::numeric_limits<float>::infinity()};
  for (double gain : {1.0, 0.5011872336272722, 0.0}) {
    const TPathSettings p{1.0, gain, 0.0, 1.0, 0.0, 0.0};
    for (const auto& run : runs) {
      const std::vector<double>& runKept = *run[0];
      const std::vector<double>& runValues = *run[1];
      for (float start : starts) {
        for (int count : {0, 5, 16, 17, 40, 333, 400, 620, kCount}) {
          std::vector<T> expected, got(static_cast<std::size_t>(count));
          for (int i = 0; i < count; ++i)
            expected.push_back(std::is_same_v<T, float>
                                   ? static_cast<T>(static_cast<float>(runKept[i]) * static_cast<float>(gain))
                                   : static_cast<T>(runKept[i] * gain));
          float expectedPeaks[2] = {start, start / 2}, peaks[2] = {start, start / 2};
          for (int i = 0; i < count; ++i) {
            FollowPeak(expectedPeaks[0], std::fabs(runValues[i]));
            FollowPeak(expectedPeaks[1], std::fabs(static_cast<double>(expected[i])));
          }
          OutputPeaks(p, runKept.data(), runValues.data(), count, got.data(), peaks);
          SCOPED_TRACE(::testing::Message() << "gain " << gain << ", start " << start << ", " << count << " samples"
                                            << (&runKept == &nanKept ? ", leading NaN" : ""));
          ASSERT_EQ(Bits(got), Bits(expected));
          ASSERT_EQ(std::bit_cast<std::uint32_t>(peaks[0]), std::bit_cast<std::uint32_t>(expectedPeaks[0]));
          ASSERT_EQ(std::bit_cast<std::uint32_t>(peaks[1]), std::bit_cast<std::uint32_t>(expectedPeaks[1]));
        }
      }
    }
  }
}

TEST(EqPathLaneStages, OutputAndPeaksEqualTheSampleBySampleFollower) {
  for (const TFormTable& form : kForms) {
    if (!PathFormAvailable(form.Form)) continue;
    SCOPED_TRACE(PathFormName(form.Form));
    CheckOutputPeaks<float>(form.Stages->OutputSingle);
    CheckOutputPeaks<double>(form.Stages->OutputDouble);
  }
}

}  // namespace
}  // namespace kiv
