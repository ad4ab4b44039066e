// The path's AVX2 form: the scalar wavefront compiled for AVX2 for short
// runs, the one-loop kernel in 4-lane vectors for longer ones, and stages 1
// and 5 with the peaks in lanes.

#include "equalizer/core/QuennetEqualizerPath.h"
#include "equalizer/core/QuennetEqualizerTargets.h"
#include "equalizer/core/QuennetEqualizerWavefront.h"

#if defined(KIV_EQ_HAVE_X86_FORMS)
#include <immintrin.h>

namespace kiv {

KIV_TARGET_AVX2_BEGIN
namespace {
#include "equalizer/core/QuennetEqualizerLanesAvx2.h"
#include "equalizer/core/QuennetEqualizerFusedKernel.h"
#include "equalizer/core/QuennetEqualizerLaneStages.h"

// Two channels: up to 64 frames the loop's hand-over in halves, three
// iterations apart, whose shorter fill and drain outweigh its dearer
// iterations there.
constexpr int kHalvesFrames = 64;

template <class T>
void Stages(const TPathRun& Run) {
  constexpr bool kSingle = std::is_same_v<T, float>;
  const bool stereo = Run.Channels == 2;
  if (Run.Count <= kPathWavefrontFrames)
    PathWavefront<T>(Run);
  else if (stereo && Run.Count <= kHalvesFrames)
    RunFused<TAvx2Lanes, kSingle, true>(Run);
  else
    RunFused<TAvx2Lanes, kSingle>(Run);
}

}  // namespace

void PathWavefrontAvx2Single(const TPathRun& Run) { PathWavefront<float>(Run); }
void PathWavefrontAvx2Double(const TPathRun& Run) { PathWavefront<double>(Run); }

using TStagesAvx2 = TLaneStages<TAvx2Lanes>;
constinit const TPathFormStages kPathFormAvx2 = {&TStagesAvx2::Input<float>,
                                                 &TStagesAvx2::Input<double>,
                                                 &Stages<float>,
                                                 &Stages<double>,
                                                 &TStagesAvx2::OutputPeaks<float>,
                                                 &TStagesAvx2::OutputPeaks<double>,
                                                 &RunFused<TAvx2Lanes, true>,
                                                 &RunFused<TAvx2Lanes, false>};
KIV_TARGET_END

}  // namespace kiv

#else

namespace kiv {
// The portable form where the compiler has no target regions.
void PathWavefrontAvx2Single(const TPathRun& run) { PathWavefront<float>(run); }
void PathWavefrontAvx2Double(const TPathRun& run) { PathWavefront<double>(run); }
constinit const TPathFormStages PathFormAvx2 = kPathPortableForm;
}  // namespace kiv

#endif
