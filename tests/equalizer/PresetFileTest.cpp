// Reading fxProgram preset resources.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/Kiv_ByteOrder.h"
#include "common/Kiv_Exception.h"
#include "equalizer/QuennetEqualizerPresets.h"

namespace kiv {
namespace {

// Builds fxProgram images in memory and checks how the reader answers them: a program, an empty
// result or an exception. The image has its marks at 0 and 8, the count at 24, a 28-byte name
// field at 28 and the values from 56. A declared count of 0 or more replaces the true one, which
// lets a test make the header disagree with the data.
std::vector<std::uint8_t> FxpBytes(const char* name, std::vector<float> values, char marker = 'x',
                                   std::int32_t declared = -1) {
  std::vector<std::uint8_t> bytes(56 + 4 * values.size(), 0);
  std::memcpy(bytes.data(), "CcnK", 4);
  std::memcpy(bytes.data() + 8, "FxCk", 4);
  bytes[9] = static_cast<std::uint8_t>(marker);
  WriteBigEndian32(bytes.data() + 24,
                   static_cast<std::uint32_t>(declared >= 0 ? declared : static_cast<std::int32_t>(values.size())));
  // Cuts a longer name at 28 bytes, so it cannot run into the values.
  std::memcpy(bytes.data() + 28, name, std::min<std::size_t>(std::strlen(name), 28));
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Copies the float's bit pattern as it is, since a conversion would change the number.
    std::uint32_t bits;
    std::memcpy(&bits, &values[i], 4);
    WriteBigEndian32(bytes.data() + 56 + 4 * i, bits);
  }
  return bytes;
}

TEST(EqPresetFile, ReadsNameAndBigEndianValues) {
  auto bytes = FxpBytes("Warm", {0.0f, 1.0f, 63.5f, -2.25f});
  TResourceStream stream(bytes);
  auto program = ReadFxpProgram(stream, kEqParameterCount);
  ASSERT_TRUE(program);
  EXPECT_EQ(program->Name, "Warm");
  EXPECT_EQ(program->Values, (std::vector<float>{0.0f, 1.0f, 63.5f, -2.25f}));
}

TEST(EqPresetFile, NameFillsAllTwentyEightBytesWithoutTerminator) {
  // The name has 30 characters, so the last two are dropped and the text ends in "01".
  auto bytes = FxpBytes("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", {});
  TResourceStream stream(bytes);
  EXPECT_EQ(ReadFxpProgram(stream, kEqParameterCount)->Name, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01");
}

TEST(EqPresetFile, RejectsAndFailsAsDocumented) {
  auto chunkBank = FxpBytes("Bank", {1.0f}, 'B');
  TResourceStream notProgram(chunkBank);
  EXPECT_FALSE(ReadFxpProgram(notProgram, kEqParameterCount));

  std::vector<std::uint8_t> tiny = {1, 2, 3};
  TResourceStream tinyStream(tiny);
  EXPECT_FALSE(ReadFxpProgram(tinyStream, kEqParameterCount));

  // 28 values are one more than the 27 parameters.
  auto tooMany = FxpBytes("Big", std::vector<float>(28, 0.0f));
  TResourceStream tooManyStream(tooMany);
  EXPECT_THROW(ReadFxpProgram(tooManyStream, kEqParameterCount), EAssertionFailed);

  // Declares five values but holds two: the count is within the limit, so the failure comes from
  // reading past the end.
  auto truncated = FxpBytes("Short", {1.0f, 2.0f}, 'x', 5);
  TResourceStream truncatedStream(truncated);
  EXPECT_THROW(ReadFxpProgram(truncatedStream, kEqParameterCount), Exception);

  auto negative = FxpBytes("Neg", {}, 'x', 0);
  // Read as a signed number this count is -1, which gives a program without values.
  WriteBigEndian32(negative.data() + 24, 0xFFFFFFFFu);
  TResourceStream negativeStream(negative);
  EXPECT_TRUE(ReadFxpProgram(negativeStream, kEqParameterCount)->Values.empty());
}

TEST(EqPresetFile, ProgramCountCoversEveryIntegerId) {
  std::vector<TResourceName> none;
  EXPECT_EQ(ProgramCountForPresets(none, 4), 4);
  std::vector<TResourceName> names = {TResourceName("Named"), TResourceName(2), TResourceName(6)};
  // The highest id is 6 and ids count from 0, so seven programs are needed. The named resource
  // adds none, and without ids the base of 4 stands.
  EXPECT_EQ(ProgramCountForPresets(names, 4), 7);
  EXPECT_TRUE(CollectPresetResources().empty());
}

}  // namespace
}  // namespace kiv
