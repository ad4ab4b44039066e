// The three process entries of the module, the accumulating fallback, and
// the calls a host must not make but some do.
#include "DspFixture.h"

namespace kiv::test {
namespace {

using ProcessDispatch = DspFixture;

TEST_F(ProcessDispatch, EachEntryReachesItsHandler) {
  auto in = Ramp<float>(2, 16);
  // The prior content 7 tells the entries apart. For an input of 104 the replacing entry must
  // leave 208 and the accumulating one 7 + 208 = 215.
  TAudio<float> replaced(2, 16, 7.0f), accumulated(2, 16, 7.0f);
  Process32(in, replaced, 16);
  Process(in, accumulated, 16);
  auto in64 = Ramp<double>(2, 16);
  TAudio<double> replaced64(2, 16, 7.0);
  Process64(in64, replaced64, 16);
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < 16; ++i) {
      EXPECT_EQ(replaced.Data[c][i], 2 * in.Data[c][i]);
      EXPECT_EQ(accumulated.Data[c][i], 7 + 2 * in.Data[c][i]);
      EXPECT_EQ(replaced64.Data[c][i], 2 * in64.Data[c][i]);
    }
}

TEST_F(ProcessDispatch, AccumulatingWithOnlyAReplacingHandlerAddsItsOutput) {
  // Only the 32-bit replacing handler is left, so the accumulating entry has to run it into a
  // scratch buffer and add the result to the output.
  Module->InstallHandlers(TDspTestModule::hs32);
  auto in = Ramp<float>(2, 8);
  TAudio<float> out(2, 8, 10.0f);
  // The second pass adds to the result of the first. An input of 1 gives 12 and then 14, so no
  // output of the first pass may linger in the scratch.
  for (int pass = 1; pass <= 2; ++pass) {
    Process(in, out, 8);
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < 8; ++i) EXPECT_EQ(out.Data[c][i], 10 + pass * 2 * in.Data[c][i]) << pass;
  }
  // Longer than the announced block size: the scratch grows.
  auto longIn = Ramp<float>(2, 3000);
  TAudio<float> longOut(2, 3000, 1.0f);
  Process(longIn, longOut, 3000);
  // The last input of channel 1 is 100 + 2999 + 1 = 3100, so the sum is 6201.
  EXPECT_EQ(longOut.Data[1][2999], 1 + 2 * longIn.Data[1][2999]);
}

TEST_F(ProcessDispatch, WithoutHandlersOutputsStayUntouched) {
  // With no handler at all the outputs keep their 5. They are not cleared, in any of the three
  // entries.
  Module->InstallHandlers(0);
  auto in = Ramp<float>(2, 8);
  TAudio<float> a(2, 8, 5.0f), b(2, 8, 5.0f);
  Process32(in, a, 8);
  Process(in, b, 8);
  auto in64 = Ramp<double>(2, 8);
  TAudio<double> c(2, 8, 5.0);
  Process64(in64, c, 8);
  EXPECT_EQ(a.Data, TAudio<float>(2, 8, 5.0f).Data);
  EXPECT_EQ(b.Data, TAudio<float>(2, 8, 5.0f).Data);
  EXPECT_EQ(c.Data, TAudio<double>(2, 8, 5.0).Data);
}

TEST_F(ProcessDispatch, InPlaceProcessing) {
  auto io64 = Ramp<double>(2, 8);
  Process64(io64, io64, 8);
  EXPECT_EQ(io64.Data[0][7], 16.0);
  auto io = Ramp<float>(2, 8);
  // In-place calls overwrite their input, so a copy is kept to compare with.
  const auto original = io.Data;
  Process32(io, io, 8);
  EXPECT_EQ(io.Data[1][3], 2 * original[1][3]);
  Module->InstallHandlers(TDspTestModule::hs32);
  Process(io, io, 8);  // fallback: the handler reads before anything is added
  // The buffer already holds twice the original, and the fallback adds twice that again: 2x + 4x =
  // 6x. For the original value 6 this gives 36.
  EXPECT_EQ(io.Data[0][5], 3 * 2 * original[0][5]);
}

TEST_F(ProcessDispatch, BadCallsTouchNothing) {
  auto in = Ramp<float>(2, 8);
  TAudio<float> out(2, 8, 5.0f);
  const auto untouched = out.Data;
  // Each of these calls breaks one precondition: no samples, no inputs, no outputs, no effect, or
  // a negative length. All must return before they write anything.
  Process32(in, out, 0);
  Effect->Process32Replacing(Effect, nullptr, out.Ptr(), 8);
  Effect->Process32Replacing(Effect, in.Ptr(), nullptr, 8);
  Effect->Process(Effect, in.Ptr(), nullptr, 8);
  Effect->Process32Replacing(nullptr, in.Ptr(), out.Ptr(), 8);
  Effect->Process32Replacing(Effect, in.Ptr(), out.Ptr(), -5);
  // A nil channel pointer among the announced channels drops the block.
  TAudio<float> holed(2, 8, 5.0f);
  // One missing channel stops the whole block. The valid channel 0 must keep its 5 as well.
  holed.Pointers[1] = nullptr;
  Process32(in, holed, 8);
  Process(in, holed, 8);
  // This input stays broken for the rest of the test, so the check comes last.
  in.Pointers[0] = nullptr;
  Process32(in, out, 8);
  EXPECT_EQ(out.Data, untouched);
  EXPECT_EQ(holed.Data[0], untouched[0]);
}

TEST(ProcessDispatchLifecycle, NothingIsProcessedBeforeOpenAndTheEditorIsFreedOnClose) {
  TTestHost host;
  // The effect is created by hand here, so that its record can be called before effOpen.
  PVSTEffect effect = CreateVstPluginEffect<TDspTestModule>(TTestHost::Callback());
  ASSERT_NE(effect, nullptr);
  auto in = Ramp<float>(2, 4);
  TAudio<float> out(2, 4, 5.0f);
  effect->Process32Replacing(effect, in.Ptr(), out.Ptr(), 4);
  effect->Process(effect, in.Ptr(), out.Ptr(), 4);
  // Both calls returned without writing, so the 5s are still there. After opening, the fourth
  // sample 4 becomes 8.
  EXPECT_EQ(out.Data, TAudio<float>(2, 4, 5.0f).Data);
  effect->Dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
  effect->Process32Replacing(effect, in.Ptr(), out.Ptr(), 4);
  EXPECT_EQ(out.Data[0][3], 8.0f);
  // An editor still open when the host closes the effect goes with the module.
  effect->Dispatcher(effect, effEditOpen, 0, 0, reinterpret_cast<void*>(std::uintptr_t{7}), 0.0f);
  EXPECT_EQ(THeadlessEditorForm::LiveCount(), 1);
  // This destroys the module, so the effect pointer is dead from here on.
  effect->Dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
  EXPECT_EQ(THeadlessEditorForm::LiveCount(), 0);
}

}  // namespace
}  // namespace kiv::test
