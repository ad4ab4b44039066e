#pragma once
// Stages 2 to 4 and the down-sampling of a run in one scalar loop per
// channel, for short runs: a wavefront of stages (the up-sampler's two
// sections, the saturation after the second, N bands, the down-sampler's two
// sections) in which stage k takes sub-sample j - k in iteration j, so the
// stages' steps of one iteration are independent. The values pass between
// stages in registers and the wavefront fills and drains in N + 3 partial
// iterations, against the vector loop's 36 full ones; while every stage is
// busy, the bands step in pairs in SSE2 lanes. Bit for bit the stages.
//
// Every step inlines, so that the states live in registers; a unit that
// compiles the wavefront for another instruction set calls PathWavefront
// from a function of that set.
//
// Audio thread; no allocation.

#include <array>
#include <type_traits>
#include <utility>

#include "equalizer/core/QuennetEqualizerPath.h"

namespace kiv {

// One channel's wavefront of N bands over Count samples V to Kept. Its
// steps: Entry (the up-sampler's input), Stage (stage k on one sub-sample,
// the last one keeping the even outputs), Step (every stage of an
// iteration), StepSome (those with a sub-sample), Fill and Retire (the
// wavefront filling and draining), LoadPairs, StepPaired and StorePairs
// (the bands two at a time in SSE2 lanes).
template <class T, std::size_t... K>
KIV_PATH_INLINE inline void PathWavefrontChannel(const TPathSettings& P, const double* V, int Count, TLowpass4& UpState,
                                                 TCascadeBand* State, TLowpass4& DownState, double* Kept,
                                                 std::index_sequence<K...>) {
  constexpr bool kSingle = std::is_same_v<T, float>;
  constexpr double guard = kResamplerGuard<T>;
  constexpr int N = static_cast<int>(sizeof...(K));
  constexpr int kStages = N + 4;
  TLowpass4 up = UpState, down = DownState;
  std::array<TCascadeBand, N> bands = {State[K]...};
  auto round = [](double X) { return kSingle ? RoundToSingle(X) : X; };
  // One section of a low-pass (LowpassStep is two of them).
  auto section = [](double Y, double& S0, double& S1, double C0, double C1) KIV_PATH_INLINE {
    const double out = Y + S0;
    S0 = out * C0 + (S1 + 2.0 * Y);
    S1 = Y + out * C1;
    return out;
  };
  // The down-sampler keeps its even sub-samples.
  auto keep = [&](int Sub, double Out) KIV_PATH_INLINE {
    if (!(Sub & 1)) Kept[Sub >> 1] = round(Out);
  };
  // Stage k's step on sub-sample `sub`.
  auto stage = [&]<int Stage>(std::integral_constant<int, Stage>, double X, int Sub) KIV_PATH_INLINE -> double {
    if constexpr (Stage == 0) {
      return section(X, up.s2, up.s3, up.c2, up.c3);
    } else if constexpr (Stage == 1) {
      const double u = round(section(X, up.s0, up.s1, up.c0, up.c1));
      return round(((P.c3 * u + P.c2) * u + P.c1) * u);
    } else if constexpr (Stage < N + 2) {
      return CascadeStep<kSingle>(bands[static_cast<std::size_t>(Stage - 2)], X);
    } else if constexpr (Stage == N + 2) {
      const double y = ((Sub & 1 ? X - guard : X + guard) + kLowpassGuard) * down.Gain;
      return section(y, down.s2, down.s3, down.c2, down.c3);
    } else {
      keep(Sub, section(X, down.s0, down.s1, down.c0, down.c1));
      return 0.0;
    }
  };
  const int subSamples = 2 * Count;
  // In[k]: what stage k takes in this iteration (stage k - 1's last output).
  std::array<double, kStages + 1> in{};
  // The up-sampler's input for sub-sample j: 2v + guard, then -guard.
  auto entry = [&](int J) {
    const double x = J & 1 ? -guard : 2.0 * V[J >> 1] + guard;
    return (x + kLowpassGuard) * up.Gain;
  };
  // Every stage, from the last to the first so each reads its input before
  // it is replaced.
  auto step = [&]<int... S>(std::integer_sequence<int, S...>, int J) KIV_PATH_INLINE {
    ((in[kStages - S] =
          stage(std::integral_constant<int, kStages - 1 - S>{}, in[kStages - 1 - S], J - (kStages - 1 - S))),
     ...);
  };
  // The stages that have a sub-sample in iteration j.
  auto stepSome = [&]<int... S>(std::integer_sequence<int, S...>, int J) KIV_PATH_INLINE {
    auto one = [&]<int Stage>(std::integral_constant<int, Stage> AK) KIV_PATH_INLINE {
      const int sub = J - Stage;
      if (sub >= 0 && sub < subSamples) in[Stage + 1] = stage(AK, in[Stage], sub);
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
  auto retire = [&]<int... D>(std::integer_sequence<int, D...>) KIV_PATH_INLINE {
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
    stepSome(stages, j);
  }
#if defined(__SSE2__)
  // With every stage busy, bands 2q and 2q + 1 step in the two lanes of one
  // vector (the same arithmetic per lane): fewer instructions per
  // iteration. Plain-gain bands of the 64-bit path keep the scalar steps.
  using L = TSse2Lanes;
  constexpr int kPairs = N / 2;
  bool paired = kPairs > 0 && j < subSamples;
  if constexpr (!kSingle)
    for (const TCascadeBand& band : bands) paired = paired && !band.PlainGain;
  if (paired) {
    // The coefficients stay in memory (read as operands): held in registers
    // they would push the scalar stages' states out of them.
    struct TPair {
      alignas(16) double b0[2], b1[2], b2[2], a1[2], a2[2];
      L::D s0, s1;
    };
    std::array<TPair, kPairs> pairs;
    auto loadPairs = [&] {
      for (std::size_t q = 0; q < pairs.size(); ++q) {
        const TCascadeBand& lo = bands[2 * q];
        const TCascadeBand& hi = bands[2 * q + 1];
        pairs[q] = {{lo.b0, hi.b0}, {lo.b1, hi.b1},       {lo.b2, hi.b2},      {lo.a1, hi.a1},
                    {lo.a2, hi.a2}, L::Set(lo.s0, hi.s0), L::Set(lo.s1, hi.s1)};
      }
    };
    auto storePairs = [&] {
      for (std::size_t q = 0; q < pairs.size(); ++q) {
        bands[2 * q].s0 = L::Low(pairs[q].s0);
        bands[2 * q + 1].s0 = L::High(pairs[q].s0);
        bands[2 * q].s1 = L::Low(pairs[q].s1);
        bands[2 * q + 1].s1 = L::High(pairs[q].s1);
      }
    };
    // Pair q takes stages 2 + 2q and 3 + 2q: it reads In of both and writes
    // their outputs one stage on.
    auto pair = [&]<int Q>(std::integral_constant<int, Q>) KIV_PATH_INLINE {
      constexpr int S = 2 + 2 * Q;
      TPair& f = pairs[static_cast<std::size_t>(Q)];
      const L::D x = L::Set(in[S], in[S + 1]);
      L::D y = x * L::Load(f.b0) + f.s0;
      f.s0 = (x * L::Load(f.b1) + f.s1) - y * L::Load(f.a1);
      f.s1 = x * L::Load(f.b2) - y * L::Load(f.a2);
      if constexpr (kSingle) y = L::Round(y);
      in[S + 1] = L::Low(y);
      in[S + 2] = L::High(y);
    };
    auto stepPaired = [&]<int... Q>(std::integer_sequence<int, Q...>, int J) KIV_PATH_INLINE {
      in[N + 4] = stage(std::integral_constant<int, N + 3>{}, in[N + 3], J - (N + 3));
      in[N + 3] = stage(std::integral_constant<int, N + 2>{}, in[N + 2], J - (N + 2));
      if constexpr (N % 2 == 1) in[N + 2] = stage(std::integral_constant<int, N + 1>{}, in[N + 1], J - (N + 1));
      (pair(std::integral_constant<int, kPairs - 1 - Q>{}), ...);
      in[2] = stage(std::integral_constant<int, 1>{}, in[1], J - 1);
      in[1] = stage(std::integral_constant<int, 0>{}, in[0], J);
    };
    loadPairs();
    for (; j < subSamples; ++j) {
      in[0] = entry(j);
      stepPaired(std::make_integer_sequence<int, kPairs>{}, j);
    }
    storePairs();
  }
#endif
  for (; j < subSamples; ++j) {
    in[0] = entry(j);
    step(stages, j);
  }
  if (full)
    retire(std::make_integer_sequence<int, kStages - 1>{});
  else
    for (; j < subSamples + kStages - 1; ++j) stepSome(stages, j);
  ((State[K] = bands[K]), ...);
  UpState = up;
  DownState = down;
}

// The wavefront of each channel's N = 0 to 5 enabled bands.
template <class T>
KIV_PATH_INLINE inline void PathWavefront(const TPathRun& Run) {
  if (Run.Lanes && Run.Lanes->Key) PathReleaseLanes(Run, *Run.Lanes);
  for (int c = 0; c < Run.Channels; ++c) {
    const TPathChannelRun& ch = Run.Channel[c];
    auto bands = [&]<std::size_t N>(std::integral_constant<std::size_t, N>) KIV_PATH_INLINE {
      PathWavefrontChannel<T>(*Run.Settings, ch.Values, Run.Count, *ch.Up, ch.Bands, *ch.Down, ch.Kept,
                              std::make_index_sequence<N>{});
    };
    switch (ch.BandCount) {
      case 0: bands(std::integral_constant<std::size_t, 0>{}); break;
      case 1: bands(std::integral_constant<std::size_t, 1>{}); break;
      case 2: bands(std::integral_constant<std::size_t, 2>{}); break;
      case 3: bands(std::integral_constant<std::size_t, 3>{}); break;
      case 4: bands(std::integral_constant<std::size_t, 4>{}); break;
      default: bands(std::integral_constant<std::size_t, 5>{}); break;
    }
  }
}

}  // namespace kiv
