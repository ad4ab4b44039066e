// The equalizer's 8-lane AVX-512 vector types and conversions, for the lane
// templates (QuennetEqualizerFusedKernel.h, QuennetEqualizerLaneStages.h).
// A unit includes this inside its AVX-512F target region and an unnamed
// namespace, after <immintrin.h>.

struct TAvx512Lanes {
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
  // Each lane to the nearest Single and back.
  static D Round(D x) { return Double(Single(x)); }
  static std::uint32_t Above(D x, float level) {
    return _mm512_cmp_pd_mask(reinterpret_cast<__m512d>(x), _mm512_set1_pd(level), _CMP_GT_OQ);
  }
};
