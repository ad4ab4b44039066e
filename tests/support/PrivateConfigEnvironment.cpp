#include <gtest/gtest.h>

#include <memory>

#include "PrivateConfig.h"

namespace kiv::test {
namespace {

// Every test process runs inside one, so a suite that opens an editor without
// asking for a folder of its own still reads none of the user's settings.
class TPrivateConfigEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { FConfig = std::make_unique<TPrivateConfig>(); }
  void TearDown() override { FConfig.reset(); }

 private:
  std::unique_ptr<TPrivateConfig> FConfig;
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new TPrivateConfigEnvironment);

}  // namespace
}  // namespace kiv::test
