// Forms in the host's X11 window, as the editor is: controls painted and
// clicked through the server, popup menus.

#include "X11RedBox.h"
#include "toolkit/Kiv_Menus.h"
#include "X11FormFixture.h"

namespace kiv::test {
namespace {

class X11FormTest : public X11FormFixture {
 protected:
  void SetUp() override {
    X11FormFixture::SetUp();
    // A skip in the base class returns from that function alone, so it is asked for again here;
    // Form does not exist then.
    if (IsSkipped()) return;
    Form->SetClientSize(300, 200);
    Box = new TRedBox(Form.get());
    Box->SetParent(Form.get());
    Box->SetBounds(50, 40, 100, 60);
    // Comes last, since the host window takes its size from the form. At 100, 100 on the screen, a
    // form coordinate plus 100 is the screen's.
    ShowForm(100, 100);
  }

  TRedBox* Box = nullptr;
};

TEST_F(X11FormTest, ShowsItsControlsInTheHostsWindowAndClicksReachThem) {
  ASSERT_EQ(Children(Parent), std::vector<Window>{static_cast<Window>(Form->WindowHandle())});
  // 60, 50 lies in the box, which covers 50 to 149 by 40 to 99. Its colour 0x0000FF has red in the
  // low byte and reads as 0xFF0000 on the screen.
  EXPECT_EQ(ScreenPixel(Form->WindowHandle(), 60, 50), 0xFF0000u);
  EXPECT_EQ(ScreenPixel(Form->WindowHandle(), 10, 10), Form->GetPicture().PixelPointer(10, 10)->ARGB & 0xFFFFFF);
  std::vector<TPoint> clicks;
  Box->OnMouseDown = [&](TComponent*, TMouseButton, TShiftState, int X, int Y) { clicks.push_back(TPoint{X, Y}); };
  int boxClicks = 0;
  Box->OnClick = [&](TComponent* Sender) { boxClicks += Sender == Box; };
  MovePointer(100 + 60, 100 + 50);
  Click(1);
  Pump();
  MovePointer(100 + 10, 100 + 10);  // the form, beside the box
  Click(1);
  Pump();
  EXPECT_EQ(boxClicks, 1);
  // The press at 160, 150 on the screen is 60, 50 in the form and 10, 10 in the box; the second
  // one misses the box.
  EXPECT_EQ(clicks, std::vector<TPoint>{(TPoint{10, 10})});
}

TEST_F(X11FormTest, PopupMenuIsChosenFromAndDismissedThroughTheServer) {
  auto* menu = new TPopupMenu(Form.get());
  auto* first = new TMenuItem(Form.get());
  first->SetCaption("&First");
  auto* second = new TMenuItem(Form.get());
  second->SetCaption("&Second");
  menu->GetItems()->Add(first);
  menu->GetItems()->Add(second);
  int chosen = 0;
  second->OnClick = [&](TComponent*) { ++chosen; };

  menu->Popup(400, 300);
  Pump();
  ASSERT_NE(menu->GetWindow(), nullptr);
  const Window menuWindow = menu->GetWindow()->Handle();
  XWindowAttributes attributes;
  ASSERT_TRUE(XGetWindowAttributes(Host, menuWindow, &attributes));
  EXPECT_TRUE(attributes.override_redirect);
  // The item's rectangle is relative to the menu's window, while the pointer moves in screen
  // coordinates, so its centre is converted.
  const TRect item = menu->ItemRect(1);
  const TPoint target =
      menu->GetWindow()->ClientToScreen(TPoint{(item.Left + item.Right) / 2, (item.Top + item.Bottom) / 2});
  MovePointer(target.X, target.Y);
  Click(1);
  Pump();
  EXPECT_EQ(chosen, 1);
  EXPECT_FALSE(menu->IsShowing());
  EXPECT_EQ(menu->GetWindow(), nullptr);

  menu->Popup(400, 300);
  Pump();
  ASSERT_NE(menu->GetWindow(), nullptr);
  MovePointer(5, 5);  // outside the menu and the editor
  Click(1);
  Pump();
  EXPECT_FALSE(menu->IsShowing());
  EXPECT_EQ(chosen, 1);

  // The keyboard, grabbed while the menu shows, whoever has the focus.
  auto press = [this](KeySym Sym) {
    Key(Sym, true);
    Key(Sym, false);
  };
  menu->Popup(400, 300);
  Pump();
  press(XK_Escape);
  Pump();
  EXPECT_FALSE(menu->IsShowing());
  menu->Popup(400, 300);
  Pump();
  // The first Down reaches "First" and the second one "Second", whose handler raises the count
  // from 1 to 2.
  press(XK_Down);
  press(XK_Down);
  press(XK_Return);
  Pump();
  EXPECT_FALSE(menu->IsShowing());
  EXPECT_EQ(chosen, 2);
}

}  // namespace
}  // namespace kiv::test
