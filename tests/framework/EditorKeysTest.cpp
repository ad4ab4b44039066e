/*
 * Checks the two pure conversions behind key handling: raw host arguments into a TVstKeyCode, and
 * that code into a toolkit key number. No editor or form is needed, and the expected numbers are
 * spelled out here rather than taken from the code under test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "framework/Kiv_VSTEditor.h"

namespace kiv {
namespace {

TVstKeyCode Key(std::int32_t Character, std::uint8_t Virt, std::uint8_t Modifier = 0) {
  TVstKeyCode key{};
  key.Character = Character;
  key.Virt = Virt;
  key.Modifier = Modifier;
  return key;
}

TEST(VstKeyToWinKey, VirtualKeyTable) {
  // Virtual key number -> toolkit key code; every number not listed gives 0.
  int expected[256] = {};
  const int listed[][2] = {{1, 8},    {2, 9},   {3, 12},  {4, 13},  {5, 19},  {6, 27},  {7, 32},  {8, 34},
                           {9, 35},   {10, 36}, {11, 37}, {12, 38}, {13, 39}, {14, 40}, {15, 38}, {16, 40},
                           {17, 41},  {18, 42}, {19, 13}, {20, 44}, {21, 45}, {22, 46}, {23, 47}, {52, 144},
                           {53, 145}, {54, 16}, {55, 17}, {56, 18}, {57, 93}};
  for (auto [virt, win] : listed) expected[virt] = win;
  // Three runs map by a constant offset. 24 to 33 give 48 to 57, 34 to 39 give 106 to 111, and 40
  // to 51 give 112 to 123.
  for (int v = 24; v <= 33; ++v) expected[v] = 48 + (v - 24);
  for (int v = 34; v <= 39; ++v) expected[v] = 106 + (v - 34);
  for (int v = 40; v <= 51; ++v) expected[v] = 112 + (v - 40);
  for (int v = 0; v < 256; ++v) EXPECT_EQ(VstKeyToWinKey(Key(0, static_cast<std::uint8_t>(v))), expected[v]) << v;
}

// Shift subtracts 32 from the character, so 97 becomes 65, while the alternate modifier leaves it
// alone.
TEST(VstKeyToWinKey, CharacterWinsAndShiftLowersBy32) {
  EXPECT_EQ(VstKeyToWinKey(Key(97, 0)), 97);
  EXPECT_EQ(VstKeyToWinKey(Key(97, 0, vkmShift)), 65);
  EXPECT_EQ(VstKeyToWinKey(Key(97, 0, vkmAlternate)), 97);
  EXPECT_EQ(VstKeyToWinKey(Key(97, 15)), 97);  // a character ignores the virtual key
}

// Halves go to the even neighbour, so 0.5 gives 0 while 1.5 and 2.5 both give 2. The low byte is
// then kept: 257 gives 1 and -1 gives 255. NaN, infinity and values too large to convert give 0.
TEST(MakeVstKeyCode, TakesLowBytesAndRoundsHalvesToEven) {
  struct {
    float Opt;
    std::uint8_t Modifier;
  } cases[] = {{0.0f, 0},   {1.0f, 1},    {0.5f, 0}, {1.5f, 2},     {2.5f, 2}, {2.6f, 3},
               {257.0f, 1}, {-1.0f, 255}, {NAN, 0},  {INFINITY, 0}, {1e30f, 0}};
  for (auto c : cases) EXPECT_EQ(MakeVstKeyCode(0, 0, c.Opt).Modifier, c.Modifier) << c.Opt;
  TVstKeyCode key = MakeVstKeyCode(97, 0x1234, 0.0f);
  EXPECT_EQ(key.Character, 97);
  EXPECT_EQ(key.Virt, 0x34);
}

}  // namespace
}  // namespace kiv
