// The accumulating entry through the replacing handler: its scratch is sized
// on resume and when the block size is set, and blocks longer than that run
// in slices that together cover the whole block.
#include <cstdint>
#include <vector>

#include "ModuleFixture.h"

namespace kiv::test {
namespace {

using AccumulatingEntry = ModuleFixture;

TEST_F(AccumulatingEntry, LongerBlocksRunInSlicesAndAddEverySample) {
  Dispatch(effOpen);
  Dispatch(effSetBlockSize, 0, 64);
  Dispatch(effMainsChanged, 0, 1);
  for (int frames : {1, 64, 65, 300, 2500}) {
    std::vector<float> left(static_cast<std::size_t>(frames)), right(left.size());
    for (std::size_t i = 0; i < left.size(); ++i) {
      left[i] = static_cast<float>(i);
      right[i] = -static_cast<float>(i);
    }
    std::vector<float> outLeft(left.size(), 1.0f), outRight(left.size(), 2.0f);
    float* inputs[2] = {left.data(), right.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    Effect->Process(Effect, inputs, outputs, frames);
    for (std::size_t i = 0; i < left.size(); ++i) {
      ASSERT_EQ(outLeft[i], 1.0f + left[i]) << frames << " " << i;
      ASSERT_EQ(outRight[i], 2.0f + right[i]) << frames << " " << i;
    }
  }
}

// A host that announces a block size of 1, 0 or less still has its blocks
// processed in slices of the default block, not frame by frame.
TEST_F(AccumulatingEntry, UnusableBlockSizesFallBackToANormalSlice) {
  Dispatch(effOpen);
  std::vector<std::int32_t> slices;
  Module->SetOnProcessReplacing([&slices](TKivArrayOfSingleDynArray, TKivArrayOfSingleDynArray, std::int32_t Frames) {
    slices.push_back(Frames);
  });
  std::vector<float> input(600), output(600);
  float* inputs[2] = {input.data(), input.data()};
  float* outputs[2] = {output.data(), output.data()};
  for (TVstIntPtr announced : {1, 0, -1}) {
    Dispatch(effSetBlockSize, 0, announced);
    Dispatch(effMainsChanged, 0, 1);
    slices.clear();
    Effect->Process(Effect, inputs, outputs, 600);
    EXPECT_EQ(slices, std::vector<std::int32_t>{600}) << announced;
    Dispatch(effMainsChanged, 0, 0);
  }
}

}  // namespace
}  // namespace kiv::test
