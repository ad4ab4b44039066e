// The equalizer's 4-lane AVX2 vector types and conversions, for the lane
// templates (QuennetEqualizerFusedKernel.h, QuennetEqualizerLaneStages.h).
// A unit includes this inside its AVX2 target region and an unnamed
// namespace, after <immintrin.h>.

struct TAvx2Lanes {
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
  // Each lane to the nearest Single and back.
  static D Round(D x) { return Double(Single(x)); }
  static std::uint32_t Above(D x, float level) {
    const __m256d above = _mm256_cmp_pd(reinterpret_cast<__m256d>(x), _mm256_set1_pd(level), _CMP_GT_OQ);
    return static_cast<std::uint32_t>(_mm256_movemask_pd(above));
  }
};
