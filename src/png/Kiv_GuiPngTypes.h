#pragma once
// Enumerations of the PNG codec.

#include <cstdint>

namespace kiv {

enum class TColorType : std::uint8_t {
  ctGrayscale = 0,
  ctTrueColor = 2,
  ctIndexedColor = 3,
  ctGrayscaleAlpha = 4,
  ctTrueColorAlpha = 6,
};

enum class TFilterMethod : std::uint8_t { fmAdaptiveFilter = 0 };

enum class TInterlaceMethod : std::uint8_t { imNone = 0, imAdam7 = 1 };

// Row filter types of the adaptive filter method.
enum class TAdaptiveFilterMethod : std::uint8_t { afmNone = 0, afmSub = 1, afmUp = 2, afmAverage = 3, afmPaeth = 4 };

}  // namespace kiv
