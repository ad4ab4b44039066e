// A config folder of the test's own: the editor's remembered size and the
// system's scale then come from the test, never from the developer's desktop.
#pragma once

#include <optional>
#include <string>

namespace kiv::test {

class TPrivateConfig {
 public:
  // Makes a new empty folder, points XDG_CONFIG_HOME at it and unsets GDK_SCALE.
  TPrivateConfig();
  // Removes the folder and gives both variables back.
  ~TPrivateConfig();
  TPrivateConfig(const TPrivateConfig&) = delete;
  TPrivateConfig& operator=(const TPrivateConfig&) = delete;

  const std::string& Folder() const { return FFolder; }
  // Where the editor keeps its remembered size.
  std::string EditorSettings() const { return FFolder + "/sorvel-lite/editor.conf"; }

 private:
  std::string FFolder;
  std::optional<std::string> FOldConfig, FOldScale;
};

}  // namespace kiv::test
