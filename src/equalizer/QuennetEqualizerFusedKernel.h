// Stages 2 to 4 and the down-sampling of one or two channels in one loop,
// every filter of the path in a vector lane, for any vector width.
//
// A unit includes this inside its own target region (AVX2, AVX-512) after
// QuennetEqualizerPath.h, inside an unnamed namespace, with a traits type:
//   W (lanes per vector), D (W doubles), M (W 64-bit integers, the masks),
//   Round(D) (each lane to the nearest Single and back):
//   QuennetEqualizerLanesAvx2.h and ...Avx512.h.
// It includes nothing itself, so no header's inline code gets that unit's
// instruction set.
//
// The path of a channel is ten filters: the up-sampler's two sections, the
// saturation, the N bands in use, the down-sampler's two sections. Filter f
// of channel c sits in lane C f + c, so with two channels each filter has
// both channels side by side and the two chains run in the same
// instructions. Lane l takes lane l - C's output of kSkew iterations back
// (filter f filters sub-sample j - kSkew f in iteration j), which keeps the
// hand-over off the lanes' own chains, so the chains overlap.
// Each Butterworth section is a biquad with b = (1, 2, 1), a = (-c, -c'):
//   out = y + s0;  s0 = out c + (s1 + 2y);  s1 = y + out c'
// is exactly
//   out = y 1 + s0;  s0 = (y 2 + s1) - out (-c);  s1 = y 1 - out (-c'),
// so all lanes run the biquad core
//   y = x b0 + s0;  s0 = (x b1 + s1) - y a1;  s1 = x b2 - y a2
// with its grouping and no fused multiply-add: bit for bit the scalar steps.
// In 32 bits the up-sampler's second section, the saturation and the bands
// return Single values; one conversion pair per vector rounds them.

template <class TTraits, int C, int N, bool Single, bool HasGain>
struct TFusedKernel {
  using D = typename TTraits::D;
  using M = typename TTraits::M;
  static constexpr int W = TTraits::W;
  // Six iterations cover the hand-over (a store, its reload, a biquad step,
  // the rounding) on the processors measured; fewer leave the lanes waiting.
  static constexpr int kSkew = 6;
  static constexpr int F = N + 5;
  static constexpr int kSat = 2, kBand = 3, kDown = 3 + N;
  static constexpr int L = C * F;
  static constexpr int V = (L + W - 1) / W;
  static constexpr int kLanes = V * W;
  static constexpr int kRow = kLanes + W;  // outputs stored C lanes up
  static constexpr int kRing = 16;         // a power of two above kSkew
  static constexpr int kDepth = kSkew * (F - 1);
  static_assert(2 * kDepth + W <= kPathScratchMargin);

  // Does vector v hold a lane of [lo, hi)? Does it hold only such lanes?
  static constexpr bool Touches(int v, int lo, int hi) { return lo < W * v + W && hi > W * v; }
  static constexpr bool Inside(int v, int lo, int hi) { return lo <= W * v && W * v + W <= hi; }
  // Only the sections, the saturation (replaced) and unused lanes: x b0 and
  // x b2 may be taken as x there.
  static constexpr bool Sections(int v) {
    for (int l = W * v; l < W * v + W; ++l)
      if (l < L && l >= C * kBand && l < C * kDown) return false;
    return true;
  }

  static D Load(const double* p) {
    D d = {};
    __builtin_memcpy(&d, p, sizeof d);
    return d;
  }
  static void Store(double* p, D d) { __builtin_memcpy(p, &d, sizeof d); }
  static M Lanes(int v) {
    M m = {};
    for (int k = 0; k < W; ++k) m[k] = W * v + k;
    return m;
  }
  static D Splat(double x) {
    D d = {};
    for (int k = 0; k < W; ++k) d[k] = x;
    return d;
  }
  static M Range(int v, int lo, int hi) { return (Lanes(v) >= lo) & (Lanes(v) < hi); }

  // Scratch (PathScratchSize): C (2 Count + kDepth + W) doubles of entries
  // and C (2 Count + kDepth) of exits.
  static void Run(const TPathRun& run) {
    const TPathSettings& p = *run.Settings;
    const int count = run.Count;
    const int subSamples = 2 * count;
    const int total = subSamples + kDepth;
    const double guard = Single ? kResamplerGuard<float> : kResamplerGuard<double>;
    // The up-sampler's input (x + lowpass guard) G per sub-sample, the
    // channels interleaved: 2v + guard, then -guard; zeros past the run.
    double* pre = run.Scratch;
    double* exit = pre + C * (total + W);
    // Lane k of a shuffle's selector: Index(k).
    auto selector = [](auto index) {
      M m = {};
#pragma GCC unroll 8
      for (int k = 0; k < W; ++k) m[k] = index(k);
      return m;
    };
    {
      // W samples of each channel at a time: their C W even entries and as
      // many odd ones, interleaved, make 2 C vectors. Lane k of Odd is
      // channel k % C's.
      D odd = {}, gain[C];
      const double* values[C];
      for (int c = 0; c < C; ++c) {
        gain[c] = Splat(run.Channel[c].Up->Gain);
        values[c] = run.Channel[c].Values;
      }
      for (int k = 0; k < W; ++k) odd[k] = (-guard + kLowpassGuard) * run.Channel[k % C].Up->Gain;
      int i = 0;
      for (; i + W <= count; i += W) {
        D even[C];
#pragma GCC unroll 2
        for (int c = 0; c < C; ++c)
          even[c] = ((Splat(2.0) * Load(values[c] + i) + Splat(guard)) + Splat(kLowpassGuard)) * gain[c];
        // The even entries in their order: sample by sample, the channels side by side.
        D evens[C];
        if constexpr (C == 1) {
          evens[0] = even[0];
        } else {
#pragma GCC unroll 2
          for (int q = 0; q < C; ++q)
            evens[q] = __builtin_shuffle(even[0], even[1], selector([q](int k) {
                                           const int e = q * W + k;
                                           return (e % C) * W + e / C;
                                         }));
        }
        // Entry t of the vectors: sample t / 2C, its even entries, then its odd ones.
#pragma GCC unroll 4
        for (int r = 0; r < 2 * C; ++r) {
          const int q = C * (r * W / (2 * C)) / W;
          const D entries = __builtin_shuffle(evens[q], odd, selector([r, q](int k) {
                                                const int t = r * W + k, slot = t % (2 * C);
                                                return slot < C ? C * (t / (2 * C)) + slot - q * W : W + slot - C;
                                              }));
          Store(pre + 2 * C * i + r * W, entries);
        }
      }
      for (int c = 0; c < C; ++c) {
        const double* v = run.Channel[c].Values;
        const double gain = run.Channel[c].Up->Gain;
        for (int k = i; k < count; ++k) {
          pre[(2 * k) * C + c] = ((2.0 * v[k] + guard) + kLowpassGuard) * gain;
          pre[(2 * k + 1) * C + c] = (-guard + kLowpassGuard) * gain;
        }
      }
    }
    for (int k = C * subSamples; k < C * (total + W); ++k) pre[k] = 0.0;

    alignas(64) double b0[kLanes] = {}, b1[kLanes] = {}, b2[kLanes] = {}, a1[kLanes] = {}, a2[kLanes] = {};
    alignas(64) double s0[kLanes] = {}, s1[kLanes] = {}, gain[kLanes] = {}, downGain[kLanes] = {};
    alignas(64) long long gainMask[kLanes] = {};
    auto section = [&](int lane, double c0, double c1, double state0, double state1) {
      b0[lane] = 1.0;
      b1[lane] = 2.0;
      b2[lane] = 1.0;
      a1[lane] = -c0;
      a2[lane] = -c1;
      s0[lane] = state0;
      s1[lane] = state1;
    };
    for (int c = 0; c < C; ++c) {
      const TPathChannelRun& ch = run.Channel[c];
      const TLowpass4& up = *ch.Up;
      const TLowpass4& down = *ch.Down;
      section(c, up.c2, up.c3, up.s2, up.s3);
      section(C + c, up.c0, up.c1, up.s0, up.s1);
      section(C * kDown + c, down.c2, down.c3, down.s2, down.s3);
      section(C * (kDown + 1) + c, down.c0, down.c1, down.s0, down.s1);
      downGain[C * kDown + c] = down.Gain;
      for (int k = 0; k < N; ++k) {
        const int lane = C * (kBand + k) + c;
        if (k < ch.BandCount) {
          const TCascadeBand& band = ch.Bands[k];
          b0[lane] = band.b0;
          b1[lane] = band.b1;
          b2[lane] = band.b2;
          a1[lane] = band.a1;
          a2[lane] = band.a2;
          s0[lane] = band.s0;
          s1[lane] = band.s1;
          if (HasGain && band.PlainGain) {
            gain[lane] = band.GainFactor;
            gainMask[lane] = -1;
          }
        } else {  // a band the other channel has: this one passes its input on
          gain[lane] = 1.0;
          gainMask[lane] = -1;
        }
      }
    }

    D B0[V], B1[V], B2[V], A1[V], A2[V], S0[V], S1[V], G[V], DG[V];
    M GM[V];
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v) {
      B0[v] = Load(b0 + W * v);
      B1[v] = Load(b1 + W * v);
      B2[v] = Load(b2 + W * v);
      A1[v] = Load(a1 + W * v);
      A2[v] = Load(a2 + W * v);
      S0[v] = Load(s0 + W * v);
      S1[v] = Load(s1 + W * v);
      G[v] = Load(gain + W * v);
      DG[v] = Load(downGain + W * v);
      __builtin_memcpy(&GM[v], gainMask + W * v, sizeof(M));
    }
    const D satC1 = Splat(p.c1), satC2 = Splat(p.c2), satC3 = Splat(p.c3);
    const D lowpassGuard = Splat(kLowpassGuard);
    // The down-sampler's first section filters sub-sample j - kSkew kDown,
    // of the parity of j: even ones take +guard, odd ones -guard.
    static_assert(kSkew % 2 == 0);
    D downGuard = Splat(guard);

    // Only the rows read before they are written need clearing.
    alignas(64) double ring[kRing][kRow];
    for (int r = kRing - kSkew; r < kRing; ++r)
      for (double& x : ring[r]) x = 0.0;

    auto iteration = [&](int j) __attribute__((always_inline)) {
      const double* from = ring[(j - kSkew) & (kRing - 1)];
      D x[V];
#pragma GCC unroll 8
      for (int v = 0; v < V; ++v) x[v] = Load(from + W * v);
      x[0] = Range(0, 0, C) ? Load(pre + C * j) : x[0];
#pragma GCC unroll 8
      for (int v = 0; v < V; ++v)
        if (Touches(v, C * kDown, C * kDown + C))
          x[v] = Range(v, C * kDown, C * kDown + C) ? ((x[v] + downGuard) + lowpassGuard) * DG[v] : x[v];
      D y[V];
#pragma GCC unroll 8
      for (int v = 0; v < V; ++v) {
        const D xb0 = Sections(v) ? x[v] : x[v] * B0[v];
        const D xb2 = Sections(v) ? x[v] : x[v] * B2[v];
        y[v] = xb0 + S0[v];
        const D n0 = (x[v] * B1[v] + S1[v]) - y[v] * A1[v];
        const D n1 = xb2 - y[v] * A2[v];
        if (HasGain && Touches(v, C * kBand, C * kDown)) {
          y[v] = GM[v] ? (x[v] * G[v]) * G[v] : y[v];
          S0[v] = GM[v] ? S0[v] : n0;
          S1[v] = GM[v] ? S1[v] : n1;
        } else {
          S0[v] = n0;
          S1[v] = n1;
        }
      }
#pragma GCC unroll 8
      for (int v = 0; v < V; ++v) {
        if (Touches(v, C * kSat, C * kSat + C))
          y[v] = Range(v, C * kSat, C * kSat + C) ? ((satC3 * x[v] + satC2) * x[v] + satC1) * x[v] : y[v];
        if (Single) {
          if (Inside(v, C, C * kDown))
            y[v] = TTraits::Round(y[v]);
          else if (Touches(v, C, C * kDown))
            y[v] = Range(v, C, C * kDown) ? TTraits::Round(y[v]) : y[v];
        }
      }
      double* to = ring[j & (kRing - 1)];
#pragma GCC unroll 8
      for (int v = 0; v < V; ++v) Store(to + C + W * v, y[v]);
      for (int c = 0; c < C; ++c) exit[c * total + j] = to[C + C * (kDown + 1) + c];
      downGuard = -downGuard;
    };

    // Filter f has no sub-sample before iteration kSkew f and none from
    // iteration 2 Count + kSkew f on. Its lanes run anyway (on values that
    // stay finite); their states are set to the start before the first
    // sub-sample and taken after the last.
    alignas(64) double lanes[kLanes];
    int j = 0, starting = 1, ending = 0;
    for (;;) {
      const int start = starting < F ? kSkew * starting : total;
      const int end = ending < F ? subSamples + kSkew * ending : total;
      const int stop = start < end ? start : end;
      for (; j < stop; ++j) iteration(j);
      if (starting < F && j == start) {
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v) {
          const M m = Range(v, C * starting, C * starting + C);
          S0[v] = m ? Load(s0 + W * v) : S0[v];
          S1[v] = m ? Load(s1 + W * v) : S1[v];
        }
        ++starting;
      }
      if (ending < F && j == end) {
        for (int v = 0; v < V; ++v) Store(lanes + W * v, S0[v]);
        for (int c = 0; c < C; ++c) s0[C * ending + c] = lanes[C * ending + c];
        for (int v = 0; v < V; ++v) Store(lanes + W * v, S1[v]);
        for (int c = 0; c < C; ++c) s1[C * ending + c] = lanes[C * ending + c];
        ++ending;
      }
      if (ending == F) break;
    }

    for (int c = 0; c < C; ++c) {
      const TPathChannelRun& ch = run.Channel[c];
      TLowpass4& up = *ch.Up;
      TLowpass4& down = *ch.Down;
      up.s2 = s0[c], up.s3 = s1[c], up.s0 = s0[C + c], up.s1 = s1[C + c];
      down.s2 = s0[C * kDown + c], down.s3 = s1[C * kDown + c];
      down.s0 = s0[C * (kDown + 1) + c], down.s1 = s1[C * (kDown + 1) + c];
      for (int k = 0; k < ch.BandCount && k < N; ++k) {
        ch.Bands[k].s0 = s0[C * (kBand + k) + c];
        ch.Bands[k].s1 = s1[C * (kBand + k) + c];
      }
      // The even sub-samples are kept.
      const double* out = exit + c * total + kDepth;
      const M evenLanes = selector([](int k) { return 2 * k; });
      double* kept = ch.Kept;
      int i = 0;
      for (; i + W <= count; i += W) {
        const D even = __builtin_shuffle(Load(out + 2 * i), Load(out + 2 * i + W), evenLanes);
        Store(kept + i, Single ? TTraits::Round(even) : even);
      }
      for (; i < count; ++i) kept[i] = Single ? RoundToSingle(out[2 * i]) : out[2 * i];
    }
  }
};

// The kernel for the run's channels and band count (the larger of the
// channels' counts; the other channel passes the rest on).
template <class TTraits, int C, bool Single, bool HasGain>
void RunFusedBands(const TPathRun& run, int n) {
  switch (n) {
    case 0: TFusedKernel<TTraits, C, 0, Single, HasGain>::Run(run); break;
    case 1: TFusedKernel<TTraits, C, 1, Single, HasGain>::Run(run); break;
    case 2: TFusedKernel<TTraits, C, 2, Single, HasGain>::Run(run); break;
    case 3: TFusedKernel<TTraits, C, 3, Single, HasGain>::Run(run); break;
    case 4: TFusedKernel<TTraits, C, 4, Single, HasGain>::Run(run); break;
    default: TFusedKernel<TTraits, C, 5, Single, HasGain>::Run(run); break;
  }
}

template <class TTraits, int C>
void RunFusedChannels(const TPathRun& run) {
  int n = 0;
  for (int c = 0; c < C; ++c) n = run.Channel[c].BandCount > n ? run.Channel[c].BandCount : n;
  // Lanes that pass on (a band only the other channel has) and plain-gain
  // designs need the gain blend.
  bool gain = false;
  for (int c = 0; c < C; ++c) {
    gain = gain || run.Channel[c].BandCount != n;
    for (int k = 0; k < run.Channel[c].BandCount; ++k) gain = gain || run.Channel[c].Bands[k].PlainGain;
  }
  if (run.Single && gain)
    RunFusedBands<TTraits, C, true, true>(run, n);
  else if (run.Single)
    RunFusedBands<TTraits, C, true, false>(run, n);
  else if (gain)
    RunFusedBands<TTraits, C, false, true>(run, n);
  else
    RunFusedBands<TTraits, C, false, false>(run, n);
}

template <class TTraits>
void RunFused(const TPathRun& run) {
  if (run.Count <= 0) return;
  if (run.Channels == 2)
    RunFusedChannels<TTraits, 2>(run);
  else
    RunFusedChannels<TTraits, 1>(run);
}
