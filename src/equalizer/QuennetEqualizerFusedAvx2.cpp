// The path's AVX2 forms: stage 1 in four lanes, the scalar wavefront
// compiled for AVX2, and the one-loop kernel in 4-lane vectors.

#include "equalizer/QuennetEqualizerPath.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define KIV_EQ_HAVE_AVX2 1
#endif

namespace kiv {

#if defined(KIV_EQ_HAVE_AVX2)
namespace {

template <bool Single>
__attribute__((target("avx2"), always_inline)) inline __m256d RoundLanes(__m256d x) {
  if constexpr (Single) return _mm256_cvtps_pd(_mm256_cvtpd_ps(x));
  return x;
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

}  // namespace

#pragma GCC push_options
#pragma GCC target("avx2")
namespace {
struct TAvx2Lanes {
  static constexpr int W = 4;
  typedef double D __attribute__((vector_size(32)));
  typedef long long M __attribute__((vector_size(32)));
  static D Round(D x) { return reinterpret_cast<D>(_mm256_cvtps_pd(_mm256_cvtpd_ps(reinterpret_cast<__m256d>(x)))); }
};
#include "equalizer/QuennetEqualizerFusedKernel.h"
}  // namespace

void PathFusedAvx2(const TPathRun& run) { RunFused<TAvx2Lanes>(run); }
#pragma GCC pop_options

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

#else

void PathInputAvx2(const TPathSettings&, const float*, int, std::uint32_t&, double*) {}

void PathInputAvx2(const TPathSettings&, const double*, int, std::uint32_t&, double*) {}

void PathFusedAvx2(const TPathRun&) {}

void PathSampleOrderAvx2(const TPathSettings&, const double*, int, bool, TLowpass4&, TCascadeBand*, int, TLowpass4&,
                         double*) {}

#endif

}  // namespace kiv
