// The path's one-loop kernel in 8-lane AVX-512 vectors: one channel's ten
// filters in two vectors, both channels' twenty in three.

#include "equalizer/QuennetEqualizerPath.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>

namespace kiv {

#pragma GCC push_options
#pragma GCC target("avx512f")
namespace {
#include "equalizer/QuennetEqualizerLanesAvx512.h"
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
