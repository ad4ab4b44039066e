// Reading and writing fxProgram images.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/Kiv_ByteOrder.h"
#include "common/Kiv_Exception.h"
#include "equalizer/core/QuennetEqualizerPresets.h"

namespace kiv {
namespace {

// Builds program images by hand, so that the reader is checked against the byte layout and not
// against the writer. The helper zero-fills a 56-byte header, puts the value count at 24 and the
// name at 28, and appends the values big-endian; a Declared of zero or more replaces the true
// count to make damaged images. The tests tell apart three outcomes: an empty result for data that
// is no program, an exception for a damaged one, and a program otherwise.
std::vector<std::uint8_t> FxpBytes(const char* Name, std::vector<float> Values, char Marker = 'x',
                                   std::int32_t Declared = -1) {
  std::vector<std::uint8_t> bytes(56 + 4 * Values.size(), 0);
  std::memcpy(bytes.data(), "CcnK", 4);
  std::memcpy(bytes.data() + 8, "FxCk", 4);
  // Replaces the x of FxCk; with 'B' the reader returns an empty result.
  bytes[9] = static_cast<std::uint8_t>(Marker);
  WriteBigEndian32(bytes.data() + 24,
                   static_cast<std::uint32_t>(Declared >= 0 ? Declared : static_cast<std::int32_t>(Values.size())));
  // Longer names are cut to fill the field; shorter ones leave zeros behind them.
  std::memcpy(bytes.data() + 28, Name, std::min<std::size_t>(std::strlen(Name), 28));
  for (std::size_t i = 0; i < Values.size(); ++i) {
    std::uint32_t bits;
    std::memcpy(&bits, &Values[i], 4);
    WriteBigEndian32(bytes.data() + 56 + 4 * i, bits);
  }
  return bytes;
}

TEST(EqPresetFile, ReadsNameAndBigEndianValues) {
  auto bytes = FxpBytes("Warm", {0.0f, 1.0f, 63.5f, -2.25f});
  auto program = ReadFxpProgram(bytes, kEqParameterCount);
  ASSERT_TRUE(program);
  EXPECT_EQ(program->Name, "Warm");
  EXPECT_EQ(program->Values, (std::vector<float>{0.0f, 1.0f, 63.5f, -2.25f}));
}

TEST(EqPresetFile, NameFillsAllTwentyEightBytesWithoutTerminator) {
  auto bytes = FxpBytes("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", {});
  EXPECT_EQ(ReadFxpProgram(bytes, kEqParameterCount)->Name, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01");
}

TEST(EqPresetFile, RejectsAndFailsAsDocumented) {
  auto chunkBank = FxpBytes("Bank", {1.0f}, 'B');
  EXPECT_FALSE(ReadFxpProgram(chunkBank, kEqParameterCount));

  std::vector<std::uint8_t> tiny = {1, 2, 3};
  EXPECT_FALSE(ReadFxpProgram(tiny, kEqParameterCount));

  // The x at offset 9 gets it past the empty result, but the data ends before the count at 24, so
  // reading must throw.
  std::vector<std::uint8_t> shortHeader(20, 0);
  shortHeader[9] = 'x';
  EXPECT_THROW(ReadFxpProgram(shortHeader, kEqParameterCount), Exception);

  auto tooMany = FxpBytes("Big", std::vector<float>(28, 0.0f));
  EXPECT_THROW(ReadFxpProgram(tooMany, kEqParameterCount), EAssertionFailed);

  // Five values need 76 bytes, but only 64 are there.
  auto truncated = FxpBytes("Short", {1.0f, 2.0f}, 'x', 5);
  EXPECT_THROW(ReadFxpProgram(truncated, kEqParameterCount), Exception);

  // All bits set is -1 as a signed count, which reads as no values and not as an error.
  auto negative = FxpBytes("Neg", {}, 'x', 0);
  WriteBigEndian32(negative.data() + 24, 0xFFFFFFFFu);
  EXPECT_TRUE(ReadFxpProgram(negative, kEqParameterCount)->Values.empty());
}

TEST(EqPresetFile, ProgramCountCoversEveryIntegerId) {
  EXPECT_EQ(ProgramCountForPresets({}, 4), 4);
  // The highest id is 6, so programs 0 to 6 make 7; the missing id adds nothing, and 4 is only the
  // minimum.
  const std::optional<int> ids[] = {std::nullopt, 2, 6};
  EXPECT_EQ(ProgramCountForPresets(ids, 4), 7);
}

}  // namespace
}  // namespace kiv
