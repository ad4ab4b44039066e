// The skewed band stage with the first four bands in the lanes of one AVX2
// vector (a fifth runs beside them as a scalar). Each lane runs its band's
// recurrence with the core's grouping and no fused multiply-add, so the
// result is bit for bit that of the scalar stage.
#include "equalizer/QuennetEqualizerPath.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define KIV_EQ_HAVE_AVX2 1
#endif

namespace kiv {

#if defined(KIV_EQ_HAVE_AVX2)
namespace {

// Band k filters sub-sample j - kSkew k in iteration j: kSkew iterations lie
// between a band's output and the next band's use of it, so the hand-over
// (with its rounding and lane shift) stays off the critical path.
constexpr int kSkew = 3;

// The band outputs of the last kSkew iterations; Ago[d] is d + 1 iterations back.
struct THistory {
  double Ago[kSkew][kPathMaxBands] = {};
};

// Iteration j with a runtime band count (the run's edges).
template <bool Single>
void ScalarIteration(double* data, int count, TCascadeBand* bands, int n, THistory& h, int j) {
  double out[kPathMaxBands] = {};
  for (int k = 0; k < n; ++k) {
    const int index = j - kSkew * k;
    if (index < 0 || index >= count) continue;
    out[k] = CascadeStep<Single>(bands[k], k == 0 ? data[index] : h.Ago[kSkew - 1][k - 1]);
  }
  const int last = j - kSkew * (n - 1);
  if (last >= 0 && last < count) data[last] = out[n - 1];
  for (int d = kSkew - 1; d > 0; --d)
    for (int k = 0; k < kPathMaxBands; ++k) h.Ago[d][k] = h.Ago[d - 1][k];
  for (int k = 0; k < kPathMaxBands; ++k) h.Ago[0][k] = out[k];
}

template <bool Single, bool HasGain>
__attribute__((target("avx2"))) void RunAvx2(double* data, int count, TCascadeBand* bands, int n) {
  THistory history;
  const int fill = kSkew * (n - 1);
  int j = 0;
  for (; j < fill && j < count + fill; ++j) ScalarIteration<Single>(data, count, bands, n, history, j);

  if (j < count) {
    // Lanes 0..3 hold bands 0..3; lanes without a band have zero
    // coefficients and state and pass zeros.
    alignas(32) double b0[4] = {}, b1[4] = {}, b2[4] = {}, a1[4] = {}, a2[4] = {}, s0[4] = {}, s1[4] = {},
                       gf[4] = {}, gm[4] = {};
    const int lanes = n < 4 ? n : 4;
    for (int k = 0; k < lanes; ++k) {
      b0[k] = bands[k].b0;
      b1[k] = bands[k].b1;
      b2[k] = bands[k].b2;
      a1[k] = bands[k].a1;
      a2[k] = bands[k].a2;
      s0[k] = bands[k].s0;
      s1[k] = bands[k].s1;
      gf[k] = bands[k].GainFactor;
      gm[k] = bands[k].PlainGain ? -1.0 : 0.0;  // sign bit set: blend the plain gain
    }
    const __m256d B0 = _mm256_load_pd(b0), B1 = _mm256_load_pd(b1), B2 = _mm256_load_pd(b2);
    const __m256d A1 = _mm256_load_pd(a1), A2 = _mm256_load_pd(a2), GF = _mm256_load_pd(gf);
    const __m256d GM = _mm256_load_pd(gm);
    __m256d S0 = _mm256_load_pd(s0), S1 = _mm256_load_pd(s1);
    // Ago[d]: lanes of d + 1 iterations back; the fifth band's outputs go nowhere.
    __m256d Ago[kSkew];
    for (int d = 0; d < kSkew; ++d) Ago[d] = _mm256_loadu_pd(history.Ago[d]);
    TCascadeBand fifth = n == 5 ? bands[4] : TCascadeBand{};
    alignas(32) double y[4];
    for (; j < count; ++j) {
      const __m256d X =
          _mm256_blend_pd(_mm256_permute4x64_pd(Ago[kSkew - 1], _MM_SHUFFLE(2, 1, 0, 0)), _mm256_set1_pd(data[j]), 0x1);
      __m256d Y = _mm256_add_pd(_mm256_mul_pd(X, B0), S0);
      __m256d S0n = _mm256_sub_pd(_mm256_add_pd(_mm256_mul_pd(X, B1), S1), _mm256_mul_pd(Y, A1));
      __m256d S1n = _mm256_sub_pd(_mm256_mul_pd(X, B2), _mm256_mul_pd(Y, A2));
      if constexpr (HasGain) {
        // The plain-gain design's own 64-bit step: x A A, state untouched.
        Y = _mm256_blendv_pd(Y, _mm256_mul_pd(_mm256_mul_pd(X, GF), GF), GM);
        S0n = _mm256_blendv_pd(S0n, S0, GM);
        S1n = _mm256_blendv_pd(S1n, S1, GM);
      }
      S0 = S0n;
      S1 = S1n;
      if constexpr (Single) Y = _mm256_cvtps_pd(_mm256_cvtpd_ps(Y));
      if (n == 5) {
        const __m128d high = _mm256_extractf128_pd(Ago[kSkew - 1], 1);
        const double x4 = _mm_cvtsd_f64(_mm_unpackhi_pd(high, high));
        // The recurrence in double (the 32-bit path never has the plain-gain
        // shortcut), then the rounding to Single with explicit conversions.
        const double y4 = CascadeStep<false>(fifth, x4);
        data[j - fill] = Single ? _mm_cvtsd_f64(_mm_cvtss_sd(_mm_setzero_pd(), _mm_cvtsd_ss(_mm_setzero_ps(), _mm_set_sd(y4)))) : y4;
      } else {
        _mm256_store_pd(y, Y);
        data[j - fill] = y[n - 1];
      }
      for (int d = kSkew - 1; d > 0; --d) Ago[d] = Ago[d - 1];
      Ago[0] = Y;
    }
    _mm256_store_pd(s0, S0);
    _mm256_store_pd(s1, S1);
    for (int d = 0; d < kSkew; ++d) _mm256_storeu_pd(history.Ago[d], Ago[d]);
    for (int k = 0; k < lanes; ++k) {
      bands[k].s0 = s0[k];
      bands[k].s1 = s1[k];
    }
    if (n == 5) bands[4] = fifth;
  }

  for (; j < count + fill; ++j) ScalarIteration<Single>(data, count, bands, n, history, j);
}

bool DetectAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

}  // namespace

bool PathBandsAvx2Available() {
  static const bool available = DetectAvx2();
  return available;
}

void PathBandsAvx2(double* data, int count, TCascadeBand* bands, int n, bool single) {
  bool gain = false;
  for (int k = 0; k < n && k < 4; ++k) gain = gain || bands[k].PlainGain;
  if (single)
    RunAvx2<true, false>(data, count, bands, n);
  else if (gain)
    RunAvx2<false, true>(data, count, bands, n);
  else
    RunAvx2<false, false>(data, count, bands, n);
}

#else

bool PathBandsAvx2Available() { return false; }

void PathBandsAvx2(double*, int, TCascadeBand*, int, bool) {}

#endif

}  // namespace kiv
