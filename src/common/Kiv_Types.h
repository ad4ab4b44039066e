#pragma once
// Sample buffer types shared by the framework, the DSP library and the plug-ins.

#include <array>
#include <complex>
#include <cstdint>

namespace kiv {

using TKivSingleFixedArray = float[];
using TKivDoubleFixedArray = double[];
using PKivSingleFixedArray = float*;
using PKivDoubleFixedArray = double*;

// One pointer per channel, each to SampleFrames samples.
using TKivArrayOfSingleDynArray = float* const*;
using TKivArrayOfDoubleDynArray = double* const*;

using TKiv2SingleArray = std::array<float, 2>;
using TKiv2DoubleArray = std::array<double, 2>;
using TKiv4SingleArray = std::array<float, 4>;
using TKiv4DoubleArray = std::array<double, 4>;

struct TComplexDouble {
  double Re = 0.0;
  double Im = 0.0;
};

struct TComplexSingle {
  float Re = 0.0f;
  float Im = 0.0f;
};

}  // namespace kiv
