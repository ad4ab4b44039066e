/*
 * Checks how host blocks of irregular length are regrouped into fixed, optionally overlapping
 * blocks for a handler, and how sample scratch memory is reused. Rising ramps go in, handlers
 * copy, negate or accumulate them, and the output is compared with the input shifted by the block
 * size less the overlap. One parameterised test runs many shapes; the others cover in-place
 * stereo, accumulation, invalid shapes and memory growth.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "framework/Kiv_VSTProcessBuffers.h"

namespace kiv {
namespace {

struct TBlockCase {
  int BlockSize, Overlap;
  std::vector<int> HostBlocks;  // repeated cyclically
};

// "Block4Overlap0Host9_1_2": the same readable text names the test and
// prints its parameter, so test names stay the same from build to build.
std::string CaseName(const TBlockCase& C) {
  std::string name = "Block" + std::to_string(C.BlockSize) + "Overlap" + std::to_string(C.Overlap) + "Host";
  for (std::size_t i = 0; i < C.HostBlocks.size(); ++i) name += (i ? "_" : "") + std::to_string(C.HostBlocks[i]);
  return name;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TBlockCase.
void PrintTo(const TBlockCase& C, std::ostream* Os) { *Os << CaseName(C); }

class BlockSaveTest : public ::testing::TestWithParam<TBlockCase> {};

// Streams 1, 2, 3, ... through the buffers in host blocks; the handler copies
// its input block, so the output must be the input delayed by the latency.
TEST_P(BlockSaveTest, IdentityHandlerDelaysByLatency) {
  const TBlockCase& c = GetParam();
  TBlockSaveBuffers<double> buffers;
  buffers.Prepare(1, 1, c.BlockSize, c.Overlap);
  int calls = 0;
  std::vector<double> previousBlock;
  auto handler = [&](double* const* In, double* const* Out, int Frames) {
    // A failed ASSERT returns from the lambda only, not from the test, and compiles only because
    // the lambda returns void.
    ASSERT_EQ(Frames, c.BlockSize);
    // Consecutive blocks share their overlap.
    if (!previousBlock.empty()) {
      // With size 8 and overlap 2, samples 0 and 1 of this block must equal samples 6 and 7 of the
      // one before.
      for (int i = 0; i < c.Overlap; ++i) EXPECT_EQ(In[0][i], previousBlock[c.BlockSize - c.Overlap + i]);
    }
    previousBlock.assign(In[0], In[0] + Frames);
    std::copy_n(In[0], Frames, Out[0]);
    ++calls;
  };
  const int total = 5 * c.BlockSize + 7;
  // The expected output holds no -1, so a sample that Process leaves unwritten is noticed.
  std::vector<double> input(total), output(total, -1.0);
  std::iota(input.begin(), input.end(), 1.0);
  for (int at = 0, k = 0; at < total; ++k) {
    // The last host block is cut to what remains: for block size 4 and host blocks 9, 1, 2 the 27
    // samples arrive as 9, 1, 2, 9, 1, 2, 3.
    int n = std::min(c.HostBlocks[k % c.HostBlocks.size()], total - at);
    const double* in[] = {input.data() + at};
    double* out[] = {output.data() + at};
    buffers.Process(in, out, n, handler);
    at += n;
  }
  const int latency = c.BlockSize - c.Overlap;
  EXPECT_EQ(buffers.Latency(), latency);
  // The handler runs once per latency's worth of new samples: size 8 with overlap 2 gives 47
  // samples in steps of 6, so 7 calls, and the 5 left over wait in the buffers.
  EXPECT_EQ(calls, total / latency);
  for (int i = 0; i < total; ++i) EXPECT_EQ(output[i], i < latency ? 0.0 : input[i - latency]) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P(Shapes, BlockSaveTest,
                         ::testing::Values(TBlockCase{4, 0, {3}}, TBlockCase{4, 0, {4}}, TBlockCase{4, 0, {1}},
                                           TBlockCase{4, 0, {9, 1, 2}}, TBlockCase{8, 2, {3, 5, 11}},
                                           TBlockCase{16, 15, {7}}, TBlockCase{1024, 256, {512, 100, 2000}}),
                         [](const auto& info) { return CaseName(info.param); });

TEST(BlockSave, InPlaceStereoKeepsChannelsApart) {
  TBlockSaveBuffers<float> buffers;
  buffers.Prepare(2, 2, 4, 1);
  auto negate = [](float* const* In, float* const* Out, int Frames) {
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < Frames; ++i) Out[c][i] = -In[c][i];
  };
  std::vector<float> left(12), right(12);
  std::iota(left.begin(), left.end(), 1.0f);
  std::iota(right.begin(), right.end(), 101.0f);
  // Processing overwrites left and right, so the expected values need copies taken beforehand.
  const std::vector<float> leftIn = left, rightIn = right;
  // Host blocks of 5, 5 and 2 samples never match the step of 3 (size 4 less overlap 1), so
  // samples must be carried over between calls.
  for (int at = 0; at < 12; at += 5) {
    int n = std::min(5, 12 - at);
    float* io[] = {left.data() + at, right.data() + at};
    buffers.Process(io, io, n, negate);
  }
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(left[i], i < 3 ? 0.0f : -leftIn[i - 3]);
    EXPECT_EQ(right[i], i < 3 ? 0.0f : -rightIn[i - 3]);
  }
}

TEST(BlockSave, AccumulatingAddsTheHandlersContribution) {
  TBlockSaveBuffers<float> buffers;
  buffers.Prepare(1, 1, 2, 0);
  // An accumulating handler adds to whatever the output block holds.
  auto addTwice = [](float* const* In, float* const* Out, int Frames) {
    for (int i = 0; i < Frames; ++i) Out[0][i] += 2.0f * In[0][i];
  };
  std::vector<float> input = {1, 2, 3, 4, 5, 6}, output(6, 10.0f);
  for (int at = 0; at < 6; at += 3) {
    const float* in[] = {input.data() + at};
    float* out[] = {output.data() + at};
    buffers.Process(in, out, 3, addTwice, true);
  }
  // The last argument of Process adds to the output instead of replacing it. The first two samples
  // are latency and keep their 10; after that come 10 + 2 * 1 = 12 up to 10 + 2 * 4 = 18.
  EXPECT_EQ(output, (std::vector<float>{10, 10, 12, 14, 16, 18}));
}

TEST(BlockSave, BadShapesStayInsideTheBuffers) {
  TBlockSaveBuffers<float> buffers;
  std::vector<float> data(8, 1.0f);
  float* io[] = {data.data()};
  buffers.Process(io, io, 8, nullptr);  // not prepared: untouched
  EXPECT_EQ(data, std::vector<float>(8, 1.0f));
  buffers.Prepare(1, 1, 0, 5);  // size below 1 and overlap not below it
  EXPECT_EQ(buffers.BlockSize(), 1);
  EXPECT_EQ(buffers.Overlap(), 0);
  buffers.Prepare(1, 1, 4, -3);
  EXPECT_EQ(buffers.Overlap(), 0);
  buffers.Process(io, io, 8, nullptr);  // no handler: the block output stays silent
  EXPECT_EQ(data, std::vector<float>(8, 0.0f));
}

TEST(SampleScratch, GrowsOnlyForLargerShapes) {
  TSampleScratch<double> scratch;
  double* const* first = scratch.PrepareZeroed(2, 64);
  double* firstSample = first[1];
  EXPECT_EQ(first[1][63], 0.0);
  // Leaves a mark that the next PrepareZeroed has to wipe although the memory is reused.
  first[1][0] = 5.0;
  EXPECT_EQ(scratch.Prepare(1, 32)[1], firstSample);  // smaller: same memory
  EXPECT_EQ(scratch.PrepareZeroed(2, 64)[1][0], 0.0);
  double* const* grown = scratch.Prepare(3, 128);
  EXPECT_EQ(scratch.CapacityFrames(), 128u);
  grown[2][127] = 1.0;  // inside the grown area
  // An empty or negative shape still gives a pointer that is not null.
  EXPECT_NE(scratch.Prepare(0, -4), nullptr);
}

}  // namespace
}  // namespace kiv
