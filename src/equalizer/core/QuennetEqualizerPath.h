#pragma once
// One or two channels' signal path over a run of samples:
//   1. noise floor and input gain;
//   2. the resampler's up-sampling (two low-pass sections);
//   3. the saturation;
//   4. the enabled bands;
//   then the down-sampling (two sections) and 5. the output gain, with the
//   peak followers of the input and the output.
// Stages 2 to 4 and the down-sampling run in one of two forms:
// - a scalar wavefront (QuennetEqualizerWavefront.h): the engine's form for
//   short runs, and for every run where the processor lacks AVX2;
// - one vector loop with every filter of one or both channels in a lane
//   (QuennetEqualizerFusedKernel.h, compiled for AVX2 and for AVX-512), with
//   stages 1 and 5 and the peaks in lanes too (QuennetEqualizerLaneStages.h):
//   the engine's form for longer runs.
// Which of them run is chosen at load through function bindings, one per
// stage and precision (see TPathForm).
// Every filter sees the sequence of the per-sample order (each band filters
// the previous band's output in sample order, each sub-sample pair in
// order). The wavefront gives that order's bits; the vector loop rounds
// differently (fused multiply-adds; 32-bit runs in double), within -140 dB
// RMS relative to the signal and -120 dBFS peak of the order in double.
//
// Audio thread; no allocation.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "equalizer/core/QuennetEqualizerCascade.h"
#include "equalizer/core/QuennetEqualizerLanesSse2.h"
#include "equalizer/core/QuennetEqualizerLevels.h"

namespace kiv {

// Everything a channel's run reads of the engine, copied into locals.
struct TPathSettings {
  double InputGain, OutputGain, NoiseAmplitude;
  double c1, c2, c3;  // saturation c1 x + c2 x^2 + c3 x^3
};

// Inputs beyond this magnitude (infinities included) are held at it, so the
// cubic and the filters stay finite; it is 120 dB above full scale.
constexpr double kPathInputLimit = 1e6;

// The resampler's guards: the Single nearest 1e-24 in 32 bits, 1e-34 in 64.
template <class T>
constexpr double kResamplerGuard = std::is_same_v<T, float> ? static_cast<double>(1e-24f) : 1e-34;

// Steps that must inline into their loops for their values to stay in
// registers (the wavefront's, the peak followers' spans).
#if defined(__GNUC__)
#define KIV_PATH_INLINE __attribute__((always_inline))
#else
#define KIV_PATH_INLINE
#endif

// Stage 1: Count input samples to V, in the handler's precision. The noise
// generator runs as four interleaved streams (each four steps ahead), so the
// generator's chain does not bound the loop; the values are those of one
// stream.
template <class T>
void PathInput(const TPathSettings& P, const T* Input, int Count, std::uint32_t& Seed, double* V) {
  auto value = [&](double X, double Random) {
    const T noise = static_cast<T>(Random * P.NoiseAmplitude);
    // NaN is replaced by the noise alone.
    const T gained =
        static_cast<T>(std::clamp(X, -kPathInputLimit, kPathInputLimit) * P.InputGain + static_cast<double>(noise));
    return static_cast<double>(std::isnan(X) ? noise : gained);
  };
  std::uint32_t random = Seed;
  int i = 0;
  if (Count >= 4) {
    std::uint32_t streams[4];
    for (std::uint32_t& s : streams) s = FastRandomStep(random);
    for (; i + 4 <= Count; i += 4) {
      for (int k = 0; k < 4; ++k) V[i + k] = value(Input[i + k], FastRandomValue(streams[k]));
      random = streams[3];
      for (std::uint32_t& s : streams) s = s * kFastRandomMultiplier4 + kFastRandomIncrement4;
    }
  }
  for (; i < Count; ++i) V[i] = value(Input[i], FastRandom(random));
  Seed = random;
}

// Whether a magnitude in Data[0..Count) exceeds Level (NaN does not).
template <int Count, class T>
bool AnyAbove(const T* Data, float Level) {
#if defined(__SSE2__)
  // The largest magnitude; Max(x, m) answers m where x is NaN.
  using TLanes = std::conditional_t<std::is_same_v<T, float>, TSse2Singles, TSse2Lanes>;
  if constexpr (Count % TLanes::W == 0) {
    auto largest = TLanes::Splat(T(0));
#pragma GCC unroll 16
    for (int i = 0; i < Count; i += TLanes::W) largest = TLanes::Max(TLanes::Abs(TLanes::Load(Data + i)), largest);
    return TLanes::Above(largest, Level) != 0;
  }
#endif
  bool above = false;
  for (int i = 0; i < Count; ++i) above = above || std::fabs(static_cast<double>(Data[i])) > static_cast<double>(Level);
  return above;
}

// Samples per span of the peak followers' shortcut.
constexpr int kPathPeakSpan = 16;

// The follower over Count samples, sample by sample, from and to the bits of
// its peak.
template <class T>
std::uint32_t PathFollowSteps(std::uint32_t Bits, const T* Data, int Count) {
  float peak = std::bit_cast<float>(Bits);
  for (int i = 0; i < Count; ++i) FollowPeak(peak, std::fabs(static_cast<double>(Data[i])));
  return std::bit_cast<std::uint32_t>(peak);
}

using TPathPeak = TPeakSpans<kPathPeakSpan>;

// The follower over a span of kPathPeakSpan samples whose first magnitude
// above Level = Peak.SpanLowest() is sample First (kPathPeakSpan for none):
// up to it the span only releases and takes its peak from the bits, for a
// vector comparison instead of a chain of multiplications; from it the
// follower steps sample by sample. A span that cannot be released from the
// bits (Level -1) steps from its start: NaN exceeds no level.
template <class T>
KIV_PATH_INLINE inline void PathFollowSpan(TPathPeak& Peak, const T* Data, float Level, int First) {
  if (Level < 0.0f) First = 0;
  Peak.Release(First);
  if (First == kPathPeakSpan) return;
  Peak.Bits = PathFollowSteps(Peak.Bits, Data + First, kPathPeakSpan - First);
  Peak.Rebase();
}

// The peak followers of a run's input (A) and output (B), in one loop so that
// their chains overlap, span by span.
template <class TA, class TB>
void PathPeaks(const TA* A, float& PeakA, const TB* B, float& PeakB, int Count) {
  TPathPeak pa(PeakA), pb(PeakB);
  int i = 0;
  for (; i + kPathPeakSpan <= Count; i += kPathPeakSpan) {
    const float levelA = pa.SpanLowest(), levelB = pb.SpanLowest();
    PathFollowSpan(pa, A + i, levelA, AnyAbove<kPathPeakSpan>(A + i, levelA) ? 0 : kPathPeakSpan);
    PathFollowSpan(pb, B + i, levelB, AnyAbove<kPathPeakSpan>(B + i, levelB) ? 0 : kPathPeakSpan);
  }
  pa.Bits = PathFollowSteps(pa.Bits, A + i, Count - i);
  pb.Bits = PathFollowSteps(pb.Bits, B + i, Count - i);
  PeakA = pa.Peak();
  PeakB = pb.Peak();
}

// Stage 5: the output gain over Count kept samples.
template <class T>
void PathOutput(const TPathSettings& P, const double* Kept, int Count, T* Output) {
  int i = 0;
#if defined(__SSE2__)
  // A vector at a time, each lane the scalar operation.
  if constexpr (std::is_same_v<T, float>) {
    const TSse2Singles::D gain = TSse2Singles::Splat(static_cast<float>(P.OutputGain));
    for (; i + 4 <= Count; i += 4) {
      const auto single = TSse2Singles::Single(TSse2Lanes::Load(Kept + i), TSse2Lanes::Load(Kept + i + 2));
      TSse2Singles::Store(Output + i, single * gain);
    }
  } else {
    const TSse2Lanes::D gain = TSse2Lanes::Splat(P.OutputGain);
    for (; i + 2 <= Count; i += 2) TSse2Lanes::Store(Output + i, TSse2Lanes::Load(Kept + i) * gain);
  }
#endif
  for (; i < Count; ++i) {
    if constexpr (std::is_same_v<T, float>)
      Output[i] = static_cast<float>(Kept[i]) * static_cast<float>(P.OutputGain);
    else
      Output[i] = Kept[i] * P.OutputGain;
  }
}

// Stage 5 and the peak followers of the run's input values and its output
// (Peaks: [input, output]).
template <class T>
void PathOutputPeaks(const TPathSettings& P, const double* Kept, const double* Values, int Count, T* Output,
                     float* Peaks) {
  PathOutput(P, Kept, Count, Output);
  PathPeaks(Values, Peaks[0], Output, Peaks[1], Count);
}

constexpr int kPathMaxBands = 5;

// One run of Count samples of one or two channels: Values (stage 1's
// output) through stages 2 to 4 and the down-sampling to Kept.
struct TPathChannelRun {
  const double* Values;
  double* Kept;
  TLowpass4* Up;
  TLowpass4* Down;
  TCascadeBand* Bands;  // the bands in use, in order
  int BandCount;
};

// The vector loop's filters in lanes (filter f of channel c in lane C f + c:
// the up-sampler's two sections, the saturation, the bands, the
// down-sampler's two sections), kept from run to run while the filters'
// settings stay: a run then starts from it without loading, and leaves its
// states in it rather than in the run's filters. Key: the layout it holds
// (0: none; the states are the run's filters').
struct TPathLanes {
  static constexpr int kLanes = 32;
  alignas(64) double b0[kLanes], b1[kLanes], b2[kLanes], a1[kLanes], a2[kLanes];
  alignas(64) double s0[kLanes], s1[kLanes], gain[kLanes], downGain[kLanes];
  bool gainLanes[kLanes];
  int Key = 0;
  int Channels = 0, Bands = 0;
};

struct TPathRun {
  const TPathSettings* Settings;
  int Channels;
  int Count;
  TPathChannelRun Channel[2];
  double* Scratch;  // PathScratchSize(Channels, Count) doubles
  // Where the loop keeps its filters between runs; none: loaded every run.
  TPathLanes* Lanes = nullptr;
};

// Gives the states Lanes holds back to the run's filters (the same ones
// they were loaded from) and empties it. Out of line: inlined, it would
// change how the wavefront's loop is compiled.
void PathReleaseLanes(const TPathRun& Run, TPathLanes& Lanes);

// The vector loops' entries and exits: two per sub-sample, and the pipeline's
// fill and drain.
constexpr int kPathScratchMargin = 160;
constexpr int PathScratchSize(int Channels, int Count) { return Channels * (4 * Count + kPathScratchMargin); }

// Runs up to this length take the scalar wavefront, which has no vector
// pipeline to fill (the cheaper form below it, with one channel or two);
// the AVX-512 form, whose pipeline is shorter, sets its own.
constexpr int kPathWavefrontFrames = 8;

// The forms of the stages. The engine calls
// them through the bound routines below, which the library binds at load to
// the fastest form the processor (and its operating system) can run; each
// stage has a routine for the 32-bit handlers (their roundings to Single)
// and one for the 64-bit handlers.
enum class TPathForm { Portable, Avx2, Avx512 };
using TPathInputSingleProc = void (*)(const TPathSettings& P, const float* Input, int Count, std::uint32_t& Seed,
                                      double* V);
using TPathInputDoubleProc = void (*)(const TPathSettings& P, const double* Input, int Count, std::uint32_t& Seed,
                                      double* V);
using TPathStagesProc = void (*)(const TPathRun& Run);
using TPathOutputSingleProc = void (*)(const TPathSettings& P, const double* Kept, const double* Values, int Count,
                                       float* Output, float* Peaks);
using TPathOutputDoubleProc = void (*)(const TPathSettings& P, const double* Kept, const double* Values, int Count,
                                       double* Output, float* Peaks);
extern TPathInputSingleProc PathInputSingle;
extern TPathInputDoubleProc PathInputDouble;
extern TPathStagesProc PathStagesSingle;
extern TPathStagesProc PathStagesDouble;
extern TPathOutputSingleProc PathOutputPeaksSingle;
extern TPathOutputDoubleProc PathOutputPeaksDouble;

bool PathFormAvailable(TPathForm Form);
const char* PathFormName(TPathForm Form);
// Binds Form (tests and benchmarks, while no block runs); one the processor
// cannot run is refused (false).
bool BindPathForm(TPathForm Form);
// Binds the processor's own choice again, as at load.
void BindProcessorPathForm();
TPathForm BoundPathForm();

// A form's routines: what the bindings take, and its vector loop alone
// (for every run length; none in the portable form) for the tests.
struct TPathFormStages {
  TPathInputSingleProc InputSingle;
  TPathInputDoubleProc InputDouble;
  TPathStagesProc StagesSingle;
  TPathStagesProc StagesDouble;
  TPathOutputSingleProc OutputSingle;
  TPathOutputDoubleProc OutputDouble;
  TPathStagesProc LoopSingle;
  TPathStagesProc LoopDouble;
};

// The scalar wavefront, as the portable form runs it and compiled for AVX2
// (its shorter instruction forms; no fused multiply-add, so the same bits),
// for every run length.
void PathWavefrontSingle(const TPathRun& Run);
void PathWavefrontDouble(const TPathRun& Run);
void PathWavefrontAvx2Single(const TPathRun& Run);
void PathWavefrontAvx2Double(const TPathRun& Run);

inline constexpr TPathFormStages kPathPortableForm = {&PathInput<float>,
                                                      &PathInput<double>,
                                                      &PathWavefrontSingle,
                                                      &PathWavefrontDouble,
                                                      &PathOutputPeaks<float>,
                                                      &PathOutputPeaks<double>,
                                                      nullptr,
                                                      nullptr};
extern const TPathFormStages kPathFormAvx2;
extern const TPathFormStages kPathFormAvx512;

}  // namespace kiv
