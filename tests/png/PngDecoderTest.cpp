// File-level reading and decoding: structure errors, chunk rules, the
// mapping table, row filters, and hostile input.

#include <gtest/gtest.h>

#include <filesystem>

#include "PngTestFiles.h"
#include "png/Kiv_GuiPngResourceStrings.h"

namespace {

using namespace kiv;

// Puts filter byte 0 (None) before the samples, so {3, 4} becomes {0, 3, 4}. There is one filter
// byte in all, so this fits images of a single row.
std::vector<std::uint8_t> Grey8Rows(const std::vector<std::uint8_t>& Samples) {
  std::vector<std::uint8_t> rows(Samples.size() + 1, 0);
  std::copy(Samples.begin(), Samples.end(), rows.begin() + 1);
  return rows;
}

// Covers loading only, with a new object for each call. Errors that arise while drawing need
// Decode or DrawToBuffer, as in the PngDecode tests.
std::string LoadError(const std::vector<std::uint8_t>& File) {
  return MessageOf<EPngError>([&] {
    TPortableNetworkGraphicPixel32 png;
    png.LoadFromMemory(File.data(), File.size());
  });
}

TEST(PngLoad, StructureErrors) {
  const std::vector<std::uint8_t> idat = TPngFileBuilder().Header(1, 1, 8, 0).ImageData({0, 0}).End().Bytes;
  // One byte short of the eight-byte signature.
  std::vector<std::uint8_t> sevenBytes(idat.begin(), idat.begin() + 7);
  EXPECT_EQ(LoadError(sevenBytes), RCStrNotAValidPNGFile);
  EXPECT_EQ(LoadError(TPngFileBuilder().Bytes), RCStrNotAValidPNGFile);  // the signature alone
  std::vector<std::uint8_t> badSignature = idat;
  badSignature[6] = 0;
  EXPECT_EQ(LoadError(badSignature), RCStrNotAValidPNGFile);
  // IHDR has to be the first chunk, so a valid gAMA before it already spoils the file.
  EXPECT_EQ(LoadError(TPngFileBuilder().Chunk("gAMA", Gamma(1)).Header(1, 1, 8, 0).Bytes), RCStrNotAValidPNGFile);
  // The bad header CRC is found before the damaged chunk after it.
  auto badHeaderCrc = TPngFileBuilder().Header(1, 1, 8, 0, 0, false).Chunk("gAMA", {1}).Bytes;
  EXPECT_EQ(LoadError(badHeaderCrc), RCStrCRCError);
  EXPECT_EQ(LoadError(TPngFileBuilder().Header(1, 1, 8, 0).Chunk("tEXt", {'a', 0}, false).Bytes), RCStrCRCError);
  EXPECT_EQ(LoadError(TPngFileBuilder().Header(1, 1, 8, 0).Header(1, 1, 8, 0).Bytes), RCStrNotAValidPNGFile);
  // A length beyond the rest of the stream.
  std::vector<std::uint8_t> truncated(idat.begin(), idat.end() - 14);
  // IEND takes 12 bytes, so cutting 14 also removes the last two bytes of the IDAT chunk's CRC.
  EXPECT_EQ(LoadError(truncated), RCStrNotAValidPNGFile);
  std::vector<std::uint8_t> badIend = idat;
  // Flips one bit in the CRC of IEND, which shows that the closing chunk is checked too.
  badIend.back() ^= 1;
  EXPECT_EQ(LoadError(badIend), RCStrCRCError);
}

TEST(PngLoad, ChunksThatMayAppearOnce) {
  struct Case {
    const char* type;
    std::vector<std::uint8_t> data;
    const char* message;
  };
  // The data has the length PNG gives each chunk for a grey header, so the repetition is the only
  // thing to report. PLTE under a grey header is likewise refused for coming twice, not for being
  // there.
  const Case cases[] = {
      {"gAMA", Gamma(45455), RCStrSeveralGammaChunks},
      {"cHRM", std::vector<std::uint8_t>(32), RCStrSeveralChromaChunks},
      {"tIME", std::vector<std::uint8_t>(7), RCStrSeveralTimeChunks},
      {"sBIT", {8}, RCStrSeveralSignificantBitsChunks},
      {"pHYs", std::vector<std::uint8_t>(9), RCStrSeveralPhysicalChunks},
      {"PLTE", {1, 2, 3}, RCStrSeveralPaletteChunks},
  };
  for (const auto& c : cases) {
    // There is no image data here, so the message has to come from reading the chunks and not from
    // decoding.
    auto file = TPngFileBuilder().Header(1, 1, 8, 0).Chunk(c.type, c.data).Chunk(c.type, c.data).End().Bytes;
    EXPECT_EQ(LoadError(file), c.message) << c.type;
  }
}

TEST(PngLoad, UnknownChunksAreKeptOrRefused) {
  auto file = TPngFileBuilder().Header(1, 1, 8, 0).Chunk("prVt", {1, 2, 3}).ImageData({0, 7}).End().Bytes;
  TPortableNetworkGraphicPixel32 png;
  png.LoadFromMemory(file.data(), file.size());
  ASSERT_EQ(png.GetAdditionalChunkList().GetCount(), 1);
  auto& unknown = dynamic_cast<const TUnknownPngChunk&>(png.GetAdditionalChunkList().GetItem(0));
  EXPECT_EQ(unknown.GetDataStream(), (std::vector<std::uint8_t>{1, 2, 3}));
  // The case of the first letter decides: a capital marks a critical chunk, which a reader may not
  // skip, while the small p of prVt marks an ancillary one that can be kept.
  EXPECT_EQ(LoadError(TPngFileBuilder().Header(1, 1, 8, 0).Chunk("CRIT", {}).Bytes), RCStrUnknownCriticalChunk);
  // The hex escape ends before x, which is no hex digit, so the name is the byte 0xE1 and then
  // xyz. That byte is no ASCII letter but has the lower-case bit 0x20 set, hence the ancillary
  // message.
  EXPECT_EQ(LoadError(TPngFileBuilder().Header(1, 1, 8, 0).Chunk("\xe1xyz", {}).Bytes), RCStrUnknownAncillaryChunk);
  EXPECT_EQ(LoadError(TPngFileBuilder().Header(1, 1, 8, 0).Chunk("a1bc", {}).Bytes), RCStrNotAValidPNGFile);
}

TEST(PngLoad, EndsAtIendOrAtTheEndOfTheStream) {
  auto withoutEnd = TPngFileBuilder().Header(2, 1, 8, 0).ImageData(Grey8Rows({3, 4})).Bytes;
  EXPECT_EQ(Decode(withoutEnd), (std::vector<std::uint8_t>{3, 3, 3, 255, 4, 4, 4, 255}));
  auto file = TPngFileBuilder().Header(1, 1, 8, 0).ImageData({0, 9}).End().Bytes;
  const std::size_t fileSize = file.size();
  file.insert(file.end(), {0xDE, 0xAD});  // never read
  TPortableNetworkGraphicPixel32 png;
  // The return value counts the bytes consumed, so it stops behind IEND, two short of file.size().
  EXPECT_EQ(png.LoadFromMemory(file.data(), file.size()), fileSize);
}

TEST(PngLoad, ImageDataIsJoinedAcrossChunks) {
  std::vector<std::uint8_t> compressed;
  // Four bytes go in: the filter byte and three samples. The temporary vector lives until the call
  // ends, so its data pointer stays valid.
  DeflateMemory(Grey8Rows({10, 20, 30}).data(), 4, compressed, 9);
  // A cut after three bytes falls inside the compressed stream, so neither part inflates alone.
  // The tEXt chunk between them must not end the joining.
  std::vector<std::uint8_t> first(compressed.begin(), compressed.begin() + 3);
  std::vector<std::uint8_t> second(compressed.begin() + 3, compressed.end());
  auto file =
      TPngFileBuilder().Header(3, 1, 8, 0).Chunk("IDAT", first).Chunk("tEXt", {'k', 0}).Chunk("IDAT", second).End();
  EXPECT_EQ(Decode(file.Bytes), (std::vector<std::uint8_t>{10, 10, 10, 255, 20, 20, 20, 255, 30, 30, 30, 255}));
}

// One grey row decoded with a gamma chunk: the mapping of each sample.
std::vector<std::uint8_t> MappedGreys(std::uint32_t AGamma, const std::vector<std::uint8_t>& Samples) {
  auto file = TPngFileBuilder()
                  .Header(static_cast<std::uint32_t>(Samples.size()), 1, 8, 0)
                  .Chunk("gAMA", Gamma(AGamma))
                  .ImageData(Grey8Rows(Samples))
                  .End();
  std::vector<std::uint8_t> pixels = Decode(file.Bytes), greys;
  // Takes the first byte of each pixel, blue, which stands for all three channels of a grey.
  for (std::size_t i = 0; i < pixels.size(); i += 4) greys.push_back(pixels[i]);
  return greys;
}

TEST(PngDecode, GammaMapping) {
  const std::vector<std::uint8_t> samples{0, 1, 64, 128, 200, 255};
  // The exponent is 100000 / (gamma x 2.2). For 100000 it is 0.4545, so 64 becomes 255 x (64 /
  // 255) ^ 0.4545 = 136. For 45455 it is almost exactly 1 and nothing changes; a stored 0 counts
  // as no gamma.
  EXPECT_EQ(MappedGreys(100000, samples), (std::vector<std::uint8_t>{0, 21, 136, 186, 228, 255}));
  EXPECT_EQ(MappedGreys(45455, samples), samples);
  EXPECT_EQ(MappedGreys(0, samples), samples);
}

TEST(PngDecode, SampleScaling) {
  // 2-bit grey 2 -> 170, 4-bit grey 1 -> 17, 16-bit 0x1234 by its high byte.
  EXPECT_EQ(Decode(TPngFileBuilder().Header(1, 1, 2, 0).ImageData({0, 0x80}).End().Bytes),
            (std::vector<std::uint8_t>{170, 170, 170, 255}));
  // Small samples fill a byte from its top bits: 0x10 holds a 1 in the upper four, and 1 x 17 =
  // 17. In the same way 0x1B below is 00 01 10 11, the indices 0 to 3.
  EXPECT_EQ(Decode(TPngFileBuilder().Header(1, 1, 4, 0).ImageData({0, 0x10}).End().Bytes),
            (std::vector<std::uint8_t>{17, 17, 17, 255}));
  EXPECT_EQ(Decode(TPngFileBuilder().Header(1, 1, 16, 4).ImageData({0, 0x12, 0x34, 0xAB, 0xCD}).End().Bytes),
            (std::vector<std::uint8_t>{0x12, 0x12, 0x12, 0xAB}));
  // Indexed without a palette: evenly spaced greys.
  EXPECT_EQ(Decode(TPngFileBuilder().Header(4, 1, 2, 3).ImageData({0, 0x1B}).End().Bytes),
            (std::vector<std::uint8_t>{0, 0, 0, 255, 85, 85, 85, 255, 170, 170, 170, 255, 255, 255, 255, 255}));
}

TEST(PngDecode, PaletteIndexBeyondThePaletteStaysInsideTheTable) {
  // The palette has one entry, so index 255 lies far outside it and is expected to give opaque
  // black. The entry is stored as R, G, B and comes out as B, G, R.
  auto file = TPngFileBuilder().Header(2, 1, 8, 3).Chunk("PLTE", {10, 20, 30}).ImageData({0, 0, 255}).End();
  EXPECT_EQ(Decode(file.Bytes), (std::vector<std::uint8_t>{30, 20, 10, 255, 0, 0, 0, 255}));
}

TEST(PngDecode, RowFilters) {
  // Filter 0x81 acts as Sub; the second row uses Up.
  auto file = TPngFileBuilder().Header(3, 2, 8, 0).ImageData({0x81, 5, 1, 1, 2, 1, 1, 1}).End();
  // Sub adds the left neighbour: 5, 5 + 1 = 6, 6 + 1 = 7. Up then adds the row above to 1, 1, 1,
  // which gives 6, 7, 8.
  EXPECT_EQ(Decode(file.Bytes), (std::vector<std::uint8_t>{5, 5, 5, 255, 6, 6, 6, 255, 7, 7, 7, 255,  //
                                                           6, 6, 6, 255, 7, 7, 7, 255, 8, 8, 8, 255}));
  // PNG defines filters 0 to 4, so 5 is the first value past them.
  auto bad = TPngFileBuilder().Header(1, 1, 8, 0).ImageData({5, 0}).End();
  EXPECT_EQ(MessageOf<Exception>([&] { Decode(bad.Bytes); }), RCStrUnsupportedFilter);
}

TEST(PngDecode, UnsupportedAndIncompleteData) {
  auto type5 = TPngFileBuilder().Header(1, 1, 8, 5).ImageData({0, 0}).End();
  TPortableNetworkGraphicPixel32 png;
  // PNG has no colour type 5, yet loading accepts it; the error comes only when pixels are asked
  // for.
  png.LoadFromMemory(type5.Bytes.data(), type5.Bytes.size());
  std::uint8_t pixel[4];
  EXPECT_EQ(MessageOf<EPngError>([&] { png.DrawToBuffer(pixel); }), RCStrUnsupportedFormat);

  // Three rows of filter byte and sample need six bytes, and only four are given.
  auto shortData = TPngFileBuilder().Header(1, 3, 8, 0).ImageData({0, 1, 0, 2}).End();
  EXPECT_EQ(MessageOf<Exception>([&] { Decode(shortData.Bytes); }), RCStrDataIncomplete);
  auto noData = TPngFileBuilder().Header(1, 1, 8, 0).End();
  EXPECT_EQ(MessageOf<EPngError>([&] { Decode(noData.Bytes); }), RCStrInflateError);
}

TEST(PngDecode, HostileSizesRaiseBeforeAllocating) {
  // Two sides of 0x7FFFFFFF at 8 bytes a pixel pass 64 bits, 65536 x 65536 wraps to 0 in 32 bits,
  // and 0x80000000 and 0xFFFFFFFF are negative as signed values. 65537 x 1 has few pixels, so it
  // is refused for its width.
  for (auto [width, height] : {std::pair{0x7FFFFFFFu, 0x7FFFFFFFu}, std::pair{0x80000000u, 1u},
                               std::pair{1u, 0xFFFFFFFFu}, std::pair{65536u, 65536u}, std::pair{65537u, 1u}}) {
    auto file = TPngFileBuilder().Header(width, height, 16, 6).ImageData({0}).End();
    TPortableNetworkGraphicPixel32 png;
    png.LoadFromMemory(file.Bytes.data(), file.Bytes.size());
    EXPECT_EQ(MessageOf<EPngError>([&] { png.DrawToScanline(nullptr, [](void*, std::int32_t) { return nullptr; }); }),
              RCStrImageTooLarge)
        << width << " x " << height;
  }
  // Within the limit, too little compressed data for the image is refused too.
  auto file = TPngFileBuilder().Header(8192, 8192, 8, 6).ImageData({0}).End();
  TPortableNetworkGraphicPixel32 png;
  png.LoadFromMemory(file.Bytes.data(), file.Bytes.size());
  EXPECT_EQ(MessageOf<Exception>([&] { png.DrawToScanline(nullptr, [](void*, std::int32_t) { return nullptr; }); }),
            RCStrDataIncomplete);
}

TEST(PngDecode, CompressedBombInflatesOnlyWhatTheImageNeeds) {
  std::vector<std::uint8_t> rows(4 << 20, 0);  // far more than 4 x 4 pixels need
  // Index 0 is the filter byte, so this is the first sample. The image needs 4 x (1 + 4) = 20 of
  // the 4194304 bytes.
  rows[1] = 42;
  auto file = TPngFileBuilder().Header(4, 4, 8, 0).ImageData(rows).End();
  std::vector<std::uint8_t> pixels = Decode(file.Bytes);
  EXPECT_EQ(pixels[0], 42);
  EXPECT_EQ(pixels[4], 0);
}

// Each kept finding decodes or raises the library's exception, nothing
// else; a folder without findings (moved, or not checked out) fails.
TEST(PngDecode, KeptFuzzerFindingsFailCleanly) {
  namespace fs = std::filesystem;
  int findings = 0;
  for (const auto& entry : fs::directory_iterator(KIV_PNG_CRASHERS_DIR)) {
    // Skipped entries are not counted, so a folder holding only a dot file still fails at the end.
    if (!entry.is_regular_file() || entry.path().filename().string()[0] == '.') continue;
    ++findings;
    SCOPED_TRACE(entry.path().filename().string());
    const std::vector<std::uint8_t> file = ReadWholeFile(entry.path().string());
    try {
      TPortableNetworkGraphicPixel32 png;
      png.LoadFromMemory(file.data(), file.size());
      const std::int64_t width = png.GetWidth(), height = png.GetHeight();
      // Bounds the buffer to 4 MiB; a finding with larger sides is only loaded. The sides are held
      // in 64 bits so that their product does not wrap before the comparison.
      if (width > 0 && height > 0 && width * height <= (1 << 20)) {
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 4));
        png.DrawToBuffer(pixels.data());
      }
    } catch (const Exception&) {
    } catch (...) {
      ADD_FAILURE() << "an exception that is not the library's";
    }
  }
  EXPECT_GT(findings, 0) << "no findings in " << KIV_PNG_CRASHERS_DIR;
}

}  // namespace
