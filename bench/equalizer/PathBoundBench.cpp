// What the path's filters alone cost on this machine, as a floor under the
// engine's figure: per input sample two sub-samples, each through the
// up-sampler's two sections, the five bands and the down-sampler's two
// sections (nine chained filters in transposed direct form II without fused
// multiply-add, as the bit-exact path runs them). They run in the cheapest
// arrangement we found: a wavefront of twelve lanes in three AVX2 vectors,
// lane k filtering lane k - 1's output of four iterations back, handed over
// in registers. The saturation, the guards, the roundings to Single and the
// block's input, output and peak stages come on top in the engine. Items are
// input samples.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "PathBound.h"

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>

namespace {

constexpr int kSkew = 4;

struct TLaneCoefficients {
  __m256d B0, B1, B2, A1, A2;
};

__attribute__((target("avx2"), always_inline)) inline __m256d Step(const TLaneCoefficients& C, __m256d& S0, __m256d& S1,
                                                                   __m256d X) {
  const __m256d y = _mm256_add_pd(_mm256_mul_pd(X, C.B0), S0);
  S0 = _mm256_sub_pd(_mm256_add_pd(_mm256_mul_pd(X, C.B1), S1), _mm256_mul_pd(y, C.A1));
  S1 = _mm256_sub_pd(_mm256_mul_pd(X, C.B2), _mm256_mul_pd(y, C.A2));
  return y;
}

// Twelve lanes one place up: lane 0 takes In.
__attribute__((target("avx2"), always_inline)) inline void Shift(const __m256d (&Y)[3], __m256d In, __m256d (&X)[3]) {
  const __m256d r0 = _mm256_permute4x64_pd(Y[0], _MM_SHUFFLE(2, 1, 0, 3));
  const __m256d r1 = _mm256_permute4x64_pd(Y[1], _MM_SHUFFLE(2, 1, 0, 3));
  const __m256d r2 = _mm256_permute4x64_pd(Y[2], _MM_SHUFFLE(2, 1, 0, 3));
  X[0] = _mm256_blend_pd(r0, In, 0x1);
  X[1] = _mm256_blend_pd(r1, r0, 0x1);
  X[2] = _mm256_blend_pd(r2, r1, 0x1);
}

// Every lane a stable peaking-like section: b0, b1, b2, a1, a2.
__attribute__((target("avx2"), noinline)) void RunWavefront(const double* In, double* Out, int SubSamples,
                                                            const double (&K)[5]) {
  TLaneCoefficients c[3];
  for (auto& lane : c)
    lane = {_mm256_set1_pd(K[0]), _mm256_set1_pd(K[1]), _mm256_set1_pd(K[2]), _mm256_set1_pd(K[3]),
            _mm256_set1_pd(K[4])};
  __m256d s0[3], s1[3], history[kSkew][3];
  for (int v = 0; v < 3; ++v) {
    s0[v] = s1[v] = _mm256_setzero_pd();
    for (auto& h : history) h[v] = _mm256_setzero_pd();
  }
  for (int j = 0; j + kSkew <= SubSamples; j += kSkew) {
#pragma GCC unroll 4
    for (int u = 0; u < kSkew; ++u) {
      __m256d x[3];
      Shift(history[u], _mm256_set1_pd(In[j + u]), x);
#pragma GCC unroll 3
      for (int v = 0; v < 3; ++v) history[u][v] = Step(c[v], s0[v], s1[v], x[v]);
      Out[j + u] = _mm256_cvtsd_f64(_mm256_permute4x64_pd(history[u][2], 3));
    }
  }
}

constexpr int kSamples = 512;
const double kCoefficients[5] = {1.02, -1.9, 0.9, -1.9, 0.92};

std::vector<double> BoundInput() {
  std::vector<double> in(2 * kSamples);
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = (static_cast<double>((i * 7919) % 1000) - 500.0) * 1e-3;
  return in;
}

void BM_PathFiltersBound(benchmark::State& State) {
  if (!__builtin_cpu_supports("avx2")) {
    State.SkipWithError("no AVX2");
    return;
  }
  std::vector<double> in = BoundInput(), out(in.size());
  for (auto _ : State) {
    RunWavefront(in.data(), out.data(), 2 * kSamples, kCoefficients);
    benchmark::ClobberMemory();
  }
  State.SetItemsProcessed(State.iterations() * kSamples);
}
BENCHMARK(BM_PathFiltersBound);

}  // namespace

double PathFiltersBoundSeconds() {
  static const double kSeconds = [] {
    if (!__builtin_cpu_supports("avx2")) return 0.0;
    std::vector<double> in = BoundInput(), out(in.size());
    // The median of eleven rounds of 200 blocks.
    std::vector<double> rounds;
    for (int round = 0; round < 11; ++round) {
      const auto start = std::chrono::steady_clock::now();
      for (int k = 0; k < 200; ++k) {
        RunWavefront(in.data(), out.data(), 2 * kSamples, kCoefficients);
        benchmark::ClobberMemory();
      }
      rounds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                       (200.0 * kSamples));
    }
    std::nth_element(rounds.begin(), rounds.begin() + 5, rounds.end());
    return rounds[5];
  }();
  return kSeconds;
}

#else
double PathFiltersBoundSeconds() { return 0.0; }
#endif
