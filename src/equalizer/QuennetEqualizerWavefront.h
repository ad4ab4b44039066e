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
// Every step inlines, so that a run's object lives in registers; a unit
// that compiles the wavefront for another instruction set calls
// PathWavefront from a function of that set.
//
// Audio thread; no allocation.

#include <array>
#include <type_traits>
#include <utility>

#include "equalizer/QuennetEqualizerPath.h"

namespace kiv {

template <class T, int N>
struct TPathWavefront {
  static constexpr bool kSingle = std::is_same_v<T, float>;
  static constexpr double kGuard = kResamplerGuard<T>;
  static constexpr int kStages = N + 4;
  static constexpr int kPairs = N / 2;

  const TPathSettings& P;
  const double* Values;
  double* Kept;
  int SubSamples;
  TLowpass4 Up, Down;
  std::array<TCascadeBand, N> Bands;
  // In[k]: what stage k takes in this iteration (stage k - 1's last output).
  std::array<double, kStages + 1> In{};

  KIV_PATH_INLINE static double Round(double x) { return kSingle ? RoundToSingle(x) : x; }

  // One section of a low-pass (LowpassStep is two of them).
  KIV_PATH_INLINE static double Section(double y, double& s0, double& s1, double c0, double c1) {
    const double out = y + s0;
    s0 = out * c0 + (s1 + 2.0 * y);
    s1 = y + out * c1;
    return out;
  }

  // The up-sampler's input for sub-sample j: 2v + guard, then -guard.
  KIV_PATH_INLINE double Entry(int j) const {
    const double x = j & 1 ? -kGuard : 2.0 * Values[j >> 1] + kGuard;
    return (x + kLowpassGuard) * Up.Gain;
  }

  // The down-sampler keeps its even sub-samples.
  KIV_PATH_INLINE void Keep(int sub, double out) {
    if (!(sub & 1)) Kept[sub >> 1] = Round(out);
  }

  // Stage k's step on sub-sample Sub.
  template <int Stage>
  KIV_PATH_INLINE double StageStep(double x, int sub) {
    if constexpr (Stage == 0) {
      return Section(x, Up.s2, Up.s3, Up.c2, Up.c3);
    } else if constexpr (Stage == 1) {
      const double u = Round(Section(x, Up.s0, Up.s1, Up.c0, Up.c1));
      return Round(((P.c3 * u + P.c2) * u + P.c1) * u);
    } else if constexpr (Stage < N + 2) {
      return CascadeStep<kSingle>(Bands[static_cast<std::size_t>(Stage - 2)], x);
    } else if constexpr (Stage == N + 2) {
      const double y = ((sub & 1 ? x - kGuard : x + kGuard) + kLowpassGuard) * Down.Gain;
      return Section(y, Down.s2, Down.s3, Down.c2, Down.c3);
    } else {
      Keep(sub, Section(x, Down.s0, Down.s1, Down.c0, Down.c1));
      return 0.0;
    }
  }

  // Stage k on its sub-sample of iteration J, its output to In[k + 1].
  template <int Stage>
  KIV_PATH_INLINE void Advance(int j) {
    In[Stage + 1] = StageStep<Stage>(In[Stage], j - Stage);
  }

  // Every stage, from the last to the first so each reads its input before
  // it is replaced.
  template <int... S>
  KIV_PATH_INLINE void Step(std::integer_sequence<int, S...>, int j) {
    (Advance<kStages - 1 - S>(j), ...);
  }

  // The stages that have a sub-sample in iteration J.
  template <int... S>
  KIV_PATH_INLINE void StepSome(std::integer_sequence<int, S...>, int j) {
    auto one = [&]<int Stage>(std::integral_constant<int, Stage>) KIV_PATH_INLINE {
      const int sub = j - Stage;
      if (sub >= 0 && sub < SubSamples) Advance<Stage>(j);
    };
    (one(std::integral_constant<int, kStages - 1 - S>{}), ...);
  }

  // Filling and draining when the run is at least as long as the
  // wavefront: which stages are busy then follows from the iteration alone.
  template <int I, int... S>
  KIV_PATH_INLINE void FillStep(std::integer_sequence<int, S...>) {
    In[0] = Entry(I);
    (Advance<I - S>(I), ...);
  }
  template <int... J>
  KIV_PATH_INLINE void Fill(std::integer_sequence<int, J...>) {
    (FillStep<J>(std::make_integer_sequence<int, J + 1>{}), ...);
  }
  template <int I, int... S>
  KIV_PATH_INLINE void RetireStep(std::integer_sequence<int, S...>) {
    (Advance<kStages - 1 - S>(SubSamples + I), ...);
  }
  template <int... J>
  KIV_PATH_INLINE void Retire(std::integer_sequence<int, J...>) {
    (RetireStep<J>(std::make_integer_sequence<int, kStages - 1 - J>{}), ...);
  }

#if defined(__SSE2__)
  // With every stage busy, bands 2q and 2q + 1 step in the two lanes of one
  // vector (the same arithmetic per lane): fewer instructions per
  // iteration.
  struct TPair {
    TSse2Lanes::D b0, b1, b2, a1, a2, s0, s1;
  };
  using TPairs = std::array<TPair, static_cast<std::size_t>(kPairs)>;

  KIV_PATH_INLINE void LoadPairs(TPairs& pairs) const {
    using L = TSse2Lanes;
    for (std::size_t q = 0; q < pairs.size(); ++q) {
      const TCascadeBand& lo = Bands[2 * q];
      const TCascadeBand& hi = Bands[2 * q + 1];
      pairs[q] = {L::Set(lo.b0, hi.b0), L::Set(lo.b1, hi.b1), L::Set(lo.b2, hi.b2), L::Set(lo.a1, hi.a1),
                  L::Set(lo.a2, hi.a2), L::Set(lo.s0, hi.s0), L::Set(lo.s1, hi.s1)};
    }
  }

  KIV_PATH_INLINE void StorePairs(const TPairs& pairs) {
    for (std::size_t q = 0; q < pairs.size(); ++q) {
      Bands[2 * q].s0 = TSse2Lanes::Low(pairs[q].s0);
      Bands[2 * q + 1].s0 = TSse2Lanes::High(pairs[q].s0);
      Bands[2 * q].s1 = TSse2Lanes::Low(pairs[q].s1);
      Bands[2 * q + 1].s1 = TSse2Lanes::High(pairs[q].s1);
    }
  }

  // Pair q takes stages 2 + 2q and 3 + 2q: it reads In of both and writes
  // their outputs one stage on.
  template <int Q>
  KIV_PATH_INLINE void PairStep(TPair& f) {
    using L = TSse2Lanes;
    constexpr int S = 2 + 2 * Q;
    const L::D x = L::Set(In[S], In[S + 1]);
    L::D y = x * f.b0 + f.s0;
    f.s0 = (x * f.b1 + f.s1) - y * f.a1;
    f.s1 = x * f.b2 - y * f.a2;
    if constexpr (kSingle) y = L::Round(y);
    In[S + 1] = L::Low(y);
    In[S + 2] = L::High(y);
  }

  template <int... Q>
  KIV_PATH_INLINE void StepPaired(std::integer_sequence<int, Q...>, TPairs& pairs, int j) {
    Advance<N + 3>(j);
    Advance<N + 2>(j);
    if constexpr (N % 2 == 1) Advance<N + 1>(j);
    (PairStep<kPairs - 1 - Q>(pairs[static_cast<std::size_t>(kPairs - 1 - Q)]), ...);
    Advance<1>(j);
    Advance<0>(j);
  }
#endif

  KIV_PATH_INLINE void Run() {
    constexpr auto stages = std::make_integer_sequence<int, kStages>{};
    const bool full = SubSamples >= kStages - 1;
    int j = 0;
    if (full) {
      Fill(std::make_integer_sequence<int, kStages - 1>{});
      j = kStages - 1;
    }
    for (; j < kStages - 1 && j < SubSamples; ++j) {
      In[0] = Entry(j);
      StepSome(stages, j);
    }
#if defined(__SSE2__)
    // Plain-gain bands of the 64-bit path keep the scalar steps.
    bool paired = kPairs > 0 && j < SubSamples;
    if constexpr (!kSingle)
      for (const TCascadeBand& band : Bands) paired = paired && !band.PlainGain;
    if (paired) {
      TPairs pairs;
      LoadPairs(pairs);
      for (; j < SubSamples; ++j) {
        In[0] = Entry(j);
        StepPaired(std::make_integer_sequence<int, kPairs>{}, pairs, j);
      }
      StorePairs(pairs);
    }
#endif
    for (; j < SubSamples; ++j) {
      In[0] = Entry(j);
      Step(stages, j);
    }
    if (full)
      Retire(std::make_integer_sequence<int, kStages - 1>{});
    else
      for (; j < SubSamples + kStages - 1; ++j) StepSome(stages, j);
  }

  // One channel's run: its states loaded, the wavefront, its states back.
  KIV_PATH_INLINE static void RunChannel(const TPathSettings& p, const TPathChannelRun& ch, int count) {
    TPathWavefront w{p, ch.Values, ch.Kept, 2 * count, *ch.Up, *ch.Down, {}};
    for (int k = 0; k < N; ++k) w.Bands[static_cast<std::size_t>(k)] = ch.Bands[k];
    w.Run();
    for (int k = 0; k < N; ++k) ch.Bands[k] = w.Bands[static_cast<std::size_t>(k)];
    *ch.Up = w.Up;
    *ch.Down = w.Down;
  }
};

// The wavefront of each channel's N = 0 to 5 enabled bands.
template <class T>
KIV_PATH_INLINE inline void PathWavefront(const TPathRun& run) {
  for (int c = 0; c < run.Channels; ++c) {
    const TPathChannelRun& ch = run.Channel[c];
    switch (ch.BandCount) {
      case 0: TPathWavefront<T, 0>::RunChannel(*run.Settings, ch, run.Count); break;
      case 1: TPathWavefront<T, 1>::RunChannel(*run.Settings, ch, run.Count); break;
      case 2: TPathWavefront<T, 2>::RunChannel(*run.Settings, ch, run.Count); break;
      case 3: TPathWavefront<T, 3>::RunChannel(*run.Settings, ch, run.Count); break;
      case 4: TPathWavefront<T, 4>::RunChannel(*run.Settings, ch, run.Count); break;
      default: TPathWavefront<T, 5>::RunChannel(*run.Settings, ch, run.Count); break;
    }
  }
}

}  // namespace kiv
