// Timers and popup menus of forms.
#include <cmath>

#include "FormTestSupport.h"
#include "toolkit/Kiv_Menus.h"
#include "toolkit/Kiv_Timers.h"
#include "toolkit/Kiv_VirtualKeys.h"

namespace kiv::test {
namespace {

// Fixture that drives timers by hand instead of by real time. A test moves now forward and calls
// ProcessMessages on the form, and due timers fire inside that call, so no test has to sleep. The
// timers take the form as their owner, which is also what ties them to its event processing.
class Timers : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lambda reads the member at each call, so a plain "now += 30" is what the timers see
    // next.
    SetTimerClock([this] { return now; });
    form.SetClientSize(10, 10);
  }
  // The installed clock holds a pointer to this fixture, so it has to be replaced before the
  // fixture is destroyed.
  void TearDown() override { SetTimerClock({}); }
  std::uint64_t now = 1000;
  TForm form{nullptr};
};

TEST_F(Timers, FireFromEventProcessingAtMostOncePerRound) {
  auto* timer = new TTimer(&form);
  // Set at clock 1000, so the first firing is due at 1030: the round at 1029 stays silent.
  timer->SetInterval(30);
  int fired = 0;
  timer->OnTimer = [&](TComponent* Sender) {
    EXPECT_EQ(Sender, timer);
    ++fired;
  };
  now += 29;
  form.ProcessMessages();
  EXPECT_EQ(fired, 0);
  now += 1;
  form.ProcessMessages();
  // A second round at the same clock reading must add nothing, as the firing has already started
  // the next interval.
  form.ProcessMessages();
  EXPECT_EQ(fired, 1);
  now += 300;  // ten intervals late: one firing, no burst
  form.ProcessMessages();
  form.ProcessMessages();
  EXPECT_EQ(fired, 2);
  // The clock reaches 1360, a full interval after the firing at 1330, but the timer is disabled
  // before the round runs, so this firing is dropped.
  now += 30;
  timer->SetEnabled(false);
  form.ProcessMessages();
  EXPECT_EQ(fired, 2);
  timer->SetEnabled(true);  // a new interval from now
  // Enabled again at 1360: silent at 1389, fires at 1390. A due time kept from before the pause
  // would already have fired at 1389.
  now += 29;
  form.ProcessMessages();
  EXPECT_EQ(fired, 2);
  now += 1;
  form.ProcessMessages();
  EXPECT_EQ(fired, 3);
}

// Both timers are due in the same round, and the first one's handler deletes the second while that
// round is under way. The round must notice this and not call the deleted timer.
TEST_F(Timers, AHandlerMayFreeTimers) {
  auto* first = new TTimer(&form);
  auto* second = new TTimer(&form);
  first->SetInterval(10);
  second->SetInterval(10);
  int secondFired = 0;
  first->OnTimer = [&](TComponent*) { delete second; };
  second->OnTimer = [&](TComponent*) { ++secondFired; };
  // The clock moves only once. Another firing of first would delete second a second time.
  now += 10;
  form.ProcessMessages();
  EXPECT_EQ(secondFired, 0);
  // The deleted timer has also left its owner's list, so only first remains.
  EXPECT_EQ(form.ComponentCount(), 1);
}

TEST_F(Timers, ATimerWithoutAFormNeverFires) {
  // With no owner there is no form whose event processing could reach it, although 100 units pass
  // on an interval of 1.
  TTimer timer(nullptr);
  timer.SetInterval(1);
  bool fired = false;
  timer.OnTimer = [&](TComponent*) { fired = true; };
  now += 100;
  form.ProcessMessages();
  EXPECT_FALSE(fired);
}

// ---------------------------------------------------------------------------

class Menus : public ::testing::Test {
 protected:
  // Builds the menu that the tests address by index: 0 Lowpass, 1 Highpass, 2 Lowshelf, 3 the
  // separator, 4 Lowshelf B, 5 Bypass. Items 2 and 4 share the access key L on purpose.
  void SetUp() override {
    form.SetClientSize(100, 60);
    menu = new TPopupMenu(&form);
    for (const char* caption : {"L&owpass", "Hi&ghpass", "&Lowshelf", "-", "&Lowshelf &B", "B&ypass"}) {
      auto* item = new TMenuItem(&form);
      // Count is read before the item is added, so the number in the name equals the item's index,
      // Mi0 to Mi5.
      item->SetName(std::string("Mi") + std::to_string(menu->GetItems()->Count()));
      item->SetCaption(caption);
      item->SetRadioItem(true);
      // item is captured by value because the loop variable is gone by the time a click runs the
      // handler.
      item->OnClick = [this, item](TComponent* Sender) {
        EXPECT_EQ(Sender, item);
        EXPECT_FALSE(menu->IsShowing());  // runs after the menu closed
        // The raw caption is recorded, so expected values keep their ampersand, as in "B&ypass".
        clicked.push_back(item->GetCaption());
      };
      menu->GetItems()->Add(item);
    }
  }
  TMenuItem* Item(int Index) const { return menu->GetItems()->GetItem(Index); }

  // Declared before the form and therefore destroyed after it: the form's windows can still close
  // on a living screen.
  THeadlessDesk desk;
  TForm form{nullptr};
  // Owned by the form, not by the fixture, so a test may delete it early.
  TPopupMenu* menu = nullptr;
  std::vector<std::string> clicked;
};

TEST_F(Menus, ItemsParseAccessKeysAndCheckOneRadioItemPerGroup) {
  EXPECT_EQ(Item(0)->DisplayCaption(), "Lowpass");
  EXPECT_EQ(Item(0)->AccessKey(), 'O');
  // The position counts in the displayed text: in "Lowpass" the o stands at index 1.
  EXPECT_EQ(Item(0)->AccessKeyPosition(), 1);
  EXPECT_EQ(Item(4)->DisplayCaption(), "Lowshelf B");
  // With two markers the first one gives the key, while both are removed from the displayed
  // caption.
  EXPECT_EQ(Item(4)->AccessKey(), 'L');
  EXPECT_TRUE(Item(3)->IsLine());
  TMenuItem plain(nullptr);
  plain.SetCaption("Fish && Chips");
  EXPECT_EQ(plain.DisplayCaption(), "Fish & Chips");
  EXPECT_EQ(plain.AccessKey(), 0);

  Item(1)->SetChecked(true);
  // Items 1 and 5 are still in the same group, so checking 5 clears 1.
  Item(5)->SetChecked(true);
  EXPECT_FALSE(Item(1)->GetChecked());
  // The group changes before the check. In the old group, checking item 2 would have cleared item
  // 5.
  Item(2)->SetGroupIndex(1);
  Item(2)->SetChecked(true);  // another group
  EXPECT_TRUE(Item(5)->GetChecked());
  EXPECT_THROW(menu->GetItems()->GetItem(6), Exception);
}

TEST_F(Menus, PopupRaisesOnPopupFirstAndShowsAGrabbingWindowAtThePoint) {
  bool checkedInOnPopup = false;
  // The handler runs before the menu counts as showing, so it can still change items, here a check
  // mark, in time for the drawing.
  menu->OnPopup = [&](TComponent*) {
    Item(2)->SetChecked(true);
    checkedInOnPopup = !menu->IsShowing();
  };
  desk.Open(form);
  menu->Popup(300, 200);
  EXPECT_TRUE(checkedInOnPopup);
  EXPECT_TRUE(menu->IsShowing());
  EXPECT_EQ(menu->GetWindow(), nullptr);  // shown by the next event processing
  form.ProcessMessages();
  TNativeWindow* window = menu->GetWindow();
  ASSERT_NE(window, nullptr);
  THeadlessWindow* popup = desk.Screen.Window(window->Handle());
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->IsPopup());
  EXPECT_EQ(desk.Screen.GrabWindow(), popup);
  EXPECT_EQ(popup->ScreenBounds().Left, 300);
  EXPECT_EQ(popup->ScreenBounds().Top, 200);
  EXPECT_EQ(popup->Surface().Width(), menu->GetPicture().Width());
  // One round presents the picture once, with no repeated drawing.
  EXPECT_EQ(popup->PresentCount(), 1);
  // Near the screen's corner it opens towards the inside.
  menu->Popup(1910, 1075);
  form.ProcessMessages();
  // The window is looked up again, as the second Popup need not keep the earlier one. On the 1920
  // x 1080 screen the point (1910, 1075) leaves only 10 x 5 pixels to its lower right, so the menu
  // has to shift.
  const TRect bounds = desk.Screen.Window(menu->GetWindow()->Handle())->ScreenBounds();
  EXPECT_LE(bounds.Right, 1920);
  EXPECT_LE(bounds.Bottom, 1080);
}

TEST_F(Menus, TheKeyboardMovesOverSelectableItemsAndChooses) {
  desk.Open(form);
  // With item 1 disabled and item 3 a separator, the stops are 0, 2, 4 and 5.
  Item(1)->SetEnabled(false);
  menu->Popup(10, 10);
  form.ProcessMessages();
  // A key pressed on the screen takes effect only once the form processes its events, so both
  // steps go together.
  auto key = [&](std::uint16_t K) {
    desk.Screen.KeyDown(K);
    form.ProcessMessages();
  };
  // The keys reach the menu through the form's window (it has the focus).
  desk.WindowOf(form)->TakeFocus();
  form.ProcessMessages();
  key(VK_DOWN);
  EXPECT_EQ(menu->GetHighlighted(), 0);
  key(VK_DOWN);  // the disabled item is skipped
  EXPECT_EQ(menu->GetHighlighted(), 2);
  key(VK_DOWN);  // and the separator
  EXPECT_EQ(menu->GetHighlighted(), 4);
  // From item 4 this press goes to 5, and the next one wraps to 0.
  key(VK_DOWN);
  key(VK_DOWN);  // wraps around
  EXPECT_EQ(menu->GetHighlighted(), 0);
  key(VK_UP);
  EXPECT_EQ(menu->GetHighlighted(), 5);
  key(VK_RETURN);
  EXPECT_FALSE(menu->IsShowing());
  EXPECT_EQ(menu->GetWindow(), nullptr);
  EXPECT_EQ(desk.Screen.GrabWindow(), nullptr);
  EXPECT_EQ(clicked, (std::vector<std::string>{"B&ypass"}));
  // Escape closes without a choice.
  menu->Popup(10, 10);
  form.ProcessMessages();
  key(VK_ESCAPE);
  EXPECT_FALSE(menu->IsShowing());
  EXPECT_EQ(clicked.size(), 1u);
}

TEST_F(Menus, AccessKeysChooseOrCycleAmongTheItemsSharingThem) {
  // Without a form's window: the same operations drive it.
  menu->Popup(10, 10);
  // The first argument is a key code, the second a character. Two items answer to L, so the key
  // only highlights the first of them and the menu stays open.
  EXPECT_TRUE(menu->HandleKey('L', 0));
  EXPECT_EQ(menu->GetHighlighted(), 2);
  // The character path ignores case and cycles on from item 2 to item 4.
  menu->HandleKey(0, U'l');
  EXPECT_EQ(menu->GetHighlighted(), 4);
  EXPECT_TRUE(menu->IsShowing());
  // Only one item has Y, so it is chosen at once, without Return.
  menu->HandleKey('Y', 0);
  EXPECT_EQ(clicked, (std::vector<std::string>{"B&ypass"}));
  menu->Popup(10, 10);
  menu->HandleKey(0, U'o');
  EXPECT_EQ(clicked.back(), "L&owpass");
}

TEST_F(Menus, ThePointerHighlightsChoosesAndAPressOutsideCloses) {
  desk.Open(form);
  menu->Popup(300, 200);
  form.ProcessMessages();
  const TRect item2 = menu->ItemRect(2);
  // ItemRect is relative to the menu's picture. Adding the popup point (300, 200) gives screen
  // coordinates.
  desk.Screen.MovePointer(300 + item2.Left + 5, 200 + item2.Top + 5);
  form.ProcessMessages();
  EXPECT_EQ(menu->GetHighlighted(), 2);
  // The highlighted item is drawn in the highlight colour.
  EXPECT_EQ(PixelOf(menu->GetPicture(), item2.Left + 40, item2.Top + 2), Argb(GetSysColor(13)));
  desk.Screen.MovePointer(300 + menu->ItemRect(3).Left + 5, 200 + menu->ItemRect(3).Top + 2);  // separator
  form.ProcessMessages();
  // The separator can't be highlighted, and passing over it leaves the previous highlight in
  // place.
  EXPECT_EQ(menu->GetHighlighted(), 2);
  desk.Screen.MovePointer(300 + item2.Left + 5, 200 + item2.Top + 5);
  desk.Screen.PressButton(1);
  desk.Screen.ReleaseButton(1);
  form.ProcessMessages();
  EXPECT_EQ(clicked, (std::vector<std::string>{"&Lowshelf"}));
  // A press outside closes (the grab sends it to the menu).
  menu->Popup(300, 200);
  form.ProcessMessages();
  desk.Screen.MovePointer(120, 60);  // over the form
  desk.Screen.PressButton(1);
  desk.Screen.ReleaseButton(1);
  form.ProcessMessages();
  EXPECT_FALSE(menu->IsShowing());
  EXPECT_EQ(clicked.size(), 1u);
  // Also when the display refused the grab.
  menu->Popup(300, 200);
  form.ProcessMessages();
  // Without the grab the press goes to the form's window instead of the menu's, and the menu has
  // to close all the same.
  menu->GetWindow()->SetPointerGrab(false);
  desk.Screen.Click(120, 60);
  form.ProcessMessages();
  EXPECT_FALSE(menu->IsShowing());
}

TEST_F(Menus, DrawsCaptionsCheckMarksAndSeparators) {
  Item(2)->SetChecked(true);
  Item(1)->SetEnabled(false);
  menu->Popup(0, 0);
  const auto& picture = menu->GetPicture();
  // Counts the pixels of exactly one colour in an item's row, between two offsets from its left
  // edge and cut off at its right edge. Offsets 0 to 20 cover the mark, from 22 on the caption.
  const auto inked = [&](int Index, TColor Ink, int FromX, int ToX) {
    const TRect r = menu->ItemRect(Index);
    int count = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left + FromX; x < std::min(r.Left + ToX, r.Right); ++x)
        count += PixelOf(picture, x, y) == Argb(Ink);
    return count;
  };
  const auto drawn = [&](int Index) {  // antialiased text: anything but the menu colour
    const TRect r = menu->ItemRect(Index);
    int count = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left + 22; x < r.Right; ++x) count += PixelOf(picture, x, y) != Argb(GetSysColor(4));
    return count;
  };
  const TColor menuText = GetSysColor(7), grayText = GetSysColor(17);
  EXPECT_GT(drawn(0), 40);                    // the caption
  EXPECT_GT(inked(0, menuText, 22, 200), 3);  // with its access key underlined
  EXPECT_EQ(inked(0, menuText, 0, 20), 0);    // no mark
  EXPECT_GT(inked(2, menuText, 0, 20), 20);   // the radio dot
  EXPECT_GT(inked(1, grayText, 22, 200), 3);  // disabled
  const TRect line = menu->ItemRect(3);
  // The separator is a dark line with a light one below it. For a row of 8 pixels starting at T,
  // mid is T + 3 and the light line lies at T + 4.
  const int mid = (line.Top + line.Bottom) / 2 - 1;
  EXPECT_EQ(PixelOf(picture, line.Left + 10, mid), Argb(GetSysColor(16)));
  EXPECT_EQ(PixelOf(picture, line.Left + 10, mid + 1), Argb(GetSysColor(20)));
  // Wide enough for its longest caption.
  EXPECT_GE(picture.Width(), 120);
}

TEST_F(Menus, AtAScaleEveryPartIsDrawnLargerAndThePointerHitsInItsPixels) {
  Item(2)->SetChecked(true);
  desk.Open(form);
  menu->Popup(300, 200);
  form.ProcessMessages();
  // The 1x picture is copied because GetPicture returns the menu's own map, which the next Popup
  // draws anew.
  TGuiPixelMapMemory one;
  one.SetSize(menu->GetPicture().Width(), menu->GetPicture().Height());
  one.Draw(menu->GetPicture(), 0, 0);
  std::vector<TRect> rects;
  for (int i = 0; i < 6; ++i) rects.push_back(menu->ItemRect(i));
  menu->CloseMenu();

  menu->SetScale(2);
  menu->Popup(300, 200);
  form.ProcessMessages();
  const TGuiCustomPixelMap& two = menu->GetPicture();
  ASSERT_EQ(two.Width(), 2 * one.Width());
  ASSERT_EQ(two.Height(), 2 * one.Height());
  for (int i = 0; i < 6; ++i) {
    const TRect r = rects[static_cast<std::size_t>(i)];
    EXPECT_EQ(menu->ItemRect(i), (TRect{2 * r.Left, 2 * r.Top, 2 * r.Right, 2 * r.Bottom})) << i;
  }
  // Borders, separator lines and the radio dot are twice as thick, so a 2:1
  // box-downscale is the 1x menu but for the text's finer edges.
  const std::uint32_t shadow = Argb(GetSysColor(16)), light = Argb(GetSysColor(20));
  // A border one pixel thick at 1x covers pixels 0 and 1 here, so (1, 1) is border and (2, 2) is
  // already inside.
  EXPECT_EQ(PixelOf(two, 1, 1), shadow);
  EXPECT_NE(PixelOf(two, 2, 2), shadow);
  // The separator's two lines lie 3 and 4 1x rows into its row.
  const int top = menu->ItemRect(3).Top + 6, x = menu->ItemRect(3).Left + 20;
  // Rows 3 and 4 at 1x become 6 to 7 and 8 to 9: two dark rows from top on, then two light ones.
  EXPECT_EQ((std::vector{PixelOf(two, x, top - 1), PixelOf(two, x, top), PixelOf(two, x, top + 1),
                         PixelOf(two, x, top + 2), PixelOf(two, x, top + 3), PixelOf(two, x, top + 4)}),
            (std::vector{PixelOf(two, x, top - 1), shadow, shadow, light, light, PixelOf(two, x, top + 4)}));
  EXPECT_EQ(PixelOf(two, x, top - 1), Argb(GetSysColor(4)));
  // Counts one colour in the square at the left end of a row, as wide as the row is high, which is
  // where the radio dot sits.
  auto inked = [](const TGuiCustomPixelMap& Map, const TRect& R, std::uint32_t Ink) {
    int count = 0;
    for (int y = R.Top; y < R.Bottom; ++y)
      for (int x = R.Left; x < R.Left + R.Height(); ++x) count += PixelOf(Map, x, y) == Ink;
    return count;
  };
  const std::uint32_t text = Argb(GetSysColor(7));
  // Twice the diameter gives four times the area. The slack of 20 pixels is for the round edge.
  EXPECT_NEAR(inked(two, menu->ItemRect(2), text), 4 * inked(one, rects[2], text), 20) << "the dot";
  // The captions: text of twice the size at twice the place.
  const std::uint32_t paper = Argb(GetSysColor(4));
  auto ink = [paper](const TGuiCustomPixelMap& Map, const TRect& R, int TextLeft) {
    // The box starts inside out, so the first inked pixel sets all four sides. Right and Bottom
    // are exclusive, hence the + 1 below.
    TRect box{R.Right, R.Bottom, R.Left, R.Top};
    for (int y = R.Top; y < R.Bottom; ++y)
      for (int x = R.Left + TextLeft; x < R.Right; ++x)
        if (PixelOf(Map, x, y) != paper)
          box = {std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1), std::max(box.Bottom, y + 1)};
    return box;
  };
  // Items 2 and 3 are left out: one carries the radio dot, the other has no caption. The text
  // offset doubles with the scale, from 20 to 40.
  for (int i : {0, 1, 4, 5}) {
    const TRect a = ink(one, rects[static_cast<std::size_t>(i)], 20), b = ink(two, menu->ItemRect(i), 40);
    EXPECT_NEAR(b.Left, 2 * a.Left, 2) << i;
    EXPECT_NEAR(b.Top, 2 * a.Top, 3) << i;
    EXPECT_NEAR(b.Right, 2 * a.Right, 6) << i;
    EXPECT_NEAR(b.Bottom, 2 * a.Bottom, 3) << i;
  }

  // The pointer in the lower half of the third item, a place below the 1x one.
  const TRect item2 = menu->ItemRect(2);
  desk.Screen.MovePointer(300 + item2.Left + 30, 200 + item2.Bottom - 3);
  form.ProcessMessages();
  EXPECT_EQ(menu->GetHighlighted(), 2);
  desk.Screen.PressButton(1);
  desk.Screen.ReleaseButton(1);
  form.ProcessMessages();
  EXPECT_EQ(clicked, (std::vector<std::string>{"&Lowshelf"}));
  // A scale that is not a number falls back to 1 and does not keep the earlier 2.
  menu->SetScale(std::nan(""));
  EXPECT_EQ(menu->GetScale(), 1.0);
}

TEST_F(Menus, ARightClickShowsTheControlsAutoPopupMenu) {
  auto* probe = Place<TWinProbe>(form, "P", Rect(0, 0, 50, 50), 0);
  auto* inner = Place<TGraphicProbe>(form, "I", Rect(5, 5, 20, 20), 0, probe);
  // Only the outer control gets the menu, so a right click on the inner one has to look upwards
  // through its parent.
  probe->SetPopupMenu(menu);
  desk.Open(form);
  desk.Screen.MovePointer(110, 60);  // over the inner control, which has none
  desk.Screen.PressButton(3);
  desk.Screen.ReleaseButton(3);
  form.ProcessMessages();
  EXPECT_TRUE(menu->IsShowing());
  EXPECT_EQ(menu->GetPopupPoint(), (TPoint{110, 60}));
  // Closed first, so that the checks below can tell whether another right click opened it.
  menu->CloseMenu();
  // Handled context popups and AutoPopup off show nothing.
  inner->OnContextPopup = [](TComponent*, TPoint, bool& Handled) { Handled = true; };
  desk.Screen.PressButton(3);
  desk.Screen.ReleaseButton(3);
  form.ProcessMessages();
  EXPECT_FALSE(menu->IsShowing());
  // Cleared so that the next check depends on AutoPopup alone.
  inner->OnContextPopup = nullptr;
  menu->SetAutoPopup(false);
  desk.Screen.PressButton(3);
  desk.Screen.ReleaseButton(3);
  form.ProcessMessages();
  EXPECT_FALSE(menu->IsShowing());
  // An item that goes while its menu shows closes the menu.
  menu->SetAutoPopup(true);
  desk.Screen.PressButton(3);
  desk.Screen.ReleaseButton(3);
  form.ProcessMessages();
  ASSERT_TRUE(menu->IsShowing());
  delete Item(0);
  EXPECT_FALSE(menu->IsShowing());
  // Return on the closed menu, whose first item is gone, must be harmless.
  menu->HandleKey(VK_RETURN, 0);
  // A menu that goes clears the references to it.
  delete menu;
  // The control outlives the menu, so its pointer must be null rather than dangling.
  EXPECT_EQ(probe->GetPopupMenu(), nullptr);
}

TEST_F(Menus, AShownMenuGoesWithItsForm) {
  auto* other = new TForm(nullptr);
  other->SetClientSize(20, 20);
  auto* own = new TPopupMenu(other);
  own->GetItems()->Add(new TMenuItem(other));
  desk.Open(*other);
  own->Popup(10, 10);
  other->ProcessMessages();
  // The window has to exist first, or the checks after the deletion would prove nothing.
  ASSERT_NE(own->GetWindow(), nullptr);
  delete other;
  // The fixture's own form was never opened here, so zero windows means that both the other form's
  // and its menu's are gone.
  EXPECT_EQ(desk.Screen.Windows().size(), 0u);
  EXPECT_EQ(desk.Screen.GrabWindow(), nullptr);
}

}  // namespace
}  // namespace kiv::test
