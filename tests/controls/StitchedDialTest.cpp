// The dial: its value model and curve, drags, the wheel, the default value,
// the locked cursor, OnChange once per change, range refusals and loading.

#include <gtest/gtest.h>

#include <cmath>

#include "StitchedTestForm.h"
#include "controls/Kiv_GuiStitchedDial.h"
#include "toolkit/Kiv_ComponentLoader.h"

namespace kiv::test {
namespace {

struct TDialSetting {
  float Min, Max, CurveMapping;
};
constexpr TDialSetting kFrequency{20, 20000, -2.1f};
constexpr TDialSetting kBandwidth{0.1f, 10, -1};
constexpr TDialSetting kGain{-15, 15, 0};

class DialTest : public ::testing::Test {
 protected:
  DialTest() {
    Test.AddStrip(64, 40, 40);
    Dial = Test.AddControl<TGuiStitchedDial>(20, 20, 40, 40, 0);
    Test.Show();
  }

  // Sets the fixture's dial (still at its defaults 0 .. 100) to S and Value.
  void Configure(const TDialSetting& S, float Value) { Configure(*Dial, S, Value); }
  void Configure(TGuiStitchedDial& D, const TDialSetting& S, float Value) {
    D.SetMax(S.Max);
    D.SetMin(S.Min);
    D.SetCurveMapping(S.CurveMapping);
    D.SetValue(Value == S.Max ? S.Min : S.Max);  // so that Value is a change
    D.SetValue(Value);
    Changes.Watch(D);
  }

  // A drag with the left button from the dial's centre by Dy pixels (up is negative).
  void Drag(int Dy, TShiftState Modifiers = 0) {
    Test.MoveTo(40, 40);
    Test.Press(1, Modifiers);
    Test.MoveTo(40, 40 + Dy);
    Test.Release(1);
    Test.Screen.SetModifiers(0);
  }

  TStitchedTestForm Test;
  TGuiStitchedDial* Dial;
  TChangeLog Changes;
};

TEST_F(DialTest, CurveMapsValuesOntoGlyphs) {
  struct TCase {
    TDialSetting Setting;
    float Value;
    int Glyph;
    float Position;  // < 0: not checked
  };
  const TCase cases[] = {
      {kFrequency, 1000, 31, 0.4950f},
      {kFrequency, 100, 17, -1},
      {kFrequency, 10000, 54, -1},
      {kFrequency, 20000, 63, 1},
      {kFrequency, 20, 0, 0},
      {kBandwidth, 1, 19, 0.3015f},
      {kGain, 0, 32, 0.5f},  // 31.5 rounds to the even neighbour
      {kGain, -15, 0, 0},
      {kGain, 15, 63, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Value);
    auto* dial = Test.AddControl<TGuiStitchedDial>(80, 20, 40, 40, 0);
    Configure(*dial, c.Setting, c.Value);
    EXPECT_EQ(dial->GetGlyphIndex(), c.Glyph);
    if (c.Position >= 0) {
      EXPECT_NEAR(dial->GetNormalizedPosition(), c.Position, 1e-4);
    }
  }
}

TEST_F(DialTest, CurveMappingExponent) {
  // Position 0.5 ^ (1 / 2^c) of the range: c = -1 squares, c = -2.1 raises to 4.287.
  Configure({0, 1, -1}, 0.25f);
  EXPECT_NEAR(Dial->GetNormalizedPosition(), 0.5f, 1e-6);
  Dial->SetCurveMapping(-2.1f);
  Dial->SetValue(0.0514f);
  EXPECT_NEAR(Dial->GetNormalizedPosition(), std::pow(0.0514, 0.23326), 1e-4);
}

TEST_F(DialTest, ValueClampsAndRaisesOnChangeOncePerChange) {
  Configure(kGain, 0);
  Dial->SetValue(100);
  EXPECT_EQ(Dial->GetValue(), 15);
  Dial->SetValue(15);  // unchanged
  Dial->SetValue(-100);
  EXPECT_EQ(Dial->GetValue(), -15);
  Dial->SetValue(-14.99f);  // same glyph 0, still a change
  Dial->SetValue(std::nanf(""));
  EXPECT_EQ(Dial->GetValue(), -14.99f);
  EXPECT_EQ(Changes.Glyphs, (std::vector<int>{63, 0, 0}));
}

TEST_F(DialTest, DragUpwardRaisesThePositionShiftTenTimesFiner) {
  Configure({0, 1, 0}, 0.5f);
  Drag(-40);
  EXPECT_NEAR(Dial->GetNormalizedPosition(), 0.6f, 1e-6);
  EXPECT_EQ(Changes.Count(), 1);
  Drag(-40, ssShift);
  EXPECT_NEAR(Dial->GetNormalizedPosition(), 0.61f, 1e-6);
  Drag(100);
  EXPECT_NEAR(Dial->GetValue(), 0.36f, 1e-6);
}

TEST_F(DialTest, DragBeyondTheEndStopsWithoutFurtherChanges) {
  Configure(kFrequency, 1000);  // position 0.4950
  Dial->SetScrollRange(100);
  Test.MoveTo(40, 40);
  Test.Press(1);
  for (int y = 30; y >= -40; y -= 10) Test.MoveTo(40, y);  // 0.1 each, beyond the form too
  Test.Release(1);
  EXPECT_EQ(Dial->GetValue(), 20000);
  EXPECT_EQ(Dial->GetGlyphIndex(), 63);
  EXPECT_EQ(Changes.Count(), 6);  // five steps, the stop at Max, then none
}

TEST_F(DialTest, WheelStepsAndShift) {
  Configure({0, 1, 0}, 0.5f);
  Test.MoveTo(40, 40);
  Test.Wheel(120);
  EXPECT_NEAR(Dial->GetNormalizedPosition(), 0.5025f, 1e-6);
  Test.Wheel(-240, ssShift);
  EXPECT_NEAR(Dial->GetNormalizedPosition(), 0.502f, 1e-6);
  Dial->SetWheelStep(4);
  Test.Wheel(120 * 1000);  // far beyond the end
  EXPECT_EQ(Dial->GetValue(), 1);
  EXPECT_EQ(Changes.Count(), 3);
}

TEST_F(DialTest, CtrlRightClickRestoresTheDefaultClampedToTheRange) {
  Configure(kFrequency, 1000);
  Test.Click(40, 40, 3);
  EXPECT_EQ(Dial->GetValue(), 1000);
  Test.Click(40, 40, 3, ssCtrl);
  EXPECT_EQ(Dial->GetValue(), 20);  // the default 0 lies below Min
  Test.Click(40, 40, 3, ssCtrl);
  EXPECT_EQ(Changes.Count(), 1);
}

TEST_F(DialTest, LeftClickTakesTheFocusForKeyPresses) {
  std::string typed;
  Dial->OnKeyPress = [&](TComponent*, char& Key) { typed += Key; };
  Test.Click(40, 40);
  EXPECT_TRUE(Dial->Focused());
  Test.Screen.KeyDown('X', U'x');
  Test.Screen.KeyUp('X');
  Test.Form->ProcessMessages();
  EXPECT_EQ(typed, "x");
}

TEST_F(DialTest, LockCursorHidesAndRecentresThePointer) {
  Configure({0, 1, 0}, 0.5f);
  Dial->SetLockCursor(true);
  Test.MoveTo(30, 35);
  Test.Press(1);
  Test.MoveTo(30, 25);  // 10 px up from the press
  EXPECT_TRUE(Test.Screen.IsCursorHidden());
  const TPoint centre{TStitchedTestForm::kLeft + 40, TStitchedTestForm::kTop + 40};
  EXPECT_EQ(Test.Screen.CursorPos(), centre);
  EXPECT_NEAR(Dial->GetNormalizedPosition(), 0.525f, 1e-6);
  // The next move is taken as the one the re-centring made and skipped; the
  // one after it counts from the centre.
  Test.MoveTo(40, 30);
  EXPECT_NEAR(Dial->GetNormalizedPosition(), 0.525f, 1e-6);
  Test.MoveTo(40, 20);
  EXPECT_NEAR(Dial->GetNormalizedPosition(), 0.575f, 1e-6);
  Test.Release(1);
  EXPECT_FALSE(Test.Screen.IsCursorHidden());
  EXPECT_EQ(Test.Screen.CursorPos(), centre);
}

TEST_F(DialTest, WithoutLockCursorThePointerStays) {
  Drag(-20);
  EXPECT_FALSE(Test.Screen.IsCursorHidden());
  EXPECT_EQ(Test.Screen.WarpCount(), 0);
}

TEST_F(DialTest, RangeRefusals) {
  Configure({20, 100, 0}, 50);
  try {
    Dial->SetMax(10);
    FAIL();
  } catch (const EInvalidOperation& e) {
    EXPECT_STREQ(e.what(), "Value must be between 21 and 2147483647");
  }
  try {
    Dial->SetMin(150.5f);
    FAIL();
  } catch (const EInvalidOperation& e) {
    EXPECT_STREQ(e.what(), "Value must be between -2147483647 and 99");
  }
  EXPECT_EQ(Dial->GetMin(), 20);
  EXPECT_EQ(Dial->GetMax(), 100);
  // A narrower range pulls the value in without an event or a new glyph.
  const int glyph = Dial->GetGlyphIndex();
  Dial->SetMax(40);
  EXPECT_EQ(Dial->GetValue(), 40);
  EXPECT_EQ(Dial->GetGlyphIndex(), glyph);
  EXPECT_EQ(Changes.Count(), 0);
}

TEST(DialLoadingTest, StoredValuesInAnyOrderAndStoredZeros) {
  TStitchedTestForm test;
  test.AddStrip(64, 40, 40);
  test.List->SetName("Strips");
  TChangeLog changes;
  using TSet = std::function<void(TGuiStitchedDial&, TComponentLoader&)>;
  const TComponentEntry table[] = {
      Component<TGuiStitchedDial>("DialFreq", "", TSet([&](TGuiStitchedDial& Dial, TComponentLoader& Loader) {
                                    changes.Watch(Dial);
                                    Dial.SetStitchedImageList(Loader.Find<TGuiStitchedPNGList>("Strips"));
                                    Dial.SetStitchedImageIndex(0);
                                    Dial.SetMin(20000);  // above the default Max: accepted while loading
                                    Dial.SetMax(20000);
                                    Dial.SetMin(20);
                                    Dial.SetCurveMapping(-2.1f);
                                    Dial.SetValue(1000);
                                  })),
      Component<TGuiStitchedDial>("DialGain", "", TSet([&](TGuiStitchedDial& Dial, TComponentLoader& Loader) {
                                    Dial.SetStitchedImageList(Loader.Find<TGuiStitchedPNGList>("Strips"));
                                    Dial.SetStitchedImageIndex(0);
                                    Dial.SetMin(-15);
                                    Dial.ReadStoredZero(TGuiStitchedDial::TStoredZero::Max);
                                    Dial.SetValue(-3);
                                  })),
  };
  LoadComponents(*test.Form, table);
  auto& freq = static_cast<TGuiStitchedDial&>(*test.Form->FindComponent("DialFreq"));
  auto& gain = static_cast<TGuiStitchedDial&>(*test.Form->FindComponent("DialGain"));
  EXPECT_EQ(freq.GetGlyphIndex(), 31);
  EXPECT_NEAR(freq.GetNormalizedPosition(), 0.4950f, 1e-4);
  EXPECT_EQ(gain.GetMax(), 0);
  EXPECT_EQ(gain.GetGlyphIndex(), 50);  // 12 / 15 of 63 glyph steps
  EXPECT_EQ(changes.Count(), 0);
}

}  // namespace
}  // namespace kiv::test
