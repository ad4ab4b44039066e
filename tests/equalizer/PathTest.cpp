// The band stage's two forms (scalar skew and AVX2 lanes) against plain
// sequential filtering, for every band count, both precisions and short runs.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "equalizer/QuennetEqualizerPath.h"

namespace kiv {
namespace {

// Builds n bands for one filtering run. Each band has its own pole pair at radius r and angle w:
// band 0 has r = 0.9 and w = 0.3, which gives about -1.72 and 0.81. The radius shrinks by 0.1 per
// band and stays below 1, so the filters are stable.
std::vector<TCascadeBand> Bands(int n, bool plainGainLast) {
  std::vector<TCascadeBand> bands;
  for (int k = 0; k < n; ++k) {
    double r = 0.9 - 0.1 * k, w = 0.3 + 0.4 * k;
    bands.push_back({1.0 + 0.1 * k, -1.2 + 0.05 * k, 0.5, -2 * r * std::cos(w), r * r, 1e-3 * k, -2e-3, false, 1.0});
  }
  // Only the last band becomes a plain gain, so the bands before it still filter.
  if (plainGainLast && n > 0) bands.back() = {1.5, 0, 0, 0, 0, 0, 0, true, std::sqrt(1.5)};
  return bands;
}

// The expected result: a band runs over the whole block before the next one starts. The data comes
// by value and leaves the caller's input intact; the bands come by reference, so their final
// states can be compared afterwards.
template <bool Single>
std::vector<double> Sequential(std::vector<double> data, std::vector<TCascadeBand>& bands) {
  for (auto& band : bands)
    for (double& x : data) x = CascadeStep<Single>(band, x);
  return data;
}

// The band count is a template argument here, which is why CheckAllForms needs a switch to get
// from n to N.
template <bool Single, int N>
void Scalar(std::vector<double>& data, std::vector<TCascadeBand>& bands) {
  PathBands<Single, N>(data.data(), static_cast<int>(data.size()), bands.data());
}

template <bool Single>
void CheckAllForms() {
  for (int n = 1; n <= kPathMaxBands; ++n) {
    // Lengths 1 to 3 are shorter than the larger band counts, and the odd lengths leave a
    // remainder after steps of an even width.
    for (int count : {1, 2, 3, 7, 9, 64, 513}) {
      for (bool plainGain : {false, true}) {
        std::vector<double> input;
        // Samples pass through float, so the 32-bit run starts from values it can hold exactly.
        for (int i = 0; i < count; ++i)
          input.push_back(static_cast<double>(static_cast<float>(std::sin(0.37 * i) + 0.25 * std::cos(1.9 * i))));
        // The plain gain band is tried in double precision only; with Single both passes use the
        // same bands.
        auto expectedBands = Bands(n, plainGain && !Single);
        auto expected = Sequential<Single>(input, expectedBands);

        // Filtering changes the states in the bands, so each form starts from a newly built set.
        auto scalarBands = Bands(n, plainGain && !Single);
        auto scalar = input;
        switch (n) {
          case 1: Scalar<Single, 1>(scalar, scalarBands); break;
          case 2: Scalar<Single, 2>(scalar, scalarBands); break;
          case 3: Scalar<Single, 3>(scalar, scalarBands); break;
          case 4: Scalar<Single, 4>(scalar, scalarBands); break;
          // Every n above 4 lands here, so a larger kPathMaxBands would need further cases.
          default: Scalar<Single, 5>(scalar, scalarBands); break;
        }
        // Exact comparison without a tolerance: a reordered or fused operation that rounds
        // differently fails.
        ASSERT_EQ(scalar, expected) << n << " bands, " << count << " samples";
        for (int k = 0; k < n; ++k) ASSERT_EQ(scalarBands[k].s0, expectedBands[k].s0);

        // Skips just the AVX2 half; the scalar form has been checked by now.
        if (!PathBandsAvx2Available()) continue;
        auto laneBands = Bands(n, plainGain && !Single);
        auto lanes = input;
        PathBandsAvx2(lanes.data(), count, laneBands.data(), n, Single);
        ASSERT_EQ(lanes, expected) << n << " bands, " << count << " samples (AVX2)";
        for (int k = 0; k < n; ++k) {
          ASSERT_EQ(laneBands[k].s0, expectedBands[k].s0) << k;
          ASSERT_EQ(laneBands[k].s1, expectedBands[k].s1) << k;
        }
      }
    }
  }
}

TEST(EqPathBands, SkewedFormsEqualSequentialFiltering64) { CheckAllForms<false>(); }
TEST(EqPathBands, SkewedFormsEqualSequentialFiltering32) { CheckAllForms<true>(); }

}  // namespace
}  // namespace kiv
