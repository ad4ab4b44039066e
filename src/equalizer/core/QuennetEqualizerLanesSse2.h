#pragma once
// The equalizer's 2-lane SSE2 vector types, the lane traits every x86-64
// processor runs: the operations of QuennetEqualizerLanesAvx2.h and
// ...Avx512.h (see there) but the integer ones (U, Unsigned, Last), plus
// what only two lanes have (Set, Low, High).
// SSE2 is the baseline, so this header needs no target region.

#if defined(__SSE2__)
#include <emmintrin.h>

#include <cstdint>

namespace kiv {

struct TSse2Lanes {
  static constexpr int W = 2;
  // A lane mask: every bit of a lane set or clear.
  struct M {
    __m128d v;
  };
  typedef double D __attribute__((vector_size(16)));
  // W floats in the low lanes.
  typedef float F __attribute__((vector_size(16)));

  static D Load(const double* p) { return _mm_loadu_pd(p); }
  static void Store(double* p, D d) { _mm_storeu_pd(p, d); }
  static D Splat(double x) { return _mm_set1_pd(x); }
  static D Set(double lane0, double lane1) { return _mm_unpacklo_pd(_mm_set_sd(lane0), _mm_set_sd(lane1)); }
  static double Low(D d) { return _mm_cvtsd_f64(d); }
  static double High(D d) { return _mm_cvtsd_f64(_mm_unpackhi_pd(d, d)); }

  // The lanes First + k in [Lo, Hi).
  static M Range(int first, int lo, int hi) {
    auto in = [&](int k) { return lo <= first + k && first + k < hi ? -1LL : 0LL; };
    return {_mm_castsi128_pd(_mm_set_epi64x(in(1), in(0)))};
  }
  static M Mask(const bool* lanes) {
    return {_mm_castsi128_pd(_mm_set_epi64x(lanes[1] ? -1LL : 0LL, lanes[0] ? -1LL : 0LL))};
  }
  // M ? A : B per lane.
  static D Select(M m, D a, D b) { return _mm_or_pd(_mm_and_pd(m.v, a), _mm_andnot_pd(m.v, b)); }
  static M Less(D a, D b) { return {_mm_cmplt_pd(a, b)}; }
  static M Unordered(D a, D b) { return {_mm_cmpunord_pd(a, b)}; }

  static D Abs(D x) { return _mm_and_pd(x, _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFLL))); }
  // A > B ? A : B per lane (B where either is NaN).
  static D Max(D a, D b) { return _mm_max_pd(a, b); }
  // The lanes above Level as bits, lane 0 the lowest.
  static std::uint32_t Above(D x, float level) {
    return static_cast<std::uint32_t>(_mm_movemask_pd(_mm_cmpgt_pd(x, _mm_set1_pd(level))));
  }

  static F Single(D x) { return _mm_cvtpd_ps(x); }
  static D Double(F x) { return _mm_cvtps_pd(x); }
  // Each lane to the nearest Single and back.
  static D Round(D x) { return Double(Single(x)); }

  // Groups of G lanes of A and B in turn, from the low and the high halves.
  template <int G>
  static D ZipLow(D a, D b) {
    if constexpr (G == 1) return _mm_unpacklo_pd(a, b);
    return a;
  }
  template <int G>
  static D ZipHigh(D a, D b) {
    if constexpr (G == 1) return _mm_unpackhi_pd(a, b);
    return b;
  }
  // The even lanes of A, then those of B.
  static D Evens(D a, D b) { return _mm_unpacklo_pd(a, b); }
};

// Four Single lanes, for what runs on Singles (the 32-bit output).
struct TSse2Singles {
  static constexpr int W = 4;
  typedef float D __attribute__((vector_size(16)));
  static D Load(const float* p) { return _mm_loadu_ps(p); }
  static void Store(float* p, D d) { _mm_storeu_ps(p, d); }
  static D Splat(float x) { return _mm_set1_ps(x); }
  // Two vectors of doubles, each lane to the nearest Single.
  static D Single(TSse2Lanes::D lo, TSse2Lanes::D hi) { return _mm_movelh_ps(_mm_cvtpd_ps(lo), _mm_cvtpd_ps(hi)); }
  static D Abs(D x) { return _mm_and_ps(x, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF))); }
  static D Max(D a, D b) { return _mm_max_ps(a, b); }
  static std::uint32_t Above(D x, float level) {
    return static_cast<std::uint32_t>(_mm_movemask_ps(_mm_cmpgt_ps(x, _mm_set1_ps(level))));
  }
};

}  // namespace kiv
#endif
