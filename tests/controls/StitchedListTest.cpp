// The image list and the stitched control base: item rules, PNG strips and
// their glyph counts, links between items, lists and controls, drawing a
// glyph, and the end of loading.

#include <gtest/gtest.h>

#include "StitchedTestForm.h"
#include "controls/Kiv_GuiStitchedButton.h"
#include "controls/Kiv_GuiStitchedSwitch.h"
#include "rendering/Kiv_Streams.h"
#include "toolkit/Kiv_ComponentLoader.h"

namespace kiv::test {
namespace {

// Exercises strips of glyphs, the lists that hold them and the controls that each show one glyph.
// Strips are painted with a pattern that can be computed again from glyph, column and row, so
// copied, decoded and drawn pixels are checked against the formula. Controls know their list and
// item, and lists and items know their controls; the link tests change one side and read the
// other, with a change log recording the glyph at each event. The last test loads everything from
// a table, where the controls name a list that has no items yet.
constexpr TColor kBackground = 0x00224466;

// W and H are the size of one glyph, so four glyphs of 12 x 8 give a PNG of 48 x 8. The bytes are
// returned by value because the stream ends with the function.
std::vector<std::uint8_t> EncodeStrip(int Count, int W, int H, TGuiStitchKind Kind = TGuiStitchKind::skHorizontal) {
  TGuiPixelMapMemory strip;
  PaintStrip(strip, Count, W, H, Kind);
  TPortableNetworkGraphicPixel32 png;
  png.Assign(strip);
  TMemoryStream stream;
  png.SaveToStream(stream);
  return stream.Data();
}

template <typename E, typename F>
std::string MessageOf(F&& Action) {
  // Only E is caught; an exception of another type leaves the helper and fails the test. If
  // nothing is thrown, the marker text below makes the comparison fail readably.
  try {
    Action();
  } catch (const E& e) {
    return e.what();
  }
  return "(nothing thrown)";
}

TEST(StitchedItemTest, RefusalsAndIndexChecks) {
  TStitchedTestForm test;
  auto& item = test.AddStrip(4, 10, 6);
  EXPECT_EQ(MessageOf<Exception>([&] { item.SetGlyphCount(0); }), "The glyph count must be positive");
  // The refused count leaves the old one in place.
  EXPECT_EQ(item.GetGlyphCount(), 4);
  item.SetWidth(-3);
  item.SetHeight(-1);
  // Negative sizes are ignored, so the strip keeps 4 * 10 by 6.
  EXPECT_EQ(item.GetWidth(), 40);
  EXPECT_EQ(item.GetHeight(), 6);
  EXPECT_EQ(MessageOf<Exception>([&] { test.List->Items(1); }), "Index out of bounds (1)");
  EXPECT_EQ(MessageOf<Exception>([&] { test.List->Items(-1); }), "Index out of bounds (-1)");
  EXPECT_EQ(item.GlyphSize(), (TPoint{10, 6}));
  item.SetStitchKind(TGuiStitchKind::skVertical);
  // Four glyphs stacked in 6 rows get 6 / 4 = 1 row each in whole numbers, at the full width of
  // 40.
  EXPECT_EQ(item.GlyphSize(), (TPoint{40, 1}));
}

TEST(StitchedItemTest, PngSetsTheStripAndDerivesTheGlyphCount) {
  struct TCase {
    int StripW, StripH;  // the item's size before
    int PngW, PngH;
    int Expected;  // the item's count starts at 5
  };
  // The count becomes the longer side divided by the shorter if that leaves no remainder: 2560 /
  // 40 = 64 lying or standing, 46 / 23 = 2. Otherwise the 5 set beforehand stays.
  const TCase cases[] = {
      {0, 0, 2560, 40, 64},    {0, 0, 40, 2560, 64}, {0, 0, 46, 23, 2},
      {0, 0, 40, 40, 1},       {0, 0, 46, 57, 5},  // 57 is no multiple of 46
      {2560, 40, 2560, 40, 5},                     // same size: the count stays
      {0, 0, 1, 40, 5},                            // too thin to derive anything
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.PngW << " x " << c.PngH);
    TStitchedTestForm test;
    auto& item = static_cast<TGuiStitchedPNGCollectionItem&>(test.List->GetStitchedPNGs().Add());
    // Count and size must be in place before the PNG is set, because the old size decides whether
    // a count is derived at all.
    item.SetGlyphCount(5);
    item.SetWidth(c.StripW);
    item.SetHeight(c.StripH);
    TGuiPixelMapMemory source;
    // Painted as a single glyph over the whole picture, so GlyphPixel with glyph 0 gives the
    // colour at any position.
    PaintStrip(source, 1, c.PngW, c.PngH);
    TPortableNetworkGraphicPixel32 png;
    png.Assign(source);
    item.SetPortableNetworkGraphic(png);
    EXPECT_EQ(item.GetGlyphCount(), c.Expected);
    // The size has to be right before the corner pixel below may be read.
    ASSERT_EQ(item.GetWidth(), c.PngW);
    ASSERT_EQ(item.GetHeight(), c.PngH);
    EXPECT_EQ(*item.GetStitchedPixelMap().PixelPointer(c.PngW - 1, c.PngH - 1), GlyphPixel(0, c.PngW - 1, c.PngH - 1));
  }
}

TEST(StitchedItemTest, AssignCopiesSettingsStripAndPng) {
  TStitchedTestForm test;
  auto& source = static_cast<TGuiStitchedPNGCollectionItem&>(test.List->GetStitchedPNGs().Add());
  TGuiPixelMapMemory strip;
  PaintStrip(strip, 3, 8, 6, TGuiStitchKind::skVertical);
  TPortableNetworkGraphicPixel32 png;
  png.Assign(strip);
  source.SetPortableNetworkGraphic(png);
  source.SetGlyphCount(3);  // 8 x 18 suggests no count
  source.SetStitchKind(TGuiStitchKind::skVertical);
  source.SetDisplayName("Knob");
  TGuiStitchedPNGList copy(nullptr);
  copy.GetStitchedPNGs().Assign(test.List->GetStitchedPNGs());
  ASSERT_EQ(copy.Count(), 1);
  const auto& item = copy.PngItems(0);
  EXPECT_EQ(item.GetDisplayName(), "Knob");
  EXPECT_EQ(item.GetGlyphCount(), 3);
  EXPECT_EQ(item.GetStitchKind(), TGuiStitchKind::skVertical);
  EXPECT_EQ(item.GetPortableNetworkGraphic().GetHeight(), 18);
  // Row 17 lies in glyph 17 / 6 = 2, at its row 17 - 12 = 5.
  EXPECT_EQ(*item.GetStitchedPixelMap().PixelPointer(7, 17), GlyphPixel(2, 7, 5));
}

class StitchedLinkTest : public ::testing::Test {
 protected:
  StitchedLinkTest() {
    for (int i = 0; i < 3; ++i) Test.AddStrip(4, 10, 10);
    for (int i = 0; i < 3; ++i) {
      Switches[i] = Test.AddControl<TGuiStitchedSwitch>(10 * i, 0, 10, 10, i);
      // Set before the log starts watching, so the logs begin empty. Glyph 2 also differs from
      // both 0 and -1, which makes a reset or a lost link visible as a change.
      Switches[i]->SetGlyphIndex(2);
      Changes[i].Watch(*Switches[i]);
    }
  }
  TStitchedTestForm Test;
  TGuiStitchedSwitch* Switches[3];
  TChangeLog Changes[3];
};

TEST_F(StitchedLinkTest, RemovingAnItemUnlinksOnlyItsControls) {
  Test.List->GetStitchedPNGs().Delete(1);
  EXPECT_EQ(Switches[1]->GetStitchedItem(), nullptr);
  EXPECT_EQ(Switches[1]->GetStitchedImageIndex(), -1);
  EXPECT_EQ(Changes[1].Glyphs, std::vector<int>{-1});
  EXPECT_EQ(Switches[1]->GetStitchedImageList(), Test.List);
  // The control holds on to its item, and its index follows the item's place in the list, from 2
  // to 1, without an event.
  EXPECT_EQ(Switches[2]->GetStitchedImageIndex(), 1);  // its item moved up
  EXPECT_EQ(Changes[2].Count(), 0);
  EXPECT_EQ(Test.List->Items(0).LinkedControls(), std::vector<TGuiCustomStitchedControl*>{Switches[0]});
}

TEST_F(StitchedLinkTest, FreeingAControlOrTheListLeavesNoLinks) {
  delete Switches[0];
  EXPECT_TRUE(Test.List->Items(0).LinkedControls().empty());
  EXPECT_EQ(Test.List->LinkedControls().size(), 2u);
  // Test.List is left dangling from here on, so the checks below go through the controls.
  delete Test.List;
  for (int i : {1, 2}) {
    EXPECT_EQ(Switches[i]->GetStitchedImageList(), nullptr);
    EXPECT_EQ(Switches[i]->GetStitchedItem(), nullptr);
  }
  Test.Show();  // paints without strips
}

TEST_F(StitchedLinkTest, AFormFreeingItsListFirstRaisesNoEvents) {
  // As in the editor: the list is stored after the controls, so it goes first.
  auto* late = new TGuiStitchedPNGList(Test.Form.get());
  // Two glyphs are needed for glyph 1, set below, to be valid.
  late->GetStitchedPNGs().Add().SetGlyphCount(2);
  for (auto* control : Switches) {
    control->SetStitchedImageList(late);
    control->SetStitchedImageIndex(0);
    control->SetGlyphIndex(1);
  }
  Test.Show();
  int changes = 0;
  // Hooked up only now, because the setters above change glyphs themselves. This also replaces the
  // handler of the fixture's log.
  for (auto* control : Switches) control->OnChange = [&](TComponent*) { ++changes; };
  // Frees the switches as well, so only the local counter may be read afterwards.
  Test.Form.reset();
  EXPECT_EQ(changes, 0);
}

TEST_F(StitchedLinkTest, ImageIndexAndListSetters) {
  Switches[0]->SetStitchedImageIndex(99);  // clamped to the last item
  EXPECT_EQ(Switches[0]->GetStitchedImageIndex(), 2);
  EXPECT_EQ(Changes[0].Glyphs, std::vector<int>{0});  // a new strip starts at glyph 0
  // Its own control and the one that has just moved there.
  EXPECT_EQ(Test.List->Items(2).LinkedControls().size(), 2u);
  Switches[0]->SetStitchedImageIndex(-5);
  EXPECT_EQ(Switches[0]->GetStitchedItem(), nullptr);
  Switches[1]->SetStitchedImageList(nullptr);
  // Taking the list away drops the item too, on both sides of the link.
  EXPECT_EQ(Switches[1]->GetStitchedItem(), nullptr);
  EXPECT_TRUE(Test.List->Items(1).LinkedControls().empty());
  Switches[1]->SetStitchedImageIndex(0);  // without a list: ignored
  EXPECT_EQ(Switches[1]->GetStitchedItem(), nullptr);
}

TEST_F(StitchedLinkTest, GlyphCountAndStitchKindReachLinkedControls) {
  auto& item = Test.List->Items(0);
  Switches[0]->SetAutoSize(true);
  item.SetGlyphCount(2);
  // Glyph 2 no longer exists with two glyphs, so the control falls back to the last one, with one
  // event.
  EXPECT_EQ(Switches[0]->GetGlyphIndex(), 1);
  EXPECT_EQ(Changes[0].Glyphs, std::vector<int>{1});
  EXPECT_EQ(Switches[0]->GetWidth(), 20);  // the 40 x 10 strip in two glyphs
  item.SetStitchKind(TGuiStitchKind::skVertical);
  EXPECT_EQ(Switches[0]->GetWidth(), 40);
  // Stacked, the 40 x 10 strip gives two glyphs of the full width and 10 / 2 = 5 rows.
  EXPECT_EQ(Switches[0]->GetHeight(), 5);
}

// The composed picture at a control of W x H at Left, Top: glyph Glyph of
// the strip where it is opaque and inside Columns x Rows, else the background.
void ExpectGlyph(const TStitchedTestForm& Test, int Left, int Top, int W, int H, int Glyph, int Columns, int Rows,
                 TColor Background = kBackground) {
  const TPixel32 background = ColorToPixel32(Background);
  int wrong = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      // Glyph -1 means background everywhere; it is tested first so that GlyphPixel is not asked
      // for a negative glyph. Pixels that are not fully opaque in the pattern also count as
      // background.
      const bool inside = Glyph >= 0 && x < Columns && y < Rows && GlyphPixel(Glyph, x, y).A == 255;
      const TPixel32 expected = inside ? GlyphPixel(Glyph, x, y) : background;
      if (Test.Pixel(Left + x, Top + y) != expected) ++wrong;
    }
  EXPECT_EQ(wrong, 0) << "glyph " << Glyph;
}

TEST(StitchedDrawTest, GlyphPixelForPixel) {
  struct TCase {
    TGuiStitchKind Kind;
    int StripCut;  // columns or rows cut off the strip's end
    int Glyph, Columns, Rows;
    bool Transparent = false;  // over the form's colour instead of its own
  };
  // A glyph keeps its nominal place when the strip is cut. Of 48 columns less 7, 41 remain; glyph
  // 3 starts at 36 and has 5 left. Of 32 rows less 5, 27 remain; it starts at 24 and has 3 left.
  // With 12 columns cut it has none.
  const TCase cases[] = {
      {TGuiStitchKind::skHorizontal, 0, 2, 12, 8},
      {TGuiStitchKind::skVertical, 0, 3, 12, 8},
      {TGuiStitchKind::skHorizontal, 7, 3, 5, 8},  // the last glyph only partly in the strip
      {TGuiStitchKind::skVertical, 5, 3, 12, 3},
      {TGuiStitchKind::skHorizontal, 12, 3, 0, 0},  // beyond the strip: background only
      {TGuiStitchKind::skHorizontal, 0, 1, 12, 8, true},
  };
  for (const TCase& c : cases) {
    TStitchedTestForm test;
    auto& item = test.AddStrip(4, 12, 8, c.Kind);
    if (c.Kind == TGuiStitchKind::skHorizontal)
      item.SetWidth(item.GetWidth() - c.StripCut);
    else
      item.SetHeight(item.GetHeight() - c.StripCut);
    PaintGlyphs(item.GetStitchedPixelMap(), 4, 12, 8, c.Kind);  // the cut storage starts zeroed
    auto* control = test.AddControl<TGuiStitchedButton>(30, 20, 12, 8, 0);
    control->SetColor(kBackground);
    control->SetTransparent(c.Transparent);
    control->SetGlyphIndex(c.Glyph);
    test.Show();
    ExpectGlyph(test, 30, 20, 12, 8, c.Glyph, c.Columns, c.Rows, c.Transparent ? test.Form->GetColor() : kBackground);
  }
}

TEST(StitchedLoadingTest, ControlsLinkAtTheEndAndTheListDecodesLast) {
  TStitchedTestForm test;
  const auto bigStrip = EncodeStrip(4, 12, 8), smallStrip = EncodeStrip(2, 12, 8);
  TChangeLog changes;
  // A control stored with its image list, image index and glyph.
  auto control = [&]<typename C>(const char* Name, int Left, int Index, int Glyph) {
    // Left, Index and Glyph are captured by value because the function runs during loading, when
    // this call has long returned. The log is captured by reference and outlives the loading.
    return Component<C>(
        Name, "", std::function<void(C&, TComponentLoader&)>([&, Left, Index, Glyph](C& AC, TComponentLoader& Loader) {
          // Watching starts before any property is set, so an event raised during loading would be
          // counted.
          changes.Watch(AC);
          AC.SetBounds(Left, 10, 12, 8);
          AC.SetColor(kBackground);
          // The list can be found although it comes last in the table, but its items are not added
          // yet. The image index therefore has to be kept until loading ends.
          AC.SetStitchedImageList(Loader.Find<TGuiStitchedPNGList>("Strips"));
          AC.SetStitchedImageIndex(Index);
          AC.SetGlyphIndex(Glyph);
        }));
  };
  auto strip = [](TGuiStitchedPNGList& List, const std::vector<std::uint8_t>& Png, int Count, int Width) {
    auto& item = static_cast<TGuiStitchedPNGCollectionItem&>(List.GetStitchedPNGs().Add());
    item.ReadPortableNetworkGraphicData(Png);
    item.SetGlyphCount(Count);
    // The stored size equals the PNG's, so decoding keeps the stored count. Deriving it would give
    // 48 / 8 = 6 glyphs for the big strip instead of 4.
    item.SetWidth(Width);
    item.SetHeight(8);
  };
  const TComponentEntry table[] = {
      control.operator()<TGuiStitchedSwitch>("Second", 10, 1, 1),
      control.operator()<TGuiStitchedButton>("Beyond", 40, 2, 0),
      control.operator()<TGuiStitchedSwitch>("First", 70, 0, 3),
      control.operator()<TGuiStitchedSwitch>("Clamped", 100, 1, 5),
      Component<TGuiStitchedPNGList>("Strips", "",
                                     std::function<void(TGuiStitchedPNGList&, TComponentLoader&)>(
                                         [&](TGuiStitchedPNGList& List, TComponentLoader&) {
                                           strip(List, bigStrip, 4, 48);
                                           strip(List, smallStrip, 2, 24);
                                         })),
  };
  LoadComponents(*test.Form, table);
  auto find = [&](const char* Name) { return static_cast<TGuiCustomStitchedControl*>(test.Form->FindComponent(Name)); };
  EXPECT_EQ(find("Second")->GetStitchedImageIndex(), 1);
  EXPECT_EQ(find("Second")->GetGlyphIndex(), 1);
  EXPECT_EQ(find("First")->GetGlyphIndex(), 3);
  // Index 2 lies beyond the list's two items; unlike the setter after loading, it is not clamped
  // to the last one.
  EXPECT_EQ(find("Beyond")->GetStitchedItem(), nullptr);
  EXPECT_EQ(find("Clamped")->GetGlyphIndex(), -1);  // 5 is beyond the strip's two glyphs
  EXPECT_EQ(changes.Count(), 0);
  test.Show();
  ExpectGlyph(test, 10, 10, 12, 8, 1, 12, 8);
  ExpectGlyph(test, 40, 10, 12, 8, -1, 0, 0);  // an index beyond the list: background only
  ExpectGlyph(test, 70, 10, 12, 8, 3, 12, 8);
  // The item is linked here, but without a valid glyph the control shows only its own colour.
  ExpectGlyph(test, 100, 10, 12, 8, -1, 0, 0);
}

}  // namespace
}  // namespace kiv::test
