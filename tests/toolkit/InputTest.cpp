// Mouse and keyboard dispatch of forms.
#include "FormTestSupport.h"
#include "toolkit/Kiv_VirtualKeys.h"

namespace kiv::test {
namespace {

using TLog = std::vector<std::string>;

// Drives a form through the headless screen and compares what the probes log. An entry reads:
// control, event, button for presses and releases, shift state, position within the control. "A
// down 0 8 5,5" is the left button at form point (15, 15), since A starts at (10, 10). The form
// itself is no probe and logs nothing.
class Input : public ::testing::Test {
 protected:
  void SetUp() override {
    gLog = &log;
    form.SetName("Form");
    form.SetClientSize(100, 60);
    a = Place<TWinProbe>(form, "A", Rect(10, 10, 30, 30), 0);
    b = Place<TGraphicProbe>(form, "B", Rect(40, 10, 60, 30), 0);
    desk.Open(form);
    // Drops whatever opening the form logged, so each test starts from an empty list.
    log.clear();
  }
  // Runs before the members are destroyed, so the global pointer never refers to a dead log.
  void TearDown() override { gLog = nullptr; }
  // Screen coordinates of a form point (the host window is at 100, 50).
  void Move(int X, int Y) { desk.Screen.MovePointer(100 + X, 50 + Y); }
  // Delivers the waiting input, then hands over the log and empties it, so a second call returns
  // only what is new.
  TLog Run() {
    form.ProcessMessages();
    TLog result = log;
    log.clear();
    return result;
  }

  TLog log;
  THeadlessDesk desk;
  TForm form{nullptr};
  TWinProbe* a = nullptr;
  TGraphicProbe* b = nullptr;
};

TEST_F(Input, APressCapturesThePointerUntilTheRelease) {
  Move(15, 15);
  desk.Screen.PressButton(1);
  Move(50, 20);   // over B, still A's
  Move(200, -5);  // outside the window
  desk.Screen.ReleaseButton(1);
  // Enter and leave follow the pointer even during the capture, while moves and the release go to
  // A in its own coordinates: (50, 20) becomes 40,10 and (200, -5) becomes 190,-15.
  EXPECT_EQ(Run(), (TLog{"A enter", "A move 0 5,5", "A down 0 8 5,5", "A leave", "B enter", "A move 8 40,10", "B leave",
                         "A move 8 190,-15", "A up 0 0 190,-15"}));
  // Released outside: no click. Released inside: Click, then MouseUp.
  Move(20, 20);
  desk.Screen.PressButton(1);
  desk.Screen.ReleaseButton(1);
  EXPECT_EQ(Run(), (TLog{"A enter", "A move 0 10,10", "A down 0 8 10,10", "A click", "A up 0 0 10,10"}));
}

TEST_F(Input, ButtonsCarryTheirShiftStateAndOnlyTheLeftOneClicks) {
  desk.Screen.SetModifiers(ssShift | ssCtrl);
  Move(50, 20);
  // The screen numbers buttons 1 for left and 3 for right; the log shows them as 0 and 1.
  desk.Screen.PressButton(3);
  desk.Screen.PressButton(1);
  desk.Screen.ReleaseButton(3);
  desk.Screen.ReleaseButton(1);
  const TShiftState mods = ssShift | ssCtrl;
  // A press already counts its own button in the shift state and a release no longer does.
  // Releasing the right button gives no click, while the left one clicks before its "up".
  EXPECT_EQ(Run(), (TLog{"B enter", "B move " + std::to_string(mods) + " 10,10",
                         "B down 1 " + std::to_string(mods | ssRight) + " 10,10",
                         "B down 0 " + std::to_string(mods | ssRight | ssLeft) + " 10,10",
                         "B up 1 " + std::to_string(mods | ssLeft) + " 10,10", "B click",
                         "B up 0 " + std::to_string(mods) + " 10,10"}));
}

TEST_F(Input, ADoubleClickGivesDblClickAndNoSecondClick) {
  Move(15, 15);
  desk.Screen.PressButton(1);
  desk.Screen.ReleaseButton(1);
  desk.Screen.PressButton(1, true);
  desk.Screen.ReleaseButton(1);
  // The second press reports the double click before its "down". Its shift state 72 is the 8 of a
  // plain left press plus 64 for the double one, and its release brings no click.
  EXPECT_EQ(Run(), (TLog{"A enter", "A move 0 5,5", "A down 0 8 5,5", "A click", "A up 0 0 5,5", "A dblclick",
                         "A down 0 72 5,5", "A up 0 0 5,5"}));
}

TEST_F(Input, EnterAndLeaveFollowThePointer) {
  Move(15, 15);
  Move(50, 15);
  Move(80, 15);    // the form itself
  Move(300, 300);  // off the window: the window's leave
  // B's leave comes from the move onto the form, so leaving the window afterwards adds nothing.
  EXPECT_EQ(Run(), (TLog{"A enter", "A move 0 5,5", "A leave", "B enter", "B move 0 10,5", "B leave"}));
  // Disabled and hidden controls are passed through to what lies below.
  b->SetEnabled(false);
  a->SetVisible(false);
  Move(50, 15);
  Move(15, 15);
  // Both points now fall through to the form, which does not log.
  EXPECT_EQ(Run(), TLog{});
}

TEST_F(Input, TheWheelGoesToThePointedControlAndOnToItsParents) {
  auto* inner = Place<TGraphicProbe>(form, "Inner", Rect(2, 2, 8, 8), 0, a);
  std::vector<std::string> wheel;
  inner->OnMouseWheel = [&](TComponent*, TShiftState, int Delta, TPoint Pos, bool&) {
    // The position is in screen coordinates: form point (15, 15) arrives as 115,65.
    wheel.push_back("inner " + std::to_string(Delta) + " " + std::to_string(Pos.X) + "," + std::to_string(Pos.Y));
  };
  a->OnMouseWheelDown = [&](TComponent*, TShiftState, TPoint, bool& Handled) {
    wheel.push_back("A down");
    Handled = true;
  };
  form.OnMouseWheel = [&](TComponent*, TShiftState, int, TPoint, bool&) { wheel.push_back("form"); };
  Move(15, 15);
  desk.Screen.Wheel(-240);
  desk.Screen.Wheel(120);  // A does not handle upward turns
  form.ProcessMessages();
  // The inner handler leaves its flag alone, so the turn goes on to A. A stops the downward one;
  // with no handler for the upward one it passes that to the form.
  EXPECT_EQ(wheel, (std::vector<std::string>{"inner -240 115,65", "A down", "inner 120 115,65", "form"}));
}

TEST_F(Input, HandlersMayDestroyTheControlTheyRunFor) {
  // The probe logs "down" before it calls the handler, so the entry is there although A dies
  // inside it. The fixture's pointer must not be used after this.
  a->OnMouseDown = [&](TComponent*, TMouseButton, TShiftState, int, int) { delete a; };
  Move(15, 15);
  desk.Screen.PressButton(1);
  Move(16, 16);
  desk.Screen.ReleaseButton(1);
  desk.Screen.Wheel(120);
  // The later move, release and wheel turn find no A and no capture, and so leave no entry.
  EXPECT_EQ(Run(), (TLog{"A enter", "A move 0 5,5", "A down 0 8 5,5"}));
  EXPECT_EQ(form.CapturedControl(), nullptr);
}

TEST_F(Input, ClickingTakesTheWindowFocus) {
  EXPECT_EQ(desk.Screen.FocusWindow(), nullptr);
  // A point on the bare form: the click need not hit a control to bring the focus.
  Move(80, 40);
  desk.Screen.PressButton(1);
  desk.Screen.ReleaseButton(1);
  form.ProcessMessages();
  EXPECT_EQ(desk.Screen.FocusWindow(), desk.WindowOf(form));
}

// Adds key handlers to A and the form and gives the window the focus, without which the screen's
// keys would not arrive. A is not focused yet, so a test chooses the receiver itself.
class Keys : public Input {
 protected:
  void SetUp() override {
    Input::SetUp();
    a->OnKeyDown = [&](TComponent* S, std::uint16_t& Key, TShiftState Shift) {
      keys.push_back(static_cast<TControl*>(S)->GetName() + " down " + std::to_string(Key) + " " +
                     std::to_string(Shift));
    };
    a->OnKeyUp = [&](TComponent*, std::uint16_t& Key, TShiftState) { keys.push_back("up " + std::to_string(Key)); };
    a->OnKeyPress = [&](TComponent*, char& Key) { keys.push_back(std::string("press ") + Key); };
    form.OnKeyDown = [&](TComponent*, std::uint16_t& Key, TShiftState) {
      keys.push_back("form down " + std::to_string(Key));
    };
    // The window takes the focus on a click.
    Move(80, 40);
    desk.Screen.PressButton(1);
    desk.Screen.ReleaseButton(1);
    form.ProcessMessages();
  }
  std::vector<std::string> keys;
};

TEST_F(Keys, GoToTheActiveControlOrTheForm) {
  // No control is active yet, so the form gets the key. It has no key press handler, so just "form
  // down 88" is logged.
  desk.Screen.KeyDown('X', U'x');
  form.ProcessMessages();
  a->SetFocus();
  EXPECT_TRUE(a->Focused());
  desk.Screen.SetModifiers(ssShift);
  desk.Screen.KeyDown('X', U'X');
  desk.Screen.KeyUp('X');
  form.ProcessMessages();
  EXPECT_EQ(keys, (std::vector<std::string>{"form down 88", "A down 88 1", "press X", "up 88"}));
  // A control that cannot take the focus gives the keys back to the form.
  keys.clear();
  // A keeps its place as the focused control but can no longer take keys, so VK_LEFT, 37, goes to
  // the form.
  a->SetEnabled(false);
  desk.Screen.KeyDown(VK_LEFT);
  form.ProcessMessages();
  EXPECT_EQ(keys, (std::vector<std::string>{"form down 37"}));
}

TEST_F(Keys, TheHostsKeysAndTheWindowsDoNotDoubleAKey) {
  a->SetFocus();
  // The host forwards the key and the window receives it too.
  form.GetActiveControl()->Perform(kmKeyDown, 'x', 0);
  form.GetActiveControl()->Perform(kmChar, 'x', 0);
  desk.Screen.KeyDown('X', U'x');
  desk.Screen.KeyUp('X');
  form.ProcessMessages();
  form.GetActiveControl()->Perform(kmKeyUp, 'x', 0);
  // Held by the window first, the host's copy is dropped.
  desk.Screen.KeyDown(VK_DOWN);
  form.ProcessMessages();
  // The window already holds this key, so this copy leaves no entry and 40 appears once down and
  // once up.
  form.GetActiveControl()->Perform(kmKeyDown, VK_DOWN, kKeyDataVirtual);
  desk.Screen.KeyUp(VK_DOWN);
  form.ProcessMessages();
  EXPECT_EQ(keys, (std::vector<std::string>{"A down 120 0", "press x", "up 120", "A down 40 0", "up 40"}));
  // Repeats of one path are all delivered; Alt comes with the system keys.
  keys.clear();
  // No key up lies between these two, yet both arrive since they come by the same path. 113 is 'q'
  // and the shift state 2 stands for Alt.
  form.GetActiveControl()->Perform(kmSysKeyDown, 'q', kKeyDataAltContext);
  form.GetActiveControl()->Perform(kmSysKeyDown, 'q', kKeyDataAltContext);
  EXPECT_EQ(keys, (std::vector<std::string>{"A down 113 2", "A down 113 2"}));
}

}  // namespace
}  // namespace kiv::test
