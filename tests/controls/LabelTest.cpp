// The label on a headless form, against the font object drawing on its own.
#include <gtest/gtest.h>

#include "controls/Kiv_GuiLabel.h"

namespace kiv {
namespace {

// Compares the picture a label buffers with one drawn by a separate font object that takes over
// the label's settings, pixel by pixel. The fixture shows a form with one label, lets the first
// paint pass and then zeroes the rebuild count, so a test counts only what it causes itself. Tests
// change the label, let the form process its messages and only then read the buffer, because
// rendering waits for the paint. The subclass counts buffer updates and gives access to the
// buffer.
class TCountingLabel : public TGuiLabel {
 public:
  using TGuiLabel::TGuiLabel;
  int Rebuilds = 0;
  TGuiCustomPixelMap& Front() { return *FBuffer; }

 protected:
  void UpdateBuffer() override {
    ++Rebuilds;
    TGuiLabel::UpdateBuffer();
  }
};

class Labels : public ::testing::Test {
 protected:
  void SetUp() override {
    form.SetClientSize(80, 40);
    form.SetColor(0x00DFDFDF);
    form.Show();
    label = new TCountingLabel(&form);
    label->SetParent(&form);
    label->SetBounds(10, 12, 60, 14);
    label->GetFont().SetName("Trebuchet MS");
    label->GetFont().SetHeight(-11);
    label->GetFont().SetColor(0x005B5B5B);
    label->SetFontOversampling(TFontOversampling::fo4x);
    label->GetShadow().SetBlur(1);
    label->GetShadow().SetColor(0x00808080);
    label->GetShadow().SetOffset(TPoint{0, 0});
    label->GetShadow().SetVisible(true);
    // Paints the changes made above first; their rebuild would otherwise be added to the first
    // count a test reads.
    form.ProcessMessages();
    label->Rebuilds = 0;
  }
  // What the label should show: Background with the caption drawn at X by a
  // font object of the same settings.
  std::unique_ptr<TGuiPixelMapMemory> Expected(const TGuiCustomPixelMap& Background, const std::string& Caption,
                                               int X) {
    TGuiOversampledGDIFont font;
    // Font, oversampling and shadow are read from the label at the call, so a test must finish
    // changing them before it asks for the expected picture.
    font.SetFont(label->GetFont());
    font.SetFontOversampling(label->GetFontOversampling());
    font.SetShadow(label->GetShadow());
    auto expected = std::make_unique<TGuiPixelMapMemory>();
    expected->Assign(Background);
    font.TextOut(Caption, *expected, X, 0);
    return expected;
  }
  std::unique_ptr<TGuiPixelMapMemory> Plain(TColor Color) {
    auto map = std::make_unique<TGuiPixelMapMemory>();
    // Takes the label's present size, so call it after SetWidth; ExpectSame stops on maps of
    // unequal size.
    map->SetSize(label->GetWidth(), label->GetHeight());
    map->Clear(Color);
    return map;
  }
  int TextWidth(const std::string& Caption) {
    TGuiOversampledGDIFont font;
    // No shadow is handed over here, so the alignment offsets worked out from this width count the
    // text alone.
    font.SetFont(label->GetFont());
    font.SetFontOversampling(label->GetFontOversampling());
    return font.TextExtend(Caption).cx;
  }
  static void ExpectSame(const TGuiCustomPixelMap& Actual, const TGuiCustomPixelMap& Expected) {
    // Unequal sizes end the helper here, before the loop could read beyond the smaller map.
    ASSERT_EQ(Actual.Width(), Expected.Width());
    ASSERT_EQ(Actual.Height(), Expected.Height());
    int differing = 0;
    for (int y = 0; y < Actual.Height(); ++y)
      for (int x = 0; x < Actual.Width(); ++x)
        differing += Actual.PixelPointer(x, y)->ARGB != Expected.PixelPointer(x, y)->ARGB;
    EXPECT_EQ(differing, 0);
  }

  TForm form{nullptr};
  TCountingLabel* label = nullptr;
};

TEST_F(Labels, TwoCaptionsBeforeAPaintRenderOnceWithTheSecond) {
  label->SetCaption("BYPASS");
  label->SetCaption("Peak");
  form.ProcessMessages();
  EXPECT_EQ(label->Rebuilds, 1);
  ExpectSame(label->Front(), *Expected(*Plain(0x00DFDFDF), "Peak", 0));
  // The text is there: some pixels differ from the background.
  int inked = 0;
  // The comparison would also pass if both sides had drawn nothing. Row 7 is halfway down the
  // 14-pixel label, and 0xFFDFDFDF is the form's colour with full alpha.
  for (int x = 0; x < label->GetWidth(); ++x) inked += label->Front().PixelPointer(x, 7)->ARGB != 0xFFDFDFDF;
  EXPECT_GT(inked, 3);
  // The same caption again changes nothing.
  label->SetCaption("Peak");
  EXPECT_TRUE(form.GetDirtyRect().IsEmpty());
}

TEST_F(Labels, AlignmentPlacesTheCaption) {
  const std::string caption = "Lopass";
  const int width = TextWidth(caption);
  ASSERT_GT(width, 0);
  // Leaves 11 spare pixels: centred text starts at 11 / 2 = 5 in whole pixels, right-justified
  // text at 11.
  label->SetWidth(width + 11);
  label->SetAlignment(TAlignment::taCenter);
  label->SetCaption(caption);
  form.ProcessMessages();
  ExpectSame(label->Front(), *Expected(*Plain(0x00DFDFDF), caption, 5));
  label->SetAlignment(TAlignment::taRightJustify);
  form.ProcessMessages();
  ExpectSame(label->Front(), *Expected(*Plain(0x00DFDFDF), caption, 11));
  // A caption wider than the label starts left of it.
  label->SetWidth(width - 10);
  label->SetAlignment(TAlignment::taCenter);
  form.ProcessMessages();
  ExpectSame(label->Front(), *Expected(*Plain(0x00DFDFDF), caption, -5));
}

TEST_F(Labels, ATransparentLabelShowsThePictureAndTheLabelsBeneath) {
  TGuiPixelMapMemory picture;
  picture.SetSize(80, 40);
  // Colours vary with the position, so a background taken from the wrong place shows up. The
  // largest values, 79 * 3 = 237 and 39 * 6 = 234, still fit their channels.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 80; ++x)
      *picture.PixelPointer(x, y) = TPixel32(0xFF000000u | (x * 3 << 8) | (y * 6 << 16) | 0x40);
  form.OnPaint = [&](TComponent*) { picture.PaintTo(form.GetCanvas()); };
  auto* beneath = new TGuiLabel(&form);
  beneath->SetParent(&form);
  // The label is older than the one just added, so it has to be raised to lie over it.
  form.BringToFront(label);
  beneath->SetBounds(0, 0, 30, 20);
  beneath->SetColor(0x000000FF);
  label->SetTransparent(true);
  label->SetCaption("Allpass");
  form.ProcessMessages();
  // The background: the picture at the label's place, the red label over its
  // top-left part.
  TGuiPixelMapMemory background;
  background.SetSize(label->GetWidth(), label->GetHeight());
  for (int y = 0; y < label->GetHeight(); ++y)
    for (int x = 0; x < label->GetWidth(); ++x) {
      // The label sits at 10, 12, so the red part covers its columns 0 to 19 and rows 0 to 7.
      const int fx = x + label->GetLeft(), fy = y + label->GetTop();
      *background.PixelPointer(x, y) = (fx < 30 && fy < 20) ? TPixel32(0xFFFF0000) : *picture.PixelPointer(fx, fy);
    }
  ExpectSame(label->Front(), *Expected(background, "Allpass", 0));
  // And the form shows it.
  EXPECT_EQ(form.GetPicture().PixelPointer(label->GetLeft() + 50, label->GetTop() + 13)->ARGB,
            label->Front().PixelPointer(50, 13)->ARGB);
}

TEST_F(Labels, FontAndShadowChangesRedrawTheText) {
  label->SetCaption("Value");
  form.ProcessMessages();
  label->Rebuilds = 0;
  label->GetFont().SetHeight(-9);
  // The new height reaches the font object at once; only the redraw waits for the messages.
  EXPECT_EQ(label->GetGuiFont().Font().Height(), -9);
  form.ProcessMessages();
  EXPECT_EQ(label->Rebuilds, 1);
  TGuiShadow shadow;
  shadow.SetBlur(3);
  shadow.SetColor(0x00FFFFFF);
  shadow.SetVisible(true);
  label->SetShadow(shadow);
  EXPECT_EQ(label->GetShadow().Blur(), 3.0f);
  label->SetFontOversampling(label->GetFontOversampling());  // redrawn even unchanged
  form.ProcessMessages();
  // The count has run on since the height change: one rebuild for that, one for shadow and
  // oversampling together.
  EXPECT_EQ(label->Rebuilds, 2);
  ExpectSame(label->Front(), *Expected(*Plain(0x00DFDFDF), "Value", 0));
}

}  // namespace
}  // namespace kiv
