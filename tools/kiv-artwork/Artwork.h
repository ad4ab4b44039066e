#pragma once
// The editor's pictures: the panel, the meter's needle, glass and the
// screen's reflection, and the frame strips of the knobs, switches and
// buttons, each drawn at the size its control has.

#include <memory>

#include "ArtworkLayout.h"
#include "ArtworkPainter.h"

namespace kiv::artwork {

// The whole panel, 854 x 357, opaque.
std::unique_ptr<TSurface> PaintBackground(const TFonts& Fonts);
std::unique_ptr<TSurface> PaintReflection();
std::unique_ptr<TSurface> PaintGlass();
std::unique_ptr<TSurface> PaintNeedle();

enum class TDialArc { FromCentre, FromMinimum };
// 64 frames of 40 x 40 side by side; frame k turns the pointer to k / 63 of
// a 270-degree sweep.
std::unique_ptr<TSurface> PaintDialStrip(TDialArc Arc);
// Two frames side by side, opaque: band disabled / enabled.
std::unique_ptr<TSurface> PaintEnableSwitchStrip(const TFonts& Fonts);
// Two frames: input level / output level.
std::unique_ptr<TSurface> PaintMeterSwitchStrip(const TFonts& Fonts);
// Two frames: released / pressed.
std::unique_ptr<TSurface> PaintInvertButtonStrip(const TFonts& Fonts);

// The colour of the holes in the panel the switches and buttons sit in; the
// background and the opaque strips share it so no seam shows.
inline constexpr TColour kWellColour = Rgb(52, 54, 58);

}  // namespace kiv::artwork
