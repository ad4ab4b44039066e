// Pixel maps: size rules and events, drawing, composition and clipping, BMP
// streams.

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "rendering/Kiv_GuiByteMap.h"
#include "rendering/Kiv_GuiPixelMap.h"
#include "rendering/Kiv_Streams.h"

namespace kiv {
namespace {

// These are ARGB pixels with alpha in the top byte. kClear equals the pixels of a newly sized map,
// which lets Marked find whatever was drawn.
constexpr TPixel32 kRed(0xFFFF0000u), kBlue(0xFF0000FFu), kClear(0u);

// A map whose pixels are all Color.
void Fill(TGuiPixelMapMemory& Map, int W, int H, TPixel32 Color) {
  Map.SetSize(W, H);
  // SetSize alone is not enough: it keeps the old bytes when the byte count stays the same.
  Map.Clear(Color);
}

// The pixels that differ from Background, as (x, y) pairs in row order.
std::vector<TPoint> Marked(const TGuiCustomPixelMap& Map, TPixel32 Background = kClear) {
  // Row order matters to the callers, which compare the result with ordered lists.
  std::vector<TPoint> points;
  for (int y = 0; y < Map.Height(); ++y)
    for (int x = 0; x < Map.Width(); ++x)
      if (!(*Map.PixelPointer(x, y) == Background)) points.push_back({x, y});
  return points;
}

TEST(PixelMap, SizeRulesAndEvents) {
  TGuiPixelMapMemory map;
  EXPECT_TRUE(map.IsEmpty());
  EXPECT_EQ(map.DataPointer(), nullptr);
  std::vector<std::string> events;
  // The handler records DataSize at the moment of the event, which is how the test can tell that
  // the storage has not followed yet.
  map.OnResize = [&](TGuiCustomMap& M) { events.push_back("resize " + std::to_string(M.DataSize())); };
  map.OnChange = [&](TGuiCustomMap&) { events.push_back("change"); };

  map.SetSize(10, 20);
  // The events come before the storage follows the new size.
  EXPECT_EQ(events, (std::vector<std::string>{"resize 0", "change"}));
  EXPECT_EQ(map.DataSize(), 800);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(map.DataPointer()) % 16, 0u);
  EXPECT_EQ(map.BitmapInfo().biWidth, 10);
  // A negative height marks a bitmap whose first row is the top one.
  EXPECT_EQ(map.BitmapInfo().biHeight, -20);
  EXPECT_EQ(map.ClientRect(), Rect(0, 0, 10, 20));

  // Same byte count keeps the bytes; another clears them.
  map.ScanLine(0)[3] = kRed;
  // 10 x 20 and 20 x 10 both take 800 bytes, so the storage is kept and only its division into
  // rows changes. Pixel 3 of row 0 has the same place in both. The width of 21 needs 840 bytes and
  // starts out clear.
  map.SetSize(20, 10);
  EXPECT_EQ(map.ScanLine(0)[3], kRed);
  map.SetWidth(21);
  EXPECT_EQ(map.DataSize(), 21 * 10 * 4);
  EXPECT_TRUE(Marked(map).empty());

  events.clear();
  map.SetSize(21, 10);
  map.SetHeight(10);
  EXPECT_TRUE(events.empty()) << "equal values change nothing";

  // A single zero side is enough to make the map empty and release its pointer, though the width
  // is still 21.
  map.SetHeight(0);
  EXPECT_TRUE(map.IsEmpty());
  EXPECT_EQ(map.DataPointer(), nullptr);
}

TEST(PixelMap, RefusedSizesLeaveTheMapAlone) {
  TGuiPixelMapMemory map;
  map.SetSize(4, 4);
  int events = 0;
  map.OnChange = [&](TGuiCustomMap&) { ++events; };
  // With both sides negative the width is reported, as it is checked first. 65536 x 8192 pixels of
  // 4 bytes make 2^31 bytes, one more than an int can hold.
  const struct {
    int W, H;
    const char* Message;
  } cases[] = {
      {-1, 4, "Width may not be negative!"},
      {4, -1, "Height may not be negative!"},
      {-1, -1, "Width may not be negative!"},
      {65536, 8192, "Map size too large (65536 x 8192)"},  // 2^31 bytes
      {INT_MAX, 2, "Map size too large (2147483647 x 2)"},
      // The byte count itself overflows 64 bits.
      {2000000000, 2000000000, "Map size too large (2000000000 x 2000000000)"},
      {INT_MAX, INT_MAX, "Map size too large (2147483647 x 2147483647)"},
  };
  for (const auto& c : cases) {
    try {
      map.SetSize(c.W, c.H);
      ADD_FAILURE() << c.Message;
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
  }
  EXPECT_THROW(map.SetWidth(-1), Exception);
  // The single setters obey the same limit using the side they leave alone: 2^30 x 4 pixels are
  // 2^34 bytes.
  EXPECT_THROW(map.SetWidth(1 << 30), Exception);
  EXPECT_THROW(map.SetHeight(-5), Exception);
  EXPECT_EQ(map.Width(), 4);
  EXPECT_EQ(map.Height(), 4);
  EXPECT_EQ(map.DataSize(), 64);
  EXPECT_EQ(events, 0);
  // Filling far past the edges and counting 16 pixels shows that the size and the storage still
  // agree after all the refusals.
  map.FillRect(0, 0, INT_MAX, INT_MAX, kRed);
  EXPECT_EQ(Marked(map).size(), 16u);
}

TEST(PixelMap, LinesAndRectangles) {
  const TPixel32 c = kRed;
  // Horizontal and vertical spans leave out their larger coordinate, so 2..5 and 5..2 mark the
  // same pixels. Sloping lines leave out their end point instead: the one from (3, 3) to (1, 0)
  // plots (3, 3), (2, 2) and (2, 1), but not (1, 0).
  const struct {
    const char* Name;
    void (*Draw)(TGuiCustomPixelMap&, TPixel32);
    std::vector<TPoint> Expected;
  } cases[] = {
      {"h 2..5", [](TGuiCustomPixelMap& M, TPixel32 C) { M.HorizontalLine(2, 5, 1, C); }, {{2, 1}, {3, 1}, {4, 1}}},
      {"h 5..2", [](TGuiCustomPixelMap& M, TPixel32 C) { M.HorizontalLine(5, 2, 1, C); }, {{2, 1}, {3, 1}, {4, 1}}},
      {"h 5..5", [](TGuiCustomPixelMap& M, TPixel32 C) { M.HorizontalLine(5, 5, 1, C); }, {}},
      {"v 3..1", [](TGuiCustomPixelMap& M, TPixel32 C) { M.VerticalLine(0, 3, 1, C); }, {{0, 1}, {0, 2}}},
      {"line 0,0-3,1", [](TGuiCustomPixelMap& M, TPixel32 C) { M.Line(0, 0, 3, 1, C); }, {{0, 0}, {1, 0}, {2, 1}}},
      {"line 0,0-2,2", [](TGuiCustomPixelMap& M, TPixel32 C) { M.Line(0, 0, 2, 2, C); }, {{0, 0}, {1, 1}}},
      {"line 3,3-1,0", [](TGuiCustomPixelMap& M, TPixel32 C) { M.Line(3, 3, 1, 0, C); }, {{2, 1}, {2, 2}, {3, 3}}},
      {"frame",
       [](TGuiCustomPixelMap& M, TPixel32 C) { M.FrameRect(Rect(1, 1, 4, 4), C); },
       {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}}},
      {"fill", [](TGuiCustomPixelMap& M, TPixel32 C) { M.FillRect(1, 2, 3, 4, C); }, {{1, 2}, {2, 2}, {1, 3}, {2, 3}}},
      {"clipped",
       [](TGuiCustomPixelMap& M, TPixel32 C) {
         // Of these four figures only single pixels remain: the fill leaves (0, 0), the horizontal
         // line (4, 5) and (5, 5), the line in row 7 nothing, and the frame its corner (5, 5).
         M.FillRect(-5, -5, 1, 1, C);
         M.HorizontalLine(4, 99, 5, C);
         M.Line(-3, 7, 9, 7, C);
         M.FrameRect(Rect(5, 5, 100, 100), C);
       },
       {{0, 0}, {5, 5}, {4, 5}}},
  };
  for (const auto& k : cases) {
    TGuiPixelMapMemory map;
    map.SetSize(6, 6);
    k.Draw(map, c);
    auto marked = Marked(map);
    std::vector<TPoint> expected = k.Expected;
    // Marked reports in row order, while the cases list their points as they read best.
    std::sort(expected.begin(), expected.end(), [](TPoint A, TPoint B) { return A.Y != B.Y ? A.Y < B.Y : A.X < B.X; });
    EXPECT_EQ(marked, expected) << k.Name;
  }
}

TEST(PixelMap, FillAndFrameColours) {
  TGuiPixelMapMemory map;
  Fill(map, 4, 3, TPixel32(0xFF808080u));
  map.FillRect(Rect(0, 0, 4, 1), TPixel32(0x00FFFFFFu));
  EXPECT_EQ(map.ScanLine(0)[0].ARGB, 0xFF808080u) << "transparent fill leaves pixels";
  map.FillRect(Rect(0, 0, 4, 1), TPixel32(0xFF123456u));
  EXPECT_EQ(map.ScanLine(0)[2].ARGB, 0xFF123456u) << "opaque fill stores exactly";
  // A one-pixel-high frame draws its row twice and its ends a third time.
  Fill(map, 4, 3, TPixel32(0xFF000000u));
  // Half transparency makes every further blend visible; an opaque colour would hide how often a
  // pixel is drawn.
  const TPixel32 half(0x80FFFFFFu);
  map.FrameRect(Rect(0, 1, 4, 2), half);
  TPixel32 twice(0xFF000000u), thrice;
  BlendPixelInPlace(half, &twice);
  BlendPixelInPlace(half, &twice);
  thrice = twice;
  BlendPixelInPlace(half, &thrice);
  EXPECT_EQ(map.ScanLine(1)[1], twice);
  EXPECT_EQ(map.ScanLine(1)[0], thrice);
  EXPECT_EQ(map.ScanLine(1)[3], thrice);
  EXPECT_EQ(map.ScanLine(0)[0].ARGB, 0xFF000000u);
}

TEST(PixelMap, CompositionClipsAnywhere) {
  TGuiPixelMapMemory source;
  source.SetSize(3, 2);
  // Each source pixel carries its own position, x in blue and y in green, so a pixel taken from
  // the wrong place is noticed. Full alpha keeps even the pixel at (0, 0) apart from the empty
  // target.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) *source.PixelPointer(x, y) = TPixel32(0xFF000000u | (y << 8) | x);
  const struct {
    int X, Y;
    std::vector<TPoint> Covered;  // target pixels that take source pixels
  } cases[] = {
      {0, 0, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}},
      {-2, -1, {{0, 0}}},
      {3, 2, {{3, 2}}},
      {4, 0, {}},
      {0, 3, {}},
      {-3, 0, {}},
      {INT_MIN, INT_MIN, {}},
      {INT_MAX, INT_MAX, {}},
  };
  for (const auto& c : cases) {
    // For opaque pixels the copy, the blend and the draw at alpha 255 must all give the source
    // pixel exactly, so one expected list serves the three.
    for (int mode = 0; mode < 3; ++mode) {
      TGuiPixelMapMemory target;
      target.SetSize(4, 3);
      if (mode == 0) target.Draw(source, c.X, c.Y);
      if (mode == 1) target.DrawTransparent(source, c.X, c.Y);
      if (mode == 2) target.Draw(source, c.X, c.Y, 255);
      EXPECT_EQ(Marked(target), c.Covered) << c.X << "," << c.Y << " mode " << mode;
      for (TPoint p : Marked(target)) {
        // Subtracting the offset leads back to the source: at (-2, -1) the only visible pixel,
        // target (0, 0), comes from source (2, 1).
        const TPixel32 expected = *source.PixelPointer(p.X - c.X, p.Y - c.Y);
        EXPECT_EQ(*target.PixelPointer(p.X, p.Y), expected);
      }
    }
  }
  // Larger than the map, and onto or from an empty map.
  TGuiPixelMapMemory big, empty, small;
  Fill(big, 9, 9, kRed);
  Fill(small, 2, 2, kBlue);
  // Pixels 3 and 4 of the big map's rows and columns fall on the small one, which therefore turns
  // wholly red.
  small.Draw(big, -3, -3);
  EXPECT_EQ(Marked(small, kRed).size(), 0u);
  empty.Draw(big, 0, 0);
  small.Draw(empty, 0, 0);
  EXPECT_TRUE(empty.IsEmpty());
}

TEST(PixelMap, DrawWithAlphaUsesCombineRow) {
  TGuiPixelMapMemory source, target;
  Fill(source, 2, 1, TPixel32(0xFFFFFFFFu));
  Fill(target, 2, 1, TPixel32(0xFF000000u));
  target.Draw(source, 128);
  EXPECT_EQ(*target.PixelPointer(1, 0), CombinePixel(TPixel32(0xFFFFFFFFu), TPixel32(0xFF000000u), 128));
  // The form with three numbers takes a position before the alpha. Alpha 0 must leave the earlier
  // result as it was.
  target.Draw(source, 0, 0, 0);
  EXPECT_EQ(*target.PixelPointer(1, 0), CombinePixel(TPixel32(0xFFFFFFFFu), TPixel32(0xFF000000u), 128));
}

TEST(PixelMap, DrawByteMap) {
  TGuiByteMapMemory coverage;
  coverage.SetSize(3, 1);
  coverage.ScanLine(0)[0] = 0;
  coverage.ScanLine(0)[1] = 255;
  coverage.ScanLine(0)[2] = 128;
  const TPixel32 under(0xFF0000FFu), colour(0xFFFF0000u);

  TGuiPixelMapMemory map;
  Fill(map, 4, 2, under);
  // The three coverage bytes land on (1, 1), (2, 1) and (3, 1).
  map.DrawByteMap(coverage, colour, 1, 1);
  EXPECT_EQ(*map.PixelPointer(1, 1), under);
  // Full coverage of an opaque colour lays it at alpha 254, not as a copy.
  TPixel32 at254 = colour;
  at254.A = 254;
  EXPECT_EQ(*map.PixelPointer(2, 1), BlendPixel(at254, under));
  TPixel32 at127 = colour;
  at127.A = 127;  // (255 * 128) >> 8
  EXPECT_EQ(*map.PixelPointer(3, 1), BlendPixel(at127, under));
  // Only the coverages 255 and 128 leave a mark; zero coverage must not touch the pixel beneath
  // it.
  EXPECT_EQ(Marked(map, under).size(), 2u);

  // The rectangle form limits the area; placements outside clip.
  Fill(map, 4, 2, under);
  // The rectangle is two pixels wide, so the byte 128 in the third column is cut off. The zero at
  // (0, 0) draws nothing, which leaves (1, 0).
  map.DrawByteMap(coverage, colour, Rect(0, 0, 2, 1));
  EXPECT_EQ(Marked(map, under), (std::vector<TPoint>{{1, 0}}));
  Fill(map, 4, 2, under);
  // Shifted by -2, only the third byte stays on the map and marks (0, 0). The next two placements
  // lie wholly outside, one past the right edge and one above the top.
  map.DrawByteMap(coverage, colour, -2, 0);
  map.DrawByteMap(coverage, colour, 4, 0);
  map.DrawByteMap(coverage, colour, 0, -1);
  EXPECT_EQ(Marked(map, under), (std::vector<TPoint>{{0, 0}}));
}

TEST(PixelMap, ClearAndAlpha) {
  TGuiPixelMapMemory map;
  map.SetSize(2, 2);
  // A TColor has red in its low byte and no alpha of its own, so 255 becomes opaque red.
  map.Clear(TColor{255});
  EXPECT_EQ(map.ScanLine(1)[1].ARGB, 0xFFFF0000u);
  map.Clear(TPixel32(0x10203040u));
  map.MakeOpaque();
  EXPECT_EQ(map.ScanLine(1)[1].ARGB, 0xFF203040u);
  map.Clear();
  EXPECT_EQ(map.ScanLine(1)[1].ARGB, 0u);
}

TEST(PixelMap, AssignCopiesPixelsAndHandlers) {
  TGuiPixelMapMemory a, b;
  Fill(a, 3, 2, kRed);
  int changes = 0;
  a.OnChange = [&](TGuiCustomMap&) { ++changes; };
  b.Assign(a);
  EXPECT_EQ(b.Width(), 3);
  EXPECT_EQ(Marked(b, kRed).size(), 0u);
  // The handler came along with the pixels: a change of b now reaches the handler set on a.
  // TGuiShadow differs here, as its Assign keeps the target's own handler.
  b.Changed();
  EXPECT_EQ(changes, 1);
  TGuiByteMapMemory bytes;
  EXPECT_THROW(b.Assign(bytes), EConvertError);
}

TEST(PixelMap, PaintTo) {
  TGuiPixelMapMemory map;
  Fill(map, 3, 2, kRed);
  *map.PixelPointer(2, 1) = kBlue;
  TGuiMemoryCanvas canvas(5, 5);
  map.PaintTo(canvas, 1, 1);
  EXPECT_EQ(canvas.Pixel(1, 1), kRed);
  // Placed at (1, 1), the blue pixel (2, 1) lands on (3, 2), the last one painted.
  EXPECT_EQ(canvas.Pixel(3, 2), kBlue);
  EXPECT_EQ(canvas.Pixel(4, 2), kClear);
  TGuiMemoryCanvas part(5, 5);
  map.PaintTo(part, Rect(2, 1, 10, 10), 0, 0);  // a rectangle reaching past the map
  // Only map pixel (2, 1) lies inside both the rectangle and the map. It goes to the given target
  // position, not to its place in the map, and its neighbours stay clear.
  EXPECT_EQ(part.Pixel(0, 0), kBlue);
  EXPECT_EQ(part.Pixel(1, 0), kClear);
  EXPECT_EQ(part.Pixel(0, 1), kClear);
}

// A bitmap the platform cannot convert.
class TUnconvertibleBitmap : public TGuiBitmap {
 public:
  int Width() const override { return 1; }
  int Height() const override { return 1; }
  int BitsPerPixel() const override { return 8; }
  const std::uint8_t* ScanLine(int) const override { return nullptr; }
  // Returning false reports the failed conversion, which reaches the caller of Draw as an
  // exception.
  bool ConvertTo32(TPixel32*, int) const override { return false; }
  bool ConvertToGrey8(std::uint8_t*, int) const override { return false; }
};

TEST(PixelMap, DrawBitmapByDepthAndClipped) {
  TGuiMemoryBitmap rgb(2, 1, 24), argb(2, 1, 32), indexed(2, 1, 8);
  const std::uint8_t rgbRow[6] = {1, 2, 3, 4, 5, 6};
  std::memcpy(rgb.ScanLine(0), rgbRow, 6);
  const std::uint32_t argbRow[2] = {0x10203040u, 0x50607080u};
  std::memcpy(argb.ScanLine(0), argbRow, 8);
  indexed.Palette()[1] = TPixel32(0x00AABBCCu);
  indexed.ScanLine(0)[1] = 1;

  TGuiPixelMapMemory map;
  map.SetSize(3, 2);
  map.Draw(rgb, 1, 0);
  // The 24-bit row stores blue, green, red, so the bytes 1, 2, 3 become 0xFF030201 with full alpha
  // added.
  EXPECT_EQ(map.ScanLine(0)[1].ARGB, 0xFF030201u);
  EXPECT_EQ(map.ScanLine(0)[2].ARGB, 0xFF060504u);
  map.Draw(argb, -1, 1);  // alpha kept, left pixel clipped away
  EXPECT_EQ(map.ScanLine(1)[0].ARGB, 0x50607080u);
  // The first indexed pixel has index 0, whose palette entry comes out as opaque black; the second
  // falls past the right edge.
  map.Draw(indexed, 2, 1);
  EXPECT_EQ(map.ScanLine(1)[2].ARGB, 0xFF000000u);
  // One column further left the second pixel lands on (2, 1). Its palette colour has alpha 0 and
  // is drawn with alpha 255.
  map.Draw(indexed, 1, 1);
  EXPECT_EQ(map.ScanLine(1)[2].ARGB, 0xFFAABBCCu);
  // Bitmaps wholly outside are passed over without an error, even at INT_MIN.
  map.Draw(rgb, 5, 5);
  map.Draw(rgb, INT_MIN, 0);
  try {
    map.Draw(TUnconvertibleBitmap(), 0, 0);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Error");
  }
}

TEST(PixelMap, CopyParentImage) {
  struct TControl : TGuiParentImageSource {
    bool Parent = false;
    bool HasParent() const override { return Parent; }
    void PaintParentImage(TGuiCustomPixelMap& Target) override {
      // The control is handed a target as wide as the map being filled.
      EXPECT_EQ(Target.Width(), 2);
      Target.Clear(kBlue);
    }
  } control;
  TGuiPixelMapMemory map;
  Fill(map, 2, 2, kRed);
  map.CopyParentImage(control);
  EXPECT_EQ(*map.PixelPointer(1, 1), kRed) << "no parent: nothing happens";
  control.Parent = true;
  map.CopyParentImage(control);
  EXPECT_EQ(*map.PixelPointer(1, 1), kBlue);
}

}  // namespace
}  // namespace kiv
