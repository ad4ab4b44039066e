// BMP files: what the maps write, what they read back, and streams that lie.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "rendering/Kiv_GuiByteMap.h"
#include "rendering/Kiv_GuiPixelMap.h"
#include "rendering/Kiv_Streams.h"

namespace kiv {
namespace {

using TBytes = std::vector<std::uint8_t>;

// Calling at() on the last byte to be written makes an offset beyond the vector throw before
// anything is copied; the pointer then steps back to At. The value is copied in host byte order,
// which matches BMP on little-endian machines.
void Put16(TBytes& B, std::size_t At, std::uint16_t V) { std::memcpy(&B.at(At + 1) - 1, &V, 2); }
void Put32(TBytes& B, std::size_t At, std::uint32_t V) { std::memcpy(&B.at(At + 3) - 3, &V, 4); }

// A BMP file as another program writes it: bottom-up, rows padded.
TBytes MakeBmp(int Width, int Height, int Bits, const TBytes& Palette, const TBytes& Pixels) {
  // 14 bytes of file header and 40 of info header. Fields not set below stay zero, among them the
  // compression at offset 30, where zero means uncompressed.
  TBytes file(54 + Palette.size());
  file[0] = 'B';
  file[1] = 'M';
  Put32(file, 2, static_cast<std::uint32_t>(file.size() + Pixels.size()));
  Put32(file, 10, static_cast<std::uint32_t>(file.size()));
  Put32(file, 14, 40);
  Put32(file, 18, static_cast<std::uint32_t>(Width));
  // A negative Height keeps its bit pattern in the cast and marks the rows as top-down. Pixels
  // must already come in file order with rows padded to four bytes.
  Put32(file, 22, static_cast<std::uint32_t>(Height));
  Put16(file, 26, 1);
  Put16(file, 28, static_cast<std::uint16_t>(Bits));
  // A palette entry takes four bytes, so 16 bytes give a count of 4.
  Put32(file, 46, static_cast<std::uint32_t>(Palette.size() / 4));
  std::copy(Palette.begin(), Palette.end(), file.begin() + 54);
  file.insert(file.end(), Pixels.begin(), Pixels.end());
  return file;
}

std::unique_ptr<TGuiPixelMapMemory> Load(const TBytes& Bytes) {
  TBytesStream stream(Bytes);
  auto map = std::make_unique<TGuiPixelMapMemory>();
  map->LoadFromStream(stream);
  return map;
}

TEST(BitmapFile, SaveWritesA32BitTopDownFile) {
  TGuiPixelMapMemory map;
  map.SetSize(2, 1);
  map.ScanLine(0)[0] = TPixel32(0x80112233u);
  map.ScanLine(0)[1] = TPixel32(0xFF445566u);
  TMemoryStream stream;
  map.SaveToStream(stream);
  const TBytes& b = stream.Data();
  ASSERT_EQ(b.size(), 66u);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  EXPECT_EQ(b[2], 66);   // file size
  // The size of 66 is this offset plus two pixels of four bytes.
  EXPECT_EQ(b[10], 58);  // pixel offset
  EXPECT_EQ(b[14], 40);  // header size
  EXPECT_EQ(b[18], 2);
  std::int32_t height;
  std::memcpy(&height, &b[22], 4);
  // The negative height is what marks the file as top-down.
  EXPECT_EQ(height, -1);
  EXPECT_EQ(b[28], 32);
  // Pixels are stored as B, G, R, A, so 0x80112233 becomes 33 22 11 80.
  EXPECT_EQ((TBytes(b.begin() + 58, b.end())), (TBytes{0x33, 0x22, 0x11, 0x80, 0x66, 0x55, 0x44, 0xFF}));
}

TEST(BitmapFile, RoundTripKeepsPixelsAndAlpha) {
  TGuiPixelMapMemory map;
  map.SetSize(5, 3);
  // The factors keep the channels from carrying into one another: at x = 4, y = 2 alpha is 162 and
  // the colour bytes are 18, 36 and 54.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      *map.PixelPointer(x, y) = TPixel32(0x01000000u * (x * 40 + y) + 0x010203u * (x + 7 * y));
  TMemoryStream stream;
  map.SaveToStream(stream);
  // Saving leaves the position at the end, so loading has to start from a rewound stream.
  stream.SetPosition(0);
  TGuiPixelMapMemory loaded;
  loaded.LoadFromStream(stream);
  ASSERT_EQ(loaded.Width(), 5);
  ASSERT_EQ(loaded.Height(), 3);
  EXPECT_EQ(std::memcmp(loaded.DataPointer(), map.DataPointer(), 60), 0);
}

TEST(BitmapFile, ReadsOtherDepthsBottomUp) {
  // 2 x 2 images; the bottom row comes first in the file.
  const TBytes palette = {0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF, 0};  // black, blue, green, red
  // All four cases encode the same picture. In the 4-bit one, 0x32 holds red (3) in the high half
  // and green (2) in the low half. The 16-bit words are 5-5-5, low byte first: 0x7C00 is red. Row
  // padding differs: six bytes grow to eight at 24 bits, two to four at 8 bits.
  const struct {
    const char* Name;
    int Bits;
    TBytes Palette, Pixels;
  } cases[] = {
      {"24", 24, {}, {0, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0}},
      {"8", 8, palette, {3, 2, 0, 0, 1, 0, 0, 0}},
      {"4", 4, palette, {0x32, 0, 0, 0, 0x10, 0, 0, 0}},
      {"16", 16, {}, {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0x00, 0x00}},
  };
  for (const auto& c : cases) {
    auto loaded = Load(MakeBmp(2, 2, c.Bits, c.Palette, c.Pixels));
    const TGuiPixelMapMemory& map = *loaded;
    ASSERT_EQ(map.Width(), 2) << c.Name;
    // None of these formats carries alpha, so loaded pixels must be opaque even though the fourth
    // palette byte is zero.
    EXPECT_EQ(map.ScanLine(0)[0].ARGB, 0xFF0000FFu) << c.Name;  // top row: blue, black
    EXPECT_EQ(map.ScanLine(0)[1].ARGB, 0xFF000000u) << c.Name;
    EXPECT_EQ(map.ScanLine(1)[0].ARGB, 0xFFFF0000u) << c.Name;  // bottom row: red, green
    EXPECT_EQ(map.ScanLine(1)[1].ARGB, 0xFF00FF00u) << c.Name;
  }
  // Palette indexes beyond a short palette read as black, not past it.
  TBytes shortPalette = MakeBmp(1, 1, 8, {0, 0, 0xFF, 0}, {9, 0, 0, 0});
  // The palette has one entry, red, and the pixel asks for index 9.
  Put32(shortPalette, 46, 1);
  EXPECT_EQ(Load(shortPalette)->ScanLine(0)[0].ARGB, 0xFF000000u);
}

TEST(BitmapFile, BadStreamsGiveClearErrors) {
  // 70 bytes: 54 of headers, then two rows of six bytes padded to eight.
  const TBytes good = MakeBmp(2, 2, 24, {}, TBytes(16, 0));
  auto with = [&](auto Change) {
    TBytes b = good;
    Change(b);
    return b;
  };
  // Each entry damages one thing in the good file, and the exact message shows which check caught
  // it. A height of 0x40000000 at width 2 makes 2^31 pixels and must be refused as too large,
  // although the data is short as well. A width of 100000 is no size problem but needs some 600000
  // bytes where 16 exist, so it counts as truncated.
  const struct {
    const char* Name;
    TBytes Bytes;
    const char* Message;
  } cases[] = {
      {"13 bytes", TBytes(good.begin(), good.begin() + 13), "Invalid bitmap header found!"},
      {"not BM", with([](TBytes& B) { B[0] = 'P'; }), "Invalid bitmap header found!"},
      {"header cut", TBytes(good.begin(), good.begin() + 30), "Invalid bitmap header found!"},
      {"pixels cut", TBytes(good.begin(), good.end() - 1), "Bitmap data is truncated"},
      {"offset lies", with([](TBytes& B) { Put32(B, 10, 0x7FFFFFF0); }), "Bitmap data is truncated"},
      {"offset inside header", with([](TBytes& B) { Put32(B, 10, 20); }), "Bitmap data is truncated"},
      {"height lies", with([](TBytes& B) { Put32(B, 22, 0x40000000); }), "Bitmap too large"},
      {"width lies", with([](TBytes& B) { Put32(B, 18, 100000); }), "Bitmap data is truncated"},
      {"width and height overflow", with([](TBytes& B) {
         Put32(B, 18, 0x7FFFFFFF);
         Put32(B, 22, 0x7FFFFFFF);
       }),
       "Bitmap too large"},
      {"zero width", with([](TBytes& B) { Put32(B, 18, 0); }), "Invalid bitmap size"},
      {"negative width", with([](TBytes& B) { Put32(B, 18, 0xFFFFFFFE); }), "Invalid bitmap size"},
      {"12 bits", with([](TBytes& B) { Put16(B, 28, 12); }), "Unsupported bitmap format (12 bits per pixel)"},
      {"RLE", with([](TBytes& B) { Put32(B, 30, 1); }), "Unsupported bitmap compression"},
      {"core header", with([](TBytes& B) { Put32(B, 14, 12); }), "Unsupported bitmap header"},
      {"huge palette", with([](TBytes& B) {
         Put16(B, 28, 8);
         Put32(B, 46, 1000);
       }),
       "Invalid bitmap palette"},
  };
  for (const auto& c : cases) {
    TGuiPixelMapMemory map;
    // The map gets a size first, so the check after the failed load can show that the old width
    // survived.
    map.SetSize(1, 1);
    TBytesStream stream(c.Bytes);
    try {
      map.LoadFromStream(stream);
      // Reached only when the load did not throw.
      ADD_FAILURE() << c.Name << " loaded";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), c.Message) << c.Name;
    }
    EXPECT_EQ(map.Width(), 1) << c.Name;
  }
}

// Every truncation and every header byte set to extreme values: the load
// either succeeds or throws, and (under the sanitizers) never reads outside
// the stream or writes outside the map.
TEST(BitmapFile, MutatedFilesNeverReadOutOfBounds) {
  const TBytes palette(16 * 4, 0x7F);
  // The second file has a negative height, so top-down reading is covered too. Its five 4-bit
  // pixels need three bytes, padded to four per row.
  const TBytes files[] = {
      MakeBmp(3, 2, 24, {}, TBytes(2 * 12, 0x11)),
      MakeBmp(5, -2, 4, palette, TBytes(2 * 4, 0x5A)),
      MakeBmp(2, 2, 32, {}, TBytes(16, 0x22)),
  };
  for (const TBytes& file : files) {
    std::vector<TBytes> variants;
    for (std::size_t length = 0; length < file.size(); ++length)
      variants.emplace_back(file.begin(), file.begin() + length);
    // Runs over the 54 header bytes and the eight that follow, which are palette or pixel data.
    // The shortest file has 70 bytes, so the index stays inside.
    for (std::size_t at = 0; at < 54 + 8; ++at)
      for (std::uint8_t value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
        TBytes b = file;
        b[at] = value;
        variants.push_back(b);
      }
    for (const TBytes& bytes : variants) {
      TBytesStream stream(bytes);
      TGuiPixelMapMemory map;
      try {
        map.LoadFromStream(stream);
        // Even at one bit per pixel a byte describes eight pixels, so a map with more than that
        // was accepted without the data to fill it.
        ASSERT_LE(std::int64_t{map.Width()} * map.Height(), static_cast<std::int64_t>(bytes.size()) * 8);
      } catch (const Exception&) {
      }
    }
  }
}

TEST(BitmapFile, ByteMapsWriteGreyAndReadAnyDepth) {
  TGuiByteMapMemory bytes;
  bytes.SetSize(3, 2);
  for (int i = 0; i < 6; ++i) bytes.DataPointer()[i] = static_cast<std::uint8_t>(40 * i + 1);
  TMemoryStream stream;
  bytes.SaveToStream(stream);
  // The 1024 bytes are 256 palette entries of four bytes; the two rows of three pixels are padded
  // to four.
  EXPECT_EQ(stream.Size(), 14 + 40 + 1024 + 2 * 4);
  stream.SetPosition(0);
  TGuiByteMapMemory loaded;
  loaded.LoadFromStream(stream);
  ASSERT_EQ(loaded.Width(), 3);
  EXPECT_EQ(std::memcmp(loaded.DataPointer(), bytes.DataPointer(), 6), 0);

  // Colour files become grey levels: the nearest grey of each colour.
  const TBytes file = MakeBmp(1, 1, 24, {}, {30, 60, 91, 0});
  TBytesStream colour(file);
  loaded.LoadFromStream(colour);
  EXPECT_EQ(loaded.DataPointer()[0], 60);
}

TEST(Streams, ReadWriteSeek) {
  TMemoryStream memory;
  memory.WriteBuffer("abcdef", 6);
  EXPECT_EQ(memory.Position(), 6);
  // Two before the end of six is position 4. Reading two bytes then ends exactly at the end, so
  // one more byte must fail.
  memory.Seek(-2, TSeekOrigin::soEnd);
  char two[2];
  memory.ReadBuffer(two, 2);
  EXPECT_EQ(std::string(two, 2), "ef");
  EXPECT_THROW(memory.ReadBuffer(two, 1), EReadError);
  // Seven back from the end would be position -1.
  EXPECT_THROW(memory.Seek(-7, TSeekOrigin::soEnd), EStreamError);
  const std::uint8_t fixed[3] = {1, 2, 3};
  TBytesStream bytes(fixed);
  EXPECT_THROW(bytes.WriteBuffer("x", 1), EWriteError);
  // Seeking beyond the end is allowed. Read then reports zero bytes where ReadBuffer would throw,
  // and Remaining stays at 0 instead of going to -7.
  bytes.Seek(10, TSeekOrigin::soBeginning);
  EXPECT_EQ(bytes.Read(two, 2), 0u);
  EXPECT_EQ(bytes.Remaining(), 0);
}

TEST(Streams, FilesThroughMaps) {
  const std::string path = ::testing::TempDir() + "kiv_pixelmap_test.bmp";
  TGuiPixelMapMemory map, loaded;
  map.SetSize(2, 2);
  map.Clear(TPixel32(0x80402010u));
  map.SaveToFile(path);
  loaded.LoadFromFile(path);
  EXPECT_EQ(loaded.ScanLine(1)[1].ARGB, 0x80402010u);
  // Deleting the file also sets up the next check, which needs a path that no longer exists.
  std::remove(path.c_str());
  EXPECT_THROW(loaded.LoadFromFile(path), EFOpenError);
}

}  // namespace
}  // namespace kiv
