// The chunk classes: header rules, fixed-size chunks, palette, text chunks,
// format objects, the chunk list and the registry.

#include <gtest/gtest.h>

#include "PngTestFiles.h"
#include "common/Kiv_ByteOrder.h"
#include "png/Kiv_GuiPngChunks.h"
#include "png/Kiv_GuiPngResourceStrings.h"

namespace {

using namespace kiv;

// One chunk as the loader hands it over: length, type, data (no CRC).
std::vector<std::uint8_t> ChunkBytes(const char* Type, const std::vector<std::uint8_t>& Data) {
  // The length counts the data alone, so seven data bytes give 15 bytes in total. The save tests
  // compare whole output against this layout.
  TChunkWriter bytes;
  WriteBigEndian32(bytes, static_cast<std::uint32_t>(Data.size()));
  bytes.Write(Type, 4);
  bytes.Write(Data.data(), Data.size());
  return bytes.Bytes();
}

// The reader starts at the length field, so LoadFromStream parses length and type itself. The byte
// buffer lives only for this call, while the tests inspect the chunk afterwards.
template <class T>
void Load(T& Chunk, const char* Type, const std::vector<std::uint8_t>& Data) {
  std::vector<std::uint8_t> bytes = ChunkBytes(Type, Data);
  TChunkReader reader(bytes);
  Chunk.LoadFromStream(reader);
}

// Thirteen bytes: width 10 and height 5 as big-endian 32-bit numbers, then five single-byte
// fields. The method defaults are valid, so a case spells out only the field it spoils.
std::vector<std::uint8_t> HeaderData(std::uint8_t BitDepth, std::uint8_t ColorType, std::uint8_t Compression = 0,
                                     std::uint8_t Filter = 0, std::uint8_t Interlace = 0) {
  return {0, 0, 0, 10, 0, 0, 0, 5, BitDepth, ColorType, Compression, Filter, Interlace};
}

TEST(ImageHeader, ChecksBitDepthAndMethods) {
  struct Case {
    std::vector<std::uint8_t> data;
    const char* message;
  };
  // The first two rows pair a known bit depth with a colour type that forbids it: palette images
  // stop at 8 bits, and RGB needs 8 or 16. The 12-byte row is one byte short of a header.
  const Case cases[] = {
      {HeaderData(16, 3), RCStrWrongBitdepth},
      {HeaderData(4, 2), RCStrWrongBitdepth},
      {HeaderData(8, 0, 1), RCStrUnsupportedCompressionMethod},
      {HeaderData(8, 0, 0, 1), RCStrUnsupportedFilterMethod},
      {HeaderData(8, 0, 0, 0, 2), RCStrUnsupportedInterlaceMethod},
      {std::vector<std::uint8_t>(12), RCStrChunkSizeTooSmall},
      {HeaderData(8, 5), ""},  // an unknown colour type loads
      {HeaderData(16, 0, 0, 0, 1), ""},
  };
  for (const auto& c : cases) {
    // A new header for each row keeps a failed load from influencing the next case.
    TChunkPngImageHeader header;
    EXPECT_EQ(MessageOf<EPngError>([&] { Load(header, "IHDR", c.data); }), c.message);
  }
  // Colour type 5 gets through loading, and the error appears only when a row size has to be
  // derived from it.
  TChunkPngImageHeader header;
  Load(header, "IHDR", HeaderData(8, 5));
  EXPECT_EQ(MessageOf<EPngError>([&] { header.BytesPerRow(); }), RCStrUnknownColorType);
}

TEST(ImageHeader, DerivedSizes) {
  // Bytes per row are width times channels times bit depth, rounded up to whole bytes: 10 pixels
  // of 2 bits are 20 bits, so 3 bytes. Pixel size is rounded up the same way, so it is 1 even for
  // 1-bit pixels, and 16-bit RGBA gives 4 * 2 = 8.
  struct Case {
    std::int32_t width;
    std::uint8_t bitDepth, colorType;
    std::int64_t bytesPerRow;
    std::uint32_t pixelByteSize;
  };
  const Case cases[] = {
      {10, 1, 0, 2, 1},  {10, 2, 0, 3, 1}, {3, 16, 0, 6, 2},  {3, 16, 2, 18, 6}, {3, 8, 6, 12, 4},
      {3, 16, 6, 24, 8}, {5, 4, 3, 3, 1},  {3, 16, 4, 12, 4}, {3, 8, 4, 6, 2},
  };
  for (const auto& c : cases) {
    TChunkPngImageHeader header;
    header.SetWidth(c.width);
    header.SetBitDepth(c.bitDepth);
    header.SetColorType(c.colorType);
    EXPECT_EQ(header.BytesPerRow(), c.bytesPerRow) << int(c.colorType) << "/" << int(c.bitDepth);
    EXPECT_EQ(header.PixelByteSize(), c.pixelByteSize) << int(c.colorType) << "/" << int(c.bitDepth);
  }
}

TEST(ImageHeader, SavesThirteenBytesThatLoadBack) {
  TChunkPngImageHeader header;
  // Four different width bytes expose a wrong byte order, which a small or symmetric value could
  // hide. The final 1 selects Adam7 interlacing.
  Load(header, "IHDR", {0x12, 0x34, 0x56, 0x78, 0, 0, 1, 0, 16, 6, 0, 0, 1});
  TChunkWriter out;
  header.SaveToStream(out);
  EXPECT_EQ(out.Bytes(), ChunkBytes("IHDR", {0x12, 0x34, 0x56, 0x78, 0, 0, 1, 0, 16, 6, 0, 0, 1}));
  EXPECT_EQ(header.GetWidth(), 0x12345678);
  EXPECT_EQ(header.GetInterlaceMethod(), TInterlaceMethod::imAdam7);
}

TEST(Palette, LengthsAndLimits) {
  TChunkPngImageHeader header;
  TChunkPngPalette palette(&header);
  // Entries take three bytes each, so 10 bytes leave a partial entry and are refused, while empty
  // data is a valid palette of zero entries.
  EXPECT_EQ(MessageOf<EPngError>([&] { Load(palette, "PLTE", std::vector<std::uint8_t>(10)); }),
            RCStrPaletteIncomplete);
  Load(palette, "PLTE", {});
  EXPECT_EQ(palette.GetCount(), 0);
  // 771 / 3 = 257, one more than the 256 that SetCount allows below.
  Load(palette, "PLTE", std::vector<std::uint8_t>(771, 7));
  EXPECT_EQ(palette.GetCount(), 257);  // no limit when reading

  // Loading replaces the earlier 257 entries with two. The refused SetCount must leave that count
  // as it was.
  Load(palette, "PLTE", {1, 2, 3, 4, 5, 6});
  EXPECT_EQ(MessageOf<EPngError>([&] { palette.SetCount(257); }), RCStrPaletteLimited);
  EXPECT_EQ(palette.GetCount(), 2);
  EXPECT_EQ(palette.GetPaletteEntry(1), (TRGB24{4, 5, 6}));
  EXPECT_EQ(MessageOf<EPngError>([&] { palette.GetPaletteEntry(2); }), "Index out of bounds (2)");
  EXPECT_EQ(MessageOf<EPngError>([&] { palette.GetPaletteEntry(-1); }), "Index out of bounds (-1)");
  // Growing must clear the new entry: the earlier load filled this position with sevens, and they
  // must not show up again.
  palette.SetCount(3);
  EXPECT_EQ(palette.GetPaletteEntry(2), (TRGB24{0, 0, 0}));
}

// Each input is exactly one byte shorter than its chunk needs, for example 3 of 4 for gAMA and 31
// of 32 for cHRM, so a length check that is off by one fails here.
TEST(FixedChunks, TooShortDataRaises) {
  TChunkPngImageHeader header;
  TChunkPngGamma gamma(&header);
  TChunkPngPrimaryChromaticities chroma(&header);
  TChunkPngTime time(&header);
  TChunkPngPhysicalPixelDimensions physical(&header);
  TChunkPngImageOffset offset(&header);
  TChunkPngStandardColorSpaceRGB srgb(&header);
  EXPECT_EQ(MessageOf<EPngError>([&] { Load(gamma, "gAMA", {0, 0, 1}); }), RCStrChunkSizeTooSmall);
  EXPECT_EQ(MessageOf<EPngError>([&] { Load(chroma, "cHRM", std::vector<std::uint8_t>(31)); }), RCStrChunkSizeTooSmall);
  EXPECT_EQ(MessageOf<EPngError>([&] { Load(time, "tIME", std::vector<std::uint8_t>(6)); }), RCStrChunkSizeTooSmall);
  EXPECT_EQ(MessageOf<EPngError>([&] { Load(physical, "pHYs", std::vector<std::uint8_t>(8)); }),
            RCStrChunkSizeTooSmall);
  EXPECT_EQ(MessageOf<EPngError>([&] { Load(offset, "oFFs", std::vector<std::uint8_t>(8)); }), RCStrChunkSizeTooSmall);
  EXPECT_EQ(MessageOf<EPngError>([&] { Load(srgb, "sRGB", {}); }), RCStrChunkSizeTooSmall);
}

TEST(FixedChunks, ValuesAndRoundTrip) {
  TChunkPngImageHeader header;
  TChunkPngGamma gamma(&header);
  // 0xB18F is 45455; the file stores gamma times 100000, hence 0.45455 as a float.
  Load(gamma, "gAMA", {0, 0, 0xB1, 0x8F});
  EXPECT_EQ(gamma.GetGamma(), 45455u);
  EXPECT_FLOAT_EQ(gamma.GetGammaAsSingle(), 0.45455f);

  // cHRM holds eight 32-bit values with white x first, so writing at the start of the buffer sets
  // only that one: 31270 / 100000 = 0.3127.
  std::vector<std::uint8_t> chromaData(32);
  WriteBigEndian32(chromaData.data(), 31270);
  TChunkPngPrimaryChromaticities chroma(&header);
  Load(chroma, "cHRM", chromaData);
  EXPECT_FLOAT_EQ(chroma.GetWhiteXAsSingle(), 0.3127f);
  // The float 0.06f lies slightly below 0.06, so the scaled value must still come out as 6000 and
  // not 5999.
  chroma.SetBlueYAsSingle(0.06f);
  EXPECT_EQ(chroma.GetBlueY(), 6000);

  TChunkPngTime time(&header);
  // The year takes two bytes, 0x07E6 = 2022; the other fields take one each.
  Load(time, "tIME", {0x07, 0xE6, 12, 24, 18, 30, 15});
  TChunkPngTime copy(&header);
  // Passing the time through the date-time value tests both conversions, and the saved bytes then
  // show that no field was lost or shifted.
  copy.SetModifiedDateTime(time.GetModifiedDateTime());
  EXPECT_EQ(copy.GetYear(), 2022);
  EXPECT_EQ(copy.GetMonth(), 12);
  EXPECT_EQ(copy.GetDay(), 24);
  EXPECT_EQ(copy.GetHour(), 18);
  EXPECT_EQ(copy.GetMinute(), 30);
  EXPECT_EQ(copy.GetSecond(), 15);
  TChunkWriter out;
  copy.SaveToStream(out);
  EXPECT_EQ(out.Bytes(), ChunkBytes("tIME", {0x07, 0xE6, 12, 24, 18, 30, 15}));
}

TEST(TextChunks, KeywordsTextAndCompression) {
  TChunkPngImageHeader header;
  TChunkPngTextChunk text(&header);
  text.SetKeyword("Title");
  text.SetText("x");
  TChunkWriter out;
  text.SaveToStream(out);
  // A zero byte separates keyword and text; the text has no terminator, as the chunk length marks
  // its end.
  EXPECT_EQ(out.Bytes(), ChunkBytes("tEXt", {'T', 'i', 't', 'l', 'e', 0, 'x'}));
  TChunkPngTextChunk loaded(&header);
  TChunkReader reader(out.Bytes());
  loaded.LoadFromStream(reader);
  EXPECT_EQ(loaded.GetKeyword(), "Title");
  EXPECT_EQ(loaded.GetText(), "x");

  // The compressed form is checked by loading it back, not byte by byte, so the test does not
  // depend on how the compressor encodes the text.
  TChunkPngCompressedTextChunk compressed(&header);
  compressed.SetKeyword("Comment");
  compressed.SetText(std::string(1000, 'a'));
  TChunkWriter zOut;
  compressed.SaveToStream(zOut);
  TChunkPngCompressedTextChunk zLoaded(&header);
  TChunkReader zReader(zOut.Bytes());
  zLoaded.LoadFromStream(zReader);
  EXPECT_EQ(zLoaded.GetKeyword(), "Comment");
  EXPECT_EQ(zLoaded.GetText(), std::string(1000, 'a'));

  TChunkPngCompressedTextChunk otherMethod(&header);
  // After the keyword and its zero comes the method byte. Method 1 is not deflate: loading raises
  // nothing and the text stays empty.
  Load(otherMethod, "zTXt", {'k', 0, 1, 0x78, 0x9C});
  EXPECT_EQ(otherMethod.GetText(), "");
  // Method 0 does reach the decompressor, which finds a valid zlib header followed by a stream
  // that is cut off.
  EXPECT_EQ(MessageOf<EPngError>([&] { Load(otherMethod, "zTXt", {'k', 0, 0, 0x78, 0x9C, 1, 2}); }), RCStrInflateError);

  TChunkPngInternationalTextChunk international(&header);
  TChunkWriter iOut;
  EXPECT_EQ(MessageOf<EPngError>([&] { international.SaveToStream(iOut); }), RCStrNotYetImplemented);
}

TEST(FormatObjects, FollowTheColourType) {
  TChunkPngImageHeader header;
  // The colour type must be set before the chunk is loaded, since it decides which format class
  // reads the data. For type 2 that is three 16-bit samples.
  header.SetColorType(2);
  TChunkPngTransparency transparency(&header);
  Load(transparency, "tRNS", {0, 1, 0, 2, 0, 3});
  auto* rgb = dynamic_cast<TPngTransparencyFormat2*>(transparency.GetTransparency());
  ASSERT_NE(rgb, nullptr);
  EXPECT_EQ(rgb->GetRedSampleValue(), 1);
  EXPECT_EQ(rgb->GetGreenSampleValue(), 2);
  EXPECT_EQ(rgb->GetBlueSampleValue(), 3);

  // Changing the header does not notify the chunk. It still holds its RGB object, so saving must
  // detect the mismatch instead of writing data of the wrong layout.
  header.SetColorType(0);  // not yet told: the object no longer fits
  TChunkWriter out;
  EXPECT_EQ(MessageOf<EPngError>([&] { transparency.SaveToStream(out); }), RCStrWrongTransparencyFormat);
  header.SetColorType(6);
  // HeaderChanged brings the chunk in line with the header; type 6 has its own alpha channel, so
  // no transparency object remains.
  transparency.HeaderChanged();
  EXPECT_EQ(transparency.GetTransparency(), nullptr);
  Load(transparency, "tRNS", {9, 9, 9});  // ignored for colour types with alpha

  // With a palette, tRNS holds one alpha byte per entry, so three bytes give a count of 3.
  header.SetColorType(3);
  TChunkPngTransparency indexed(&header);
  Load(indexed, "tRNS", {10, 20, 30});
  EXPECT_EQ(dynamic_cast<TPngTransparencyFormat3&>(*indexed.GetTransparency()).GetCount(), 3);

  // bKGD for 0 and 4 share a class, so the value survives the change.
  header.SetColorType(0);
  TChunkPngBackgroundColor background(&header);
  Load(background, "bKGD", {0x12, 0x34});
  header.SetColorType(4);
  background.HeaderChanged();
  EXPECT_EQ(dynamic_cast<TPngBackgroundColorFormat04&>(*background.GetBackground()).GetGraySampleValue(), 0x1234);

  // Type 6 needs one byte for each of red, green, blue and alpha, so three are too few. In the
  // second load the last byte, 8, is alpha.
  header.SetColorType(6);
  TChunkPngSignificantBits bits(&header);
  EXPECT_EQ(MessageOf<EPngError>([&] { Load(bits, "sBIT", {8, 8, 8}); }), RCStrChunkSizeTooSmall);
  Load(bits, "sBIT", {5, 6, 7, 8});
  EXPECT_EQ(dynamic_cast<TPngSignificantBitsFormat6&>(*bits.GetSignificantBits()).GetAlphaBits(), 8);
}

TEST(DefinedChunk, NameIsFixed) {
  TChunkPngImageHeader header;
  TChunkPngGamma gamma(&header);
  // One name too long and one too short: comparing just the first four characters would let the
  // longer one pass.
  EXPECT_EQ(MessageOf<Exception>([&] { gamma.SetChunkName("gAMAX"); }), "Chunk name must always be 'gAMA'");
  EXPECT_EQ(MessageOf<Exception>([&] { gamma.SetChunkName("gA"); }), "Chunk name must always be 'gAMA'");
  EXPECT_EQ(MessageOf<Exception>([&] { gamma.SetChunkName("gAMA"); }), "");
  EXPECT_EQ(MessageOf<EPngError>([] { TChunkPngGamma orphan(nullptr); }), RCStrHeaderInvalid);
}

TEST(ChunkList, IndexErrorsAndCopies) {
  // Chunks refer to the header they were given, so the headers are declared before the lists and
  // outlive their chunks.
  TChunkPngImageHeader header, otherHeader;
  TPngChunkList list;
  // The list takes ownership, and the returned reference is valid only while the chunk stays in
  // the list; Delete(0) below ends that.
  auto& text = static_cast<TChunkPngTextChunk&>(list.Add(std::make_unique<TChunkPngTextChunk>(&header)));
  text.SetText("hello");
  list.Add(std::make_unique<TUnknownChunk>());
  EXPECT_EQ(MessageOf<EPngError>([&] { list.GetItem(2); }), "Index out of bounds (2)");
  EXPECT_EQ(MessageOf<EPngError>([&] { list.GetItem(-1); }), "Index out of bounds (-1)");
  // Removing a chunk that was never added raises this message even though the list holds two
  // others.
  TChunkPngGamma stranger(&header);
  EXPECT_EQ(MessageOf<EPngError>([&] { list.Remove(&stranger); }), RCStrEmptyChunkList);

  TPngChunkList copy;
  // The copies are bound to the header passed in, not to the source's, which the address
  // comparison below confirms.
  list.AssignTo(copy, &otherHeader);
  ASSERT_EQ(copy.GetCount(), 2);
  auto& copiedText = dynamic_cast<TChunkPngTextChunk&>(copy.GetItem(0));
  EXPECT_EQ(copiedText.GetText(), "hello");
  EXPECT_EQ(&copiedText.GetHeader(), &otherHeader);
  list.Delete(0);
  EXPECT_EQ(list.GetCount(), 1);
}

TEST(Registry, StandardClassesInOrder) {
  const auto& classes = PngChunkClasses();
  // The count and both ends pin the registration order, so adding a standard chunk class means
  // updating this test.
  ASSERT_EQ(classes.size(), 17u);
  EXPECT_EQ(classes.front(), PngChunkClass<TChunkPngImageData>());
  EXPECT_EQ(classes.back(), PngChunkClass<TChunkPngPixelCalibrator>());
  EXPECT_EQ(FindPngChunkByChunkName({'t', 'R', 'N', 'S'}), PngChunkClass<TChunkPngTransparency>());
  // An unregistered name yields a null class and no exception, so callers have to check the
  // result.
  EXPECT_EQ(FindPngChunkByChunkName({'e', 'X', 'I', 'f'}), nullptr);
  EXPECT_TRUE(IsPngChunkRegistered(PngChunkClass<TChunkPngGamma>()));
  // Registering a class a second time raises an assertion, so a class can appear in the registry
  // only once.
  EXPECT_THROW(RegisterPngChunk(PngChunkClass<TChunkPngGamma>()), EAssertionFailed);
}

}  // namespace
