#pragma once
// The text service of the platform layer: FreeType over the embedded faces
// (opened from memory; no font configuration or installed font is read).
//
// Face names, matched without regard to case: "Arial" and "Liberation Sans"
// draw Liberation Sans, "Trebuchet MS" and "PT Sans" draw PT Sans, "Tahoma",
// "DejaVu Sans", "Default" and any unknown name draw DejaVu Sans. Weights of
// 600 and above take the bold face; italic is slanted.
//
// Measures follow the platform convention the font renderers size their
// buffers by: the em is the character height (negative heights) or the
// cell height scaled by em / (ascent + descent) (positive heights, 0 is
// -12); the cell height is ascent + descent from the face's OS/2 windows
// metrics, each scaled and rounded; the width is the sum of the glyphs'
// rounded hinted advances without kerning. Hinting is FreeType's light
// auto-hinter for antialiased text and its monochrome hinting (coverage 0 or
// 255) otherwise, so every machine draws the same. Ems are held to 1..2048
// pixels.
//
// RegisterFreeTypeTextService installs the service (once; later calls do
// nothing). The library calls it at load; a program linking kiv_platform
// statically keeps that registration, as the build forces its object in.

#include <memory>

#include "rendering/Kiv_GuiTextService.h"

namespace kiv::platform {

// A new, independent service (the installed one is a process-wide instance).
std::unique_ptr<TGuiTextService> CreateFreeTypeTextService();

void RegisterFreeTypeTextService();

}  // namespace kiv::platform
