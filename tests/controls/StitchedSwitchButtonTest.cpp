// The switch (steps and wraps, ReadOnly, the colours without an image) and
// the button (glyphs per gesture, OnChange per glyph, OnClick while enabled).

#include <gtest/gtest.h>

#include "StitchedTestForm.h"
#include "controls/Kiv_GuiStitchedButton.h"
#include "controls/Kiv_GuiStitchedSwitch.h"

namespace kiv::test {
namespace {

// Drives a switch and a button with pointer gestures on the headless form and compares the glyphs
// seen at each OnChange, which shows their order and that no further change was raised in between.
// NewButton shows the form itself, while NewSwitch leaves that to the test, so that a second
// switch can be added first.
constexpr int kLeft = 1, kMiddle = 2, kRight = 3;

class SwitchTest : public ::testing::Test {
 protected:
  // A switch of GlyphCount glyphs of 20 x 10 at Left, 10.
  TGuiStitchedSwitch& NewSwitch(int GlyphCount, int Left = 10) {
    // Read before the strip is added, the count is the index the new strip will get.
    const int image = Test.List->Count();
    Test.AddStrip(GlyphCount, 20, 10);
    Switch = Test.AddControl<TGuiStitchedSwitch>(Left, 10, 20, 10, image);
    Changes.Watch(*Switch);
    return *Switch;
  }

  TStitchedTestForm Test;
  TGuiStitchedSwitch* Switch = nullptr;
  TChangeLog Changes;
};

TEST_F(SwitchTest, ButtonsStepAndWrap) {
  auto& two = NewSwitch(2, 10);
  auto& three = NewSwitch(3, 40);
  TChangeLog twoChanges, threeChanges;
  // These handlers replace the shared log that NewSwitch attached to both switches.
  twoChanges.Watch(two);
  threeChanges.Watch(three);
  Test.Show();
  // Left steps up and right steps down, both wrapping: from 0 to 1 and round to 0 by left, then
  // down past 0 to 1 and back to 0 by right. The middle button does nothing.
  for (int button : {kLeft, kLeft, kRight, kRight, kMiddle}) Test.Click(15, 15, button);
  EXPECT_EQ(twoChanges.Glyphs, (std::vector<int>{1, 0, 1, 0}));
  for (int button : {kRight, kRight, kLeft, kLeft, kLeft}) Test.Click(45, 15, button);
  EXPECT_EQ(threeChanges.Glyphs, (std::vector<int>{2, 1, 2, 0, 1}));
}

TEST_F(SwitchTest, ReadOnlyIgnoresPressesButNotTheSetter) {
  NewSwitch(2).SetReadOnly(true);
  Test.Show();
  Test.Click(15, 15, kLeft);
  Test.Click(15, 15, kRight);
  EXPECT_EQ(Changes.Count(), 0);
  Switch->SetGlyphIndex(1);
  Switch->SetGlyphIndex(5);  // clamped: no change
  EXPECT_EQ(Changes.Glyphs, std::vector<int>{1});
}

TEST_F(SwitchTest, WithoutImageGreenForGlyphZeroRedOtherwise) {
  // Built by hand, as AddControl would link it to the list.
  Switch = new TGuiStitchedSwitch(Test.Form.get());
  Switch->SetParent(Test.Form.get());
  Switch->SetBounds(10, 10, 20, 10);
  Test.Show();
  EXPECT_EQ(Test.Pixel(10, 10), TPixel32(0xFF00FF00));
  EXPECT_EQ(Test.Pixel(29, 19), TPixel32(0xFF00FF00));
  Test.Click(15, 15);  // no item: the glyph becomes -1
  EXPECT_EQ(Switch->GetGlyphIndex(), -1);
  EXPECT_EQ(Test.Pixel(10, 10), TPixel32(0xFFFF0000));
}

class ButtonTest : public ::testing::Test {
 protected:
  TGuiStitchedButton& NewButton(int GlyphCount) {
    Test.AddStrip(GlyphCount, 20, 20);
    Button = Test.AddControl<TGuiStitchedButton>(10, 10, 20, 20, 0);
    Changes.Watch(*Button);
    Button->OnClick = [this](TComponent*) { ++Clicks; };
    // These four handlers are expected to stay silent: the two-glyph test enters, presses,
    // releases and leaves and still counts 0.
    Button->OnMouseDown = [this](TComponent*, TMouseButton, TShiftState, int, int) { ++PlatformEvents; };
    Button->OnMouseUp = [this](TComponent*, TMouseButton, TShiftState, int, int) { ++PlatformEvents; };
    Button->OnMouseEnter = [this](TComponent*) { ++PlatformEvents; };
    Button->OnMouseLeave = [this](TComponent*) { ++PlatformEvents; };
    Test.Show();
    return *Button;
  }

  TStitchedTestForm Test;
  TGuiStitchedButton* Button = nullptr;
  TChangeLog Changes;
  int Clicks = 0;
  int PlatformEvents = 0;
};

TEST_F(ButtonTest, TwoGlyphsPressedWhileHeld) {
  NewButton(2);
  Test.MoveTo(15, 15);
  Test.Press(kLeft);
  EXPECT_EQ(Button->GetGlyphIndex(), 1);
  Test.Release(kLeft);
  EXPECT_EQ(Changes.Glyphs, (std::vector<int>{1, 0}));
  EXPECT_EQ(Clicks, 1);
  Test.Click(15, 15, kRight);  // any button presses it
  EXPECT_EQ(Changes.Glyphs, (std::vector<int>{1, 0, 1, 0}));
  Test.MoveTo(100, 100);
  EXPECT_EQ(PlatformEvents, 0);
}

// With four glyphs, 0 is normal, 1 pressed, 2 disabled and 3 hover.
TEST_F(ButtonTest, FourGlyphsHoverPressAndRelease) {
  NewButton(4);
  Test.MoveTo(15, 15);
  EXPECT_EQ(Button->GetGlyphIndex(), 3);
  Test.Press(kLeft);
  EXPECT_EQ(Button->GetGlyphIndex(), 1);
  Test.Release(kLeft);
  EXPECT_EQ(Button->GetGlyphIndex(), 3);
  Test.MoveTo(100, 100);
  EXPECT_EQ(Button->GetGlyphIndex(), 0);
  // Released outside: the normal glyph, not the pressed one.
  Test.MoveTo(15, 15);
  Test.Press(kLeft);
  Test.MoveTo(100, 100);
  Test.Release(kLeft);
  EXPECT_EQ(Button->GetGlyphIndex(), 0);
  // The second pass adds 3, 1 and 0: leaving with the button held and releasing outside raise one
  // change between them.
  EXPECT_EQ(Changes.Glyphs, (std::vector<int>{3, 1, 3, 0, 3, 1, 0}));
}

TEST_F(ButtonTest, DisabledShowsGlyphTwoAndIgnoresGestures) {
  NewButton(4);
  Test.MoveTo(15, 15);
  Button->SetEnabled(false);
  EXPECT_EQ(Button->GetGlyphIndex(), 2);
  Button->SetEnabled(true);  // the pointer is still over it
  EXPECT_EQ(Button->GetGlyphIndex(), 3);
  Button->SetEnabled(false);
  Test.Press(kLeft);
  Test.Release(kLeft);
  EXPECT_EQ(Button->GetGlyphIndex(), 2);
  EXPECT_EQ(Clicks, 0);
}

TEST_F(ButtonTest, DisabledTwoGlyphButtonShowsNormal) {
  NewButton(2);
  Button->SetGlyphIndex(1);
  // A strip of two has no glyph 2 for the disabled state, so the button falls back to 0, even from
  // the pressed glyph.
  Button->SetEnabled(false);
  EXPECT_EQ(Button->GetGlyphIndex(), 0);
}

}  // namespace
}  // namespace kiv::test
