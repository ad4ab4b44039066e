// Stage 1, stage 5 and the peak followers in 4-lane AVX2 vectors.

#include "equalizer/QuennetEqualizerPath.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>

namespace kiv {

#pragma GCC push_options
#pragma GCC target("avx2")
namespace {
struct TAvx2StageLanes {
  static constexpr int W = 4;
  typedef double D __attribute__((vector_size(32)));
  typedef long long M __attribute__((vector_size(32)));
  typedef unsigned U __attribute__((vector_size(16)));
  typedef float F __attribute__((vector_size(16)));
  // Flip the sign bit, convert as signed, add 2^31: all exact.
  static D Unsigned(U u) {
    const __m128i flipped = _mm_xor_si128(reinterpret_cast<__m128i>(u), _mm_set1_epi32(INT32_MIN));
    return reinterpret_cast<D>(_mm256_add_pd(_mm256_cvtepi32_pd(flipped), _mm256_set1_pd(2147483648.0)));
  }
  static F Single(D x) { return reinterpret_cast<F>(_mm256_cvtpd_ps(reinterpret_cast<__m256d>(x))); }
  static D Double(F x) { return reinterpret_cast<D>(_mm256_cvtps_pd(reinterpret_cast<__m128>(x))); }
  static std::uint32_t Above(D x, float level) {
    const __m256d above = _mm256_cmp_pd(reinterpret_cast<__m256d>(x), _mm256_set1_pd(level), _CMP_GT_OQ);
    return static_cast<std::uint32_t>(_mm256_movemask_pd(above));
  }
};
#include "equalizer/QuennetEqualizerLaneStages.h"
}  // namespace

constinit const TPathLaneStages PathLaneStagesAvx2 = TLaneStages<TAvx2StageLanes>::kStages;
#pragma GCC pop_options

}  // namespace kiv

#else

namespace kiv {
// The portable stages where the compiler has no vector extensions.
constinit const TPathLaneStages PathLaneStagesAvx2 = kPathPortableLaneStages;
}  // namespace kiv

#endif
