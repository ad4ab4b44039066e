// Writes the bundle's Turtle into a folder: kiv-lv2-turtle FOLDER BINARY
// UIBINARY x11|windows, the plug-ins' and the editor's library file names
// inside the bundle and the window system the editor's binary embeds into.

#include <cstdio>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>

#include "lv2/SorvelLv2Turtle.h"

namespace {

void Write(const std::string& Path, const std::string& Text) {
  std::ofstream file(Path, std::ios::binary);
  file << Text;
  if (!file.flush()) throw std::runtime_error("cannot write " + Path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 || (std::string(argv[4]) != "x11" && std::string(argv[4]) != "windows")) {
    std::fprintf(stderr, "usage: kiv-lv2-turtle FOLDER BINARY UIBINARY x11|windows\n");
    return 2;
  }
  try {
    const std::string folder = std::string(argv[1]) + "/";
    const auto ui = std::string(argv[4]) == "windows" ? kiv::TLv2UiKind::Windows : kiv::TLv2UiKind::X11;
    Write(folder + "manifest.ttl", kiv::Lv2ManifestTurtle(argv[2], argv[3], ui));
    Write(folder + std::string(kiv::kLv2UiFileName), kiv::Lv2UiTurtle(ui));
    for (const kiv::TLv2Variant* variant : kiv::kLv2Variants) {
      Write(folder + kiv::Lv2PluginFileName(*variant), kiv::Lv2PluginTurtle(*variant));
      Write(folder + kiv::Lv2PresetsFileName(*variant), kiv::Lv2PresetsTurtle(*variant));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kiv-lv2-turtle: %s\n", e.what());
    return 1;
  }
  return 0;
}
