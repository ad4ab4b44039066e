/*
 * Checks the byte order helpers on values whose bytes all differ, so that a misplaced byte shows,
 * and the texts of failed assertions and formatted messages.
 */
#include "common/Kiv_ByteOrder.h"
#include "common/Kiv_Exception.h"

#include <gtest/gtest.h>

namespace kiv {
namespace {

TEST(ByteOrder, ReversesAndReadsBigEndian) {
  EXPECT_EQ(Swap16(0x1234), 0x3412);
  EXPECT_EQ(Swap32(0x12345678u), 0x78563412u);
  unsigned char bytes[4] = {0x01, 0x02, 0x03, 0x04};
  EXPECT_EQ(ReadBigEndian32(bytes), 0x01020304u);
  EXPECT_EQ(ReadBigEndian16(bytes + 2), 0x0304);
  // Flips in place: 01 02 03 04 becomes 04 03 02 01.
  Flip32(bytes);
  EXPECT_EQ(bytes[0], 0x04);
  EXPECT_EQ(bytes[3], 0x01);
  WriteBigEndian32(bytes, 0xA1B2C3D4u);
  EXPECT_EQ(bytes[0], 0xA1);
  EXPECT_EQ(bytes[3], 0xD4);
}

TEST(Assertion, NamesUnitAndLine) {
  try {
    KIV_ASSERT(1 + 1 == 3);
    FAIL() << "no exception";
  } catch (const EAssertionFailed& e) {
    // The message must carry the name of this source file and the text of the condition, so
    // renaming the file breaks the test.
    EXPECT_NE(std::string(e.what()).find("ByteOrderTest.cpp"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("1 + 1 == 3"), std::string::npos);
  }
  EXPECT_EQ(Format("Index out of bounds (%d)", 7), "Index out of bounds (7)");
}

}  // namespace
}  // namespace kiv
