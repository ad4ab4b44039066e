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

  static D Load(const double* P) { return _mm_loadu_pd(P); }
  static void Store(double* P, D AD) { _mm_storeu_pd(P, AD); }
  static D Splat(double X) { return _mm_set1_pd(X); }
  static D Set(double Lane0, double Lane1) { return _mm_unpacklo_pd(_mm_set_sd(Lane0), _mm_set_sd(Lane1)); }
  static double Low(D AD) { return _mm_cvtsd_f64(AD); }
  static double High(D AD) { return _mm_cvtsd_f64(_mm_unpackhi_pd(AD, AD)); }

  // The lanes First + k in [Lo, Hi).
  static M Range(int First, int Lo, int Hi) {
    auto in = [&](int K) { return Lo <= First + K && First + K < Hi ? -1LL : 0LL; };
    return {_mm_castsi128_pd(_mm_set_epi64x(in(1), in(0)))};
  }
  static M Mask(const bool* Lanes) {
    return {_mm_castsi128_pd(_mm_set_epi64x(Lanes[1] ? -1LL : 0LL, Lanes[0] ? -1LL : 0LL))};
  }
  // M ? A : B per lane.
  static D Select(M AM, D A, D B) { return _mm_or_pd(_mm_and_pd(AM.v, A), _mm_andnot_pd(AM.v, B)); }
  static M Less(D A, D B) { return {_mm_cmplt_pd(A, B)}; }
  static M Unordered(D A, D B) { return {_mm_cmpunord_pd(A, B)}; }

  static D Abs(D X) { return _mm_and_pd(X, _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFLL))); }
  // A > B ? A : B per lane (B where either is NaN).
  static D Max(D A, D B) { return _mm_max_pd(A, B); }
  // The lanes above Level as bits, lane 0 the lowest.
  static std::uint32_t Above(D X, float Level) {
    return static_cast<std::uint32_t>(_mm_movemask_pd(_mm_cmpgt_pd(X, _mm_set1_pd(Level))));
  }

  static F Single(D X) { return _mm_cvtpd_ps(X); }
  static D Double(F X) { return _mm_cvtps_pd(X); }
  // Each lane to the nearest Single and back.
  static D Round(D X) { return Double(Single(X)); }

  // Groups of G lanes of A and B in turn, from the low and the high halves.
  template <int G>
  static D ZipLow(D A, D B) {
    if constexpr (G == 1) return _mm_unpacklo_pd(A, B);
    return A;
  }
  template <int G>
  static D ZipHigh(D A, D B) {
    if constexpr (G == 1) return _mm_unpackhi_pd(A, B);
    return B;
  }
  // The even lanes of A, then those of B.
  static D Evens(D A, D B) { return _mm_unpacklo_pd(A, B); }
};

// Four Single lanes, for what runs on Singles (the 32-bit output).
struct TSse2Singles {
  static constexpr int W = 4;
  typedef float D __attribute__((vector_size(16)));
  static D Load(const float* P) { return _mm_loadu_ps(P); }
  static void Store(float* P, D AD) { _mm_storeu_ps(P, AD); }
  static D Splat(float X) { return _mm_set1_ps(X); }
  // Two vectors of doubles, each lane to the nearest Single.
  static D Single(TSse2Lanes::D Lo, TSse2Lanes::D Hi) { return _mm_movelh_ps(_mm_cvtpd_ps(Lo), _mm_cvtpd_ps(Hi)); }
  static D Abs(D X) { return _mm_and_ps(X, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF))); }
  static D Max(D A, D B) { return _mm_max_ps(A, B); }
  static std::uint32_t Above(D X, float Level) {
    return static_cast<std::uint32_t>(_mm_movemask_ps(_mm_cmpgt_ps(X, _mm_set1_ps(Level))));
  }
};

}  // namespace kiv
#endif
