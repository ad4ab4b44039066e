// The equalizer's 8-lane AVX-512 lane traits (the operations are listed in
// QuennetEqualizerLanesAvx2.h), for the lane templates. A unit includes this
// inside its AVX-512 target region (QuennetEqualizerTargets.h) and an unnamed
// namespace, after <immintrin.h>. Masks are the processor's mask registers.

struct TAvx512Lanes {
  static constexpr int W = 8;
  // Shift is one instruction (valignq).
  static constexpr bool kShiftInRegisters = true;
  // Bit k set for the lanes First + k in [Lo, Hi): a few scalar operations
  // where the bounds are known only at run time.
  static unsigned RangeBits(int first, int lo, int hi) {
    auto below = [](int n) { return n <= 0 ? 0u : n >= W ? (1u << W) - 1 : (1u << n) - 1; };
    return below(hi - first) & ~below(lo - first);
  }
  typedef double D __attribute__((vector_size(64)));
  typedef std::uint32_t U __attribute__((vector_size(32)));
  typedef float F __attribute__((vector_size(32)));
  struct M {
    __mmask8 v;
  };

  static D Load(const double* p) { return _mm512_loadu_pd(p); }
  static F Load(const float* p) { return _mm256_loadu_ps(p); }
  static U Load(const std::uint32_t* p) { return (U)_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static void Store(double* p, D d) { _mm512_storeu_pd(p, d); }
  static void Store(float* p, F f) { _mm256_storeu_ps(p, f); }
  static D Splat(double x) { return _mm512_set1_pd(x); }
  static F Splat(float x) { return _mm256_set1_ps(x); }
  static U Splat(std::uint32_t x) { return (U)_mm256_set1_epi32(static_cast<int>(x)); }

  static M Range(int first, int lo, int hi) { return {static_cast<__mmask8>(RangeBits(first, lo, hi))}; }
  static M Mask(const bool* lanes) {
    unsigned bits = 0;
    for (int k = 0; k < W; ++k) bits |= lanes[k] ? 1u << k : 0u;
    return {static_cast<__mmask8>(bits)};
  }
  static D Select(M m, D a, D b) { return _mm512_mask_blend_pd(m.v, b, a); }
  template <unsigned Bits>
  static D Blend(D a, D b) {
    return _mm512_mask_blend_pd(static_cast<__mmask8>(Bits), b, a);
  }
  static D MulAdd(D a, D b, D c) { return _mm512_fmadd_pd(a, b, c); }
  static D NegMulAdd(D a, D b, D c) { return _mm512_fnmadd_pd(a, b, c); }
  static M Less(D a, D b) { return {_mm512_cmp_pd_mask(a, b, _CMP_LT_OQ)}; }
  static M Unordered(D a, D b) { return {_mm512_cmp_pd_mask(a, b, _CMP_UNORD_Q)}; }

  static D Abs(D x) {
    return _mm512_castsi512_pd(_mm512_and_si512(_mm512_castpd_si512(x), _mm512_set1_epi64(INT64_MAX)));
  }
  // The masked forms (here and in the conversions): GCC 12 takes the plain
  // ones' undefined source operand for an uninitialised value.
  static D Max(D a, D b) { return _mm512_maskz_max_pd(0xFF, a, b); }
  static std::uint32_t Above(D x, float level) { return _mm512_cmp_pd_mask(x, _mm512_set1_pd(level), _CMP_GT_OQ); }

  static D Unsigned(U u) { return _mm512_mask_cvtepu32_pd(_mm512_setzero_pd(), 0xFF, (__m256i)u); }
  static F Single(D x) { return _mm512_mask_cvtpd_ps(_mm256_setzero_ps(), 0xFF, x); }
  static D Double(F x) { return _mm512_mask_cvtps_pd(_mm512_setzero_pd(), 0xFF, x); }
  static D Round(D x) { return Double(Single(x)); }
  static std::uint32_t Last(U u) { return u[7]; }

  template <int G>
  static D ZipLow(D a, D b) {
    return G == 1 ? Permute(a, b, _mm512_set_epi64(11, 3, 10, 2, 9, 1, 8, 0))
                  : Permute(a, b, _mm512_set_epi64(11, 10, 3, 2, 9, 8, 1, 0));
  }
  template <int G>
  static D ZipHigh(D a, D b) {
    return G == 1 ? Permute(a, b, _mm512_set_epi64(15, 7, 14, 6, 13, 5, 12, 4))
                  : Permute(a, b, _mm512_set_epi64(15, 14, 7, 6, 13, 12, 5, 4));
  }
  static D Evens(D a, D b) { return Permute(a, b, _mm512_set_epi64(14, 12, 10, 8, 6, 4, 2, 0)); }
  template <int G>
  static D Shift(D a, D b) {
    return _mm512_castsi512_pd(_mm512_maskz_alignr_epi64(0xFF, _mm512_castpd_si512(b), _mm512_castpd_si512(a), W - G));
  }
  // Lane k: lane Index[k] of A (below W) or of B.
  static D Permute(D a, D b, __m512i index) { return _mm512_permutex2var_pd(a, index, b); }
};
