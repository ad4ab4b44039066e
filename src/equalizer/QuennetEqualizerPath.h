#pragma once
// One channel's signal path over a run of samples, in three forms that give
// the same bits:
// - block-wise stages over scratch buffers:
//   1. noise floor and input gain;
//   2. the resampler's two low-passes in one loop: up-sampling this run and
//      down-sampling the previous run's bands, so their chains overlap;
//   3. the saturation;
//   4. the enabled bands, skewed so that band k filters sub-sample j - k
//      while band 0 filters sub-sample j: the bands' steps in one iteration
//      are independent and overlap;
//   5. the output gain of the previous run.
//   The engine runs stages 1 and 5 and the peaks; stages 2 to 4 are the
//   reference the tests hold the other two forms to.
// - a scalar wavefront of stages 2 to 4 and the down-sampling
//   (PathSampleOrder): the engine's form for short runs, and for every run
//   where the processor lacks AVX2;
// - one vector loop with every filter of one or both channels in a lane
//   (QuennetEqualizerFusedKernel.h, compiled for AVX2 and for AVX-512), with
//   stages 1 and 5 and the peaks in lanes too (QuennetEqualizerLaneStages.h):
//   the engine's form for longer runs.
// Which of them run is chosen at load through function bindings
// (PathInputSingle, PathInputDouble, PathStages, PathOutputPeaksSingle,
// PathOutputPeaksDouble; see TPathForm).
// Every filter sees exactly the sequence of the per-sample order (each band
// filters the previous band's output in sample order, each sub-sample pair
// in order), so the result is bit for bit that order's.
//
// Audio thread; no allocation.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "equalizer/QuennetEqualizerCascade.h"
#include "equalizer/QuennetEqualizerLevels.h"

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
void PathInput(const TPathSettings& p, const T* input, int count, std::uint32_t& seed, double* v) {
  auto value = [&](double x, double random) {
    const T noise = static_cast<T>(random * p.NoiseAmplitude);
    // NaN is replaced by the noise alone.
    const T gained = static_cast<T>(std::clamp(x, -kPathInputLimit, kPathInputLimit) * p.InputGain +
                                    static_cast<double>(noise));
    return static_cast<double>(std::isnan(x) ? noise : gained);
  };
  std::uint32_t random = seed;
  int i = 0;
  if (count >= 4) {
    std::uint32_t streams[4];
    for (std::uint32_t& s : streams) s = FastRandomStep(random);
    for (; i + 4 <= count; i += 4) {
      for (int k = 0; k < 4; ++k) v[i + k] = value(input[i + k], FastRandomValue(streams[k]));
      random = streams[3];
      for (std::uint32_t& s : streams) s = s * kFastRandomMultiplier4 + kFastRandomIncrement4;
    }
  }
  for (; i < count; ++i) v[i] = value(input[i], FastRandom(random));
  seed = random;
}

// Whether a magnitude in Data[0..Count) exceeds Level (NaN does not).
template <int Count, class T>
bool AnyAbove(const T* data, float level) {
#if defined(__SSE2__)
  // The largest magnitude; max(x, m) answers m where x is NaN.
  if constexpr (std::is_same_v<T, float> && Count % 4 == 0) {
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    __m128 largest = _mm_setzero_ps();
#pragma GCC unroll 16
    for (int i = 0; i < Count; i += 4) largest = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(data + i), magnitude), largest);
    return _mm_movemask_ps(_mm_cmpgt_ps(largest, _mm_set1_ps(level))) != 0;
  } else if constexpr (std::is_same_v<T, double> && Count % 2 == 0) {
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    __m128d largest = _mm_setzero_pd();
#pragma GCC unroll 16
    for (int i = 0; i < Count; i += 2) largest = _mm_max_pd(_mm_and_pd(_mm_loadu_pd(data + i), magnitude), largest);
    return _mm_movemask_pd(_mm_cmpgt_pd(largest, _mm_set1_pd(level))) != 0;
  }
#endif
  bool above = false;
  for (int i = 0; i < Count; ++i) above = above || std::fabs(static_cast<double>(data[i])) > static_cast<double>(level);
  return above;
}

// Samples per span of the peak followers' shortcut.
constexpr int kPathPeakSpan = 16;

// The follower over Count samples, sample by sample, from and to the bits of
// its peak.
template <class T>
std::uint32_t PathFollowSteps(std::uint32_t bits, const T* data, int count) {
  float peak = std::bit_cast<float>(bits);
  for (int i = 0; i < count; ++i) FollowPeak(peak, std::fabs(static_cast<double>(data[i])));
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
KIV_PATH_INLINE inline void PathFollowSpan(TPathPeak& peak, const T* data, float level, int first) {
  if (level < 0.0f) first = 0;
  peak.Release(first);
  if (first == kPathPeakSpan) return;
  peak.Bits = PathFollowSteps(peak.Bits, data + first, kPathPeakSpan - first);
  peak.Rebase();
}

// The peak followers of a run's input (A) and output (B), in one loop so that
// their chains overlap, span by span.
template <class TA, class TB>
void PathPeaks(const TA* a, float& peakA, const TB* b, float& peakB, int count) {
  TPathPeak pa(peakA), pb(peakB);
  int i = 0;
  for (; i + kPathPeakSpan <= count; i += kPathPeakSpan) {
    const float levelA = pa.SpanLowest(), levelB = pb.SpanLowest();
    PathFollowSpan(pa, a + i, levelA, AnyAbove<kPathPeakSpan>(a + i, levelA) ? 0 : kPathPeakSpan);
    PathFollowSpan(pb, b + i, levelB, AnyAbove<kPathPeakSpan>(b + i, levelB) ? 0 : kPathPeakSpan);
  }
  pa.Bits = PathFollowSteps(pa.Bits, a + i, count - i);
  pb.Bits = PathFollowSteps(pb.Bits, b + i, count - i);
  peakA = pa.Peak();
  peakB = pb.Peak();
}

// Stage 2: V[0..UpCount) to the sub-samples Up[0..2 UpCount), and the
// sub-samples Down[0..2 DownCount) to Kept[0..DownCount) (in 32 bits both
// rounded to Single, as the resampler's 32-bit operations return them).
template <class T>
void PathLowpasses(const double* v, int upCount, TLowpass4& upState, double* up, const double* down, int downCount,
                   TLowpass4& downState, double* kept) {
  constexpr bool kSingle = std::is_same_v<T, float>;
  constexpr double guard = kResamplerGuard<T>;
  // Locals: the stores to the buffers must not be taken for stores to the states.
  TLowpass4 upFilter = upState, downFilter = downState;
  auto upsample = [&](int i) {
    double u0 = LowpassStep(upFilter, 2.0 * v[i] + guard);
    double u1 = LowpassStep(upFilter, -guard);
    up[2 * i] = kSingle ? RoundToSingle(u0) : u0;
    up[2 * i + 1] = kSingle ? RoundToSingle(u1) : u1;
  };
  auto downsample = [&](int i) {
    double k = LowpassStep(downFilter, down[2 * i] + guard);
    LowpassStep(downFilter, down[2 * i + 1] - guard);
    kept[i] = kSingle ? RoundToSingle(k) : k;
  };
  const int both = std::min(upCount, downCount);
  int i = 0;
#if defined(__SSE2__)
  // Lane 0 up-samples, lane 1 down-samples.
  if (both > 0) {
    TLowpass4Pair pair = PairLowpasses(upFilter, downFilter);
    for (; i < both; ++i) {
      const __m128d a = LowpassPairStep(pair, _mm_set_pd(down[2 * i] + guard, 2.0 * v[i] + guard));
      const __m128d b = LowpassPairStep(pair, _mm_set_pd(down[2 * i + 1] - guard, -guard));
      double lanesA[2], lanesB[2];
      _mm_storeu_pd(lanesA, a);
      _mm_storeu_pd(lanesB, b);
      up[2 * i] = kSingle ? RoundToSingle(lanesA[0]) : lanesA[0];
      up[2 * i + 1] = kSingle ? RoundToSingle(lanesB[0]) : lanesB[0];
      kept[i] = kSingle ? RoundToSingle(lanesA[1]) : lanesA[1];
    }
    SplitLowpasses(pair, upFilter, downFilter);
  }
#endif
  for (; i < both; ++i) {
    upsample(i);
    downsample(i);
  }
  for (int k = i; k < upCount; ++k) upsample(k);
  for (int k = i; k < downCount; ++k) downsample(k);
  upState = upFilter;
  downState = downFilter;
}

// Stage 3: the saturation of Count sub-samples in place.
template <class T>
void PathSaturate(const TPathSettings& p, double* up, int count) {
  constexpr bool kSingle = std::is_same_v<T, float>;
  int j = 0;
#if defined(__SSE2__)
  if constexpr (kSingle) {
    // Two at a time with explicit conversions: the rounding to Single must
    // stay (see RoundToSingle).
    const __m128d c1 = _mm_set1_pd(p.c1), c2 = _mm_set1_pd(p.c2), c3 = _mm_set1_pd(p.c3);
    for (; j + 2 <= count; j += 2) {
      const __m128d u = _mm_loadu_pd(up + j);
      const __m128d y = _mm_mul_pd(_mm_add_pd(_mm_mul_pd(_mm_add_pd(_mm_mul_pd(c3, u), c2), u), c1), u);
      _mm_storeu_pd(up + j, _mm_cvtps_pd(_mm_cvtpd_ps(y)));
    }
  }
#endif
  for (; j < count; ++j) {
    const double u = up[j];
    const double y = ((p.c3 * u + p.c2) * u + p.c1) * u;
    up[j] = kSingle ? RoundToSingle(y) : y;
  }
}

// Stage 5: the output gain over Count kept samples.
template <class T>
void PathOutput(const TPathSettings& p, const double* kept, int count, T* output) {
  int i = 0;
#if defined(__SSE2__)
  // A vector at a time, each lane the scalar operation.
  if constexpr (std::is_same_v<T, float>) {
    const __m128 gain = _mm_set1_ps(static_cast<float>(p.OutputGain));
    for (; i + 4 <= count; i += 4) {
      const __m128 single = _mm_movelh_ps(_mm_cvtpd_ps(_mm_loadu_pd(kept + i)), _mm_cvtpd_ps(_mm_loadu_pd(kept + i + 2)));
      _mm_storeu_ps(output + i, _mm_mul_ps(single, gain));
    }
  } else {
    const __m128d gain = _mm_set1_pd(p.OutputGain);
    for (; i + 2 <= count; i += 2) _mm_storeu_pd(output + i, _mm_mul_pd(_mm_loadu_pd(kept + i), gain));
  }
#endif
  for (; i < count; ++i) {
    if constexpr (std::is_same_v<T, float>)
      output[i] = static_cast<float>(kept[i]) * static_cast<float>(p.OutputGain);
    else
      output[i] = kept[i] * p.OutputGain;
  }
}

// Stage 5 and the peak followers of the run's input values and its output
// (Peaks: [input, output]).
template <class T>
void PathOutputPeaks(const TPathSettings& p, const double* kept, const double* values, int count, T* output,
                     float* peaks) {
  PathOutput(p, kept, count, output);
  PathPeaks(values, peaks[0], output, peaks[1], count);
}

constexpr int kPathMaxBands = 5;

// Stages 2 to 4 and the down-sampling of Count samples V to Kept in one
// scalar loop, for short runs: a wavefront of stages (the up-sampler's two
// sections, the saturation after the second, N bands, the down-sampler's two
// sections) in which stage k takes sub-sample j - k in iteration j, so the
// stages' steps of one iteration are independent. The values pass between
// stages in registers and the wavefront fills and drains in N + 3 partial
// iterations, against the vector loop's 36 full ones; while every stage is
// busy, the bands step in pairs in SSE2 lanes. Bit for bit the stages.
template <class T, std::size_t... K>
KIV_PATH_INLINE inline void PathWavefront(const TPathSettings& p, const double* v, int count, TLowpass4& upState,
                                          TCascadeBand* state, TLowpass4& downState, double* kept,
                                          std::index_sequence<K...>) {
  constexpr bool kSingle = std::is_same_v<T, float>;
  constexpr double guard = kResamplerGuard<T>;
  constexpr int N = static_cast<int>(sizeof...(K));
  constexpr int kStages = N + 4;
  TLowpass4 up = upState, down = downState;
  std::array<TCascadeBand, N> bands = {state[K]...};
  auto round = [](double x) { return kSingle ? RoundToSingle(x) : x; };
  // One section of a low-pass (LowpassStep is two of them).
  auto section = [](double y, double& s0, double& s1, double c0, double c1) KIV_PATH_INLINE {
    const double out = y + s0;
    s0 = out * c0 + (s1 + 2.0 * y);
    s1 = y + out * c1;
    return out;
  };
  // Stage k's step on sub-sample `sub`.
  auto stage = [&]<int Stage>(std::integral_constant<int, Stage>, double x, int sub) KIV_PATH_INLINE -> double {
    if constexpr (Stage == 0) {
      return section(x, up.s2, up.s3, up.c2, up.c3);
    } else if constexpr (Stage == 1) {
      const double u = round(section(x, up.s0, up.s1, up.c0, up.c1));
      return round(((p.c3 * u + p.c2) * u + p.c1) * u);
    } else if constexpr (Stage < N + 2) {
      return CascadeStep<kSingle>(bands[static_cast<std::size_t>(Stage - 2)], x);
    } else if constexpr (Stage == N + 2) {
      const double y = ((sub & 1 ? x - guard : x + guard) + kLowpassGuard) * down.Gain;
      return section(y, down.s2, down.s3, down.c2, down.c3);
    } else {
      const double out = section(x, down.s0, down.s1, down.c0, down.c1);
      if (!(sub & 1)) kept[sub >> 1] = round(out);
      return 0.0;
    }
  };
  const int subSamples = 2 * count;
  // In[k]: what stage k takes in this iteration (stage k - 1's last output).
  std::array<double, kStages + 1> in{};
  auto entry = [&](int j) {
    const double x = j & 1 ? -guard : 2.0 * v[j >> 1] + guard;
    return (x + kLowpassGuard) * up.Gain;
  };
  // Every stage, from the last to the first so each reads its input before
  // it is replaced.
  auto all = [&]<int... S>(std::integer_sequence<int, S...>, int j) KIV_PATH_INLINE {
    ((in[kStages - S] = stage(std::integral_constant<int, kStages - 1 - S>{},
                              in[kStages - 1 - S], j - (kStages - 1 - S))),
     ...);
  };
  // The stages that have a sub-sample in iteration j.
  auto some = [&]<int... S>(std::integer_sequence<int, S...>, int j) KIV_PATH_INLINE {
    auto one = [&]<int Stage>(std::integral_constant<int, Stage> k) KIV_PATH_INLINE {
      const int sub = j - Stage;
      if (sub >= 0 && sub < subSamples) in[Stage + 1] = stage(k, in[Stage], sub);
    };
    (one(std::integral_constant<int, kStages - 1 - S>{}), ...);
  };
  constexpr auto stages = std::make_integer_sequence<int, kStages>{};
  // Filling and draining when the run is at least as long as the
  // wavefront: which stages are busy then follows from the iteration alone.
  const bool full = subSamples >= kStages - 1;
  auto fill = [&]<int... J>(std::integer_sequence<int, J...>) KIV_PATH_INLINE {
    auto iteration = [&]<int I, int... S>(std::integral_constant<int, I>, std::integer_sequence<int, S...>)
                         KIV_PATH_INLINE {
      in[0] = entry(I);
      ((in[I - S + 1] = stage(std::integral_constant<int, I - S>{}, in[I - S], S)), ...);
    };
    (iteration(std::integral_constant<int, J>{}, std::make_integer_sequence<int, J + 1>{}), ...);
  };
  auto drain = [&]<int... D>(std::integer_sequence<int, D...>) KIV_PATH_INLINE {
    auto iteration = [&]<int I, int... S>(std::integral_constant<int, I>, std::integer_sequence<int, S...>)
                         KIV_PATH_INLINE {
      ((in[kStages - S] = stage(std::integral_constant<int, kStages - 1 - S>{}, in[kStages - 1 - S],
                                subSamples + I - (kStages - 1 - S))),
       ...);
    };
    (iteration(std::integral_constant<int, D>{}, std::make_integer_sequence<int, kStages - 1 - D>{}), ...);
  };
  int j = 0;
  if (full) {
    fill(std::make_integer_sequence<int, kStages - 1>{});
    j = kStages - 1;
  }
  for (; j < kStages - 1 && j < subSamples; ++j) {
    in[0] = entry(j);
    some(stages, j);
  }
#if defined(__SSE2__)
  // With every stage busy, bands 2q and 2q + 1 step in the two lanes of one
  // vector (the same arithmetic per lane): fewer instructions per
  // iteration. Plain-gain bands of the 64-bit path keep the scalar steps.
  constexpr int kPairs = N / 2;
  bool paired = kPairs > 0 && j < subSamples;
  if constexpr (!kSingle)
    for (const TCascadeBand& band : bands) paired = paired && !band.PlainGain;
  if (paired) {
    struct TPair {
      __m128d b0, b1, b2, a1, a2, s0, s1;
    };
    std::array<TPair, kPairs> pairs;
    for (std::size_t q = 0; q < pairs.size(); ++q) {
      const TCascadeBand& lo = bands[2 * q];
      const TCascadeBand& hi = bands[2 * q + 1];
      pairs[q] = {_mm_set_pd(hi.b0, lo.b0), _mm_set_pd(hi.b1, lo.b1), _mm_set_pd(hi.b2, lo.b2),
                  _mm_set_pd(hi.a1, lo.a1), _mm_set_pd(hi.a2, lo.a2), _mm_set_pd(hi.s0, lo.s0),
                  _mm_set_pd(hi.s1, lo.s1)};
    }
    // Pair q takes stages 2 + 2q and 3 + 2q: it reads In of both and writes
    // their outputs one stage on.
    auto pair = [&]<int Q>(std::integral_constant<int, Q>) KIV_PATH_INLINE {
      constexpr int S = 2 + 2 * Q;
      TPair& f = pairs[static_cast<std::size_t>(Q)];
      const __m128d x = _mm_unpacklo_pd(_mm_set_sd(in[S]), _mm_set_sd(in[S + 1]));
      __m128d y = _mm_add_pd(_mm_mul_pd(x, f.b0), f.s0);
      f.s0 = _mm_sub_pd(_mm_add_pd(_mm_mul_pd(x, f.b1), f.s1), _mm_mul_pd(y, f.a1));
      f.s1 = _mm_sub_pd(_mm_mul_pd(x, f.b2), _mm_mul_pd(y, f.a2));
      if constexpr (kSingle) y = _mm_cvtps_pd(_mm_cvtpd_ps(y));
      in[S + 1] = _mm_cvtsd_f64(y);
      in[S + 2] = _mm_cvtsd_f64(_mm_unpackhi_pd(y, y));
    };
    auto iteration = [&]<int... Q>(std::integer_sequence<int, Q...>, int j) KIV_PATH_INLINE {
      in[N + 4] = stage(std::integral_constant<int, N + 3>{}, in[N + 3], j - (N + 3));
      in[N + 3] = stage(std::integral_constant<int, N + 2>{}, in[N + 2], j - (N + 2));
      if constexpr (N % 2 == 1) in[N + 2] = stage(std::integral_constant<int, N + 1>{}, in[N + 1], j - (N + 1));
      (pair(std::integral_constant<int, kPairs - 1 - Q>{}), ...);
      in[2] = stage(std::integral_constant<int, 1>{}, in[1], j - 1);
      in[1] = stage(std::integral_constant<int, 0>{}, in[0], j);
    };
    for (; j < subSamples; ++j) {
      in[0] = entry(j);
      iteration(std::make_integer_sequence<int, kPairs>{}, j);
    }
    for (std::size_t q = 0; q < pairs.size(); ++q) {
      double lanes[2];
      _mm_storeu_pd(lanes, pairs[q].s0);
      bands[2 * q].s0 = lanes[0];
      bands[2 * q + 1].s0 = lanes[1];
      _mm_storeu_pd(lanes, pairs[q].s1);
      bands[2 * q].s1 = lanes[0];
      bands[2 * q + 1].s1 = lanes[1];
    }
  }
#endif
  for (; j < subSamples; ++j) {
    in[0] = entry(j);
    all(stages, j);
  }
  if (full)
    drain(std::make_integer_sequence<int, kStages - 1>{});
  else
    for (; j < subSamples + kStages - 1; ++j) some(stages, j);
  ((state[K] = bands[K]), ...);
  upState = up;
  downState = down;
}

// The wavefront of the N = 0 to 5 enabled bands.
template <class T>
KIV_PATH_INLINE inline void PathSampleOrder(const TPathSettings& p, const double* v, int count, TLowpass4& up,
                                            TCascadeBand* bands, int n, TLowpass4& down, double* kept) {
  auto run = [&]<std::size_t N>(std::integral_constant<std::size_t, N>) KIV_PATH_INLINE {
    PathWavefront<T>(p, v, count, up, bands, down, kept, std::make_index_sequence<N>{});
  };
  switch (n) {
    case 0: run(std::integral_constant<std::size_t, 0>{}); break;
    case 1: run(std::integral_constant<std::size_t, 1>{}); break;
    case 2: run(std::integral_constant<std::size_t, 2>{}); break;
    case 3: run(std::integral_constant<std::size_t, 3>{}); break;
    case 4: run(std::integral_constant<std::size_t, 4>{}); break;
    default: run(std::integral_constant<std::size_t, 5>{}); break;
  }
}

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

struct TPathRun {
  const TPathSettings* Settings;
  int Channels;
  int Count;
  bool Single;  // the 32-bit handlers' roundings
  TPathChannelRun Channel[2];
  double* Scratch;  // PathScratchSize(Channels, Count) doubles
};

// The vector loops' entries and exits: two per sub-sample, and the pipeline's
// fill and drain.
constexpr int kPathScratchMargin = 160;
constexpr int PathScratchSize(int channels, int count) { return channels * (4 * count + kPathScratchMargin); }

// Runs up to this length take the scalar wavefront, which has no vector
// pipeline to fill (the cheaper form below it).
constexpr int kPathWavefrontFrames = 20;

// The forms of stages 1 to 4, each bit for bit the stages. The engine calls
// them through the bound routines below, which the library binds at load to
// the fastest form the processor (and its operating system) can run.
enum class TPathForm { Portable, Avx2, Avx512 };
using TPathInputSingleProc = void (*)(const TPathSettings& p, const float* input, int count, std::uint32_t& seed,
                                      double* v);
using TPathInputDoubleProc = void (*)(const TPathSettings& p, const double* input, int count, std::uint32_t& seed,
                                      double* v);
using TPathStagesProc = void (*)(const TPathRun& run);
using TPathOutputSingleProc = void (*)(const TPathSettings& p, const double* kept, const double* values, int count,
                                       float* output, float* peaks);
using TPathOutputDoubleProc = void (*)(const TPathSettings& p, const double* kept, const double* values, int count,
                                       double* output, float* peaks);
extern TPathInputSingleProc PathInputSingle;
extern TPathInputDoubleProc PathInputDouble;
extern TPathStagesProc PathStages;
extern TPathOutputSingleProc PathOutputPeaksSingle;
extern TPathOutputDoubleProc PathOutputPeaksDouble;

bool PathFormAvailable(TPathForm form);
const char* PathFormName(TPathForm form);
// Binds Form (tests and benchmarks, while no block runs); one the processor
// cannot run is refused (false).
bool BindPathForm(TPathForm form);
// Binds the processor's own choice again, as at load.
void BindProcessorPathForm();
TPathForm BoundPathForm();

// Stages 1 and 5 with the peaks of one form.
struct TPathLaneStages {
  TPathInputSingleProc InputSingle;
  TPathInputDoubleProc InputDouble;
  TPathOutputSingleProc OutputSingle;
  TPathOutputDoubleProc OutputDouble;
};

inline constexpr TPathLaneStages kPathPortableLaneStages = {&PathInput<float>, &PathInput<double>,
                                                            &PathOutputPeaks<float>, &PathOutputPeaks<double>};

// The forms' parts, for the bindings and tests: PathSampleOrder compiled
// for AVX2 (its shorter instruction forms, no fused multiply-add), stages 1
// and 5 with the peaks in AVX2 and AVX-512 lanes, and the one-loop stages in
// AVX2 and AVX-512 lanes.
void PathSampleOrderAvx2(const TPathSettings& p, const double* v, int count, bool single, TLowpass4& up,
                         TCascadeBand* bands, int n, TLowpass4& down, double* kept);
extern const TPathLaneStages PathLaneStagesAvx2;
extern const TPathLaneStages PathLaneStagesAvx512;
void PathFusedAvx2(const TPathRun& run);
void PathFusedAvx512(const TPathRun& run);

// Stage 4: Count sub-samples of Data in place through N bands, skewed.
template <bool Single, std::size_t... K>
void PathBandsSkewed(double* data, int count, TCascadeBand* state, std::index_sequence<K...>) {
  constexpr int N = sizeof...(K);
  std::array<TCascadeBand, N> bands = {state[K]...};
  // Stage[k]: the sub-sample band k takes next (band k-1's last output).
  std::array<double, N> stage{};
  std::array<double, N> out{};
  auto step = [&](std::size_t k) { out[k] = CascadeStep<Single>(bands[k], stage[k]); };
  auto shift = [&](int j) {
    if (j - (N - 1) >= 0) data[j - (N - 1)] = out[N - 1];
    for (int k = N - 1; k > 0; --k) stage[static_cast<std::size_t>(k)] = out[static_cast<std::size_t>(k - 1)];
  };
  // Iteration j: band k filters sub-sample j - k when 0 <= j - k < count.
  auto edge = [&](int j) {
    stage[0] = j < count ? data[j] : 0.0;
    ((j - static_cast<int>(K) >= 0 && j - static_cast<int>(K) < count ? step(K) : void()), ...);
    shift(j);
  };
  int j = 0;
  for (; j < N - 1 && j < count + N - 1; ++j) edge(j);
  for (; j < count; ++j) {  // every band has a sub-sample: all steps are independent
    stage[0] = data[j];
    (step(K), ...);
    data[j - (N - 1)] = out[N - 1];
    ((K > 0 ? (stage[K] = out[K > 0 ? K - 1 : 0]) : 0.0), ...);
  }
  for (; j < count + N - 1; ++j) edge(j);
  ((state[K] = bands[K]), ...);
}

template <bool Single, int N>
void PathBands(double* data, int count, TCascadeBand* state) {
  if constexpr (N > 0) PathBandsSkewed<Single>(data, count, state, std::make_index_sequence<N>{});
}

}  // namespace kiv
