// Stage 1, stage 5 and the peak followers in 4-lane AVX2 vectors.

#include "equalizer/QuennetEqualizerPath.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>

namespace kiv {

#pragma GCC push_options
#pragma GCC target("avx2")
namespace {
#include "equalizer/QuennetEqualizerLanesAvx2.h"
#include "equalizer/QuennetEqualizerLaneStages.h"
}  // namespace

constinit const TPathLaneStages PathLaneStagesAvx2 = TLaneStages<TAvx2Lanes>::kStages;
#pragma GCC pop_options

}  // namespace kiv

#else

namespace kiv {
// The portable stages where the compiler has no vector extensions.
constinit const TPathLaneStages PathLaneStagesAvx2 = kPathPortableLaneStages;
}  // namespace kiv

#endif
