#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "PrivateConfig.h"

namespace kiv::test {
namespace {

// Every test process runs inside one, so a suite that opens an editor without
// asking for a folder of its own still reads none of the user's settings.
// A death test's child runs the suite again and dies without tearing down: it
// keeps the folder its parent marked.
class TPrivateConfigEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* mark = std::getenv(kMark);
    if (config && mark && std::strcmp(config, mark) == 0) return;
    FConfig = std::make_unique<TPrivateConfig>();
    ::setenv(kMark, FConfig->Folder().c_str(), 1);
  }
  void TearDown() override {
    if (!FConfig) return;
    FConfig.reset();
    ::unsetenv(kMark);
  }

 private:
  static constexpr const char* kMark = "KIV_TEST_CONFIG_HOME";
  std::unique_ptr<TPrivateConfig> FConfig;
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new TPrivateConfigEnvironment);

}  // namespace
}  // namespace kiv::test
