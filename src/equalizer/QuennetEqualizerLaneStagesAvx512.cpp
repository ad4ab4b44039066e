// Stage 1, stage 5 and the peak followers in 8-lane AVX-512 vectors.

#include "equalizer/QuennetEqualizerPath.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>

namespace kiv {

#pragma GCC push_options
#pragma GCC target("avx512f")
namespace {
struct TAvx512StageLanes {
  static constexpr int W = 8;
  typedef double D __attribute__((vector_size(64)));
  typedef long long M __attribute__((vector_size(64)));
  typedef unsigned U __attribute__((vector_size(32)));
  typedef float F __attribute__((vector_size(32)));
  // The masked conversions: GCC 12 takes the plain ones' undefined source
  // operand for an uninitialised value.
  static D Unsigned(U u) {
    return reinterpret_cast<D>(_mm512_mask_cvtepu32_pd(_mm512_setzero_pd(), 0xFF, reinterpret_cast<__m256i>(u)));
  }
  static F Single(D x) {
    return reinterpret_cast<F>(_mm512_mask_cvtpd_ps(_mm256_setzero_ps(), 0xFF, reinterpret_cast<__m512d>(x)));
  }
  static D Double(F x) {
    return reinterpret_cast<D>(_mm512_mask_cvtps_pd(_mm512_setzero_pd(), 0xFF, reinterpret_cast<__m256>(x)));
  }
  static std::uint32_t Above(D x, float level) {
    return _mm512_cmp_pd_mask(reinterpret_cast<__m512d>(x), _mm512_set1_pd(level), _CMP_GT_OQ);
  }
};
#include "equalizer/QuennetEqualizerLaneStages.h"
}  // namespace

constinit const TPathLaneStages PathLaneStagesAvx512 = TLaneStages<TAvx512StageLanes>::kStages;
#pragma GCC pop_options

}  // namespace kiv

#else

namespace kiv {
// The portable stages where the compiler has no vector extensions.
constinit const TPathLaneStages PathLaneStagesAvx512 = kPathPortableLaneStages;
}  // namespace kiv

#endif
