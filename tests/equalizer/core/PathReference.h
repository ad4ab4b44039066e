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
double PathRound(double x) {
  return std::is_same_v<T, float> ? RoundToSingle(x) : x;
}

// Stage 2: V[0..Count) to the sub-samples Up[0..2 Count) (in 32 bits
// rounded to Single, as the resampler's 32-bit operations return them).
template <class T>
void PathUpsample(const double* v, int count, TLowpass4& filter, double* up) {
  for (int i = 0; i < count; ++i) {
    up[2 * i] = PathRound<T>(LowpassStep(filter, 2.0 * v[i] + kResamplerGuard<T>));
    up[2 * i + 1] = PathRound<T>(LowpassStep(filter, -kResamplerGuard<T>));
  }
}

// The sub-samples Down[0..2 Count) to Kept[0..Count).
template <class T>
void PathDownsample(const double* down, int count, TLowpass4& filter, double* kept) {
  for (int i = 0; i < count; ++i) {
    kept[i] = PathRound<T>(LowpassStep(filter, down[2 * i] + kResamplerGuard<T>));
    LowpassStep(filter, down[2 * i + 1] - kResamplerGuard<T>);
  }
}

// Stage 3: the saturation of Count sub-samples in place.
template <class T>
void PathSaturate(const TPathSettings& p, double* up, int count) {
  for (int j = 0; j < count; ++j) {
    const double u = up[j];
    const double y = ((p.c3 * u + p.c2) * u + p.c1) * u;
    up[j] = PathRound<T>(y);
  }
}

// Stage 4: Count sub-samples of Data in place through the bands, each band
// over the whole run before the next.
template <bool Single>
void PathBands(double* data, int count, std::vector<TCascadeBand>& bands) {
  for (TCascadeBand& band : bands)
    for (int j = 0; j < count; ++j) data[j] = CascadeStep<Single>(band, data[j]);
}

// Stages 2 to 4 of one channel's run, then the down-sampling of its bands.
template <class T>
void PathReferenceStages(const TPathSettings& p, const std::vector<double>& v, TLowpass4& up, TLowpass4& down,
                         std::vector<TCascadeBand>& bands, std::vector<double>& kept) {
  const int count = static_cast<int>(v.size());
  std::vector<double> sub(2 * v.size());
  PathUpsample<T>(v.data(), count, up, sub.data());
  PathSaturate<T>(p, sub.data(), 2 * count);
  PathBands<std::is_same_v<T, float>>(sub.data(), 2 * count, bands);
  PathDownsample<T>(sub.data(), count, down, kept.data());
}

}  // namespace kiv::test
