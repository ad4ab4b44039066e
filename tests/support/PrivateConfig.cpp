/*
 * Swaps two environment variables for the life of an object: the constructor saves the old values
 * before it changes them, and the destructor writes them back and then deletes the folder.
 */
#include "PrivateConfig.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace kiv::test {
namespace {

// Keeps an unset variable apart from one set to empty text, so that Restore can unset the former.
std::optional<std::string> Variable(const char* Name) {
  const char* value = std::getenv(Name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

void Restore(const char* Name, const std::optional<std::string>& Value) {
  if (Value)
    ::setenv(Name, Value->c_str(), 1);
  else
    ::unsetenv(Name);
}

}  // namespace

TPrivateConfig::TPrivateConfig() : FOldConfig(Variable("XDG_CONFIG_HOME")), FOldScale(Variable("GDK_SCALE")) {
  std::string pattern = (std::filesystem::temp_directory_path() / "sorvel-config-XXXXXX").string();
  // mkdtemp writes the final name over the X's in place, so it needs a writable, zero-terminated
  // buffer.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!::mkdtemp(name.data())) throw std::runtime_error("cannot make a folder from " + pattern);
  FFolder = name.data();
  ::setenv("XDG_CONFIG_HOME", FFolder.c_str(), 1);
  ::unsetenv("GDK_SCALE");
}

TPrivateConfig::~TPrivateConfig() {
  Restore("XDG_CONFIG_HOME", FOldConfig);
  Restore("GDK_SCALE", FOldScale);
  std::error_code ignored;
  std::filesystem::remove_all(FFolder, ignored);
}

}  // namespace kiv::test
