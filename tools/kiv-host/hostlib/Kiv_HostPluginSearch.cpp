// Plug-ins named by file name alone, looked for where Linux VST hosts look;
// a name found nowhere is answered with the folders searched and the names
// that come closest, so that a typing error shows what was meant.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "kiv-host/hostlib/Kiv_HostPlugin.h"

namespace kiv {

namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr const char* kSuffix = ".dll";
#else
constexpr const char* kSuffix = ".so";
#endif
// Counts distinct names, after sorting.
constexpr std::size_t kClosestShown = 3;

// The order is the priority: an earlier folder wins when two hold the same file.
std::vector<fs::path> SearchFolders() {
  std::vector<fs::path> folders;
  if (const char* list = std::getenv("VST_PATH")) {
    std::string rest = list;
    // Cuts one item per turn at the colon and skips empty ones: "/a::/b" yields "/a", then
    // nothing, then "/b". After the last item colon is npos, which empties rest and ends the loop.
    for (std::size_t colon; !rest.empty(); rest = colon == std::string::npos ? "" : rest.substr(colon + 1)) {
      colon = rest.find(':');
      if (colon != 0) folders.emplace_back(rest.substr(0, colon));
    }
  }
  if (const char* home = std::getenv("HOME")) folders.push_back(fs::path(home) / ".vst");
  folders.emplace_back("/usr/local/lib/vst");
  folders.emplace_back("/usr/lib/vst");
  return folders;
}

// Each folder and its subfolders one level down.
template <typename Visit>
void ForEachFolder(const std::vector<fs::path>& Folders, Visit AVisit) {
  std::error_code error;
  for (const fs::path& folder : Folders) {
    // A visitor returns true to end the whole walk.
    if (AVisit(folder)) return;
    // A missing or unreadable folder sets the error and ends only this inner loop; the next folder
    // starts with a fresh result.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
      if (it->is_directory(error) && AVisit(it->path())) return;
  }
}

std::string Lower(std::string Text) {
  std::transform(Text.begin(), Text.end(), Text.begin(),
                 [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
  return Text;
}

// Edits (insertions, deletions, replacements) from A to B.
std::size_t EditDistance(const std::string& A, const std::string& B) {
  // One row is enough: row[j] is the distance from the first i letters of A to the first j of B.
  // From "ab" to "b" the last entry is 1 after each of the two rounds, so the answer is 1.
  std::vector<std::size_t> row(B.size() + 1);
  for (std::size_t j = 0; j <= B.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= A.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= B.size(); ++j) {
      // The old value is the next column's diagonal and must be saved before it is overwritten.
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (A[i - 1] == B[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[B.size()];
}

struct TCandidate {
  std::size_t Score;
  std::string Name;
};

// The plug-ins in the folders whose names come close to Wanted: those that
// hold it, or differ by few edits, nearest first.
std::vector<std::string> ClosestNames(const std::vector<fs::path>& Folders, const std::string& Wanted) {
  // Case and suffix are taken off so that they do not count as edits: "ZamEQ2.so" is compared as
  // "zameq2".
  std::string key = Lower(Wanted);
  const std::string suffix = kSuffix;
  if (key.size() > suffix.size() && key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0)
    key.resize(key.size() - suffix.size());
  std::vector<TCandidate> candidates;
  std::error_code error;
  ForEachFolder(Folders, [&](const fs::path& Folder) {
    for (fs::directory_iterator it(Folder, error), end; !error && it != end; it.increment(error)) {
      if (!it->is_regular_file(error) || it->path().extension() != kSuffix) continue;
      const std::string name = it->path().stem().string();
      const std::string lower = Lower(name);
      const std::size_t distance = EditDistance(key, lower);
      const bool holds = lower.find(key) != std::string::npos || key.find(lower) != std::string::npos;
      // Short names may differ by 2 edits, longer ones by a third of their length, so 12 letters
      // allow 4. A name that holds the key scores its extra letters: "zameq" in "zameq2-vst" gives
      // 5. One that only resembles it starts at 100: "zameq3" against "zameq2" gives 101.
      if (holds || distance <= std::max<std::size_t>(2, key.size() / 3))
        candidates.push_back({holds ? lower.size() - std::min(lower.size(), key.size()) : 100 + distance, name});
    }
    // Keeps the walk going, since every folder may hold a closer name.
    return false;
  });
  std::sort(candidates.begin(), candidates.end(), [](const TCandidate& A, const TCandidate& B) {
    // Directory order is unspecified, so ties go by name to keep the message the same from run to
    // run.
    return A.Score != B.Score ? A.Score < B.Score : A.Name < B.Name;
  });
  std::vector<std::string> names;
  // A plug-in installed in two folders would appear twice, so repeated names are dropped.
  for (const TCandidate& c : candidates)
    if (names.size() < kClosestShown && std::find(names.begin(), names.end(), c.Name) == names.end())
      names.push_back(c.Name);
  return names;
}

}  // namespace

std::string ResolvePluginPath(const std::string& Name) {
  std::error_code error;
  // An empty name also comes back unchanged and is left for the loading to refuse.
  if (Name.empty() || Name.find('/') != std::string::npos || fs::is_regular_file(Name, error)) return Name;
  const std::vector<fs::path> folders = SearchFolders();
  // Both spellings are tried in one folder before the next, the name as given first, so
  // "ZamEQ2-vst" finds "ZamEQ2-vst.so".
  const std::string names[] = {Name, Name + kSuffix};
  std::string found;
  ForEachFolder(folders, [&](const fs::path& Folder) {
    for (const std::string& file : names)
      if (fs::is_regular_file(Folder / file, error)) {
        found = (Folder / file).string();
        return true;
      }
    return false;
  });
  if (!found.empty()) return found;

  std::string searched;
  for (const fs::path& folder : folders) searched += (searched.empty() ? "" : ", ") + folder.string();
  const std::vector<std::string> closest = ClosestNames(folders, Name);
  std::string hint;
  for (const std::string& c : closest) hint += (hint.empty() ? "" : ", ") + c;
  // The joined hint is a temporary that lives until the end of this full expression, so its
  // c_str() is still valid while Format reads it.
  throw EHostError(Format("no plug-in '%s' in %s (or their subfolders); %s", Name.c_str(), searched.c_str(),
                          hint.empty() ? "none there comes close" : ("the closest: " + hint).c_str()));
}

}  // namespace kiv
