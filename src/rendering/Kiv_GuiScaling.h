#pragma once
// How a picture laid out in 1x units is drawn at another scale: every
// position and every size goes to its nearest pixel, halves upwards. The
// artwork tool draws the pictures by this rule and the editor places its
// controls by it, so a control's picture fills the hole drawn for it.

#include <cmath>

namespace kiv {

// Pixels of Length 1x units at Scale (a position or a size).
inline int ScaledPixels(double Length, double Scale) { return static_cast<int>(std::floor(Length * Scale + 0.5)); }

}  // namespace kiv
