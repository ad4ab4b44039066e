// A dial in the host's X11 window: a drag, a wheel notch and a drag with the
// pointer locked (hidden and re-centred by warps), all through the server.

#include "../StitchedTestForm.h"
#include "controls/Kiv_GuiStitchedDial.h"
#include "../../platform/X11FormFixture.h"

#include <X11/extensions/Xfixes.h>

namespace kiv::test {
namespace {

class X11DialTest : public X11FormFixture {
 protected:
  static constexpr int kLeft = 100, kTop = 100;  // the host window on the screen
  static constexpr TPoint kCentre{kLeft + 40, kTop + 40};

  void SetUp() override {
    X11FormFixture::SetUp();
    if (IsSkipped()) return;
    Form->SetClientSize(200, 120);
    auto* list = new TGuiStitchedPNGList(Form.get());
    auto& item = list->GetStitchedPNGs().Add();
    item.SetGlyphCount(64);
    PaintStrip(item.GetStitchedPixelMap(), 64, 40, 40);
    Dial = new TGuiStitchedDial(Form.get());
    Dial->SetParent(Form.get());
    Dial->SetBounds(20, 20, 40, 40);
    Dial->SetStitchedImageList(list);
    Dial->SetStitchedImageIndex(0);
    Dial->SetValue(50);
    ShowForm(kLeft, kTop);
  }
  bool CursorHidden() {
    XFixesCursorImage* image = XFixesGetCursorImage(Host);
    const bool hidden = image->width == 1 && image->height == 1 && (image->pixels[0] >> 24) == 0;
    XFree(image);
    return hidden;
  }

  TGuiStitchedDial* Dial = nullptr;
};

TEST_F(X11DialTest, DragAndWheelReachTheDial) {
  int changes = 0;
  Dial->OnChange = [&](TComponent*) { ++changes; };
  MovePointer(kCentre.X, kCentre.Y);
  Button(1, true);
  Pump();
  MovePointer(kCentre.X, kCentre.Y - 40);  // a tenth of the 400 pixels of the whole range
  Pump();
  Button(1, false);
  Pump();
  EXPECT_NEAR(Dial->GetValue(), 60, 1e-3);
  MovePointer(kCentre.X, kCentre.Y);
  Click(4);  // one notch away from the user: a 400th
  Pump();
  EXPECT_NEAR(Dial->GetValue(), 60.25, 1e-3);
  EXPECT_EQ(changes, 2);
}

TEST_F(X11DialTest, LockedCursorIsHiddenAndKeptAtTheCentreWhileDragging) {
  int event, error;
  if (!XFixesQueryExtension(Host, &event, &error)) GTEST_SKIP() << "the server has no XFIXES to show the cursor";
  Dial->SetLockCursor(true);
  MovePointer(kCentre.X, kCentre.Y);
  Button(1, true);
  Pump();
  float last = Dial->GetValue();
  for (int i = 0; i < 4; ++i) {
    XTestFakeRelativeMotionEvent(Host, 0, -8, CurrentTime);
    Pump();
    EXPECT_GE(Dial->GetValue(), last);  // the warps back never count as moves down
    last = Dial->GetValue();
    EXPECT_TRUE(CursorHidden());
  }
  EXPECT_GT(Dial->GetValue(), 50);
  Button(1, false);
  Pump();
  EXPECT_EQ(PointerPosition(), kCentre);
  EXPECT_FALSE(CursorHidden());
}

}  // namespace
}  // namespace kiv::test
