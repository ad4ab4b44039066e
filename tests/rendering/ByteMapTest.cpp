// Byte maps: stored drawing, row copies with clipping, the DIB-backed kind,
// and the streamed "Data" property of both map kinds.

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "rendering/Kiv_GuiByteMap.h"
#include "rendering/Kiv_GuiPixelMap.h"
#include "rendering/Kiv_Streams.h"

namespace kiv {
namespace {

// Writes a byte as one character counted up from '0', so maps holding 0 to 9 read as digits, with
// a slash after each row.
std::string Rows(const TGuiCustomByteMap& Map) {
  std::string text;
  for (int y = 0; y < Map.Height(); ++y) {
    for (int x = 0; x < Map.Width(); ++x) text += static_cast<char>('0' + *Map.PixelPointer(x, y));
    text += '/';
  }
  return text;
}

TEST(ByteMap, DrawingStoresBytes) {
  TGuiByteMapMemory map;
  map.SetSize(5, 4);
  map.FillRect(Rect(1, 1, 3, 3), 2);
  map.FrameRect(Rect(0, 0, 5, 4), 1);
  map.Line(0, 0, 3, 1, 7);
  map.HorizontalLine(5, 2, 3, 4);
  map.VerticalLine(9, 0, 4, 5);  // outside: skipped
  // The shapes overwrite one another in call order. The rectangle leaves out its right and bottom
  // edges, and the line leaves out its end point, so (3, 1) stays 0. The horizontal line takes its
  // ends in either order, includes both, and is cut at the right border.
  EXPECT_EQ(Rows(map), "77111/12701/12201/11444/");
  map.Clear(9);
  EXPECT_EQ(Rows(map), "99999/99999/99999/99999/");
}

TEST(ByteMap, RowCopiesClip) {
  TGuiByteMapMemory source, target;
  source.SetSize(2, 2);
  source.Clear(3);
  *source.PixelPointer(0, 0) = 1;
  // The source rows are 13 and 33. At (-1, -1) only its bottom right 3 lands on the map, and at
  // (2, 1) only its top left 1. The extreme position checks that clipping does not overflow when
  // it adds the source size.
  const struct {
    int X, Y;
    const char* Expected;
  } cases[] = {
      {0, 0, "130/330/"}, {-1, -1, "300/000/"}, {2, 1, "000/001/"}, {3, 0, "000/000/"}, {INT_MIN, INT_MAX, "000/000/"},
  };
  for (const auto& c : cases) {
    target.SetSize(3, 2);
    target.Clear();
    target.Draw(source, c.X, c.Y, 17);  // Alpha does not enter
    EXPECT_EQ(Rows(target), c.Expected) << c.X << "," << c.Y;
    target.Clear();
    target.DrawTransparent(source, c.X, c.Y);
    EXPECT_EQ(Rows(target), c.Expected);
  }
}

TEST(ByteMap, DibMapReallocatesOnEverySizeChange) {
  TGuiByteMapDIB map;
  map.SetSize(8, 2);
  EXPECT_EQ(map.DataSize(), 16);
  map.Clear(5);
  // Both sizes need 16 bytes, so the zero read below shows that the memory was not simply reused.
  map.SetSize(4, 4);  // same area: still made anew, so zeroed
  EXPECT_EQ(map.DataSize(), 16);
  EXPECT_EQ(*map.PixelPointer(3, 3), 0);
  map.SetWidth(0);
  EXPECT_EQ(map.DataPointer(), nullptr);
  EXPECT_EQ(map.DataSize(), 0);
  // Index 200 is the grey with 0xC8 in its three channels. Palette and header remain readable
  // although the pixel memory is gone.
  EXPECT_EQ(map.Palette()[200], 0x00C8C8C8u);
  EXPECT_EQ(map.BitmapInfo().biBitCount, 8);
}

TEST(MapData, RoundTripAndBadData) {
  TGuiPixelMapMemory pixels, pixelsBack;
  pixels.SetSize(3, 2);
  pixels.Clear(TPixel32(0x80102030u));
  TMemoryStream stream;
  pixels.WriteData(stream);
  // Width and height take four bytes each, followed by six pixels of four bytes.
  EXPECT_EQ(stream.Size(), 8 + 24);
  stream.SetPosition(0);
  int changes = 0;
  pixelsBack.OnChange = [&](TGuiCustomMap&) { ++changes; };
  pixelsBack.ReadData(stream);
  EXPECT_EQ(pixelsBack.Width(), 3);
  EXPECT_EQ(std::memcmp(pixelsBack.DataPointer(), pixels.DataPointer(), 24), 0);

  TGuiByteMapMemory bytes, bytesBack;
  bytes.SetSize(2, 2);
  bytes.Clear(7);
  TMemoryStream byteStream;
  bytes.WriteData(byteStream);
  byteStream.SetPosition(0);
  bytesBack.ReadData(byteStream);
  EXPECT_EQ(Rows(bytesBack), "77/77/");

  // Truncated data still raises OnChange; lying sizes are refused.
  TMemoryStream truncated(std::vector<std::uint8_t>(stream.Data().begin(), stream.Data().end() - 1));
  // Reset, because the successful load above has already raised the event.
  changes = 0;
  EXPECT_THROW(pixelsBack.ReadData(truncated), EReadError);
  EXPECT_EQ(changes, 1);  // same size: no resize, only the final change
  // Claims 2^40 pixels with no data behind them.
  std::int32_t huge[2] = {1 << 20, 1 << 20};
  TMemoryStream lying;
  lying.WriteBuffer(huge, sizeof huge);
  lying.SetPosition(0);
  EXPECT_THROW(pixelsBack.ReadData(lying), Exception);
}

}  // namespace
}  // namespace kiv
