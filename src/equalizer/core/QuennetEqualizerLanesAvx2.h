// The equalizer's 4-lane AVX2 lane traits, for the lane templates
// (QuennetEqualizerFusedKernel.h, QuennetEqualizerLaneStages.h). A unit
// includes this inside its AVX2 target region (QuennetEqualizerTargets.h)
// and an unnamed namespace, after <immintrin.h>.
//
// Every set of lane traits has:
//   W (lanes per vector); kShiftInRegisters (Shift cheap enough for the
//   vector loop's hand-over); D (W doubles), U (W 32-bit unsigned integers), F
//   (W floats): the compiler's vector types, whose + - * (and unary -) are
//   lane-wise; M (a lane mask);
//   Load, Store and Splat of each; Range(First, Lo, Hi) (the lanes First + k
//   in [Lo, Hi)), Mask(bools), Select(M, A, B) (M ? A : B), Less, Unordered;
//   MulAdd(A, B, C) (A B + C) and NegMulAdd(A, B, C) (C - A B), fused;
//   Abs, Max(A, B) (A > B ? A : B), Above(D, Level) (the lanes above Level as
//   bits, lane 0 the lowest); Unsigned(U) (to doubles, exactly), Single(D)
//   (to the nearest float), Double(F) (back, exactly), Round(D) (both);
//   Last(U) (the highest lane); ZipLow<G>, ZipHigh<G> (groups of G lanes of A
//   and B in turn, from the low and the high halves), Evens(A, B) and
//   Shift<G>(A, B) (B's lanes G up, A's top G below them).

struct TAvx2Lanes {
  static constexpr int W = 4;
  // Shift takes two instructions: the vector loop hands its outputs over in
  // memory (QuennetEqualizerFusedKernel.h).
  static constexpr bool kShiftInRegisters = false;
  // The compiler's vector types rather than wrappers of the intrinsics'
  // types: GCC keeps arrays of them in registers through the loops.
  typedef double D __attribute__((vector_size(32)));
  typedef std::uint32_t U __attribute__((vector_size(16)));
  typedef float F __attribute__((vector_size(16)));
  struct M {
    __m256d v;
  };

  static D Load(const double* P) { return _mm256_loadu_pd(P); }
  static F Load(const float* P) { return _mm_loadu_ps(P); }
  static U Load(const std::uint32_t* P) { return (U)_mm_loadu_si128(reinterpret_cast<const __m128i*>(P)); }
  static void Store(double* P, D AD) { _mm256_storeu_pd(P, AD); }
  // The low two lanes from Low, the high two from High.
  static D LoadHalves(const double* Low, const double* High) { return _mm256_loadu2_m128d(High, Low); }
  static void Store(float* P, F AF) { _mm_storeu_ps(P, AF); }
  static D Splat(double X) { return _mm256_set1_pd(X); }
  static F Splat(float X) { return _mm_set1_ps(X); }
  static U Splat(std::uint32_t X) { return (U)_mm_set1_epi32(static_cast<int>(X)); }

  static M Range(int First, int Lo, int Hi) {
    auto below = [](int N) { return N <= 0 ? 0u : N >= W ? (1u << W) - 1 : (1u << N) - 1; };
    const __m256i lane = _mm256_set_epi64x(8, 4, 2, 1);
    const __m256i bits = _mm256_set1_epi64x(below(Hi - First) & ~below(Lo - First));
    return {_mm256_castsi256_pd(_mm256_cmpeq_epi64(_mm256_and_si256(bits, lane), lane))};
  }
  static M Mask(const bool* Lanes) {
    auto in = [&](int K) { return Lanes[K] ? -1LL : 0LL; };
    return {_mm256_castsi256_pd(_mm256_set_epi64x(in(3), in(2), in(1), in(0)))};
  }
  static D Select(M AM, D A, D B) { return _mm256_blendv_pd(B, A, AM.v); }
  // A where bit k of Bits is set, else B.
  template <unsigned Bits>
  static D Blend(D A, D B) {
    return _mm256_blend_pd(B, A, Bits);
  }
  static D MulAdd(D A, D B, D C) { return _mm256_fmadd_pd(A, B, C); }
  static D NegMulAdd(D A, D B, D C) { return _mm256_fnmadd_pd(A, B, C); }
  static M Less(D A, D B) { return {_mm256_cmp_pd(A, B, _CMP_LT_OQ)}; }
  static M Unordered(D A, D B) { return {_mm256_cmp_pd(A, B, _CMP_UNORD_Q)}; }

  static D Abs(D X) { return _mm256_and_pd(X, _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFFLL))); }
  static D Max(D A, D B) { return _mm256_max_pd(A, B); }
  static std::uint32_t Above(D X, float Level) {
    return static_cast<std::uint32_t>(_mm256_movemask_pd(_mm256_cmp_pd(X, _mm256_set1_pd(Level), _CMP_GT_OQ)));
  }

  // Flip the sign bit, convert as signed, add 2^31: all exact.
  static D Unsigned(U AU) {
    const __m128i flipped = _mm_xor_si128((__m128i)AU, _mm_set1_epi32(INT32_MIN));
    return _mm256_add_pd(_mm256_cvtepi32_pd(flipped), _mm256_set1_pd(2147483648.0));
  }
  static F Single(D X) { return _mm256_cvtpd_ps(X); }
  static D Double(F X) { return _mm256_cvtps_pd(X); }
  static D Round(D X) { return Double(Single(X)); }
  static std::uint32_t Last(U AU) { return AU[3]; }

  template <int G>
  static D ZipLow(D A, D B) {
    return Zip<G, 0x20>(A, B);
  }
  template <int G>
  static D ZipHigh(D A, D B) {
    return Zip<G, 0x31>(A, B);
  }
  // Both halves' groups interleaved, then the halves Pick chooses (0x20 the
  // low ones, 0x31 the high ones).
  template <int G, int Pick>
  static D Zip(D A, D B) {
    if constexpr (G == 1)
      return _mm256_permute2f128_pd(_mm256_unpacklo_pd(A, B), _mm256_unpackhi_pd(A, B), Pick);
    else
      return _mm256_permute2f128_pd(A, B, Pick);
  }
  static D Evens(D A, D B) { return _mm256_permute4x64_pd(_mm256_unpacklo_pd(A, B), 0xD8); }
  // Lanes k < G: A's lanes W - G + k; the others B's lanes k - G.
  template <int G>
  static D Shift(D A, D B) {
    const D middle = _mm256_permute2f128_pd(A, B, 0x21);
    if constexpr (G == 2)
      return middle;
    else
      return _mm256_shuffle_pd(middle, B, 0x5);
  }
};
