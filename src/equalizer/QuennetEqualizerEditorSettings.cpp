/*
 * Keeps the user's editor scale in a small text file and supplies the system's scale for when none
 * is remembered. Files hold whole percents while callers use factors, so the conversion sits in
 * the two functions that remember and recall it. Failures come back as empty or false, never as an
 * error message.
 */
#include "equalizer/QuennetEqualizerEditorSettings.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "toolkit/Kiv_WindowSystem.h"

namespace kiv {

namespace {

constexpr std::string_view kScaleKey = "scale=";

// The whole text must be a number within Min..Max: "200%", " 200" and an empty text all give
// nothing, since from_chars stops at or refuses such characters.
std::optional<int> WholeNumber(std::string_view Text, int Min, int Max) {
  int value = 0;
  const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), value);
  if (error != std::errc() || end != Text.data() + Text.size() || value < Min || value > Max) return std::nullopt;
  return value;
}

std::string Variable(const char* Name) {
  const char* value = std::getenv(Name);
  return value ? value : "";
}

}  // namespace

std::string EditorSettingsPath() {
#ifdef _WIN32
  const std::string appData = Variable("APPDATA");
  return appData.empty() ? "" : appData + "\\Sorvel Lite\\editor.conf";
#else
  std::string base = Variable("XDG_CONFIG_HOME");
  if (base.empty() || base[0] != '/') {  // a relative value is to be ignored
    const std::string home = Variable("HOME");
    if (home.empty()) return "";
    base = home + "/.config";
  }
  return base + "/sorvel-lite/editor.conf";
#endif
}

std::optional<int> ReadEditorScalePercent(const std::string& Path) {
  if (Path.empty()) return std::nullopt;
  std::ifstream file(Path);
  // The last scale line decides, even a bad one: "scale=200" followed by "scale=abc" gives empty.
  std::optional<int> found;
  for (std::string line; std::getline(file, line);) {
    // A line ending in CR LF would otherwise leave "200\r", which WholeNumber rejects.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with(kScaleKey)) found = WholeNumber(std::string_view(line).substr(kScaleKey.size()), 100, 400);
  }
  return found;
}

bool WriteEditorScalePercent(const std::string& Path, int Percent) {
  if (Path.empty()) return false;
  std::vector<std::string> kept;
  {
    // The block closes the old file before the rename, which Windows can refuse while it is open.
    std::ifstream old(Path);
    for (std::string line; std::getline(old, line);)
      if (!line.starts_with(kScaleKey)) kept.push_back(line);
  }
  std::error_code error;
  // A failure here is not tested: the temporary file then cannot be opened and the flush below
  // returns false.
  std::filesystem::create_directories(std::filesystem::path(Path).parent_path(), error);
  // Written beside and renamed over: a crash never leaves half a file.
  const std::string temporary = Path + ".new";
  {
    std::ofstream file(temporary, std::ios::trunc);
    for (const std::string& line : kept) file << line << '\n';
    file << kScaleKey << Percent << '\n';
    // Checked before the rename, so a failed write, such as on a full disk, leaves the old
    // settings in place.
    if (!file.flush()) return false;
  }
  std::filesystem::rename(temporary, Path, error);
  return !error;
}

std::optional<int> EnvironmentScale() { return WholeNumber(Variable("GDK_SCALE"), 1, 4); }

std::optional<double> RememberedEditorScale() {
  const std::optional<int> percent = ReadEditorScalePercent(EditorSettingsPath());
  if (!percent) return std::nullopt;
  return *percent / 100.0;
}

double SystemEditorScale() {
  if (const std::optional<int> system = EnvironmentScale()) return *system;
  try {
    // A null window system falls through to 1, as an exception does.
    if (const std::unique_ptr<TWindowSystem> windows = CreateWindowSystem()) return windows->GetContentScale();
  } catch (...) {
    // No window system: the editor cannot open anyway.
  }
  return 1.0;
}

bool RememberEditorScale(double Scale) {
  // Rounded because a product can land just below the whole percent: 1.15 * 100 would truncate to
  // 114.
  return WriteEditorScalePercent(EditorSettingsPath(), static_cast<int>(std::lround(Scale * 100)));
}

}  // namespace kiv
