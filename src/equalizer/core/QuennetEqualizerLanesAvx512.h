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
  static unsigned RangeBits(int First, int Lo, int Hi) {
    auto below = [](int N) { return N <= 0 ? 0u : N >= W ? (1u << W) - 1 : (1u << N) - 1; };
    return below(Hi - First) & ~below(Lo - First);
  }
  typedef double D __attribute__((vector_size(64)));
  typedef std::uint32_t U __attribute__((vector_size(32)));
  typedef float F __attribute__((vector_size(32)));
  struct M {
    __mmask8 v;
  };

  static D Load(const double* P) { return _mm512_loadu_pd(P); }
  static F Load(const float* P) { return _mm256_loadu_ps(P); }
  static U Load(const std::uint32_t* P) { return (U)_mm256_loadu_si256(reinterpret_cast<const __m256i*>(P)); }
  static void Store(double* P, D AD) { _mm512_storeu_pd(P, AD); }
  static void Store(float* P, F AF) { _mm256_storeu_ps(P, AF); }
  static D Splat(double X) { return _mm512_set1_pd(X); }
  static F Splat(float X) { return _mm256_set1_ps(X); }
  static U Splat(std::uint32_t X) { return (U)_mm256_set1_epi32(static_cast<int>(X)); }

  static M Range(int First, int Lo, int Hi) { return {static_cast<__mmask8>(RangeBits(First, Lo, Hi))}; }
  static M Mask(const bool* Lanes) {
    unsigned bits = 0;
    for (int k = 0; k < W; ++k) bits |= Lanes[k] ? 1u << k : 0u;
    return {static_cast<__mmask8>(bits)};
  }
  static D Select(M AM, D A, D B) { return _mm512_mask_blend_pd(AM.v, B, A); }
  template <unsigned Bits>
  static D Blend(D A, D B) {
    return _mm512_mask_blend_pd(static_cast<__mmask8>(Bits), B, A);
  }
  static D MulAdd(D A, D B, D C) { return _mm512_fmadd_pd(A, B, C); }
  static D NegMulAdd(D A, D B, D C) { return _mm512_fnmadd_pd(A, B, C); }
  static M Less(D A, D B) { return {_mm512_cmp_pd_mask(A, B, _CMP_LT_OQ)}; }
  static M Unordered(D A, D B) { return {_mm512_cmp_pd_mask(A, B, _CMP_UNORD_Q)}; }

  static D Abs(D X) {
    return _mm512_castsi512_pd(_mm512_and_si512(_mm512_castpd_si512(X), _mm512_set1_epi64(INT64_MAX)));
  }
  // The masked forms (here and in the conversions): GCC 12 takes the plain
  // ones' undefined source operand for an uninitialised value.
  static D Max(D A, D B) { return _mm512_maskz_max_pd(0xFF, A, B); }
  static std::uint32_t Above(D X, float Level) { return _mm512_cmp_pd_mask(X, _mm512_set1_pd(Level), _CMP_GT_OQ); }

  static D Unsigned(U AU) { return _mm512_mask_cvtepu32_pd(_mm512_setzero_pd(), 0xFF, (__m256i)AU); }
  static F Single(D X) { return _mm512_mask_cvtpd_ps(_mm256_setzero_ps(), 0xFF, X); }
  static D Double(F X) { return _mm512_mask_cvtps_pd(_mm512_setzero_pd(), 0xFF, X); }
  static D Round(D X) { return Double(Single(X)); }
  static std::uint32_t Last(U AU) { return AU[7]; }

  template <int G>
  static D ZipLow(D A, D B) {
    return G == 1 ? Permute(A, B, _mm512_set_epi64(11, 3, 10, 2, 9, 1, 8, 0))
                  : Permute(A, B, _mm512_set_epi64(11, 10, 3, 2, 9, 8, 1, 0));
  }
  template <int G>
  static D ZipHigh(D A, D B) {
    return G == 1 ? Permute(A, B, _mm512_set_epi64(15, 7, 14, 6, 13, 5, 12, 4))
                  : Permute(A, B, _mm512_set_epi64(15, 14, 7, 6, 13, 12, 5, 4));
  }
  static D Evens(D A, D B) { return Permute(A, B, _mm512_set_epi64(14, 12, 10, 8, 6, 4, 2, 0)); }
  template <int G>
  static D Shift(D A, D B) {
    return _mm512_castsi512_pd(_mm512_maskz_alignr_epi64(0xFF, _mm512_castpd_si512(B), _mm512_castpd_si512(A), W - G));
  }
  // Lane k: lane Index[k] of A (below W) or of B.
  static D Permute(D A, D B, __m512i Index) { return _mm512_permutex2var_pd(A, Index, B); }
};
