#pragma once
// The scale the editor draws at, the same in every plug-in format: a host's
// factor wins (the format's adapter asks EditorScaleFor for it), else the
// user's remembered size, else the system's.
//
// Editor's thread only (the settings file, the window system).

namespace kiv {

// The user's remembered size, else the system's: GDK_SCALE, else the
// desktop's (Xft.dpi); 1 when none says.
double InitialEditorScale();

// The largest scale the editor draws at that is not above Factor (1 for NaN).
int EditorScaleFor(double Factor);

}  // namespace kiv
