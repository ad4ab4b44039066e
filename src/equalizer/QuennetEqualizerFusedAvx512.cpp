// The path's one-loop kernel in 8-lane AVX-512 vectors: one channel's ten
// filters in two vectors, both channels' twenty in three.

#include "equalizer/QuennetEqualizerPath.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>

namespace kiv {

#pragma GCC push_options
#pragma GCC target("avx512f")
namespace {
struct TAvx512Lanes {
  static constexpr int W = 8;
  typedef double D __attribute__((vector_size(64)));
  typedef long long M __attribute__((vector_size(64)));
  // The masked conversions: GCC 12 takes the plain ones' undefined source
  // operand for an uninitialised value.
  static D Round(D x) {
    const __m256 single = _mm512_mask_cvtpd_ps(_mm256_setzero_ps(), 0xFF, reinterpret_cast<__m512d>(x));
    return reinterpret_cast<D>(_mm512_mask_cvtps_pd(_mm512_setzero_pd(), 0xFF, single));
  }
};
#include "equalizer/QuennetEqualizerFusedKernel.h"
}  // namespace

void PathFusedAvx512(const TPathRun& run) { RunFused<TAvx512Lanes>(run); }
#pragma GCC pop_options

}  // namespace kiv

#else

namespace kiv {
void PathFusedAvx512(const TPathRun&) {}
}  // namespace kiv

#endif
