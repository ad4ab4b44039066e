#pragma once
// The scale the editor draws at, the same in every plug-in format: a host's
// factor wins (the format's adapter asks EditorScaleFor for it), else the
// user's remembered size, else the system's (QuennetEqualizerEditorSettings).
//
// Editor's thread only (the settings file, the window system).

namespace kiv {

// The user's remembered size, else the system's; drawn at EditorScaleFor's scale.
double InitialEditorScale();

// The offered scale (kQuennetEqualizerScales) nearest to Factor, the smaller
// of two as near: 1 for NaN or a factor not above 0, 3 for anything above 3.
double EditorScaleFor(double Factor);

}  // namespace kiv
