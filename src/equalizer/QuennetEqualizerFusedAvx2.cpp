// The path's AVX2 forms: the scalar wavefront compiled for AVX2 and the
// one-loop kernel in 4-lane vectors.

#include "equalizer/QuennetEqualizerPath.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
// Chooses which half of the unit is built: with the macro the real AVX2 bodies, without it empty
// ones that still satisfy the linker.
#define KIV_EQ_HAVE_AVX2 1
#endif

namespace kiv {

#if defined(KIV_EQ_HAVE_AVX2)
namespace {

// The attribute covers this wrapper alone; the scalar code it calls becomes AVX2 code where the
// compiler inlines it here.
template <class T>
__attribute__((target("avx2"))) void SampleOrder(const TPathSettings& p, const double* v, int count, TLowpass4& up,
                                                 TCascadeBand* bands, int n, TLowpass4& down, double* kept) {
  PathSampleOrder<T>(p, v, count, up, bands, n, down, kept);
}

}  // namespace

#pragma GCC push_options
#pragma GCC target("avx2")
namespace {
#include "equalizer/QuennetEqualizerLanesAvx2.h"
#include "equalizer/QuennetEqualizerFusedKernel.h"
}  // namespace

// Stays ahead of the pop so that it shares the AVX2 target of the lane helpers and the kernel it
// instantiates.
void PathFusedAvx2(const TPathRun& run) { RunFused<TAvx2Lanes>(run); }
#pragma GCC pop_options

// Picks the Single or Double instance once per call, so the sample loop carries no test for it.
void PathSampleOrderAvx2(const TPathSettings& p, const double* v, int count, bool single, TLowpass4& up,
                         TCascadeBand* bands, int n, TLowpass4& down, double* kept) {
  if (single)
    SampleOrder<float>(p, v, count, up, bands, n, down, kept);
  else
    SampleOrder<double>(p, v, count, up, bands, n, down, kept);
}

#else

// Processes nothing: the kept outputs and the filter states stay as they were.
void PathFusedAvx2(const TPathRun&) {}

void PathSampleOrderAvx2(const TPathSettings&, const double*, int, bool, TLowpass4&, TCascadeBand*, int, TLowpass4&,
                         double*) {}

#endif

}  // namespace kiv
