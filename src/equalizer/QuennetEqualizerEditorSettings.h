#pragma once
// The editor's settings of one user, kept outside the plug-in's chunk (whose
// format does not change): the chosen size, in
//   $XDG_CONFIG_HOME/sorvel-lite/editor.conf  (~/.config/... without it)
//   %APPDATA%\Sorvel Lite\editor.conf          (Windows)
// as lines "key=value"; "scale=200" is the size in percent. Unknown lines
// are kept when the file is written again.
//
// Editor's thread only (the file is one user's, read and written whole).

#include <optional>
#include <string>

namespace kiv {

// The file's path; empty when neither the variables nor a home folder say where.
std::string EditorSettingsPath();

// The remembered scale in percent (100 .. 400); empty when none or unreadable.
std::optional<int> ReadEditorScalePercent(const std::string& Path);
// Remembers it; false when the file cannot be written (the choice then lasts
// until the plug-in goes).
bool WriteEditorScalePercent(const std::string& Path, int Percent);

// The system's scale from GDK_SCALE (a whole factor); empty when unset or bad.
std::optional<int> EnvironmentScale();

// The size every format's editor opens at unless its host gives a factor:
// the user's remembered one (empty when none), else the system's (GDK_SCALE,
// else the desktop's: Xft.dpi; Windows: the DPI / 96; 1 when none says).
// Either is drawn at the nearest scale the editor has.
std::optional<double> RememberedEditorScale();
double SystemEditorScale();
// Remembers the size the user chose (a factor); false as WriteEditorScalePercent.
bool RememberEditorScale(double Scale);

}  // namespace kiv
