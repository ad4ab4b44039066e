#pragma once
// Stages 2 to 4 and the down-sampling block by block over buffers, the
// plainest arrangement of the path's steps: the oracle the engine's forms
// (the wavefront, the vector loops) are held to bit for bit.

#include <type_traits>
#include <vector>

#include "equalizer/core/QuennetEqualizerCascade.h"
#include "equalizer/core/QuennetEqualizerPath.h"

namespace kiv::test {

template <class T>
double PathRound(double X) {
  return std::is_same_v<T, float> ? RoundToSingle(X) : X;
}

// Stage 2: V[0..Count) to the sub-samples Up[0..2 Count) (in 32 bits
// rounded to Single, as the resampler's 32-bit operations return them).
template <class T>
void PathUpsample(const double* V, int Count, TLowpass4& Filter, double* Up) {
  for (int i = 0; i < Count; ++i) {
    Up[2 * i] = PathRound<T>(LowpassStep(Filter, 2.0 * V[i] + kResamplerGuard<T>));
    Up[2 * i + 1] = PathRound<T>(LowpassStep(Filter, -kResamplerGuard<T>));
  }
}

// The sub-samples Down[0..2 Count) to Kept[0..Count).
template <class T>
void PathDownsample(const double* Down, int Count, TLowpass4& Filter, double* Kept) {
  for (int i = 0; i < Count; ++i) {
    Kept[i] = PathRound<T>(LowpassStep(Filter, Down[2 * i] + kResamplerGuard<T>));
    LowpassStep(Filter, Down[2 * i + 1] - kResamplerGuard<T>);
  }
}

// Stage 3: the saturation of Count sub-samples in place.
template <class T>
void PathSaturate(const TPathSettings& P, double* Up, int Count) {
  for (int j = 0; j < Count; ++j) {
    const double u = Up[j];
    const double y = ((P.c3 * u + P.c2) * u + P.c1) * u;
    Up[j] = PathRound<T>(y);
  }
}

// Stage 4: Count sub-samples of Data in place through the bands, each band
// over the whole run before the next.
template <bool Single>
void PathBands(double* Data, int Count, std::vector<TCascadeBand>& Bands) {
  for (TCascadeBand& band : Bands)
    for (int j = 0; j < Count; ++j) Data[j] = CascadeStep<Single>(band, Data[j]);
}

// Stages 2 to 4 of one channel's run, then the down-sampling of its bands.
template <class T>
void PathReferenceStages(const TPathSettings& P, const std::vector<double>& V, TLowpass4& Up, TLowpass4& Down,
                         std::vector<TCascadeBand>& Bands, std::vector<double>& Kept) {
  const int count = static_cast<int>(V.size());
  std::vector<double> sub(2 * V.size());
  PathUpsample<T>(V.data(), count, Up, sub.data());
  PathSaturate<T>(P, sub.data(), 2 * count);
  PathBands<std::is_same_v<T, float>>(sub.data(), 2 * count, Bands);
  PathDownsample<T>(sub.data(), count, Down, Kept.data());
}

}  // namespace kiv::test
