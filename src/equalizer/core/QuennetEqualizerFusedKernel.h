// Stages 2 to 4 and the down-sampling of one or two channels in one loop,
// every filter of the path in a vector lane, for any lane traits.
//
// A unit includes this inside its own target region (AVX2, AVX-512) after
// QuennetEqualizerPath.h, inside an unnamed namespace, with a lane traits
// type (QuennetEqualizerLanesAvx2.h lists their operations). It includes
// nothing itself, so no header's inline code gets that unit's instruction
// set.
//
// The path of a channel is ten filters: the up-sampler's two sections, the
// saturation, the N bands in use, the down-sampler's two sections. Filter f
// of channel c sits in lane C f + c, so with two channels each filter has
// both channels side by side and the two chains run in the same
// instructions. Lane l takes lane l - C's output of kSkew iterations back
// (filter f filters sub-sample j - kSkew f in iteration j), which keeps the
// hand-over off the lanes' own chains, so the chains overlap. Where a vector
// shifts C lanes up in one instruction (AVX-512), the outputs stay in
// registers and three iterations cover the hand-over; otherwise they pass
// through a ring in memory, where a load spanning two stores waits for both
// and six iterations are needed. The pipeline fills and drains in
// kSkew (F - 1) iterations: 27 against 54.
// Each Butterworth section is a biquad with b = (1, 2, 1), a = (-c, -c'):
//   out = y + s0;  s0 = out c + (s1 + 2y);  s1 = y + out c'
// is exactly
//   out = y 1 + s0;  s0 = (y 2 + s1) - out (-c);  s1 = y 1 - out (-c'),
// so all lanes run the biquad core
//   y = x b0 + s0;  s0 = (x b1 + s1) - y a1;  s1 = x b2 - y a2
// with the last two as fused multiply-adds (fewer instructions; y keeps its
// plain add, the shorter step of the loop-carried chain). That rounds
// differently from the scalar steps, within the engine's accuracy bound. In
// 32 bits the loop runs in double throughout (the scalar steps round every
// filter's output to Single); only the kept samples are rounded.
//
// A run: the entries (the up-sampler's inputs), the lanes loaded with the
// filters, then the steps, each filter's lanes starting when its first
// sub-sample arrives and retiring after its last, then the states given
// back and the even sub-samples kept.

template <class TTraits, int C, int N, bool Single, bool HasGain, bool Halves = false>
struct TFusedKernel {
  using D = typename TTraits::D;
  using M = typename TTraits::M;
  static constexpr int W = TTraits::W;
  static constexpr bool kInRegisters = TTraits::kShiftInRegisters;
  // Halves (two channels in 4-lane vectors, through memory): a shift by C
  // lanes is one by half a vector, so the ring's rows hold the outputs
  // unshifted and each vector is loaded in halves, each within one store,
  // which take their values from the stores in flight; a whole vector
  // shifted spans two stores and waits for both to reach the cache. Three
  // iterations apart instead of six: a shorter fill and drain, dearer
  // iterations (short runs gain, long ones lose a little).
  static constexpr bool kHalves = Halves && !kInRegisters && 2 * C == W;
  static constexpr int kSkew = kInRegisters || kHalves ? 3 : 6;
  static constexpr int F = N + 5;
  static constexpr int kSat = 2, kBand = 3, kDown = 3 + N;
  static constexpr int L = C * F;
  static constexpr int V = (L + W - 1) / W;
  static constexpr int kLanes = V * W;
  static constexpr int kRow = kLanes + W;  // outputs stored C lanes up
  static constexpr int kRing = 16;         // a power of two above kSkew
  static constexpr int kDepth = kSkew * (F - 1);
  static_assert(2 * kDepth + W <= kPathScratchMargin);
  // The vector of the down-sampler's first section (C lanes, not split).
  static constexpr int kDownVector = C * kDown / W;
  static_assert((C * kDown + C - 1) / W == kDownVector);

  // Does vector v hold a lane of [lo, hi)? Does it hold only such lanes?
  static constexpr bool Touches(int AV, int Lo, int Hi) { return Lo < W * AV + W && Hi > W * AV; }
  static constexpr bool Inside(int AV, int Lo, int Hi) { return Lo <= W * AV && W * AV + W <= Hi; }
  // Only the sections, the saturation (replaced) and unused lanes: x b0 and
  // x b2 may be taken as x there.
  static constexpr bool Sections(int AV) {
    for (int l = W * AV; l < W * AV + W; ++l)
      if (l < L && l >= C * kBand && l < C * kDown) return false;
    return true;
  }
  static M Range(int AV, int Lo, int Hi) { return TTraits::Range(W * AV, Lo, Hi); }
  // The same as bits, for a blend whose lanes are known when compiling (no
  // mask register held through the loop).
  static constexpr unsigned Bits(int AV, int Lo, int Hi) {
    unsigned bits = 0;
    for (int k = 0; k < W; ++k) bits |= W * AV + k >= Lo && W * AV + k < Hi ? 1u << k : 0u;
    return bits;
  }
  // The vector of the saturation's C lanes.
  static constexpr int kSatVector = C * kSat / W;
  static_assert((C * kSat + C - 1) / W == kSatVector);
  // The vector of the last filter (the exits).
  static constexpr int kExitVector = C * (kDown + 1) / W;
  static_assert((C * (kDown + 1) + C - 1) / W == kExitVector);
  // The vector of a filter's lanes.
  static constexpr int VectorOf(int Filter) { return C * Filter / W; }
  // Where the outputs stay in registers every vector steps throughout:
  // skipping those with no filter in flight measured no faster in mono and
  // 4-5 % slower in stereo there.
  static constexpr bool kStepIdle = kInRegisters;

  // The filters' coefficients and states per lane (TPathLanes), and the
  // blend of the lanes that only apply a gain (a plain-gain design, or a band
  // only the other channel has, which passes its input on). Key: this
  // layout's.
  static_assert(kLanes <= TPathLanes::kLanes);
  static constexpr int kKey = 1 + C + 4 * N + (HasGain ? 64 : 0);
  // The same in vectors, for the steps: the coefficients, and the states
  // apart (a smaller aggregate, which the compiler keeps in registers).
  struct TCoefficients {
    D B0[V], B1[V], B2[V], A1[V], A2[V], G[V], DG[V];
    M GM[V];
  };
  struct TStates {
    D S0[V], S1[V];
  };
  // The last kSkew iterations' outputs, the latest first, where they stay
  // in registers (another aggregate, so the states' stays small).
  struct TRegisterHandOver {
    D Y[kSkew][V];
  };
  struct TMemoryHandOver {};
  using THandOver = std::conditional_t<kInRegisters, TRegisterHandOver, TMemoryHandOver>;
  // What every step reads besides the vectors.
  struct TStepInput {
    const double* Pre;  // the entries
    double* Exit;       // the down-sampler's outputs, per channel
    int Total;          // steps of the run
    D SatC1, SatC2, SatC3;
  };

  // The up-sampler's input (x + lowpass guard) G per sub-sample, the
  // channels interleaved: 2v + guard, then -guard; zeros past the run.
  // W samples of each channel at a time: their C W even entries and as
  // many odd ones, interleaved, make 2 C vectors.
  KIV_PATH_INLINE static void Entries(const TPathRun& Run, double Guard, int Total, double* Pre) {
    const int count = Run.Count;
    D gain[C];
    const double* values[C];
    D odds[C];
    for (int c = 0; c < C; ++c) {
      gain[c] = TTraits::Splat(Run.Channel[c].Up->Gain);
      values[c] = Run.Channel[c].Values;
      odds[c] = TTraits::Splat((-Guard + kLowpassGuard) * Run.Channel[c].Up->Gain);
    }
    // Lane k: channel k % C's (built in registers: a vector loaded from
    // scalar stores would wait for them).
    D odd = odds[0];
    if constexpr (C == 2) odd = TTraits::template ZipLow<1>(odds[0], odds[1]);
    const D two = TTraits::Splat(2.0), upGuard = TTraits::Splat(Guard), lowpassGuard = TTraits::Splat(kLowpassGuard);
    int i = 0;
    for (; i + W <= count; i += W) {
      D even[C];
#pragma GCC unroll 2
      for (int c = 0; c < C; ++c) even[c] = ((two * TTraits::Load(values[c] + i) + upGuard) + lowpassGuard) * gain[c];
      // The even entries in their order: sample by sample, the channels side
      // by side; then each group of C even entries followed by the odd ones.
      D evens[C];
      if constexpr (C == 1) {
        evens[0] = even[0];
      } else {
        evens[0] = TTraits::template ZipLow<1>(even[0], even[1]);
        evens[1] = TTraits::template ZipHigh<1>(even[0], even[1]);
      }
#pragma GCC unroll 2
      for (int q = 0; q < C; ++q) {
        TTraits::Store(Pre + 2 * C * i + 2 * q * W, TTraits::template ZipLow<C>(evens[q], odd));
        TTraits::Store(Pre + 2 * C * i + (2 * q + 1) * W, TTraits::template ZipHigh<C>(evens[q], odd));
      }
    }
    for (int c = 0; c < C; ++c) {
      const double* v = Run.Channel[c].Values;
      const double upGain = Run.Channel[c].Up->Gain;
      for (int k = i; k < count; ++k) {
        Pre[(2 * k) * C + c] = ((2.0 * v[k] + Guard) + kLowpassGuard) * upGain;
        Pre[(2 * k + 1) * C + c] = (-Guard + kLowpassGuard) * upGain;
      }
    }
    for (int k = C * 2 * count; k < C * (Total + W); ++k) Pre[k] = 0.0;
  }

  // Every filter's coefficients and starting state into its lanes.
  static void FillLanes(const TPathRun& Run, TPathLanes& Lanes) {
    Lanes = TPathLanes{};
    Lanes.Key = kKey;
    Lanes.Channels = C;
    Lanes.Bands = N;
    auto section = [&](int Lane, double C0, double C1, double State0, double State1) {
      Lanes.b0[Lane] = 1.0;
      Lanes.b1[Lane] = 2.0;
      Lanes.b2[Lane] = 1.0;
      Lanes.a1[Lane] = -C0;
      Lanes.a2[Lane] = -C1;
      Lanes.s0[Lane] = State0;
      Lanes.s1[Lane] = State1;
    };
    for (int c = 0; c < C; ++c) {
      const TPathChannelRun& ch = Run.Channel[c];
      const TLowpass4& up = *ch.Up;
      const TLowpass4& down = *ch.Down;
      section(c, up.c2, up.c3, up.s2, up.s3);
      section(C + c, up.c0, up.c1, up.s0, up.s1);
      section(C * kDown + c, down.c2, down.c3, down.s2, down.s3);
      section(C * (kDown + 1) + c, down.c0, down.c1, down.s0, down.s1);
      Lanes.downGain[C * kDown + c] = down.Gain;
      for (int k = 0; k < N; ++k) {
        const int lane = C * (kBand + k) + c;
        if (k < ch.BandCount) {
          const TCascadeBand& band = ch.Bands[k];
          Lanes.b0[lane] = band.b0;
          Lanes.b1[lane] = band.b1;
          Lanes.b2[lane] = band.b2;
          Lanes.a1[lane] = band.a1;
          Lanes.a2[lane] = band.a2;
          Lanes.s0[lane] = band.s0;
          Lanes.s1[lane] = band.s1;
          if (HasGain && band.PlainGain) {
            Lanes.gain[lane] = band.GainFactor;
            Lanes.gainLanes[lane] = true;
          }
        } else {
          Lanes.gain[lane] = 1.0;
          Lanes.gainLanes[lane] = true;
        }
      }
    }
  }

  // The lanes into vectors.
  KIV_PATH_INLINE static void LoadLanes(const TPathLanes& Lanes, TCoefficients& AF, TStates& States) {
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v) {
      States.S0[v] = TTraits::Load(Lanes.s0 + W * v);
      States.S1[v] = TTraits::Load(Lanes.s1 + W * v);
    }
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v) {
      AF.B0[v] = TTraits::Load(Lanes.b0 + W * v);
      AF.B1[v] = TTraits::Load(Lanes.b1 + W * v);
      AF.B2[v] = TTraits::Load(Lanes.b2 + W * v);
      AF.A1[v] = TTraits::Load(Lanes.a1 + W * v);
      AF.A2[v] = TTraits::Load(Lanes.a2 + W * v);
      AF.G[v] = TTraits::Load(Lanes.gain + W * v);
      AF.DG[v] = TTraits::Load(Lanes.downGain + W * v);
      AF.GM[v] = TTraits::Mask(Lanes.gainLanes + W * v);
    }
  }

  // Iteration j: every lane's step on what lane l - C gave kSkew iterations
  // back (the first filter on entry j), the down-sampler's output into the
  // exits. DownOffset: (guard + lowpass guard) G of the down-sampler, for
  // the sub-sample its first section filters (j - kSkew kDown: even ones
  // take +guard, odd ones -guard), so its input is one fused step.
  // Only vectors Lo to Hi - 1 step: the others hold no filter between its
  // first and last sub-sample (the pipeline filling or draining), and their
  // outputs are read by no such filter.
  template <int Lo = 0, int Hi = V>
  KIV_PATH_INLINE static void Step(int J, const TCoefficients& AF, TStates& S, THandOver& H, const TStepInput& In,
                                   const D (&DownOffsets)[2], double (*Ring)[kRow]) {
    static_assert(0 <= Lo && Lo < Hi && Hi <= V);
    D x[V];
    if constexpr (kInRegisters) {
      const D* from = H.Y[kSkew - 1];
#pragma GCC unroll 8
      for (int v = Lo; v < Hi; ++v) x[v] = TTraits::template Shift<C>(from[v > 0 ? v - 1 : 0], from[v]);
    } else {
      const double* from = Ring[(J - kSkew) & (kRing - 1)];
      if constexpr (kHalves) {
        // Lane 0 of a row at W (its first C lanes are the entries').
        if constexpr (Lo == 0) x[0] = TTraits::LoadHalves(from + W, from + W);
#pragma GCC unroll 8
        for (int v = Lo > 1 ? Lo : 1; v < Hi; ++v) x[v] = TTraits::LoadHalves(from + W * v + C, from + W * (v + 1));
      } else {
#pragma GCC unroll 8
        for (int v = Lo; v < Hi; ++v) x[v] = TTraits::Load(from + W * v);
      }
    }
    if constexpr (Lo == 0) x[0] = TTraits::template Blend<Bits(0, 0, C)>(TTraits::Load(In.Pre + C * J), x[0]);
    if constexpr (Lo <= kDownVector && kDownVector < Hi) {
      // The offsets stay in memory, read as an operand.
      const D& downOffset = DownOffsets[(J + kSkew * kDown) & 1];
      x[kDownVector] = TTraits::template Blend<Bits(kDownVector, C * kDown, C * kDown + C)>(
          TTraits::MulAdd(x[kDownVector], AF.DG[kDownVector], downOffset), x[kDownVector]);
    }
    D y[V];
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v) {
      if (v < Lo || v >= Hi) {
        y[v] = TTraits::Splat(0.0);
        continue;
      }
      const D xb0 = Sections(v) ? x[v] : x[v] * AF.B0[v];
      const D xb2 = Sections(v) ? x[v] : x[v] * AF.B2[v];
      y[v] = xb0 + S.S0[v];
      const D n0 = TTraits::NegMulAdd(y[v], AF.A1[v], TTraits::MulAdd(x[v], AF.B1[v], S.S1[v]));
      const D n1 = TTraits::NegMulAdd(y[v], AF.A2[v], xb2);
      if (HasGain && Touches(v, C * kBand, C * kDown)) {
        y[v] = TTraits::Select(AF.GM[v], (x[v] * AF.G[v]) * AF.G[v], y[v]);
        S.S0[v] = TTraits::Select(AF.GM[v], S.S0[v], n0);
        S.S1[v] = TTraits::Select(AF.GM[v], S.S1[v], n1);
      } else {
        S.S0[v] = n0;
        S.S1[v] = n1;
      }
    }
    if constexpr (Lo <= kSatVector && kSatVector < Hi) {
      const D u = x[kSatVector];
      y[kSatVector] = TTraits::template Blend<Bits(kSatVector, C * kSat, C * kSat + C)>(
          TTraits::MulAdd(TTraits::MulAdd(In.SatC3, u, In.SatC2), u, In.SatC1) * u, y[kSatVector]);
    }
    if constexpr (kInRegisters) {
#pragma GCC unroll 8
      for (int k = kSkew - 1; k > 0; --k)
        for (int v = 0; v < V; ++v) H.Y[k][v] = H.Y[k - 1][v];
#pragma GCC unroll 8
      for (int v = 0; v < V; ++v) H.Y[0][v] = y[v];
      // Where the last filter does not step, its exits are not read.
      if constexpr (kExitVector < Hi) {
        constexpr int kExit = C * (kDown + 1);
        alignas(64) double exits[W];
        TTraits::Store(exits, y[kExitVector]);
        for (int c = 0; c < C; ++c) In.Exit[c * In.Total + J] = exits[kExit - W * kExitVector + c];
      }
    } else {
      double* to = Ring[J & (kRing - 1)];
      // Lane 0 goes to kAt. The vectors that do not step store zeros: the
      // ring's rows are not cleared, and their later readers must see
      // finite values.
      constexpr int kAt = kHalves ? W : C;
#pragma GCC unroll 8
      for (int v = 0; v < V; ++v) TTraits::Store(to + kAt + W * v, y[v]);
      if constexpr (kExitVector < Hi)
        for (int c = 0; c < C; ++c) In.Exit[c * In.Total + J] = to[kAt + C * (kDown + 1) + c];
    }
  }

  // Iterations J to Stop - 1 with vectors Lo to Hi - 1 stepping, the pair
  // chosen at run time from those the kernel has.
  template <int K = 0>
  KIV_PATH_INLINE static void Steps(int Lo, int Hi, int& J, int Stop, const TCoefficients& AF, TStates& S, THandOver& H,
                                    const TStepInput& In, const D (&DownOffsets)[2], double (*Ring)[kRow]) {
    constexpr int kLo = K / (V + 1), kHi = K % (V + 1);
    if constexpr (K < V * (V + 1)) {
      if constexpr (kLo < kHi) {
        if (Lo == kLo && Hi == kHi) {
          for (; J < Stop; ++J) Step<kLo, kHi>(J, AF, S, H, In, DownOffsets, Ring);
          return;
        }
      }
      Steps<K + 1>(Lo, Hi, J, Stop, AF, S, H, In, DownOffsets, Ring);
    }
  }

  // Filter f's lanes take their states when its first sub-sample arrives...
  KIV_PATH_INLINE static void Start(int Filter, const TPathLanes& Lanes, TStates& S) {
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v) {
      const M m = Range(v, C * Filter, C * Filter + C);
      S.S0[v] = TTraits::Select(m, TTraits::Load(Lanes.s0 + W * v), S.S0[v]);
      S.S1[v] = TTraits::Select(m, TTraits::Load(Lanes.s1 + W * v), S.S1[v]);
    }
  }

  // ... and keep them (in Retired, all given back at the end) after its last.
  KIV_PATH_INLINE static void Retire(int Filter, const TStates& S, TStates& Retired) {
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v) {
      if (!Touches(v, C * Filter, C * Filter + C)) continue;
      const M m = Range(v, C * Filter, C * Filter + C);
      Retired.S0[v] = TTraits::Select(m, S.S0[v], Retired.S0[v]);
      Retired.S1[v] = TTraits::Select(m, S.S1[v], Retired.S1[v]);
    }
  }

  // The even sub-samples kept.
  static void Keep(const TPathRun& Run, const double* Exit, int Total) {
    const int count = Run.Count;  // a local: the stores to Kept might otherwise reach it
    for (int c = 0; c < C; ++c) {
      const TPathChannelRun& ch = Run.Channel[c];
      const double* out = Exit + c * Total + kDepth;
      double* kept = ch.Kept;
      int i = 0;
      for (; i + W <= count; i += W) {
        const D even = TTraits::Evens(TTraits::Load(out + 2 * i), TTraits::Load(out + 2 * i + W));
        TTraits::Store(kept + i, Single ? TTraits::Round(even) : even);
      }
      for (; i < count; ++i) kept[i] = Single ? RoundToSingle(out[2 * i]) : out[2 * i];
    }
  }

  // Scratch (PathScratchSize): C (2 Count + kDepth + W) doubles of entries
  // and C (2 Count + kDepth) of exits.
  static void Run(const TPathRun& Run) {
    const TPathSettings& p = *Run.Settings;
    const int subSamples = 2 * Run.Count;
    const int total = subSamples + kDepth;
    const double guard = Single ? kResamplerGuard<float> : kResamplerGuard<double>;
    double* pre = Run.Scratch;
    double* exit = pre + C * (total + W);
    Entries(Run, guard, total, pre);

    // The lanes the last run left where the filters stayed as they were.
    TPathLanes local;
    TPathLanes& lanes = Run.Lanes ? *Run.Lanes : local;
    if (lanes.Key != kKey) {
      PathReleaseLanes(Run, lanes);
      FillLanes(Run, lanes);
    }
    TCoefficients f;
    TStates states;
    LoadLanes(lanes, f, states);
    TStates retired = states;
    const TStepInput in{pre, exit, total, TTraits::Splat(p.c1), TTraits::Splat(p.c2), TTraits::Splat(p.c3)};
    const D lowpassGuard = TTraits::Splat(kLowpassGuard), downGain = f.DG[kDownVector];
    // Per parity of the sub-sample the down-sampler filters.
    const D downOffsets[2] = {(TTraits::Splat(guard) + lowpassGuard) * downGain,
                              (TTraits::Splat(-guard) + lowpassGuard) * downGain};
    THandOver handOver;
    if constexpr (kInRegisters)
      for (auto& row : handOver.Y)
        for (D& y : row) y = TTraits::Splat(0.0);

    // Only the rows read before they are written need clearing.
    alignas(64) double ring[kInRegisters ? 1 : kRing][kRow];
    if (!kInRegisters)
      for (int r = kRing - kSkew; r < kRing; ++r)
        for (double& x : ring[r]) x = 0.0;

    // Filter f has no sub-sample before iteration kSkew f and none from
    // iteration 2 Count + kSkew f on. Its lanes run anyway (on values that
    // stay finite); their states are set to the start before the first
    // sub-sample and taken after the last.
    int j = 0, starting = 1, ending = 0;
    for (;;) {
      const int start = starting < F ? kSkew * starting : total;
      const int end = ending < F ? subSamples + kSkew * ending : total;
      const int stop = start < end ? start : end;
      // Filters ending to starting - 1 are between their first and last
      // sub-sample (none where a run is shorter than the hand-over: then
      // the last started one's vector steps, so that the hand-over goes on).
      if constexpr (kStepIdle) {
        for (; j < stop; ++j) Step(j, f, states, handOver, in, downOffsets, ring);
      } else {
        const int hi = VectorOf(starting - 1) + 1, lo = std::min(VectorOf(ending), hi - 1);
        Steps(lo, hi, j, stop, f, states, handOver, in, downOffsets, ring);
      }
      if (starting < F && j == start) Start(starting++, lanes, states);
      if (ending < F && j == end) Retire(ending++, states, retired);
      if (ending == F) break;
    }
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v) {
      TTraits::Store(lanes.s0 + W * v, retired.S0[v]);
      TTraits::Store(lanes.s1 + W * v, retired.S1[v]);
    }
    Keep(Run, exit, total);
    if (!Run.Lanes) PathReleaseLanes(Run, lanes);
  }
};

// The kernel for the run's channels and band count (the larger of the
// channels' counts; the other channel passes the rest on).
template <class TTraits, int C, bool Single, bool HasGain, bool Halves>
void RunFusedBands(const TPathRun& Run, int N) {
  switch (N) {
    case 0: TFusedKernel<TTraits, C, 0, Single, HasGain, Halves>::Run(Run); break;
    case 1: TFusedKernel<TTraits, C, 1, Single, HasGain, Halves>::Run(Run); break;
    case 2: TFusedKernel<TTraits, C, 2, Single, HasGain, Halves>::Run(Run); break;
    case 3: TFusedKernel<TTraits, C, 3, Single, HasGain, Halves>::Run(Run); break;
    case 4: TFusedKernel<TTraits, C, 4, Single, HasGain, Halves>::Run(Run); break;
    default: TFusedKernel<TTraits, C, 5, Single, HasGain, Halves>::Run(Run); break;
  }
}

template <class TTraits, int C, bool Single, bool Halves>
void RunFusedChannels(const TPathRun& Run) {
  int n = 0;
  for (int c = 0; c < C; ++c) n = Run.Channel[c].BandCount > n ? Run.Channel[c].BandCount : n;
  // Lanes that pass on (a band only the other channel has) and plain-gain
  // designs need the gain blend.
  bool gain = false;
  for (int c = 0; c < C; ++c) {
    gain = gain || Run.Channel[c].BandCount != n;
    for (int k = 0; k < Run.Channel[c].BandCount; ++k) gain = gain || Run.Channel[c].Bands[k].PlainGain;
  }
  if (gain)
    RunFusedBands<TTraits, C, Single, true, Halves>(Run, n);
  else
    RunFusedBands<TTraits, C, Single, false, Halves>(Run, n);
}

// The one-loop stages of a run in 32 bits (Single) or 64; Halves: the
// hand-over in halves where the channels fill half a vector (for short
// runs).
template <class TTraits, bool Single, bool Halves = false>
void RunFused(const TPathRun& Run) {
  if (Run.Count <= 0) return;
  if (Run.Channels == 2)
    RunFusedChannels<TTraits, 2, Single, Halves && 2 * 2 == TTraits::W>(Run);
  else
    RunFusedChannels<TTraits, 1, Single, false>(Run);
}
