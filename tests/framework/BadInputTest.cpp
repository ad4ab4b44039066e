// Whatever a host sends, in any order: the plug-in answers and stays usable.
#include <cmath>
#include <limits>
#include <vector>

#include "ModuleFixture.h"

namespace kiv::test {
namespace {

using BadInput = ModuleFixture;

TEST_F(BadInput, EveryOpcodeWithHostileArgumentsKeepsTheModuleAlive) {
  const std::int32_t indexes[] = {0, 1, 2, 3, -1, 1000, INT32_MIN, INT32_MAX};
  const TVstIntPtr values[] = {0, 1, 2, -1, 3, 1 << 20};
  const float opts[] = {0.0f, 0.5f, -1e30f, 1e30f, std::numeric_limits<float>::quiet_NaN()};
  // Room for every record an opcode may write; zero so that any record read is empty.
  std::vector<std::uint8_t> buffer(8192);
  // Once as described, once with every flag (editor, program chunks, ...).
  for (TEffFlags flags : {Module->GetFlags(), TEffFlags::FromBits(0xFFFF)}) {
    Module->SetFlags(flags);
    for (std::int32_t opcode = -2; opcode < kDispatcherOpcodeCount + 2; ++opcode) {
      if (opcode == effClose) continue;
      for (std::int32_t index : indexes)
        for (TVstIntPtr value : values)
          for (float opt : opts)
            for (bool withPtr : {false, true}) {
              // Value is a pointer for this opcode and a byte count at Ptr for the
              // next: hosts that lie there hand us memory we cannot check.
              if (opcode == effSetSpeakerArrangement && value != 0) continue;
              if (opcode == effSetChunk && withPtr && value > static_cast<TVstIntPtr>(buffer.size())) continue;
              std::fill(buffer.begin(), buffer.end(), 0);
              void* ptr = withPtr ? buffer.data() : nullptr;
              Dispatch(opcode, index, value, ptr, opt);
            }
    }
  }
  EXPECT_EQ(Dispatch(effIdentify), kEffectIdentify);
  EXPECT_EQ(Effect->numParams, 3);
}

TEST_F(BadInput, ParameterEntriesTakeAnyIndexAndValue) {
  Dispatch(effOpen);
  const float values[] = {-1.0f,
                          2.0f,
                          1e30f,
                          -1e30f,
                          std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::denorm_min()};
  for (std::int32_t index : {0, 1, 2, 3, -1, INT32_MAX, INT32_MIN})
    for (float value : values) {
      Effect->SetParameter(Effect, index, value);
      float back = Effect->GetParameter(Effect, index);
      EXPECT_TRUE(back >= 0.0f && back <= 1.0f) << index << " " << value;
      EXPECT_FALSE(Text(effGetParamDisplay, index).empty());
    }
}

TEST_F(BadInput, ProcessingWithOddFrameCountsTouchesNothing) {
  Dispatch(effOpen);
  float in[4] = {1, 1, 1, 1};
  float out[4] = {};
  float* inputs[2] = {in, in};
  float* outputs[2] = {out, out};
  for (std::int32_t frames : {0, -1, INT32_MIN}) {
    Effect->Process32Replacing(Effect, inputs, outputs, frames);
    Effect->Process(Effect, inputs, outputs, frames);
  }
  for (float sample : out) EXPECT_EQ(sample, 0.0f);
}

}  // namespace
}  // namespace kiv::test
