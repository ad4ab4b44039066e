// The process-wide pseudo-random generator.
#include <vector>

#include "ModuleFixture.h"
#include "framework/Kiv_ProcessRandom.h"

namespace kiv::test {
namespace {

// Draws over nearly the whole 32-bit range, so two unrelated sequences of eight numbers
// practically never agree.
std::vector<std::uint32_t> Draw(std::size_t Count) {
  std::vector<std::uint32_t> numbers;
  for (std::size_t i = 0; i < Count; ++i) numbers.push_back(Random(0xFFFFFFFFu));
  return numbers;
}

TEST(ProcessRandom, NumbersStayInTheirRange) {
  SetRandSeed(7);
  // A range of 0 has no number below it and answers 0, so it is kept out of the loop.
  EXPECT_EQ(Random(0), 0u);
  for (std::uint32_t range : {1u, 2u, 3u, 10u, 1000u, 0x80000000u, 0xFFFFFFFFu}) {
    for (int i = 0; i < 200; ++i) EXPECT_LT(Random(range), range) << range;
  }
  std::vector<int> seen(10, 0);
  for (int i = 0; i < 1000; ++i) {
    double x = RandomFloat();
    ASSERT_GE(x, 0.0);
    ASSERT_LT(x, 1.0);
    ++seen[static_cast<std::size_t>(Random(10))];
  }
  // 1000 draws over 10 values average 100 each; 50 leaves room for chance.
  for (int count : seen) EXPECT_GT(count, 50);  // every value turns up
}

TEST(ProcessRandom, ModuleConstructionReseeds) {
  SetRandSeed(42);
  std::vector<std::uint32_t> fixed = Draw(8);
  SetRandSeed(42);
  EXPECT_EQ(Draw(8), fixed);

  TTestHost host;
  // Same seed as for the fixed numbers: if construction did not reseed, the draws after it would
  // repeat them.
  SetRandSeed(42);
  PVSTEffect effect = CreateVstPluginEffect<TTestModule>(TTestHost::Callback());
  ASSERT_NE(effect, nullptr);
  EXPECT_NE(Draw(8), fixed);
  effect->Dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

}  // namespace
}  // namespace kiv::test
