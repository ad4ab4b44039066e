// Stages 2 to 4 and the down-sampling in one loop, with every step of the
// path in a lane of three AVX2 vectors:
//   lane 0, 1: the up-sampler's sections; lane 2: the saturation; lane 3..7:
//   the bands (lanes past the enabled ones pass their input on); lane 8, 9:
//   the down-sampler's sections.
// In 32 bits lanes 1..7 return Single values, so two conversions round them all.
// Each Butterworth section is a biquad with b = (1, 2, 1), a = (-c, -c'):
//   out = y + s0;  s0 = out c + (s1 + 2y);  s1 = y + out c'
// is exactly
//   out = y 1 + s0;  s0 = (y 2 + s1) - out (-c);  s1 = y 1 - out (-c'),
// so all lanes run the biquad core
//   y = x b0 + s0;  s0 = (x b1 + s1) - y a1;  s1 = x b2 - y a2
// with its grouping and no fused multiply-add: bit for bit the scalar steps.
// Lane k filters sub-sample j - kSkew k in iteration j; the hand-over between
// lanes (with the saturation, the roundings and the down-sampler's input)
// then lies kSkew iterations off the lanes' own chains, which overlap.

#include <atomic>

#include "equalizer/QuennetEqualizerPath.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define KIV_EQ_HAVE_AVX2 1
#endif

namespace kiv {

namespace {
std::atomic<bool> GAvx2Allowed{true};
}  // namespace

void AllowPathFusedAvx2(bool allowed) { GAvx2Allowed.store(allowed, std::memory_order_relaxed); }

#if defined(KIV_EQ_HAVE_AVX2)
namespace {

constexpr int kSkew = 4;
constexpr int kLanes = 10;
constexpr int kDepth = kSkew * (kLanes - 1);  // iterations from a sub-sample's entry to its exit
constexpr int kRing = 16;                     // power of two above kSkew
constexpr int kRow = 16;                      // lanes 0..11 one place up, then padding
static_assert(kRing > kSkew && (kRing & (kRing - 1)) == 0);

struct TLanes {
  __m256d B0[3], B1[3], B2[3], A1[3], A2[3];
  __m256d S0[3], S1[3];
  // Band lanes with a plain gain (y = x A A, state held): the passing lanes
  // with A = 1 and, in 64 bits, the plain-gain designs.
  __m256d GainMask[2], Gain[2];
};

// Vector K of a 12-lane array.
__attribute__((target("avx2"))) __m256d LoadLanes(const double (&lanes)[12], int k) {
  return _mm256_loadu_pd(lanes + 4 * k);
}

// A blend, not a store and reload through memory: the reload of a vector
// that a scalar store has just changed waits for the store to complete.
__attribute__((target("avx2"), always_inline)) inline void SetLane(__m256d (&v)[3], int lane, double value) {
  const __m256d mask =
      _mm256_castsi256_pd(_mm256_cmpeq_epi64(_mm256_set1_epi64x(lane & 3), _mm256_set_epi64x(3, 2, 1, 0)));
  const __m256d broadcast = _mm256_set1_pd(value);
  switch (lane >> 2) {
    case 0: v[0] = _mm256_blendv_pd(v[0], broadcast, mask); break;
    case 1: v[1] = _mm256_blendv_pd(v[1], broadcast, mask); break;
    default: v[2] = _mm256_blendv_pd(v[2], broadcast, mask); break;
  }
}

__attribute__((target("avx2"), always_inline)) inline double GetLane(const __m256d (&v)[3], int lane) {
  alignas(32) double lanes[12];
  for (int k = 0; k < 3; ++k) _mm256_store_pd(lanes + 4 * k, v[k]);
  return lanes[lane];
}

// Edge: iterations where lane 0 may be past the run or lane 9 before it.
template <bool Single, bool HasGain, bool Edge>
__attribute__((target("avx2"), always_inline)) inline void Iteration(TLanes& l, double (&ring)[kRing][kRow], int j,
                                                                     int subSamples, double pre, __m256d satC1,
                                                                     __m256d satC2, __m256d satC3, __m256d downGuard,
                                                                     __m256d downGain, __m256d lowpassGuard,
                                                                     double* exit) {
  // Lane k takes lane k - 1's output of kSkew iterations back: the outputs
  // are stored one lane up, so aligned loads give the inputs.
  const double* from = ring[(j - kSkew) & (kRing - 1)];
  __m256d x[3];
  x[0] = _mm256_blend_pd(_mm256_load_pd(from), _mm256_set1_pd(pre), 0x1);
  x[1] = _mm256_load_pd(from + 4);
  x[2] = _mm256_load_pd(from + 8);  // lanes 10, 11 unused: they run on lane 9's output and stay bounded
  // Lane 8: the down-sampler's input ((x +- guard) + lowpass guard) G.
  const __m256d down = _mm256_mul_pd(_mm256_add_pd(_mm256_add_pd(x[2], downGuard), lowpassGuard), downGain);
  x[2] = _mm256_blend_pd(x[2], down, 0x1);

  __m256d y[3];
#pragma GCC unroll 3
  for (int v = 0; v < 3; ++v) {
    // The down-sampler's vector holds only sections: x b0 and x b2 are x.
    const __m256d xb0 = v == 2 ? x[v] : _mm256_mul_pd(x[v], l.B0[v]);
    const __m256d xb2 = v == 2 ? x[v] : _mm256_mul_pd(x[v], l.B2[v]);
    y[v] = _mm256_add_pd(xb0, l.S0[v]);
    __m256d s0 = _mm256_sub_pd(_mm256_add_pd(_mm256_mul_pd(x[v], l.B1[v]), l.S1[v]), _mm256_mul_pd(y[v], l.A1[v]));
    __m256d s1 = _mm256_sub_pd(xb2, _mm256_mul_pd(y[v], l.A2[v]));
    if (HasGain && v < 2) {
      const __m256d keep = l.GainMask[v];
      y[v] = _mm256_blendv_pd(y[v], _mm256_mul_pd(_mm256_mul_pd(x[v], l.Gain[v]), l.Gain[v]), keep);
      l.S0[v] = _mm256_blendv_pd(s0, l.S0[v], keep);
      l.S1[v] = _mm256_blendv_pd(s1, l.S1[v], keep);
    } else {
      l.S0[v] = s0;
      l.S1[v] = s1;
    }
  }
  // Lane 2: the saturation ((c3 u + c2) u + c1) u of the up-sampled value.
  const __m256d saturated = _mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(satC3, x[0]), satC2), x[0]), satC1), x[0]);
  y[0] = _mm256_blend_pd(y[0], saturated, 0x4);
  if constexpr (Single) {
    y[0] = _mm256_blend_pd(y[0], _mm256_cvtps_pd(_mm256_cvtpd_ps(y[0])), 0xE);
    y[1] = _mm256_cvtps_pd(_mm256_cvtpd_ps(y[1]));
  }
  double* to = ring[j & (kRing - 1)];
  _mm256_storeu_pd(to + 1, y[0]);
  _mm256_storeu_pd(to + 5, y[1]);
  _mm256_storeu_pd(to + 9, y[2]);
  const int leaving = j - kDepth;
  if (!Edge || (leaving >= 0 && leaving < subSamples)) _mm_storeh_pd(exit + leaving, _mm256_castpd256_pd128(y[2]));
}

template <bool Single>
__attribute__((target("avx2"), always_inline)) inline __m256d RoundLanes(__m256d x) {
  if constexpr (Single) return _mm256_cvtps_pd(_mm256_cvtpd_ps(x));
  return x;
}

template <bool Single, bool HasGain>
__attribute__((target("avx2"))) void RunFused(const double* v, int count, double guard, TLowpass4& up,
                                              TLowpass4& downFilter, TCascadeBand* bands, int n,
                                              const TPathSettings& p, double* scratch, double* kept) {
  const int subSamples = 2 * count;
  // The up-sampler's input (x + lowpass guard) G per sub-sample: 2v + guard, then -guard.
  double* pre = scratch;
  double* exit = scratch + subSamples;
  for (int i = 0; i < count; ++i) {
    pre[2 * i] = ((2.0 * v[i] + guard) + kLowpassGuard) * up.Gain;
    pre[2 * i + 1] = (-guard + kLowpassGuard) * up.Gain;
  }

  double b0[12] = {}, b1[12] = {}, b2[12] = {}, a1[12] = {}, a2[12] = {}, s0[12] = {}, s1[12] = {};
  double gain[12] = {}, gainMask[12] = {};
  auto section = [&](int lane, double c, double cc, double state0, double state1) {
    b0[lane] = 1.0;
    b1[lane] = 2.0;
    b2[lane] = 1.0;
    a1[lane] = -c;
    a2[lane] = -cc;
    s0[lane] = state0;
    s1[lane] = state1;
  };
  section(0, up.c2, up.c3, up.s2, up.s3);
  section(1, up.c0, up.c1, up.s0, up.s1);
  section(8, downFilter.c2, downFilter.c3, downFilter.s2, downFilter.s3);
  section(9, downFilter.c0, downFilter.c1, downFilter.s0, downFilter.s1);
  for (int k = 0; k < kPathMaxBands; ++k) {
    const int lane = 3 + k;
    if (k < n) {
      const TCascadeBand& band = bands[k];
      b0[lane] = band.b0;
      b1[lane] = band.b1;
      b2[lane] = band.b2;
      a1[lane] = band.a1;
      a2[lane] = band.a2;
      s0[lane] = band.s0;
      s1[lane] = band.s1;
      if (HasGain && band.PlainGain) {
        gain[lane] = band.GainFactor;
        gainMask[lane] = -1.0;
      }
    } else {
      gain[lane] = 1.0;
      gainMask[lane] = -1.0;
    }
  }

  TLanes l;
  for (int k = 0; k < 3; ++k) {
    l.B0[k] = LoadLanes(b0, k);
    l.B1[k] = LoadLanes(b1, k);
    l.B2[k] = LoadLanes(b2, k);
    l.A1[k] = LoadLanes(a1, k);
    l.A2[k] = LoadLanes(a2, k);
    l.S0[k] = LoadLanes(s0, k);
    l.S1[k] = LoadLanes(s1, k);
  }
  for (int k = 0; k < 2; ++k) {
    l.Gain[k] = LoadLanes(gain, k);
    l.GainMask[k] = LoadLanes(gainMask, k);
  }

  const __m256d satC1 = _mm256_set1_pd(p.c1), satC2 = _mm256_set1_pd(p.c2), satC3 = _mm256_set1_pd(p.c3);
  const __m256d lowpassGuard = _mm256_set1_pd(kLowpassGuard), downGain = _mm256_set1_pd(downFilter.Gain);
  // Lane 8 filters sub-sample j - 8 kSkew: even ones take +guard, odd ones -guard.
  const __m256d flip = _mm256_set1_pd(-0.0);
  __m256d downGuard = _mm256_set1_pd(((8 * kSkew) & 1) ? -guard : guard);
  // Only the rows read before they are written need clearing (the lanes
  // before their first sub-sample run on them).
  alignas(32) double ring[kRing][kRow];
  for (int r = kRing - kSkew; r < kRing; ++r)
    for (double& x : ring[r]) x = 0.0;

  // Lane k has no sub-sample before iteration kSkew k and none from
  // iteration Count + kSkew k on. It runs anyway (on values that stay finite);
  // its state is set back to the start before its first sub-sample and taken
  // after its last.
  const int total = subSamples + kDepth;
  auto at = [&](int j) { return j < subSamples ? pre[j] : 0.0; };
  int j = 0, starting = 1, ending = 0;
  for (;;) {
    const int start = starting < kLanes ? kSkew * starting : total;
    const int end = ending < kLanes ? subSamples + kSkew * ending : total;
    const int stop = std::min(start, end);
    if (j >= kDepth && stop <= subSamples) {
      for (; j < stop; ++j, downGuard = _mm256_xor_pd(downGuard, flip))
        Iteration<Single, HasGain, false>(l, ring, j, subSamples, pre[j], satC1, satC2, satC3, downGuard, downGain, lowpassGuard, exit);
    }
    for (; j < stop; ++j, downGuard = _mm256_xor_pd(downGuard, flip))
      Iteration<Single, HasGain, true>(l, ring, j, subSamples, at(j), satC1, satC2, satC3, downGuard, downGain, lowpassGuard, exit);
    if (starting < kLanes && j == start) {
      SetLane(l.S0, starting, s0[starting]);
      SetLane(l.S1, starting, s1[starting]);
      ++starting;
    }
    if (ending < kLanes && j == end) {
      s0[ending] = GetLane(l.S0, ending);
      s1[ending] = GetLane(l.S1, ending);
      ++ending;
    }
    if (ending == kLanes) break;
  }

  up.s2 = s0[0], up.s3 = s1[0], up.s0 = s0[1], up.s1 = s1[1];
  downFilter.s2 = s0[8], downFilter.s3 = s1[8], downFilter.s0 = s0[9], downFilter.s1 = s1[9];
  for (int k = 0; k < n; ++k) {
    bands[k].s0 = s0[3 + k];
    bands[k].s1 = s1[3 + k];
  }
  // The even sub-samples are kept.
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m256d evens = _mm256_unpacklo_pd(_mm256_loadu_pd(exit + 2 * i), _mm256_loadu_pd(exit + 2 * i + 4));
    _mm256_storeu_pd(kept + i, RoundLanes<Single>(_mm256_permute4x64_pd(evens, _MM_SHUFFLE(3, 1, 2, 0))));
  }
  for (; i < count; ++i) kept[i] = Single ? RoundToSingle(exit[2 * i]) : exit[2 * i];
}

// Stage 1 in four lanes: the noise generator's four streams in the lanes of
// one vector, the handler's roundings as explicit conversions.
template <class T>
__attribute__((target("avx2"))) void RunInput(const TPathSettings& p, const T* input, int count,
                                              std::uint32_t& seed, double* v) {
  constexpr bool kSingle = std::is_same_v<T, float>;
  std::uint32_t random = seed;
  int i = 0;
  if (count >= 4) {
    alignas(16) std::uint32_t first[4];
    for (std::uint32_t& s : first) s = FastRandomStep(random);
    __m128i streams = _mm_load_si128(reinterpret_cast<const __m128i*>(first));
    const __m128i multiplier = _mm_set1_epi32(static_cast<int>(kFastRandomMultiplier4));
    const __m128i increment = _mm_set1_epi32(static_cast<int>(kFastRandomIncrement4));
    const __m128i bias = _mm_set1_epi32(INT32_MIN);
    const __m256d half = _mm256_set1_pd(2147483648.0), scale = _mm256_set1_pd(1.0 / 2147483648.0);
    const __m256d one = _mm256_set1_pd(1.0), amplitude = _mm256_set1_pd(p.NoiseAmplitude);
    const __m256d gain = _mm256_set1_pd(p.InputGain);
    const __m256d lo = _mm256_set1_pd(-kPathInputLimit), hi = _mm256_set1_pd(kPathInputLimit);
    for (; i + 4 <= count; i += 4) {
      // Unsigned seed to double: flip the sign bit, convert as signed, add 2^31 (all exact).
      const __m256d unsignedSeed = _mm256_add_pd(_mm256_cvtepi32_pd(_mm_xor_si128(streams, bias)), half);
      const __m256d noise = RoundLanes<kSingle>(_mm256_mul_pd(_mm256_sub_pd(_mm256_mul_pd(unsignedSeed, scale), one), amplitude));
      __m256d x;
      if constexpr (kSingle)
        x = _mm256_cvtps_pd(_mm_loadu_ps(input + i));
      else
        x = _mm256_loadu_pd(input + i);
      const __m256d clamped = _mm256_max_pd(_mm256_min_pd(x, hi), lo);
      const __m256d gained = RoundLanes<kSingle>(_mm256_add_pd(_mm256_mul_pd(clamped, gain), noise));
      // NaN is replaced by the noise alone.
      _mm256_storeu_pd(v + i, _mm256_blendv_pd(gained, noise, _mm256_cmp_pd(x, x, _CMP_UNORD_Q)));
      random = static_cast<std::uint32_t>(_mm_extract_epi32(streams, 3));
      streams = _mm_add_epi32(_mm_mullo_epi32(streams, multiplier), increment);
    }
  }
  seed = random;
  PathInput(p, input + i, count - i, seed, v + i);
}

template <class T>
__attribute__((target("avx2"))) void SampleOrder(const TPathSettings& p, const double* v, int count, TLowpass4& up,
                                                 TCascadeBand* bands, int n, TLowpass4& down, double* kept) {
  PathSampleOrder<T>(p, v, count, up, bands, n, down, kept);
}

bool DetectAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

}  // namespace

bool PathFusedAvx2Available() {
  static const bool available = DetectAvx2();
  return available && GAvx2Allowed.load(std::memory_order_relaxed);
}

void PathInputAvx2(const TPathSettings& p, const float* input, int count, std::uint32_t& seed, double* v) {
  RunInput(p, input, count, seed, v);
}

void PathInputAvx2(const TPathSettings& p, const double* input, int count, std::uint32_t& seed, double* v) {
  RunInput(p, input, count, seed, v);
}

void PathSampleOrderAvx2(const TPathSettings& p, const double* v, int count, bool single, TLowpass4& up,
                         TCascadeBand* bands, int n, TLowpass4& down, double* kept) {
  if (single)
    SampleOrder<float>(p, v, count, up, bands, n, down, kept);
  else
    SampleOrder<double>(p, v, count, up, bands, n, down, kept);
}

void PathFusedAvx2(const double* v, int count, bool single, TLowpass4& up, TLowpass4& down, TCascadeBand* bands,
                   int n, const TPathSettings& p, double* scratch, double* kept) {
  if (count <= 0) return;
  // Passing lanes and plain-gain designs need the gain blend; five filtering bands do not.
  bool gain = n < kPathMaxBands;
  for (int k = 0; k < n; ++k) gain = gain || bands[k].PlainGain;
  if (single && gain)
    RunFused<true, true>(v, count, kResamplerGuard<float>, up, down, bands, n, p, scratch, kept);
  else if (single)
    RunFused<true, false>(v, count, kResamplerGuard<float>, up, down, bands, n, p, scratch, kept);
  else if (gain)
    RunFused<false, true>(v, count, kResamplerGuard<double>, up, down, bands, n, p, scratch, kept);
  else
    RunFused<false, false>(v, count, kResamplerGuard<double>, up, down, bands, n, p, scratch, kept);
}

#else

bool PathFusedAvx2Available() { return false; }

void PathInputAvx2(const TPathSettings&, const float*, int, std::uint32_t&, double*) {}

void PathInputAvx2(const TPathSettings&, const double*, int, std::uint32_t&, double*) {}

void PathFusedAvx2(const double*, int, bool, TLowpass4&, TLowpass4&, TCascadeBand*, int, const TPathSettings&,
                   double*, double*) {}

void PathSampleOrderAvx2(const TPathSettings&, const double*, int, bool, TLowpass4&, TCascadeBand*, int, TLowpass4&,
                         double*) {}

#endif

}  // namespace kiv
