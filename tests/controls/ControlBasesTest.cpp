// The buffered control bases and the paint box, on a headless form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/Kiv_GuiCustomControl.h"
#include "controls/Kiv_GuiGraphicControl.h"
#include "controls/Kiv_GuiPaintBox.h"

namespace kiv {
namespace {

using TLog = std::vector<std::string>;

// Logs the rebuilds with the buffers' sizes.
template <typename TBase>
class TLogged : public TBase {
 public:
  // Keeps a reference, so the log has to outlive the control.
  TLogged(TComponent* Owner, TLog& L) : TBase(Owner), Log(L) {}
  TLog& Log;
  bool UpdateBackBufferFlag() const { return this->FUpdateBackBuffer; }
  bool UpdateBufferFlag() const { return this->FUpdateBuffer; }
  TGuiCustomPixelMap& Front() { return *this->FBuffer; }
  TGuiCustomPixelMap& Back() { return *this->FBackBuffer; }
  // Calls the rebuild outside a paint, so that an exception from it reaches the test.
  void RunUpdateBuffer() { this->UpdateBuffer(); }

 protected:
  // Logs before the base class draws, so the entry shows the size the buffer already has when the
  // rebuild begins.
  void UpdateBackBuffer() override {
    Log.push_back("back " + std::to_string(this->FBackBuffer->Width()) + "x" +
                  std::to_string(this->FBackBuffer->Height()));
    TBase::UpdateBackBuffer();
  }
  void UpdateBuffer() override {
    Log.push_back("front");
    TBase::UpdateBuffer();
  }
};

using TGraphic = TLogged<TCustomGuiGraphicControl>;
using TWindowed = TLogged<TGuiCustomControl>;

std::uint32_t At(const TGuiCustomPixelMap& Map, int X, int Y) { return Map.PixelPointer(X, Y)->ARGB; }

class ControlBases : public ::testing::Test {
 protected:
  void SetUp() override {
    form.SetClientSize(40, 30);
    // A TColor holds blue, green, red from the high byte down, while a pixel holds alpha, red,
    // green, blue: 0x00405060 becomes 0xFF605040.
    form.SetColor(0x00405060);
    form.Show();
  }
  // Creates a control with the form as owner and parent. The rectangle gives right and bottom
  // edges, not sizes: Rect(4, 4, 24, 19) makes a control of 20 by 15.
  template <typename T>
  T* Make(TRect Bounds) {
    auto* control = new T(&form, log);
    control->SetParent(&form);
    control->SetBounds(Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height());
    return control;
  }
  // Runs the pending paint and empties the log, so each expectation sees just the steps since the
  // previous call.
  TLog Paint() {
    form.ProcessMessages();
    TLog result = log;
    log.clear();
    return result;
  }
  // Declared before the form, so it is destroyed after it and the controls' reference stays valid
  // while the form goes down.
  TLog log;
  TForm form{nullptr};
};

TEST_F(ControlBases, RebuildOnlyWhatIsFlaggedOncePerPaintInOrder) {
  auto* control = new TGraphic(&form, log);
  EXPECT_FALSE(control->UpdateBackBufferFlag());
  EXPECT_FALSE(control->UpdateBufferFlag());
  // While loading, the new bounds do not yet reach the buffers; Loaded passes the size on and
  // flags the back buffer.
  control->BeginLoading();
  control->SetParent(&form);
  control->SetBounds(5, 5, 10, 8);
  control->OnPaint = [&](TComponent* Sender) {
    EXPECT_EQ(Sender, control);
    log.push_back("onpaint");
  };
  control->Loaded();  // the size reaches the buffers
  EXPECT_TRUE(control->UpdateBackBufferFlag());
  EXPECT_EQ(control->Front().Width(), 10);
  EXPECT_EQ(control->Back().Height(), 8);
  EXPECT_EQ(Paint(), (TLog{"back 10x8", "front", "onpaint"}));
  // Two changes before one paint still cost one rebuild, and the back buffer is left alone because
  // only the front one was flagged.
  control->BufferChanged();
  control->BufferChanged();
  EXPECT_EQ(Paint(), (TLog{"front", "onpaint"}));
  // A plain repaint reuses both buffers and just runs the handler.
  control->Invalidate();
  EXPECT_EQ(Paint(), (TLog{"onpaint"}));
  control->BackBufferChanged();
  control->BufferChanged();
  EXPECT_EQ(Paint(), (TLog{"back 10x8", "front", "onpaint"}));
  // After a resize both buffers have the new size before anything is drawn.
  control->SetWidth(12);
  EXPECT_EQ(Paint(), (TLog{"back 12x8", "front", "onpaint"}));
  // The control starts at 5 and is now 12 wide, so column 16 is its last one; it lay outside the
  // former width of 10.
  EXPECT_EQ(At(form.GetPicture(), 16, 6), ColorToPixel32(0x00405060).ARGB);
}

TEST_F(ControlBases, TheBackgroundIsTheColourUnlessTransparent) {
  auto* control = Make<TGraphic>(Rect(0, 0, 10, 10));
  control->SetColor(0x00112233);
  Paint();
  EXPECT_EQ(At(form.GetPicture(), 5, 5), 0xFF332211u);
  // A new colour changes the background, so the back buffer is rebuilt and the front buffer, which
  // is drawn over it, follows.
  control->SetColor(0x00445566);
  EXPECT_EQ(Paint(), (TLog{"back 10x10", "front"}));
  EXPECT_EQ(At(form.GetPicture(), 5, 5), 0xFF665544u);
  control->SetTransparent(true);
  EXPECT_EQ(Paint(), (TLog{"back 10x10", "front"}));
  EXPECT_EQ(At(form.GetPicture(), 5, 5), ColorToPixel32(0x00405060).ARGB);
  control->SetColor(0x00778899);  // no effect on a transparent control
  EXPECT_EQ(Paint(), TLog{});
  // Setting the value it already has flags nothing.
  control->SetTransparent(true);
  EXPECT_EQ(Paint(), TLog{});
}

TEST_F(ControlBases, ATransparentControlShowsTheFormsPictureAndTheGraphicControlsBeneath) {
  TGuiPixelMapMemory picture;
  picture.SetSize(40, 30);
  // Red grows with the column (at most 195) and blue with the row (at most 203). No channel
  // overflows and no two pixels match, so a background taken with a wrong offset shows up.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) *picture.PixelPointer(x, y) = TPixel32(0xFF000000u | (x * 5 << 16) | (y * 7));
  form.OnPaint = [&](TComponent*) { picture.PaintTo(form.GetCanvas()); };
  auto* beneath = Make<TGraphic>(Rect(0, 0, 8, 8));
  beneath->SetColor(0x000000FF);
  auto* control = Make<TGraphic>(Rect(4, 4, 24, 19));
  control->SetTransparent(true);
  auto* above = Make<TGraphic>(Rect(20, 0, 40, 30));  // later in the list: not part of the background
  above->SetColor(0x0000FF00);
  Paint();
  // The front buffer is compared, not the form's picture, because the later control covers the
  // form from column 20 on, and with it the last four columns of this control.
  const auto& front = control->Front();
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 20; ++x) {
      // Pixel (x, y) of the control lies at (x + 4, y + 4) on the form, so the 8 by 8 control
      // beneath reaches just its first four columns and rows.
      const bool onBeneath = x + 4 < 8 && y + 4 < 8;
      ASSERT_EQ(At(front, x, y), onBeneath ? 0xFFFF0000u : At(picture, x + 4, y + 4)) << x << "," << y;
    }
  EXPECT_EQ(At(form.GetPicture(), 10, 10), At(picture, 10, 10));
}

TEST_F(ControlBases, OnlyTheGraphicBaseMakesItsBackgroundOpaque) {
  form.OnPaint = [&](TComponent*) {
    TGuiPixelMapMemory half;
    half.SetSize(40, 30);
    half.Clear(TPixel32(0x80102030));
    half.PaintTo(form.GetCanvas());
  };
  auto* graphic = Make<TGraphic>(Rect(0, 0, 10, 10));
  auto* windowed = Make<TWindowed>(Rect(20, 0, 30, 10));
  graphic->SetTransparent(true);
  windowed->SetTransparent(true);
  Paint();
  // Both bases take the same half-transparent background. The colour channels agree; the graphic
  // base raises alpha from 0x80 to 0xFF and the windowed one keeps it.
  EXPECT_EQ(At(graphic->Back(), 3, 3), 0xFF102030u);
  EXPECT_EQ(At(windowed->Back(), 3, 3), 0x80102030u);
}

TEST_F(ControlBases, TheWindowedBaseFollowsItsParentsColour) {
  auto* windowed = Make<TWindowed>(Rect(0, 0, 10, 10));
  Paint();
  form.SetColor(0x00010203);
  EXPECT_EQ(Paint(), (TLog{"back 10x10", "front"}));
  EXPECT_EQ(At(form.GetPicture(), 5, 5), 0xFF030201u);
  windowed->SetTransparent(true);
  Paint();
  // A transparent control does not use the colour, so the change must not rebuild the back buffer.
  // Other log entries are left open here.
  form.SetColor(0x00040506);
  const TLog rebuilt = Paint();
  EXPECT_EQ(std::count(rebuilt.begin(), rebuilt.end(), "back 10x10"), 0);
}

TEST_F(ControlBases, BuffersOfDifferentSizesFailTheConsistencyCheck) {
  auto* graphic = Make<TGraphic>(Rect(0, 0, 10, 10));
  // Resizing one buffer behind the control's back leaves 3 by 3 against 10 by 10, which the base's
  // UpdateBuffer must reject.
  graphic->Back().SetSize(3, 3);
  try {
    graphic->RunUpdateBuffer();
    FAIL();
  } catch (const EAssertionFailed& e) {
    EXPECT_NE(std::string(e.what()).find("Kiv_GuiGraphicControl"), std::string::npos) << e.what();
  }
  // A paint with the broken buffers leaves the rest of the form alone.
  graphic->BufferChanged();
  // The assertion fails again inside this paint; the test passes only if the exception does not
  // come out of the call.
  form.ProcessMessages();
}

TEST_F(ControlBases, APaintBoxShowsWhatItsHandlerDrawsOverItsBackground) {
  auto* box = new TGuiPaintBox(&form);
  box->SetParent(&form);
  box->SetBounds(0, 0, 4, 4);
  box->SetColor(0x00000000);
  // Half-transparent white makes repeated drawing visible: over black it gives about 0x80 a
  // channel, and a second time about 0xBF. Pixel (3, 3) lies outside the rectangle and stays
  // black.
  box->OnPaint = [&](TComponent*) { box->GetBuffer().FillRect(0, 0, 2, 2, TPixel32(0x80FFFFFF)); };
  form.ProcessMessages();
  const std::uint32_t once = At(form.GetPicture(), 0, 0);
  EXPECT_EQ(At(form.GetPicture(), 3, 3), 0xFF000000u);
  EXPECT_NE(once, 0xFF000000u);
  // Without BufferChanged the next paint draws over the previous picture.
  box->Invalidate();
  form.ProcessMessages();
  const std::uint32_t twice = At(form.GetPicture(), 0, 0);
  EXPECT_GT(twice & 0xFF, once & 0xFF);
  // The rebuild starts from the background again, so the picture returns to a single layer of
  // white.
  box->BufferChanged();
  form.ProcessMessages();
  EXPECT_EQ(At(form.GetPicture(), 0, 0), once);
}

}  // namespace
}  // namespace kiv
