// Every image of the PNG suite against libpng: names starting with "x" are
// damaged and must raise EPngError; all others decode exactly as libpng
// gives their samples, with gamma applied through the decoder's table.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "LibpngReference.h"
#include "png/Kiv_GuiPng.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> SuiteFiles() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(KIV_TEST_DATA_DIR) / "pngsuite"))
    if (entry.path().extension() == ".png") names.push_back(entry.path().filename().string());
  // A directory iterator gives no fixed order; sorting keeps the order of the tests stable.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::uint8_t> ReadSuiteFile(const std::string& Name) {
  return kiv::ReadWholeFile((fs::path(KIV_TEST_DATA_DIR) / "pngsuite" / Name).string());
}

// The gamma mapping, computed independently: 255 x (v / 255) ^ (1 / (gamma x 2.2)).
std::uint8_t ExpectedLevel(std::uint8_t Value, std::uint32_t Gamma) {
  // Zero means the file had no gAMA chunk, and it would divide by zero below.
  if (Gamma == 0) return Value;
  // The chunk stores gamma times 100000, which the 100000 in the exponent undoes. At Gamma 100000
  // level 64 becomes 136; at 45455 levels stay as they are.
  return static_cast<std::uint8_t>(std::nearbyint(255.0 * std::pow(Value / 255.0, 100000.0 / (Gamma * 2.2))));
}

class PngSuite : public testing::TestWithParam<std::string> {};

TEST_P(PngSuite, DecodesAsLibpngOrRaises) {
  const std::string name = GetParam();
  const std::vector<std::uint8_t> file = ReadSuiteFile(name);
  kiv::TPortableNetworkGraphicPixel32 png;
  // The error may come from loading or from drawing, and either one passes. Damaged files return
  // before libpng is asked.
  if (name[0] == 'x') {
    EXPECT_THROW(
        {
          png.LoadFromMemory(file.data(), file.size());
          std::vector<std::uint8_t> pixels(static_cast<std::size_t>(png.GetWidth()) * png.GetHeight() * 4);
          png.DrawToBuffer(pixels.data());
        },
        kiv::EPngError);
    return;
  }
  const TReferenceImage reference = LibpngDecode(file);
  ASSERT_TRUE(reference.Ok);
  png.LoadFromMemory(file.data(), file.size());
  ASSERT_EQ(static_cast<std::uint32_t>(png.GetWidth()), reference.Width);
  ASSERT_EQ(static_cast<std::uint32_t>(png.GetHeight()), reference.Height);
  // The filler 0x5A makes bytes that the decoder leaves unwritten show up as mismatches, unless
  // that is the expected value.
  std::vector<std::uint8_t> pixels(reference.Pixels.size(), 0x5A);
  png.DrawToBuffer(pixels.data());
  std::size_t mismatches = 0;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const bool alpha = i % 4 == 3;
    // Gamma applies to the colour channels only; alpha is compared as it is.
    const std::uint8_t expected = alpha ? reference.Pixels[i] : ExpectedLevel(reference.Pixels[i], reference.Gamma);
    // The counter grows on each mismatch, but only the first five are printed, so one bad image
    // does not flood the log.
    if (pixels[i] != expected && mismatches++ < 5)
      ADD_FAILURE() << "byte " << i << " (pixel " << i / 4 << ", channel " << i % 4 << "): got " << int(pixels[i])
                    << ", expected " << int(expected);
  }
  EXPECT_EQ(mismatches, 0u);
}

// The test name is the file name without the four characters of ".png", as a dot is not allowed in
// it.
INSTANTIATE_TEST_SUITE_P(All, PngSuite, testing::ValuesIn(SuiteFiles()),
                         [](const auto& info) { return info.param.substr(0, info.param.size() - 4); });

}  // namespace
