// The encoder: the format it chooses for a map, exact round trips through
// this decoder and through libpng, and the file it writes.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "LibpngReference.h"
#include "PngTestFiles.h"

namespace {

using namespace kiv;

using TPixels = std::vector<std::uint8_t>;  // B, G, R, A

TPixels Grey(std::uint8_t Level, std::uint8_t Alpha = 255) { return {Level, Level, Level, Alpha}; }
// Takes R, G, B but stores B, G, R, the byte order of TPixels.
TPixels Color(std::uint8_t R, std::uint8_t G, std::uint8_t B, std::uint8_t Alpha = 255) { return {B, G, R, Alpha}; }

struct TMap {
  std::int32_t Width = 0, Height = 0;
  TPixels Pixels;
};

TMap Row(const std::vector<TPixels>& Pixels) {
  TMap map{static_cast<std::int32_t>(Pixels.size()), 1, {}};
  for (const auto& p : Pixels) map.Pixels.insert(map.Pixels.end(), p.begin(), p.end());
  return map;
}

// The output of mt19937 is fixed by the C++ standard, so a seed gives the same map on every
// platform. With Alpha each pixel draws a second number, which shifts the colours that follow.
// Blue is c itself, so for up to 256 Colors each c has its own colour.
TMap Generated(std::int32_t Width, std::int32_t Height, int Colors, bool Alpha, unsigned Seed) {
  std::mt19937 random(Seed);
  TMap map{Width, Height, {}};
  for (std::int32_t i = 0; i < Width * Height; ++i) {
    const int c = static_cast<int>(random() % static_cast<unsigned>(Colors));
    auto p = Color(static_cast<std::uint8_t>(c * 37), static_cast<std::uint8_t>(c * 11), static_cast<std::uint8_t>(c),
                   Alpha ? static_cast<std::uint8_t>(random() % 256) : 255);
    map.Pixels.insert(map.Pixels.end(), p.begin(), p.end());
  }
  return map;
}

// Leaves the image in Png, so a caller can read the chosen format from it. The level is set before
// the pixels arrive, because changing it on an image with data recompresses that data.
std::vector<std::uint8_t> Encode(const TMap& Map, TPortableNetworkGraphicPixel32& Png) {
  Png.SetCompressionLevel(9);
  Png.AssignFromBuffer(Map.Width, Map.Height, Map.Pixels.data());
  TChunkWriter out;
  Png.SaveToStream(out);
  return out.Bytes();
}

TEST(PngEncoder, ChoosesTheSmallestFormatThatKeepsColoursAndAlpha) {
  std::vector<TPixels> greys;
  for (int i = 0; i < 256; ++i) greys.push_back(Grey(static_cast<std::uint8_t>(i)));
  std::vector<TPixels> greysThenColour = greys;
  // The 256 greys fill a palette, and colour 257 comes as the very last pixel, so the choice has
  // to rest on the whole map.
  greysThenColour.push_back(Color(1, 2, 3));
  std::vector<TPixels> manyColours;
  // Red wraps at 256, but green keeps the colours apart: 0 gives (0, 0, 7) and 256 gives (0, 128,
  // 7). All 300 are different.
  for (int i = 0; i < 300; ++i)
    manyColours.push_back(Color(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i / 2), 7));

  struct Case {
    const char* what;
    TMap map;
    std::uint8_t colorType, bitDepth;
  };
  // The last two numbers are the PNG colour type and bit depth: 3 is indexed, 2 truecolour, 4 grey
  // with alpha, 6 truecolour with alpha. An indexed image takes the smallest of 1, 2, 4 and 8 bits
  // that can number its colours, so three need 2 bits and five need 4.
  const Case cases[] = {
      {"black and white", Row({Grey(0), Grey(255), Grey(0)}), 3, 1},
      {"three colours", Row({Color(1, 2, 3), Color(4, 5, 6), Color(7, 8, 9)}), 3, 2},
      {"five colours", Row({Grey(1), Grey(2), Grey(3), Grey(4), Color(1, 0, 0)}), 3, 4},
      {"all grey levels", Row(greys), 3, 8},
      {"300 colours", Row(manyColours), 2, 8},
      {"grey levels then one colour", Row(greysThenColour), 2, 8},
      {"grey with alpha", Row({Grey(10), Grey(20, 128), Grey(30)}), 4, 8},
      {"colours with two alphas", Row({Color(1, 2, 3, 10), Color(4, 5, 6, 20)}), 6, 8},
      // One shared alpha would fit a palette, but an indexed image would drop it.
      {"colours with one alpha", Row({Color(1, 2, 3, 100), Color(4, 5, 6, 100)}), 6, 8},
  };
  for (const auto& c : cases) {
    TPortableNetworkGraphicPixel32 png;
    Encode(c.map, png);
    EXPECT_EQ(png.GetColorType(), c.colorType) << c.what;
    EXPECT_EQ(png.GetBitDepth(), c.bitDepth) << c.what;
  }
  TPortableNetworkGraphicPixel32 png;
  Encode(Row({Grey(0), Grey(255)}), png);
  ASSERT_EQ(png.GetPaletteEntryCount(), 2);
  EXPECT_EQ(png.GetPaletteChunk()->GetPaletteEntry(0), (TRGB24{0, 0, 0}));
  EXPECT_EQ(png.GetPaletteChunk()->GetPaletteEntry(1), (TRGB24{255, 255, 255}));

  TChunkPngImageHeader sixteenBit;
  sixteenBit.SetBitDepth(16);
  TChunkWriter out;
  // Called directly, since the maps above lead to depths of at most 8 and would not reach this
  // refusal.
  EXPECT_EQ(MessageOf<EPngError>([&] { CreatePngEncoder(out, sixteenBit, nullptr, nullptr); }), "Unsupported Format");
}

TEST(PngEncoder, RoundTripsExactlyThroughThisDecoderAndLibpng) {
  // Each of the 256 levels appears once, from 255 down to 0, which uses an 8-bit palette to its
  // last entry.
  TMap allGreys{16, 16, {}};
  for (int i = 0; i < 256; ++i) {
    auto p = Grey(static_cast<std::uint8_t>(255 - i));
    allGreys.Pixels.insert(allGreys.Pixels.end(), p.begin(), p.end());
  }
  struct Case {
    const char* what;
    TMap map;
  };
  // Several widths leave the last byte of a row partly filled: 13 pixels of 1 bit take two bytes
  // with 3 bits spare, and 33 pixels of 4 bits take 17 bytes with 4 spare.
  const Case cases[] = {
      {"2 colours, odd width", Generated(13, 5, 2, false, 1)},
      {"4 colours", Generated(7, 9, 4, false, 2)},
      {"16 colours", Generated(33, 3, 16, false, 3)},
      {"200 colours", Generated(40, 40, 200, false, 4)},
      {"truecolour", Generated(50, 20, 100000, false, 5)},
      {"truecolour with alpha", Generated(17, 17, 100000, true, 6)},
      {"grey with alpha", Row({Grey(0, 0), Grey(128, 255), Grey(255, 1)})},
      {"one pixel", Row({Color(9, 8, 7)})},
      {"all grey levels", allGreys},
  };
  for (const auto& c : cases) {
    TPortableNetworkGraphicPixel32 png;
    const std::vector<std::uint8_t> file = Encode(c.map, png);
    EXPECT_EQ(Decode(file), c.map.Pixels) << c.what;
    // A mistake shared by this encoder and decoder would cancel out in the check above; libpng
    // brings it to light.
    const TReferenceImage reference = LibpngDecode(file);
    ASSERT_TRUE(reference.Ok) << c.what;
    EXPECT_EQ(reference.Pixels, c.map.Pixels) << c.what;
  }
}

TEST(PngEncoder, WritesAFileThatPngcheckAccepts) {
  TPortableNetworkGraphicPixel32 png;
  // With unit 1, the metre, 2835 pixels per unit are about 72 per inch.
  png.SetPixelsPerUnitX(2835);
  png.SetPixelsPerUnitY(2835);
  png.SetPixelUnit(1);
  const std::vector<std::uint8_t> file = Encode(Generated(20, 10, 5, false, 7), png);
  const std::vector<std::uint8_t> tail(file.end() - 12, file.end());
  // IEND has no data, so its length, name and CRC are the same in every PNG file.
  EXPECT_EQ(tail, (std::vector<std::uint8_t>{0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82}));

  // Skipping returns from the test, but the check of the tail has run by then and still counts.
  if (!std::filesystem::exists("/usr/bin/pngcheck")) GTEST_SKIP() << "pngcheck is not installed";
  // The process id keeps test runs at the same time from sharing a file.
  const auto path = std::filesystem::temp_directory_path() / ("kiv-png-encoder-" + std::to_string(::getpid()) + ".png");
  WriteWholeFile(path.string(), file);
  const int status = std::system(("/usr/bin/pngcheck -q " + path.string() + " >/dev/null").c_str());
  std::filesystem::remove(path);
  EXPECT_EQ(status, 0);
}

TEST(PngEncoder, LoadedFileSavesAgainWithItsChunks) {
  auto file = TPngFileBuilder()
                  .Header(2, 1, 8, 0)
                  .Chunk("gAMA", Gamma(45455))
                  .Chunk("tEXt", {'k', 0, 'v'})
                  .ImageData({0, 1, 2})
                  .End();
  TPortableNetworkGraphicPixel32 png;
  png.LoadFromMemory(file.Bytes.data(), file.Bytes.size());
  TPortableNetworkGraphicPixel32 copy;
  // Saving goes through the copy, so the checks below also require Assign to carry over the gamma,
  // the text chunk and the image data.
  copy.Assign(png);
  TChunkWriter out;
  copy.SaveToStream(out);
  TPortableNetworkGraphicPixel32 again;
  again.LoadFromMemory(out.Bytes().data(), out.Size());
  EXPECT_TRUE(again.HasGammaInformation());
  // Only tEXt counts here; gAMA is held apart and asked for through HasGammaInformation.
  EXPECT_EQ(again.GetAdditionalChunkList().GetCount(), 1);
  EXPECT_EQ(Decode(out.Bytes()), Decode(file.Bytes));

  copy.SetCompressionLevel(1);  // recompresses the image data
  TChunkWriter recompressed;
  copy.SaveToStream(recompressed);
  EXPECT_EQ(Decode(recompressed.Bytes()), Decode(file.Bytes));
  // Level 0 is refused with an exception, as is setting a width on a loaded image.
  EXPECT_EQ(MessageOf<EPngError>([&] { copy.SetCompressionLevel(0); }), "Invalid compression level");
  EXPECT_EQ(MessageOf<EPngError>([&] { copy.SetWidth(5); }), "Width may not be specified directly yet!");
}

}  // namespace
