// The PNG format as the pixel maps see it: found in the registry by a
// stream's content and by a file's extension, decoding into and encoding
// from maps.

#include <gtest/gtest.h>

#include <filesystem>

#include "PngTestFiles.h"
#include "png/Kiv_GuiPngResourceStrings.h"

namespace {

using namespace kiv;

TEST(PngPixelMap, MapLoadsAPngStreamThroughTheRegistry) {
  const auto file = ReadWholeFile(std::string(KIV_TEST_DATA_DIR) + "/pngsuite/basn6a08.png");
  TBytesStream stream(file);
  TGuiPixelMapMemory map;
  // No file name is passed, so the format has to be found from the content alone.
  map.LoadFromStream(stream);
  EXPECT_EQ(map.Width(), 32);
  EXPECT_EQ(map.Height(), 32);
  // The stream must end up exactly behind the PNG, so that data after it could still be read.
  EXPECT_EQ(stream.Position(), static_cast<std::int64_t>(file.size()));
  std::vector<std::uint8_t> expected = Decode(file);
  // The pixels come from the same decoder, so this tests the way into the map: 32 x 32 x 4 = 4096
  // bytes without gaps.
  EXPECT_EQ(std::memcmp(map.DataPointer(), expected.data(), expected.size()), 0);
}

TEST(PngPixelMap, EncodesAMapAndSavesByExtension) {
  TGuiPixelMapMemory map;
  // Alpha runs from 0 to 200 across a row, so the comparison below also requires fully transparent
  // pixels to keep their colour.
  map.SetSize(5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      *map.PixelPointer(x, y) =
          TPixel32::FromARGB(static_cast<std::uint8_t>(50 * x), 10, static_cast<std::uint8_t>(y), 200);
  const auto path = std::filesystem::temp_directory_path() / ("kiv-png-map-" + std::to_string(::getpid()) + ".png");
  map.SaveToFile(path.string());
  ASSERT_TRUE(TPortableNetworkGraphic::CanLoad(path.string()));
  TGuiPixelMapMemory loaded;
  loaded.LoadFromFile(path.string());
  std::filesystem::remove(path);
  ASSERT_EQ(loaded.Width(), 5);
  ASSERT_EQ(loaded.Height(), 3);
  EXPECT_EQ(std::memcmp(loaded.DataPointer(), map.DataPointer(), 5 * 3 * 4), 0);
}

TEST(PngPixelMap, EmptyImageSizesTheMapAndDrawsNothing) {
  // With a width of 0 no pixels are needed, so the missing IDAT raises nothing.
  auto file = TPngFileBuilder().Header(0, 7, 8, 0).End();
  TBytesStream stream(file.Bytes);
  TGuiPixelMapMemory map;
  map.SetSize(3, 3);
  map.LoadFromStream(stream);
  EXPECT_EQ(map.Width(), 0);
  EXPECT_EQ(map.Height(), 7);
}

TEST(PngPixelMap, HostileSizeLeavesTheMapAlone) {
  auto file = TPngFileBuilder().Header(100000, 100000, 8, 6).ImageData({0}).End();
  TBytesStream stream(file.Bytes);
  TGuiPixelMapMemory map;
  map.SetSize(2, 2);
  // The 10000000000 pixels must be refused before the map is resized, or its 2 x 2 size would be
  // lost.
  EXPECT_EQ(MessageOf<EPngError>([&] { map.LoadFromStream(stream); }), RCStrImageTooLarge);
  EXPECT_EQ(map.Width(), 2);
  EXPECT_EQ(map.Height(), 2);
}

}  // namespace
