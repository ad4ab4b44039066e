#pragma once
// The scale the editor draws at, the same in every plug-in format: a host's
// factor wins (the format's adapter asks EditorScaleFor for it), else the
// user's remembered size, else the system's.
//
// Editor's thread only (the settings file, the window system).

#include <optional>

namespace kiv {

// The size the user chose in the editor's menu and the settings file keeps.
std::optional<double> RememberedEditorScale();

// The system's scale: GDK_SCALE, else the desktop's (Xft.dpi; Windows: the
// DPI); 1 when none says.
double SystemEditorScale();

// The user's remembered size, else the system's. Any of them is drawn at
// EditorScaleFor's scale.
double InitialEditorScale();

// The offered scale (kQuennetEqualizerScales) nearest to Factor, the smaller
// of two as near: 1 for NaN or a factor not above 0, 3 for anything above 3.
double EditorScaleFor(double Factor);

}  // namespace kiv
