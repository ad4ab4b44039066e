/*
 * Exercises the resource registry and the stream that reads resource bytes. A registrar adds its
 * entry on construction and takes it out when its scope ends, so a test's entries are gone before
 * the next test starts. The tests share one registry, so they keep apart by using type names of
 * their own. The stream test wraps an array directly and needs no entry.
 */
#include "common/Kiv_Resources.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "common/Kiv_Exception.h"

namespace kiv {
namespace {

constexpr std::array<std::uint8_t, 5> kBlob = {1, 2, 3, 4, 5};
constexpr std::array<std::uint8_t, 2> kOther = {9, 8};

TEST(Resources, FindsByTypeAndNameWithoutRegardToCase) {
  TResourceRegistrar id("TESTBLOB", 7, kBlob);
  TResourceRegistrar text("testblob", "Background", kOther);

  auto byId = FindResource("TestBlob", 7);
  ASSERT_TRUE(byId.has_value());
  // Equal addresses show that the lookup returns a view of the registered array, not a copy, so
  // the array must outlive its entry.
  EXPECT_EQ(byId->data(), kBlob.data());
  EXPECT_EQ(byId->size(), kBlob.size());
  auto byText = FindResource("TESTBLOB", "Background");
  ASSERT_TRUE(byText.has_value());
  EXPECT_EQ(byText->data(), kOther.data());
  auto otherCase = FindResource("TESTBLOB", "BACKGROUND");
  ASSERT_TRUE(otherCase.has_value());
  EXPECT_EQ(otherCase->data(), kOther.data());

  EXPECT_FALSE(FindResource("TESTBLOB", 8).has_value());
  EXPECT_FALSE(FindResource("OTHER", 7).has_value());
  // The ID 7 and the text "7" are different names.
  EXPECT_FALSE(FindResource("TESTBLOB", "7").has_value());
}

TEST(Resources, RegistrarRemovesItsResourceAndReplacesDuplicates) {
  {
    TResourceRegistrar first("SCOPED", 1, kBlob);
    // The same type and name replace the registrar's entry, so the count stays 1. The registrar
    // removes by name, so the end of the scope takes out this replacement too.
    RegisterResource("SCOPED", 1, kOther);
    EXPECT_EQ(FindResource("SCOPED", 1)->data(), kOther.data());
    EXPECT_EQ(EnumResourceNames("SCOPED").size(), 1u);
  }
  EXPECT_FALSE(FindResource("SCOPED", 1).has_value());
  EXPECT_FALSE(UnregisterResource("SCOPED", 1));
}

TEST(Resources, EnumeratesTextsSortedThenIdsAscending) {
  TResourceRegistrar a("ENUMTEST", 12, kBlob);
  TResourceRegistrar b("ENUMTEST", "zeta", kBlob);
  TResourceRegistrar c("ENUMTEST", 3, kBlob);
  TResourceRegistrar d("ENUMTEST", "Alpha", kBlob);
  TResourceRegistrar other("ENUMOTHER", 1, kBlob);

  // Registration order was 12, zeta, 3, Alpha, so the result is sorted and does not follow
  // insertion.
  std::vector<TResourceName> expected = {"Alpha", "zeta", 3, 12};
  EXPECT_EQ(EnumResourceNames("enumtest"), expected);
  EXPECT_TRUE(EnumResourceNames("NOTHING").empty());
}

TEST(Resources, NameIntegerConversion) {
  struct Case {
    TResourceName name;
    // The whole text must be a number with an optional sign; 99999999999 exceeds a 32-bit int and
    // gives no value.
    std::optional<int> expected;
  } cases[] = {{5, 5},
               {"42", 42},
               {"+3", 3},
               {"-2", -2},
               {"x1", std::nullopt},
               {"1x", std::nullopt},
               {"", std::nullopt},
               {"99999999999", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(c.name.AsInteger(), c.expected) << c.name.Text();
}

TEST(Resources, StreamReadsStayInsideTheBlob) {
  TResourceStream stream(kBlob);
  std::array<std::uint8_t, 8> buffer{};
  EXPECT_EQ(stream.Read(buffer.data(), 3), 3u);
  EXPECT_EQ(buffer[2], 3);
  // A short read copies what is left.
  EXPECT_EQ(stream.Read(buffer.data(), 8), 2u);
  EXPECT_EQ(buffer[0], 4);
  EXPECT_EQ(stream.Position(), 5u);

  // A seek past the end stops at the size, 5.
  stream.Seek(100);
  EXPECT_EQ(stream.Position(), 5u);
  stream.Seek(2);
  buffer.fill(0);
  // Three bytes are left after position 2, so asking for four throws before anything is copied or
  // the position moves.
  EXPECT_THROW(stream.ReadBuffer(buffer.data(), 4), Exception);
  EXPECT_EQ(stream.Position(), 2u);
  EXPECT_EQ(buffer[0], 0);
  stream.ReadBuffer(buffer.data(), 3);
  EXPECT_EQ(buffer[0], 3);
}

TEST(Resources, StreamOverMissingResourceRaises) {
  try {
    TResourceStream stream("FXP", 77);
    FAIL() << "no exception";
  } catch (const Exception& error) {
    EXPECT_STREQ(error.what(), "Resource 77 not found");
  }
}

}  // namespace
}  // namespace kiv
