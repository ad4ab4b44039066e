#pragma once
// The host's side of the X11 tests: a connection of its own to a private
// Xvfb, its own error handler, parent windows, synthesized input through
// XTest and read-back of the screen, as a host would have them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "XvfbServer.h"
#include "platform/x11/Kiv_X11WindowSystem.h"

// Last: Xlib's macros would change the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

// The macros of X.h that clash with our names.
constexpr int XIsViewable = IsViewable;
#undef IsViewable
#undef Expose
#undef FocusIn
#undef FocusOut

namespace kiv::test {

class TRecordingSink : public TWindowEventSink {
 public:
  void HandleWindowEvent(const TWindowEvent& Event) override { Events.push_back(Event); }
  std::vector<TWindowEvent> Of(TWindowEventKind Kind) const {
    std::vector<TWindowEvent> result;
    for (const TWindowEvent& e : Events)
      if (e.Kind == Kind) result.push_back(e);
    return result;
  }
  std::vector<TWindowEvent> Events;
};

// The picture a present shows: every channel differs across the window;
// alpha varies too and must not matter.
inline std::unique_ptr<TGuiPixelMapMemory> TestPicture(int Width, int Height, int Seed) {
  auto picture = std::make_unique<TGuiPixelMapMemory>();
  picture->SetSize(Width, Height);
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x)
      *picture->PixelPointer(x, y) =
          TPixel32::FromARGB(static_cast<std::uint8_t>(x + y), static_cast<std::uint8_t>(x + Seed),
                             static_cast<std::uint8_t>(y * 3), static_cast<std::uint8_t>(x ^ y));
  return picture;
}

inline int HostErrors = 0;
inline int CountHostError(Display*, XErrorEvent*) {
  ++HostErrors;
  return 0;
}

// W's child windows, bottom of the stack first.
inline std::vector<Window> ChildWindows(Display* Connection, Window W) {
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  std::vector<Window> result;
  if (XQueryTree(Connection, W, &root, &parent, &children, &count)) result.assign(children, children + count);
  if (children) XFree(children);
  return result;
}

// What a host does: a connection of its own, its own error handler, top-level
// windows as editor parents.
class X11WindowSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string& name = TXvfbServer::Shared();
    if (name.empty()) GTEST_SKIP() << "No X display: install Xvfb (scripts/install-deps.sh) or set DISPLAY";
    Host = XOpenDisplay(name.c_str());
    ASSERT_NE(Host, nullptr) << "cannot open " << name;
    HostErrors = 0;
    PreviousHandler = XSetErrorHandler(CountHostError);
    System = TX11WindowSystem::Open(name.c_str());
    ASSERT_NE(System, nullptr);
    int event, error, major, minor;
    ASSERT_TRUE(XTestQueryExtension(Host, &event, &error, &major, &minor));
    MovePointer(1, 1);
  }

  void TearDown() override {
    System.reset();
    if (!Host) return;
    XSync(Host, False);
    EXPECT_EQ(HostErrors, 0) << "an X error reached the host's handler";
    // Nothing of ours stays installed.
    EXPECT_EQ(XSetErrorHandler(PreviousHandler), &CountHostError);
    XCloseDisplay(Host);
  }

  Window MakeParent(int X, int Y, int Width, int Height, bool Map = true) {
    Window w = XCreateSimpleWindow(Host, DefaultRootWindow(Host), X, Y, static_cast<unsigned>(Width),
                                   static_cast<unsigned>(Height), 0, 0, WhitePixel(Host, DefaultScreen(Host)));
    if (Map) XMapWindow(Host, w);
    XSync(Host, False);
    return w;
  }

  // Everything the host sent has reached the window system's sinks.
  void Deliver() {
    XSync(Host, False);
    System->Sync();
    System->ProcessEvents();
  }
  void MovePointer(int X, int Y) {
    XTestFakeMotionEvent(Host, -1, X, Y, CurrentTime);
    XSync(Host, False);
  }
  void Button(unsigned Number, bool Press) {
    XTestFakeButtonEvent(Host, Number, Press, CurrentTime);
    XSync(Host, False);
  }
  void Click(unsigned Number) {
    Button(Number, true);
    Button(Number, false);
  }
  void Key(KeySym Sym, bool Press) {
    XTestFakeKeyEvent(Host, XKeysymToKeycode(Host, Sym), Press, CurrentTime);
    XSync(Host, False);
  }
  std::vector<Window> Children(Window W) { return ChildWindows(Host, W); }
  TPoint PointerPosition() {
    Window root, child;
    int x = 0, y = 0, windowX, windowY;
    unsigned mask;
    XQueryPointer(Host, DefaultRootWindow(Host), &root, &child, &x, &y, &windowX, &windowY, &mask);
    return TPoint{x, y};
  }
  TPoint ScreenPosition(Window W) {
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(Host, W, DefaultRootWindow(Host), 0, 0, &x, &y, &child);
    return TPoint{x, y};
  }

  Display* Host = nullptr;
  XErrorHandler PreviousHandler = nullptr;
  std::unique_ptr<TX11WindowSystem> System;
  TRecordingSink Sink;
};

}  // namespace kiv::test
