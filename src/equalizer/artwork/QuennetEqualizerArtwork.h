#pragma once
// The editor's pictures, drawn from source at build time by tools/kiv-artwork
// and compiled into this library as PNG files:
//
// - the library's resources of type "PNG" under these names
//   (kiv::FindResource / TResourceStream), all 8-bit:
//     "Background"  854 x 357 RGB   the whole form
//     "Reflection"  199 x 135 RGBA  blended into the background at 611, 35
//     "Glass"       170 x 26  RGBA  over the meter's paint box at 0, 1
//     "Needle"      10 x 20   RGBA  the meter's needle, drawn at x, 5; its
//                                   centre column is x + 5
// - the five frame strips of the editor's image list, in its order, every
//   one stitched side by side (skHorizontal), frame 0 leftmost:
//     0 "DialRelative"  64 x 40 x 40 RGBA  gain, input and output dials; the
//                                          lit arc runs from the top centre
//     1 "DialAbsolute"  64 x 40 x 40 RGBA  frequency and bandwidth dials; the
//                                          arc runs from the minimum
//     2 "Switch"        2 x 23 x 57  RGB   meter source: 0 input, 1 output
//     3 "Large Button"  2 x 61 x 26  RGB   band enable: 0 off, 1 on
//     4 "Button"        2 x 23 x 23  RGB   gain inversion: 0 released, 1 pressed
//   A dial's frame k shows the pointer at k / 63 of a 270-degree sweep from
//   the seven-thirty position clockwise.
//
// Every picture is also embedded at 1.25x to 3x (QuennetEqualizerPng, the
// strips of QuennetEqualizerStrips(2)), drawn from the same sources in the
// same layout for dense screens: each 1x length L has ScaledPixels(L, Scale)
// pixels (rendering/Kiv_GuiScaling.h), a strip's frames each that of a frame.
//
// The background carries everything static that lines up with the controls:
// the band columns' captions and scales, the graph's grid (its 0 dB line on
// row 118, the graph being 260 x 120 at 523, 58) and the meter's scale, whose
// marks for -25, -20, ..., 0 dB lie on the columns the needle's centre takes
// for those levels.
//
// Thread safety: the bytes are constant; registration may run from any thread.

#include <array>
#include <string_view>

#include "common/Kiv_Resources.h"

namespace kiv {

inline constexpr std::string_view kQuennetEqualizerResourceType = "PNG";
inline constexpr std::array<std::string_view, 4> kQuennetEqualizerImageNames = {"Background", "Reflection", "Glass",
                                                                                "Needle"};

// Registers the four images as "PNG" resources. It runs by itself when this
// unit is linked in; a static link keeps the unit only when something refers
// to it, so the editor calls this once before it loads the images. Calling it
// again does nothing.
void RegisterQuennetEqualizerArtwork();

struct TQuennetEqualizerStrip {
  std::string_view DisplayName;
  int GlyphCount;
  TResourceBytes Png;  // the whole PNG file, signature included
};

// The scales whose pictures are embedded, smallest first.
inline constexpr std::array<double, 7> kQuennetEqualizerScales = {1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0};

// The PNG file of picture Name (an image or strip name above, without
// spaces: "LargeButton") at Scale, one of kQuennetEqualizerScales; throws
// std::logic_error for another name or scale.
TResourceBytes QuennetEqualizerPng(std::string_view Name, double Scale);

// The five strips in the image list's order (index 0 to 4, see above), at
// Scale (one of kQuennetEqualizerScales; throws std::logic_error for another).
const std::array<TQuennetEqualizerStrip, 5>& QuennetEqualizerStrips(double Scale = 1.0);

}  // namespace kiv
