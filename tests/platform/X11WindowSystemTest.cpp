// The X11 window system against a private Xvfb, driven as a host drives it.

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include <unistd.h>

#include "X11TestFixture.h"

#include <X11/Xatom.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/Xfixes.h>

namespace kiv::test {
namespace {

TEST_F(X11WindowSystemTest, EmbedsOneMappedChildOfTheEditorsSizeInTheParent) {
  // Ardour's way: the parent is not mapped yet at open.
  Window parent = MakeParent(100, 100, 900, 400, false);
  auto window = System->CreateChildWindow(parent, 854, 357, Sink);
  ASSERT_EQ(Children(parent), std::vector<Window>{static_cast<Window>(window->Handle())});
  XWindowAttributes attributes;
  ASSERT_TRUE(XGetWindowAttributes(Host, window->Handle(), &attributes));
  EXPECT_EQ(attributes.x, 0);
  EXPECT_EQ(attributes.y, 0);
  EXPECT_EQ(attributes.width, 854);
  EXPECT_EQ(attributes.height, 357);
  // A child that was never mapped would report IsUnmapped, so this tells a forgotten map request
  // from a parent still hidden.
  EXPECT_EQ(attributes.map_state, IsUnviewable);  // mapped, waiting for its parent
  EXPECT_FALSE(window->IsViewable());

  XMapWindow(Host, parent);
  Deliver();
  EXPECT_TRUE(window->IsViewable());
  ASSERT_FALSE(Sink.Of(TWindowEventKind::Expose).empty());
  // The parent sits at 100, 100 without a border and the child at its origin, hence 5 + 100 and 6
  // + 100.
  EXPECT_EQ(window->ClientToScreen(TPoint{5, 6}), (TPoint{105, 106}));

  window.reset();
  // This flushes the host's connection alone, so closing the window must have sent its own request
  // to the server.
  XSync(Host, False);
  EXPECT_TRUE(Children(parent).empty());
}

TEST_F(X11WindowSystemTest, ContentScaleIsXftDpiOver96) {
  EXPECT_EQ(System->GetContentScale(), 1.0) << "no resource database";
  const Atom property = XInternAtom(Host, "RESOURCE_MANAGER", False);
  // 192 / 96 is 2 and 144 / 96 is 1.5; a value that is no number falls back to 1. Tab and blank
  // are both tried after the colon.
  for (const auto& [text, scale] : {std::pair<const char*, double>{"Xft.antialias:\t1\nXft.dpi:\t192\n", 2.0},
                                    {"Xft.dpi: 144\n", 1.5},
                                    {"Xft.dpi:\tlots\n", 1.0}}) {
    XChangeProperty(Host, DefaultRootWindow(Host), property, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text), static_cast<int>(std::strlen(text)));
    XSync(Host, False);
    // The database is read as a connection opens.
    const std::unique_ptr<TX11WindowSystem> fresh = TX11WindowSystem::Open(TXvfbServer::Shared().c_str());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetContentScale(), scale) << text;
  }
  // The property sits on the root window of a server that other tests use too, and they expect no
  // resource database.
  XDeleteProperty(Host, DefaultRootWindow(Host), property);
  XSync(Host, False);
}

TEST_F(X11WindowSystemTest, FailsCleanlyForAParentThatDoesNotExist) {
  Window parent = MakeParent(0, 0, 100, 100);
  XDestroyWindow(Host, parent);
  XSync(Host, False);
  // The id was valid once, so the failure comes from the server's reply. The error must stay with
  // the window system: TearDown expects none at the host's handler.
  EXPECT_EQ(System->CreateChildWindow(parent, 100, 100, Sink), nullptr);
  EXPECT_TRUE(System->IsConnected());
}

TEST_F(X11WindowSystemTest, DeliversADragWithButtonsCoordinatesAndModifiers) {
  Window parent = MakeParent(100, 100, 400, 300);
  auto window = System->CreateChildWindow(parent, 400, 300, Sink);
  Deliver();
  Sink.Events.clear();  // map and expose
  MovePointer(110, 120);
  Key(XK_Shift_L, true);
  Button(1, true);
  MovePointer(130, 140);
  MovePointer(600, 650);  // outside: the pressed button keeps the pointer ours
  Button(1, false);
  Key(XK_Shift_L, false);
  Deliver();

  ASSERT_FALSE(Sink.Events.empty());
  EXPECT_EQ(Sink.Events.front().Kind, TWindowEventKind::Enter);
  // The window starts at 100, 100 on the screen, so the press at 110, 120 is 10, 20 in the window,
  // while RootX and RootY keep the screen's values.
  const auto downs = Sink.Of(TWindowEventKind::ButtonDown), ups = Sink.Of(TWindowEventKind::ButtonUp);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].Button, 1);
  EXPECT_EQ((TPoint{downs[0].X, downs[0].Y}), (TPoint{10, 20}));
  EXPECT_EQ((TPoint{downs[0].RootX, downs[0].RootY}), (TPoint{110, 120}));
  // X reports the state from just before an event, so the button being pressed is not yet in it.
  // The motions that follow carry ssLeft as well.
  EXPECT_EQ(downs[0].Shift, ssShift);
  const auto moves = Sink.Of(TWindowEventKind::Motion);
  // The moves are counted from the end, since the first ones may include the approach before the
  // press; two must exist for the index below.
  ASSERT_GE(moves.size(), 2u);
  EXPECT_EQ((TPoint{moves[moves.size() - 2].X, moves[moves.size() - 2].Y}), (TPoint{30, 40}));
  // 600 - 100 and 650 - 100: both lie beyond the 400 x 300 window and are neither clipped nor
  // dropped during the drag.
  EXPECT_EQ((TPoint{moves.back().X, moves.back().Y}), (TPoint{500, 550}));
  EXPECT_EQ(moves.back().Shift, ssShift | ssLeft);
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(ups[0].Button, 1);
  EXPECT_EQ((TPoint{ups[0].X, ups[0].Y}), (TPoint{500, 550}));
  EXPECT_FALSE(Sink.Of(TWindowEventKind::Leave).empty());
}

TEST_F(X11WindowSystemTest, TurnsWheelButtonsIntoNotchesAndCountsDoubleClicks) {
  Window parent = MakeParent(100, 100, 400, 300);
  auto window = System->CreateChildWindow(parent, 400, 300, Sink);
  MovePointer(150, 160);
  // X sends the wheel as buttons: 4 and 5 turn it up and down, 6 and 7 sideways. The sideways ones
  // must produce no event at all.
  for (unsigned button : {4u, 5u, 6u, 7u}) Click(button);
  Click(3);
  for (int i = 0; i < 3; ++i) Click(1);
  Deliver();

  std::vector<int> deltas;
  for (const TWindowEvent& e : Sink.Of(TWindowEventKind::Wheel)) {
    deltas.push_back(e.WheelDelta);
    EXPECT_EQ((TPoint{e.X, e.Y}), (TPoint{50, 60}));
  }
  // A notch up is 120 and a notch down -120, at the pointer's 150 - 100 and 160 - 100 in the
  // window.
  EXPECT_EQ(deltas, (std::vector<int>{120, -120}));
  std::vector<int> buttons;
  std::vector<bool> doubles;
  for (const TWindowEvent& e : Sink.Of(TWindowEventKind::ButtonDown)) {
    buttons.push_back(e.Button);
    doubles.push_back(e.DoubleClick);
  }
  EXPECT_EQ(buttons, (std::vector<int>{3, 1, 1, 1}));
  // For the right button and three quick left clicks: the second left click completes a double
  // click, and the third starts afresh instead of pairing with the second.
  EXPECT_EQ(doubles, (std::vector<bool>{false, false, true, false}));
  // One for the right button and three for the left; the releases of the wheel buttons are not
  // passed on.
  EXPECT_EQ(Sink.Of(TWindowEventKind::ButtonUp).size(), 4u);
}

TEST_F(X11WindowSystemTest, TakesTheFocusAndTranslatesKeys) {
  Window parent = MakeParent(100, 100, 400, 300);
  auto window = System->CreateChildWindow(parent, 400, 300, Sink);
  MovePointer(150, 150);
  Click(1);
  Deliver();
  window->TakeFocus();
  Deliver();
  Window focus;
  int revert;
  XGetInputFocus(Host, &focus, &revert);
  EXPECT_EQ(focus, window->Handle());
  // Sink has not been cleared since the window was made, so this is one report in all.
  EXPECT_EQ(Sink.Of(TWindowEventKind::FocusIn).size(), 1u);

  struct TCase {
    KeySym Sym;
    bool Shift, Ctrl;
    // Names the key as Windows does, whatever the modifiers: XK_a gives 'A' with and without
    // Shift, and XK_1 stays '1' while its character becomes '!'.
    std::uint16_t Key;
    // What the key types, or 0 for a key that types nothing, such as an arrow. Ctrl+C gives the
    // control character 3, the low five bits of 'C' (0x43).
    char32_t Character;
  };
  const TCase cases[] = {
      {XK_a, false, false, 'A', U'a'}, {XK_a, true, false, 'A', U'A'},       {XK_1, true, false, '1', U'!'},
      {XK_c, false, true, 'C', 3},     {XK_Return, false, false, 0x0D, 13},  {XK_Left, false, false, 0x25, 0},
      {XK_F5, false, false, 0x74, 0},  {XK_minus, false, false, 0xBD, U'-'},
  };
  for (const TCase& c : cases) {
    Sink.Events.clear();
    // Modifiers go down before the key and come up after it, so that both events of the key see
    // them held.
    if (c.Shift) Key(XK_Shift_L, true);
    if (c.Ctrl) Key(XK_Control_L, true);
    Key(c.Sym, true);
    Key(c.Sym, false);
    if (c.Ctrl) Key(XK_Control_L, false);
    if (c.Shift) Key(XK_Shift_L, false);
    Deliver();
    std::vector<TWindowEvent> keys;
    // Shift and Ctrl send key events of their own; comparing the code leaves just the tested key's
    // press and release.
    for (const TWindowEvent& e : Sink.Events)
      if ((e.Kind == TWindowEventKind::KeyDown || e.Kind == TWindowEventKind::KeyUp) && e.Key == c.Key)
        keys.push_back(e);
    ASSERT_EQ(keys.size(), 2u) << XKeysymToString(c.Sym);
    EXPECT_EQ(keys[0].Kind, TWindowEventKind::KeyDown);
    EXPECT_EQ(keys[0].Character, c.Character) << XKeysymToString(c.Sym);
    // Other bits of the state are masked out, as the case says nothing about them.
    EXPECT_EQ(keys[0].Shift & (ssShift | ssCtrl), (c.Shift ? ssShift : 0) | (c.Ctrl ? ssCtrl : 0));
    EXPECT_EQ(keys[1].Kind, TWindowEventKind::KeyUp);
    EXPECT_EQ(keys[1].Character, 0u);
  }
}

TEST_F(X11WindowSystemTest, FollowsReparentingAndMoves) {
  Window first = MakeParent(100, 100, 400, 300), second = MakeParent(400, 300, 400, 300);
  auto window = System->CreateChildWindow(first, 200, 100, Sink);
  XReparentWindow(Host, window->Handle(), second, 20, 30);
  Deliver();
  const auto configures = Sink.Of(TWindowEventKind::Configure);
  ASSERT_FALSE(configures.empty());
  // Area is relative to the new parent: from 20, 30 with the old size of 200 x 100 to 220, 130.
  EXPECT_EQ(configures.back().Area, (TRect{20, 30, 220, 130}));
  EXPECT_EQ(window->ClientToScreen(TPoint{}), (TPoint{420, 330}));
  XMoveWindow(Host, second, 450, 350);  // the host moves its window: no event reaches us
  XSync(Host, False);
  // 450 + 20 + 1 and 350 + 30 + 2. A position remembered from the last event would give 421, 332,
  // so the window's place has to be asked from the server.
  EXPECT_EQ(window->ClientToScreen(TPoint{1, 2}), (TPoint{471, 382}));
  // The X protocol carries such coordinates in 16 bits, so the point cannot simply be sent along:
  // 470 + 100000 and 380 - 100000 must be added up on our side.
  EXPECT_EQ(window->ClientToScreen(TPoint{100000, -100000}), (TPoint{100470, -99620}));  // beyond 16 bits
  EXPECT_EQ(Children(second).size(), 1u);
  EXPECT_TRUE(Children(first).empty());
}

TEST_F(X11WindowSystemTest, PopupIsAnOverrideRedirectTopLevelWhoseGrabCatchesAClickOutside) {
  Window parent = MakeParent(100, 100, 400, 300);
  auto editor = System->CreateChildWindow(parent, 400, 300, Sink);
  TRecordingSink menuSink;
  auto popup = System->CreatePopupWindow(600, 500, 120, 80, menuSink);
  XWindowAttributes attributes;
  ASSERT_TRUE(XGetWindowAttributes(Host, popup->Handle(), &attributes));
  EXPECT_TRUE(attributes.override_redirect);
  EXPECT_EQ(attributes.map_state, XIsViewable);
  EXPECT_EQ(ScreenPosition(popup->Handle()), (TPoint{600, 500}));
  Window root, up, *children = nullptr;
  unsigned count = 0;
  XQueryTree(Host, popup->Handle(), &root, &up, &children, &count);
  if (children) XFree(children);
  // A direct child of the root window, and so not clipped to the editor or to the host's window.
  EXPECT_EQ(up, DefaultRootWindow(Host));

  popup->SetPointerGrab(true);
  // The grab is asked for on another connection than the host's; without the round trip the host's
  // own attempt below could reach the server first.
  System->Sync();
  EXPECT_EQ(XGrabPointer(Host, DefaultRootWindow(Host), False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None,
                         None, CurrentTime),
            AlreadyGrabbed);
  MovePointer(20, 30);
  Click(1);
  MovePointer(610, 510);
  Click(1);  // inside the menu
  Deliver();
  const auto downs = menuSink.Of(TWindowEventKind::ButtonDown);
  ASSERT_EQ(downs.size(), 2u);
  // Coordinates stay relative to the menu even outside it: 20 - 600 and 30 - 500. That is how a
  // click beside the menu can be told from one inside.
  EXPECT_EQ((TPoint{downs[0].X, downs[0].Y}), (TPoint{-580, -470}));
  EXPECT_EQ((TPoint{downs[0].RootX, downs[0].RootY}), (TPoint{20, 30}));
  EXPECT_EQ((TPoint{downs[1].X, downs[1].Y}), (TPoint{10, 10}));

  popup->SetPointerGrab(false);
  System->Sync();
  EXPECT_EQ(XGrabPointer(Host, DefaultRootWindow(Host), False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None,
                         None, CurrentTime),
            GrabSuccess);
  // The successful attempt has given the host the grab. Kept, it would catch the click below, and
  // the check for no event would prove nothing.
  XUngrabPointer(Host, CurrentTime);
  menuSink.Events.clear();
  MovePointer(20, 30);
  Click(1);
  Deliver();
  EXPECT_TRUE(menuSink.Of(TWindowEventKind::ButtonDown).empty());
}

TEST_F(X11WindowSystemTest, HidesAndRestoresTheCursor) {
  int event, error;
  if (!XFixesQueryExtension(Host, &event, &error)) GTEST_SKIP() << "the server has no XFIXES to show the cursor";
  Window parent = MakeParent(100, 100, 400, 300);
  auto window = System->CreateChildWindow(parent, 400, 300, Sink);
  // The server shows the cursor of the window under the pointer, so the pointer must be inside
  // ours.
  MovePointer(200, 200);
  auto cursor = [this] {
    XFixesCursorImage* image = XFixesGetCursorImage(Host);
    // Braces make two elements here, the width and the height, with the pixels added behind them.
    // A 1 x 1 cursor with a zero pixel thus compares as 1, 1, 0.
    std::vector<unsigned long> pixels{image->width, image->height};
    pixels.insert(pixels.end(), image->pixels, image->pixels + image->width * image->height);
    XFree(image);
    return pixels;
  };
  const auto normal = cursor();
  window->SetCursorHidden(true);
  // Our request must be carried out before the host's connection reads the cursor, as the server
  // keeps no order between two connections.
  System->Sync();
  const auto hidden = cursor();
  EXPECT_EQ(hidden, (std::vector<unsigned long>{1, 1, 0}));  // one transparent pixel
  window->SetCursorHidden(false);
  System->Sync();
  EXPECT_EQ(cursor(), normal);
  // Without this, a server that showed no cursor in the first place would pass.
  EXPECT_NE(normal, hidden);
}

TEST_F(X11WindowSystemTest, WarpsThePointerAndSkipsTheMotionItMakes) {
  Window parent = MakeParent(100, 100, 400, 300);
  auto window = System->CreateChildWindow(parent, 400, 300, Sink);
  MovePointer(150, 150);
  // The point is in screen coordinates: 300, 200 is 200, 100 in the window, so its own motion
  // event would arrive there if it were not skipped.
  window->WarpPointer(TPoint{300, 200});
  System->Sync();
  MovePointer(310, 210);
  Deliver();
  std::vector<TPoint> moves;
  for (const TWindowEvent& e : Sink.Of(TWindowEventKind::Motion)) moves.push_back(TPoint{e.RootX, e.RootY});
  // The host's moves before and after the warp, with no 300, 200 between them.
  EXPECT_EQ(moves, (std::vector<TPoint>{{150, 150}, {310, 210}}));
  EXPECT_EQ(System->GetCursorPos(), (TPoint{310, 210}));
  EXPECT_EQ(PointerPosition(), (TPoint{310, 210}));

  // Far off the screen: the pointer stops at the edge (in a window there),
  // and that move is the warp's too.
  TRecordingSink edgeSink;
  // Covers 0 to 99 by 200 to 299 on the screen, and so the place at the left edge where the next
  // warp ends.
  auto edge = System->CreatePopupWindow(0, 200, 100, 100, edgeSink);
  // -70000 does not fit the 16 bits of an X coordinate; the pointer must still end at the left
  // edge, with its height of 250 kept.
  window->WarpPointer(TPoint{-70000, 250});
  Deliver();
  EXPECT_EQ(PointerPosition(), (TPoint{0, 250}));
  EXPECT_FALSE(edgeSink.Of(TWindowEventKind::Enter).empty());
  EXPECT_TRUE(edgeSink.Of(TWindowEventKind::Motion).empty());
}

TEST_F(X11WindowSystemTest, RunsTwoWindowSystemsAtOnce) {
  auto other = TX11WindowSystem::Open(TXvfbServer::Shared().c_str());
  ASSERT_NE(other, nullptr);
  // Each instance has a connection of its own, so each receives just the events of its own windows
  // and must be pumped by itself.
  EXPECT_NE(other->GetDisplay(), System->GetDisplay());
  Window firstParent = MakeParent(0, 0, 300, 200), secondParent = MakeParent(400, 0, 300, 200);
  TRecordingSink otherSink;
  auto first = System->CreateChildWindow(firstParent, 300, 200, Sink);
  auto second = other->CreateChildWindow(secondParent, 300, 200, otherSink);
  MovePointer(50, 50);
  Click(1);
  MovePointer(450, 60);
  Click(1);
  XSync(Host, False);
  other->Sync();
  other->ProcessEvents();
  Deliver();
  ASSERT_EQ(Sink.Of(TWindowEventKind::ButtonDown).size(), 1u);
  ASSERT_EQ(otherSink.Of(TWindowEventKind::ButtonDown).size(), 1u);
  // 450 on the screen less the second parent's 400.
  EXPECT_EQ(otherSink.Of(TWindowEventKind::ButtonDown)[0].X, 50);

  // The other instance closes, its window last: the window does nothing then.
  other.reset();
  // The window outlives its window system here, so its destructor must not use the closed
  // connection. The server has already removed the window along with that connection.
  second.reset();
  XSync(Host, False);
  EXPECT_TRUE(Children(secondParent).empty());
  MovePointer(60, 60);
  Click(1);
  Deliver();
  // The earlier click and this one: closing the other instance has not disturbed the first.
  EXPECT_EQ(Sink.Of(TWindowEventKind::ButtonDown).size(), 2u);
}

TEST_F(X11WindowSystemTest, RunsWindowSystemsOnSeveralThreadsBesideTheHostsOwnErrors) {
  // Hosts open editors on threads of their own; the error traps of
  // instances on different threads overlap, while the host's own errors
  // keep reaching the host's handler, each once.
  Window gone = MakeParent(0, 0, 10, 10);
  XDestroyWindow(Host, gone);
  XSync(Host, False);
  // Each thread has its own connection, sink and picture and shares just the dead window's id. The
  // result is returned so that the checks stay on the main thread.
  auto work = [gone] {
    auto system = TX11WindowSystem::Open(TXvfbServer::Shared().c_str());
    if (!system) return false;
    TRecordingSink sink;
    const auto picture = TestPicture(64, 64, 1);
    bool good = true;
    for (int i = 0; i < 20; ++i) {
      auto window = system->CreatePopupWindow(10 * i, 10, 64, 64, sink);
      window->Present(*picture, picture->ClientRect());
      window->SetCursorHidden(true);
      // Each attempt provokes an X error that the thread's own trap has to catch. After a failure
      // no further attempts are made.
      good = good && system->CreateChildWindow(gone, 10, 10, sink) == nullptr;
      system->ProcessEvents();
    }
    return good && system->IsConnected();
  };
  std::vector<std::thread> threads;
  std::atomic<int> good{0}, done{0};
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&] {
      good += work() ? 1 : 0;
      ++done;
    });
  int made = 0;
  // Keeps making errors of the host's own for as long as the threads run, so that they fall into
  // the others' traps. XSync waits until the error has been delivered, which gives one per pass.
  for (; done < 4; ++made) {
    XMapWindow(Host, gone);
    XSync(Host, False);
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(good, 4);
  EXPECT_GT(made, 0);
  // More would mean that a thread's error leaked to the host, fewer that a trap swallowed one of
  // the host's.
  EXPECT_EQ(HostErrors, made);
  // These errors were intended; TearDown expects the count to be 0.
  HostErrors = 0;
}

TEST_F(X11WindowSystemTest, PresentsTheSamePixelsWithAndWithoutSharedMemory) {
  EXPECT_TRUE(System->GetSharedMemory()) << "Xvfb offers MIT-SHM on a local connection";
  const int width = 854, height = 357;
  // Two pictures side by side and a little more: 2 * 854 + 10 = 1718 pixels.
  Window parent = MakeParent(0, 0, width * 2 + 10, height);
  const auto picture = TestPicture(width, height, 0), patch = TestPicture(width, height, 77);
  const TRect patchArea{300, 100, 420, 200};
  for (bool shared : {true, false}) {
    SCOPED_TRACE(shared ? "shared memory" : "XPutImage");
    System->SetSharedMemory(shared);
    auto window = System->CreateChildWindow(parent, width, height, Sink);
    window->Present(*picture, picture->ClientRect());
    window->Present(*patch, patchArea);
    // Rows -50 to -1 lie above the window, so nothing remains to draw although the rectangle is
    // 5050 wide.
    window->Present(*patch, TRect{-50, -50, 5000, 0});  // clipped to nothing
    // The picture goes out on our connection and is read back on the host's, so it must have
    // arrived before the read.
    System->Sync();
    XImage* image = XGetImage(Host, window->Handle(), 0, 0, width, height, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    int wrong = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // Right and Bottom are excluded: the patch covers columns 300 to 419 and rows 100 to 199,
        // and the first picture must be intact around it.
        const bool inPatch = x >= patchArea.Left && x < patchArea.Right && y >= patchArea.Top && y < patchArea.Bottom;
        const TPixel32 expected = *(inPatch ? patch : picture)->PixelPointer(x, y);
        // The top byte is masked because the test picture varies its alpha, which has no place on
        // the screen.
        if ((XGetPixel(image, x, y) & 0xFFFFFF) != (expected.ARGB & 0xFFFFFF)) ++wrong;
      }
    XDestroyImage(image);
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(X11WindowSystemTest, PresentsIntoTheSizeTheHostGaveTheWindow) {
  // JUCE hosts resize and move the editor's window themselves.
  Window parent = MakeParent(0, 0, 400, 300);
  auto window = System->CreateChildWindow(parent, 200, 100, Sink);
  const auto small = TestPicture(200, 100, 3), large = TestPicture(300, 150, 9);
  window->Present(*small, small->ClientRect());
  // First smaller than the 200 x 100 the window was created with, then larger, so whatever is kept
  // for presenting has to follow the window's size both ways.
  for (const TPoint size : {TPoint{100, 50}, TPoint{300, 150}}) {
    SCOPED_TRACE(size.X);
    XResizeWindow(Host, window->Handle(), static_cast<unsigned>(size.X), static_cast<unsigned>(size.Y));
    Deliver();
    ASSERT_FALSE(Sink.Of(TWindowEventKind::Configure).empty());
    EXPECT_EQ(Sink.Of(TWindowEventKind::Configure).back().Area, (TRect{0, 0, size.X, size.Y}));
    // The picture is 300 x 150: the first pass has to cut it to 100 x 50, the second fills the
    // window exactly.
    window->Present(*large, large->ClientRect());  // clipped to the window
    System->Sync();
    XImage* image = XGetImage(Host, window->Handle(), 0, 0, static_cast<unsigned>(size.X),
                              static_cast<unsigned>(size.Y), AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    // The last pixel, 99, 49 and then 299, 149, would be the first to go missing if an old size
    // were still used.
    const TPoint corner{size.X - 1, size.Y - 1};
    EXPECT_EQ(XGetPixel(image, corner.X, corner.Y) & 0xFFFFFF,
              large->PixelPointer(corner.X, corner.Y)->ARGB & 0xFFFFFF);
    XDestroyImage(image);
  }
}

TEST_F(X11WindowSystemTest, DrawsWithItsOwnVisualInAParentWithAlpha) {
  // Composited hosts may give a 32-bit ARGB parent; our pixels' alpha must
  // not reach the screen, so the child takes a 24-bit visual and colormap.
  XVisualInfo argb;
  if (!XMatchVisualInfo(Host, DefaultScreen(Host), 32, TrueColor, &argb))
    GTEST_SKIP() << "the server has no 32-bit visual";
  // Zeroed, so the border and background pixels named in the mask below are 0.
  XSetWindowAttributes attributes{};
  attributes.colormap = XCreateColormap(Host, DefaultRootWindow(Host), argb.visual, AllocNone);
  // A window whose depth differs from its parent's needs a colormap for its visual and a border
  // pixel of its own; with the defaults the server answers BadMatch.
  Window parent = XCreateWindow(Host, DefaultRootWindow(Host), 0, 0, 200, 100, 0, 32, InputOutput, argb.visual,
                                CWColormap | CWBorderPixel | CWBackPixel, &attributes);
  XMapWindow(Host, parent);
  XSync(Host, False);
  auto window = System->CreateChildWindow(parent, 200, 100, Sink);
  XWindowAttributes child;
  ASSERT_TRUE(XGetWindowAttributes(Host, window->Handle(), &child));
  EXPECT_EQ(child.depth, 24);
  // A colormap belongs to a visual, so the child cannot take over the parent's.
  EXPECT_NE(child.colormap, attributes.colormap);
  const auto picture = TestPicture(200, 100, 5);
  window->Present(*picture, picture->ClientRect());
  System->Sync();
  XImage* image = XGetImage(Host, window->Handle(), 0, 0, 200, 100, AllPlanes, ZPixmap);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(XGetPixel(image, 17, 33) & 0xFFFFFF, picture->PixelPointer(17, 33)->ARGB & 0xFFFFFF);
  XDestroyImage(image);
  // The child goes first, then the parent, and last the colormap that the parent uses.
  window.reset();
  XDestroyWindow(Host, parent);
  XFreeColormap(Host, attributes.colormap);
}

TEST_F(X11WindowSystemTest, SurvivesAParentDestroyedBeforeClose) {
  // In the first pass the window is used while our side has not yet read that it is gone, in the
  // second after it has been told.
  for (bool processFirst : {false, true}) {
    SCOPED_TRACE(processFirst ? "events processed before close" : "closed at once");
    Sink.Events.clear();
    Window parent = MakeParent(0, 0, 300, 200);
    auto window = System->CreateChildWindow(parent, 300, 200, Sink);
    XDestroyWindow(Host, parent);  // Ardour does this right after closing the editor
    XSync(Host, False);
    const auto picture = TestPicture(300, 200, 0);
    if (processFirst) {
      System->ProcessEvents();
      // Fetches whatever is still on its way, so that a second report of the same loss would be
      // counted below.
      System->Sync();
      System->ProcessEvents();
      EXPECT_EQ(Sink.Of(TWindowEventKind::Destroyed).size(), 1u);
      EXPECT_FALSE(window->IsViewable());
    }
    // The server's window no longer exists, yet these calls must neither fail nor raise an error
    // at the host's handler, which TearDown checks.
    window->Present(*picture, picture->ClientRect());
    window->SetCursorHidden(true);
    window->TakeFocus();
    window.reset();
    System->ProcessEvents();
    EXPECT_TRUE(System->IsConnected());
  }
  // Still usable afterwards.
  Window parent = MakeParent(0, 0, 300, 200);
  auto window = System->CreateChildWindow(parent, 300, 200, Sink);
  EXPECT_EQ(Children(parent).size(), 1u);
}

// The X resources a client holds, by the server's X-Resource extension.
int ClientResources(Display* Probe, XID AnyIdOfClient) {
  int count = 0, total = 0;
  XResType* types = nullptr;
  if (!XResQueryClientResources(Probe, AnyIdOfClient, &count, &types)) return -1;
  for (int i = 0; i < count; ++i) total += static_cast<int>(types[i].count);
  XFree(types);
  return total;
}

// Counts every connection to the server, the probe's own included, so only differences between two
// calls mean something. Answers -1 on failure.
int ClientCount(Display* Probe) {
  int count = 0;
  XResClient* clients = nullptr;
  if (!XResQueryClients(Probe, &count, &clients)) return -1;
  XFree(clients);
  return count;
}

// The System V shared memory segments this process created that still exist.
int SharedMemorySegments() {
  // Linux lists one segment per line here: key, id, permissions, size and the creator's process
  // id. If the file cannot be opened, the count is 0.
  std::ifstream list("/proc/sysvipc/shm");
  std::string line;
  std::getline(list, line);  // the column titles
  int count = 0;
  while (std::getline(list, line)) {
    std::istringstream fields(line);
    long key, id, perms, size, creator;
    // Segments of other processes come and go on their own and would disturb the comparison.
    if (fields >> key >> id >> perms >> size >> creator && creator == getpid()) ++count;
  }
  return count;
}

TEST_F(X11WindowSystemTest, OpensAndClosesAHundredTimesWithoutLeaking) {
  int event, error;
  if (!XResQueryExtension(Host, &event, &error)) GTEST_SKIP() << "the server has no X-Resource extension";
  Window parent = MakeParent(0, 0, 400, 300);
  const auto picture = TestPicture(400, 300, 0);
  // The parameter hides the fixture's System, so the same steps run on the fixture's instance and
  // on fresh ones. The sinks are declared before the windows and therefore outlive them.
  auto cycle = [&](TX11WindowSystem& System) {
    TRecordingSink sink, menuSink;
    auto window = System.CreateChildWindow(parent, 400, 300, sink);
    window->Present(*picture, picture->ClientRect());
    window->SetCursorHidden(true);
    window->SetCursorHidden(false);
    auto popup = System.CreatePopupWindow(500, 400, 100, 100, menuSink);
    popup->Present(*picture, TRect{0, 0, 100, 100});
    // Left on, so closing the popup has to release the grab too.
    popup->SetPointerGrab(true);
    System.ProcessEvents();
    // Returned although the window is destroyed on leaving; the caller uses it just to name the
    // connection that made it.
    const XID id = window->Handle();
    return id;
  };
  // One instance opening its editor again and again...
  const XID id = cycle(*System);
  System->Sync();
  const int resources = ClientResources(Host, id), segments = SharedMemorySegments();
  ASSERT_GT(resources, 0);
  for (int i = 0; i < 100; ++i) cycle(*System);
  System->Sync();
  EXPECT_EQ(ClientResources(Host, id), resources);
  EXPECT_EQ(SharedMemorySegments(), segments);
  // ... and instances coming and going, each with its connection.
  const int clients = ClientCount(Host);
  for (int i = 0; i < 100; ++i) {
    auto system = TX11WindowSystem::Open(TXvfbServer::Shared().c_str());
    ASSERT_NE(system, nullptr);
    cycle(*system);
  }
  XSync(Host, False);
  // Each instance was destroyed at the end of its pass, so a connection left open would raise this
  // by up to 100.
  EXPECT_EQ(ClientCount(Host), clients);
  EXPECT_EQ(SharedMemorySegments(), segments);
  EXPECT_TRUE(Children(parent).empty());
}

TEST_F(X11WindowSystemTest, IsTheDefaultWindowSystemWhenADisplayOpens) {
  const char* saved = std::getenv("DISPLAY");
  // Copied, because the setenv below may invalidate the text that getenv answered. Later the
  // pointer just tells whether the variable was set.
  const std::string savedDisplay = saved ? saved : "";
  setenv("DISPLAY", TXvfbServer::Shared().c_str(), 1);
  auto system = CreateWindowSystem();
  EXPECT_NE(dynamic_cast<TX11WindowSystem*>(system.get()), nullptr);
  if (saved)
    setenv("DISPLAY", savedDisplay.c_str(), 1);
  else
    unsetenv("DISPLAY");
}

// Xlib ends the process when an I/O error handler returns, so this one reaching 1 would already
// mean the end of the host.
int HostIOErrors = 0;
int CountHostIOError(Display*) {
  ++HostIOErrors;
  return 0;
}

TEST(X11WindowSystemLostDisplayTest, MarksItselfDisconnectedAndKeepsTheHostAlive) {
  // A server of its own, since this test kills it and the shared one is needed by other tests.
  TXvfbServer server;
  if (server.Name().empty()) GTEST_SKIP() << "Xvfb is not installed";
  // Both handlers are installed before the window system opens, as a host's would be, so the end
  // of the test can tell whether they are still in place.
  XIOErrorHandler hostIOHandler = XSetIOErrorHandler(CountHostIOError);
  XErrorHandler hostHandler = XSetErrorHandler(CountHostError);
  HostErrors = HostIOErrors = 0;
  auto system = TX11WindowSystem::Open(server.Name().c_str());
  ASSERT_NE(system, nullptr);
  TRecordingSink sink;
  auto window = system->CreatePopupWindow(10, 10, 100, 100, sink);
  const auto picture = TestPicture(100, 100, 0);
  window->Present(*picture, picture->ClientRect());
  // Everything drawn so far has reached the server, so the loss is first met in ProcessEvents
  // below.
  system->Sync();

  server.Kill();
  system->ProcessEvents();
  EXPECT_FALSE(system->IsConnected());
  // With the connection lost these calls have nothing to talk to and must simply return; a new
  // window is refused with null.
  window->Present(*picture, picture->ClientRect());
  window->SetCursorHidden(true);
  EXPECT_FALSE(window->IsViewable());
  EXPECT_EQ(system->CreatePopupWindow(0, 0, 10, 10, sink), nullptr);
  window.reset();
  system.reset();
  EXPECT_EQ(HostIOErrors, 0);
  EXPECT_EQ(HostErrors, 0);
  // Setting a handler answers the one installed before, so this line both checks that ours
  // survived and puts the old one back.
  EXPECT_EQ(XSetIOErrorHandler(hostIOHandler), &CountHostIOError);
  EXPECT_EQ(XSetErrorHandler(hostHandler), &CountHostError);
}

TEST(X11WindowSystemSandboxTest, FallsBackToPutImageWhenTheServerCannotReachOurMemory) {
  // True asks for a server in an IPC namespace of its own, where the shared memory segments of
  // this process do not exist.
  TXvfbServer server(true);
  if (server.Name().empty()) GTEST_SKIP() << "cannot start Xvfb in an IPC namespace of its own (unshare --ipc)";
  XErrorHandler hostHandler = XSetErrorHandler(CountHostError);
  HostErrors = 0;
  const int segments = SharedMemorySegments();
  auto system = TX11WindowSystem::Open(server.Name().c_str());
  ASSERT_NE(system, nullptr);
  EXPECT_TRUE(system->GetSharedMemory());  // offered on a local connection...
  TRecordingSink sink;
  auto window = system->CreatePopupWindow(0, 0, 64, 64, sink);
  const auto picture = TestPicture(64, 64, 2);
  // The first picture is the one that discovers the failure, and it must still arrive: the pixel
  // read below comes from this very call.
  window->Present(*picture, picture->ClientRect());
  system->Sync();
  EXPECT_FALSE(system->GetSharedMemory());  // ... but our segment is out of its reach
  // This test has no fixture, so it opens a connection of its own to read the screen as a host
  // would.
  Display* probe = XOpenDisplay(server.Name().c_str());
  ASSERT_NE(probe, nullptr);
  XImage* image = XGetImage(probe, window->Handle(), 0, 0, 64, 64, AllPlanes, ZPixmap);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(XGetPixel(image, 40, 30) & 0xFFFFFF, picture->PixelPointer(40, 30)->ARGB & 0xFFFFFF);
  XDestroyImage(image);
  XCloseDisplay(probe);
  window.reset();
  system.reset();
  // A segment was made for the attempt; it must be gone although the server never attached it.
  EXPECT_EQ(SharedMemorySegments(), segments);
  // The refused attach is an X error as well and must be caught before it reaches the host's
  // handler.
  EXPECT_EQ(HostErrors, 0);
  EXPECT_EQ(XSetErrorHandler(hostHandler), &CountHostError);
}

}  // namespace
}  // namespace kiv::test
