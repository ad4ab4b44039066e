// The path's AVX-512 form: the one-loop kernel in 8-lane vectors (one
// channel's ten filters in two vectors, both channels' twenty in three) and
// stages 1 and 5 with the peaks in lanes; short runs take the AVX2
// wavefront, whose shorter instruction forms serve them better.

#include "equalizer/core/QuennetEqualizerPath.h"
#include "equalizer/core/QuennetEqualizerTargets.h"

#if defined(KIV_EQ_HAVE_X86_FORMS)
#include <immintrin.h>

namespace kiv {

KIV_TARGET_AVX512_BEGIN
namespace {
#include "equalizer/core/QuennetEqualizerLanesAvx512.h"
#include "equalizer/core/QuennetEqualizerFusedKernel.h"
#include "equalizer/core/QuennetEqualizerLaneStages.h"

// Runs up to this length take the wavefront: the loop fills and drains in 27
// iterations here (registers hand the outputs over), so it wins from 8 frames
// in mono (5 in stereo) on.
constexpr int kWavefrontFrames = 7;

template <bool Single>
void Stages(const TPathRun& Run) {
  if (Run.Count > kWavefrontFrames)
    RunFused<TAvx512Lanes, Single>(Run);
  else if (Single)
    PathWavefrontAvx2Single(Run);
  else
    PathWavefrontAvx2Double(Run);
}

}  // namespace

using TStagesAvx512 = TLaneStages<TAvx512Lanes>;
constinit const TPathFormStages kPathFormAvx512 = {&TStagesAvx512::Input<float>,
                                                   &TStagesAvx512::Input<double>,
                                                   &Stages<true>,
                                                   &Stages<false>,
                                                   &TStagesAvx512::OutputPeaks<float>,
                                                   &TStagesAvx512::OutputPeaks<double>,
                                                   &RunFused<TAvx512Lanes, true>,
                                                   &RunFused<TAvx512Lanes, false>};
KIV_TARGET_END

}  // namespace kiv

#else

namespace kiv {
// The portable form where the compiler has no target regions.
constinit const TPathFormStages PathFormAvx512 = kPathPortableForm;
}  // namespace kiv

#endif
