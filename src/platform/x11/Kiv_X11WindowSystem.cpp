/*
 * Runs one X connection and the child and popup windows on it. Open makes the shared TState,
 * CreateX11Window makes windows that register in its list, and ProcessEvents reads the queue and
 * hands each event to the window it names, which turns it into a TWindowEvent for its sink. The
 * callers own the windows, but a window works only while it points to the TState; Release cuts
 * that tie, whether the window or the window system goes first. A sink may free its window while
 * handling an event, so sending comes last in the dispatch methods.
 */
#include "platform/x11/Kiv_X11WindowSystem.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/x11/Kiv_X11ErrorTrap.h"
#include "platform/x11/Kiv_X11Keys.h"
#include "platform/x11/Kiv_X11Presenter.h"

// Xlib's macros that clash with our names, kept under other names.
constexpr int XExpose = Expose, XFocusIn = FocusIn, XFocusOut = FocusOut, XIsViewable = IsViewable;
#undef Expose
#undef FocusIn
#undef FocusOut
#undef IsViewable

namespace kiv {

class TX11Window;

// What the window system and its windows share. It must keep its address: windows hold a pointer
// to it, and presenters, traps and Xlib's exit handler refer to its Lost flag.
struct TX11WindowSystem::TState {
  Display* Dpy = nullptr;
  int Screen = 0;
  Window Root = 0;
  TRect ScreenRect;
  bool Lost = false;
  // A 24-bit TrueColor visual of the screen (32-bit pixels), for parents
  // whose own visual we cannot draw with, and its colormap once needed.
  Visual* TrueColorVisual = nullptr;
  Colormap OwnColormap = 0;
  bool ShmAvailable = false;
  bool ShmEnabled = true;
  Cursor EmptyCursor = 0;
  // Not owned: a window adds itself in its constructor and leaves in Release.
  std::vector<TX11Window*> Windows;
  // The motion event the last pointer warp makes, to be skipped.
  bool WarpPending = false;
  // The request number of the warp; events the server made before handling it carry smaller ones.
  unsigned long WarpSerial = 0;
  int WarpX = 0, WarpY = 0;
  // Server time of the latest input event, handed to the server by TakeFocus.
  Time LastEventTime = CurrentTime;
  // The last button press, for double clicks.
  Window PressWindow = 0;
  unsigned PressButton = 0;
  Time PressTime = 0;
  int PressX = 0, PressY = 0;
  bool PressWasDouble = false;
  // Counts event processing rounds; queries cached per round compare it.
  unsigned Round = 0;

  TX11Window* Find(Window Id) const;
  // Around every call into Xlib: see TX11ErrorTrap.
  TX11ErrorTrap Trap() { return TX11ErrorTrap(Dpy, Lost); }
};

namespace {

constexpr Time kDoubleClickTime = 500;  // ms, as on Windows
// Pixels allowed on each axis between the two presses.
constexpr int kDoubleClickDistance = 4;

// Accepts names without a host, such as ":0" or "unix:0". A forwarded display such as
// "localhost:10.0" is not accepted, since its server may run on another machine.
bool IsLocalDisplay(std::string_view Name) {
  return Name.starts_with(':') || Name.starts_with("unix:") || Name.starts_with('/');
}

// X reports the state just before the event: a left press arrives without ssLeft, its release with
// it.
TShiftState ShiftOf(unsigned State) {
  TShiftState shift = 0;
  if (State & ShiftMask) shift |= ssShift;
  if (State & ControlMask) shift |= ssCtrl;
  if (State & Mod1Mask) shift |= ssAlt;
  if (State & Button1Mask) shift |= ssLeft;
  if (State & Button2Mask) shift |= ssMiddle;
  if (State & Button3Mask) shift |= ssRight;
  return shift;
}

// An event at the pointer of an X input event (button, motion, crossing, key).
template <typename TXEvent>
TWindowEvent PointerEvent(TWindowEventKind Kind, const TXEvent& X) {
  TWindowEvent e{};
  e.Kind = Kind;
  e.X = X.x;
  e.Y = X.y;
  e.RootX = X.x_root;
  e.RootY = X.y_root;
  e.Shift = ShiftOf(X.state);
  return e;
}

constexpr long kWindowEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                                  EnterWindowMask | LeaveWindowMask | KeyPressMask | KeyReleaseMask | FocusChangeMask |
                                  StructureNotifyMask;

// The protocol carries positions in 16 bits and sizes in 15.
int ClampExtent(int Value) { return std::clamp(Value, 1, 32767); }
// Takes a wide type so that a value is clamped instead of wrapped: 40000 becomes 32767, where a
// cut to 16 bits would give -25536.
int ClampPosition(long long Value) { return static_cast<int>(std::clamp<long long>(Value, -32768, 32767)); }
int SaturatedInt(long long Value) {
  return static_cast<int>(
      std::clamp<long long>(Value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The editor's size is fixed; hosts that read the hints keep it so.
void SetFixedSizeHints(Display* Dpy, Window Id, int Width, int Height) {
  XSizeHints* hints = XAllocSizeHints();
  if (!hints) return;
  // Equal minimum and maximum sizes are how a window says that it cannot be resized.
  hints->flags = PMinSize | PMaxSize;
  hints->min_width = hints->max_width = Width;
  hints->min_height = hints->max_height = Height;
  XSetWMNormalHints(Dpy, Id, hints);
  XFree(hints);
}

}  // namespace

// ---- Windows -----------------------------------------------------------

class TX11Window final : public TNativeWindow {
 public:
  struct TSetup {
    Window Id;
    Visual* VisualOf;
    TX11PixelFormat Format;
    int Width, Height;
    bool Child;
  };

  // Called while the creator's trap is active, as making the graphics context is a request of its
  // own. From here on the object is responsible for the X window.
  TX11Window(TX11WindowSystem::TState& State, const TSetup& Setup, TWindowEventSink& Sink)
      : FState(&State),
        FId(Setup.Id),
        FWidth(Setup.Width),
        FHeight(Setup.Height),
        FChild(Setup.Child),
        FSink(Sink),
        FPresenter(State.Dpy, State.Lost, Setup.VisualOf, Setup.Format) {
    XGCValues values{};
    // Keeps the server from sending GraphicsExpose and NoExpose events for drawing with this
    // context; Dispatch has no case for them.
    values.graphics_exposures = False;
    FGC = XCreateGC(State.Dpy, FId, GCGraphicsExposures, &values);
    State.Windows.push_back(this);
  }
  ~TX11Window() override { Release(); }

  std::uintptr_t Handle() const override { return FId; }
  void SetBounds(int Left, int Top, int Width, int Height) override;
  void SetVisible(bool Visible) override;
  bool IsViewable() const override;
  void Present(const TGuiCustomPixelMap& Picture, const TRect& Area) override;
  TPoint ClientToScreen(TPoint P) const override;
  void SetCursorHidden(bool Hidden) override;
  void WarpPointer(TPoint ScreenPos) override;
  void SetPointerGrab(bool Grab) override;
  void TakeFocus() override;

  Window Id() const { return FId; }
  bool IsGone() const { return FGone; }
  void Dispatch(XEvent& Event);
  // Frees the X resources; the window system calls it for windows that are
  // still open when it goes, which then do nothing.
  void Release();

 private:
  // False after Release, after the connection broke and after the X window was destroyed from
  // outside. Methods that make requests check it first, so late calls are harmless no-ops.
  bool Usable() const { return FState && !FState->Lost && !FGone; }
  void Send(TWindowEvent& Event) { FSink.HandleWindowEvent(Event); }  // may free this window
  void DispatchButton(const XButtonEvent& Button, bool Press);
  void DispatchMotion(XEvent& Event);
  void DispatchKey(const XKeyEvent& Key, bool Press);
  bool IsAutoRepeatRelease(const XKeyEvent& Key) const;

  TX11WindowSystem::TState* FState;
  Window FId;
  GC FGC = nullptr;
  int FWidth, FHeight;
  bool FChild;
  TWindowEventSink& FSink;
  bool FGone = false;  // destroyed by someone else (the parent went)
  bool FGrabbed = false;
  TX11Presenter FPresenter;
  // The round FViewable was asked in. ~0u marks it stale; Round starts at 0, so the first call
  // asks the server.
  mutable unsigned FViewableRound = ~0u;
  mutable bool FViewable = false;
};

// Skips windows already destroyed on the server, so events still naming their id are dropped.
TX11Window* TX11WindowSystem::TState::Find(Window Id) const {
  for (TX11Window* window : Windows)
    if (window->Id() == Id && !window->IsGone()) return window;
  return nullptr;
}

// Runs from the destructor or from the window system's, and does nothing the second time. The
// presenter goes first, while the connection and the state it refers to are still there.
void TX11Window::Release() {
  if (!FState) return;
  TX11WindowSystem::TState& state = *FState;
  FPresenter.Release();
  {
    auto trap = state.Trap();
    if (!state.Lost) {
      if (FGrabbed) {
        XUngrabPointer(state.Dpy, CurrentTime);
        XUngrabKeyboard(state.Dpy, CurrentTime);
      }
      // A parent destroyed first took our window along: the error that
      // makes is taken here.
      if (!FGone) XDestroyWindow(state.Dpy, FId);
    }
    XFreeGC(state.Dpy, FGC);  // on a lost connection, only its memory
    // Brings in the errors of the requests above while the trap still exists; later they would
    // reach the host's handler.
    if (!state.Lost) XSync(state.Dpy, False);
  }
  // Without this Find could return a freed window, and the window system's destructor, which loops
  // until the list is empty, would not end.
  std::erase(state.Windows, this);
  FState = nullptr;
}

void TX11Window::SetBounds(int Left, int Top, int Width, int Height) {
  if (!Usable()) return;
  auto trap = FState->Trap();
  // Stored at once rather than when ConfigureNotify comes, so a Present right after this call uses
  // the new size. A size of 0 becomes 1, as X refuses empty windows.
  FWidth = ClampExtent(Width);
  FHeight = ClampExtent(Height);
  XMoveResizeWindow(FState->Dpy, FId, ClampPosition(Left), ClampPosition(Top), static_cast<unsigned>(FWidth),
                    static_cast<unsigned>(FHeight));
  if (FChild) SetFixedSizeHints(FState->Dpy, FId, FWidth, FHeight);
  XFlush(FState->Dpy);
}

void TX11Window::SetVisible(bool Visible) {
  if (!Usable()) return;
  auto trap = FState->Trap();
  if (Visible)
    XMapWindow(FState->Dpy, FId);
  else
    XUnmapWindow(FState->Dpy, FId);
  XFlush(FState->Dpy);
  // Mapping changes the answer within the current round, so the cached one is dropped.
  FViewableRound = ~0u;
}

bool TX11Window::IsViewable() const {
  if (!Usable()) return false;
  // Ancestors can be unmapped without telling us: ask once per round.
  if (FViewableRound != FState->Round) {
    auto trap = FState->Trap();
    XWindowAttributes attributes;
    // This map state means that the window and all its ancestors are mapped. A failed query counts
    // as not viewable.
    FViewable = XGetWindowAttributes(FState->Dpy, FId, &attributes) && attributes.map_state == XIsViewable;
    FViewableRound = FState->Round;
  }
  return FViewable;
}

void TX11Window::Present(const TGuiCustomPixelMap& Picture, const TRect& Area) {
  if (!Usable() || !Picture.DataPointer()) return;
  // Meets the presenter's condition that the area lies inside both picture and window: for an 800
  // x 600 picture in a 640 x 480 window, an area of 0, 0, 700, 500 is cut to 0, 0, 640, 480.
  const TRect area{std::max(Area.Left, 0), std::max(Area.Top, 0), std::min({Area.Right, Picture.Width(), FWidth}),
                   std::min({Area.Bottom, Picture.Height(), FHeight})};
  if (area.IsEmpty() || !FPresenter.CanPresent()) return;
  // One refusal turns shared memory off for all windows of this connection, and the same call goes
  // on to the plain path, so the picture is still drawn.
  if (FState->ShmAvailable && FState->ShmEnabled) {
    if (FPresenter.PresentShared(FId, FGC, Picture, area, FWidth, FHeight)) return;
    FState->ShmAvailable = false;  // a server that cannot reach our memory
  }
  FPresenter.PresentPlain(FId, FGC, Picture, area);
}

TPoint TX11Window::ClientToScreen(TPoint P) const {
  if (!Usable()) return P;
  auto trap = FState->Trap();
  // The window's origin, then the point added in full width: the protocol
  // would cut far points to 16 bits.
  int x = 0, y = 0;
  Window child;
  if (!XTranslateCoordinates(FState->Dpy, FId, FState->Root, 0, 0, &x, &y, &child)) return P;
  // With the origin at 100, a point at 40000 gives 40100, which would not fit the protocol's
  // signed 16 bits.
  return TPoint{SaturatedInt(static_cast<long long>(x) + P.X), SaturatedInt(static_cast<long long>(y) + P.Y)};
}

void TX11Window::SetCursorHidden(bool Hidden) {
  if (!Usable()) return;
  TX11WindowSystem::TState& state = *FState;
  auto trap = state.Trap();
  if (Hidden) {
    // Core X has no request to hide the pointer, so a cursor with an empty mask stands in. It is
    // made on first use, shared by all windows and freed with the window system.
    if (!state.EmptyCursor) {
      static const char kEmpty[1] = {0};
      Pixmap bitmap = XCreateBitmapFromData(state.Dpy, state.Root, kEmpty, 1, 1);
      XColor black{};
      state.EmptyCursor = XCreatePixmapCursor(state.Dpy, bitmap, bitmap, &black, &black, 0, 0);
      // The cursor does not need its bitmap once it exists.
      XFreePixmap(state.Dpy, bitmap);
    }
    XDefineCursor(state.Dpy, FId, state.EmptyCursor);
  } else {
    XUndefineCursor(state.Dpy, FId);
  }
  XFlush(state.Dpy);
}

void TX11Window::WarpPointer(TPoint ScreenPos) {
  if (!Usable()) return;
  TX11WindowSystem::TState& state = *FState;
  auto trap = state.Trap();
  // Must directly precede the warp: any request made in between would take this number, and
  // DispatchMotion would compare events with the wrong one.
  state.WarpSerial = NextRequest(state.Dpy);
  state.WarpPending = true;
  // The place where the pointer will really stop, which DispatchMotion compares with: on a screen
  // 1920 wide, 2500 becomes 1919.
  state.WarpX = std::clamp(ScreenPos.X, state.ScreenRect.Left, state.ScreenRect.Right - 1);
  state.WarpY = std::clamp(ScreenPos.Y, state.ScreenRect.Top, state.ScreenRect.Bottom - 1);
  // Off the screen the server stops the pointer at the edge.
  XWarpPointer(state.Dpy, None, state.Root, 0, 0, 0, 0, ClampPosition(ScreenPos.X), ClampPosition(ScreenPos.Y));
  XFlush(state.Dpy);
}

void TX11Window::SetPointerGrab(bool Grab) {
  if (!Usable() || Grab == FGrabbed) return;
  Display* dpy = FState->Dpy;
  auto trap = FState->Trap();
  if (Grab) {
    // Owner events: our own windows see their events as usual, everything
    // else (a click outside) comes to this window.
    const unsigned mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask;
    // The grab fails when another client holds the pointer, for instance. FGrabbed then stays
    // false, so a later call tries again and Release has nothing to undo.
    FGrabbed = XGrabPointer(dpy, FId, True, mask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
    if (FGrabbed) XGrabKeyboard(dpy, FId, True, GrabModeAsync, GrabModeAsync, CurrentTime);
  } else {
    XUngrabPointer(dpy, CurrentTime);
    XUngrabKeyboard(dpy, CurrentTime);
    FGrabbed = false;
  }
  XFlush(dpy);
}

void TX11Window::TakeFocus() {
  if (!IsViewable()) return;  // focus on an unviewable window is an error
  auto trap = FState->Trap();
  // With the time of the last input instead of the current one, the server ignores this request if
  // the focus has since been moved by a later one.
  XSetInputFocus(FState->Dpy, FId, RevertToParent, FState->LastEventTime);
  XFlush(FState->Dpy);
}

// ---- Events ------------------------------------------------------------

void TX11Window::Dispatch(XEvent& Event) {
  TWindowEvent e{};
  // Cases that return have either sent their own event or dropped it; those that break share the
  // Send at the end. That call may free this window, so no member may be touched after it.
  switch (Event.type) {
    case XExpose: {
      const XExposeEvent& x = Event.xexpose;
      e.Kind = TWindowEventKind::Expose;
      e.Area = TRect{x.x, x.y, x.x + x.width, x.y + x.height};
      break;
    }
    case ButtonPress:
    case ButtonRelease: DispatchButton(Event.xbutton, Event.type == ButtonPress); return;
    case MotionNotify: DispatchMotion(Event); return;
    case EnterNotify:
    case LeaveNotify: {
      const XCrossingEvent& x = Event.xcrossing;
      // The pointer only passed between this window and one inside it, so it has not really
      // entered or left.
      if (x.detail == NotifyInferior) return;
      FState->LastEventTime = x.time;
      e = PointerEvent(Event.type == EnterNotify ? TWindowEventKind::Enter : TWindowEventKind::Leave, x);
      break;
    }
    case KeyPress:
    case KeyRelease: DispatchKey(Event.xkey, Event.type == KeyPress); return;
    case XFocusIn:
    case XFocusOut: {
      const XFocusChangeEvent& x = Event.xfocus;
      // Grabs (our menus' too) move the focus only for their duration.
      if (x.mode == NotifyGrab || x.mode == NotifyUngrab || x.detail == NotifyPointer || x.detail == NotifyInferior)
        return;
      e.Kind = Event.type == XFocusIn ? TWindowEventKind::FocusIn : TWindowEventKind::FocusOut;
      break;
    }
    case ConfigureNotify: {
      const XConfigureEvent& x = Event.xconfigure;
      // The size may have been changed by the host or a window manager; Present clips to these
      // values.
      FWidth = x.width;
      FHeight = x.height;
      e.Kind = TWindowEventKind::Configure;
      e.Area = TRect{x.x, x.y, x.x + x.width, x.y + x.height};
      break;
    }
    case ReparentNotify: {
      const XReparentEvent& x = Event.xreparent;
      e.Kind = TWindowEventKind::Configure;
      // The event carries no size, so the last known one is used.
      e.Area = TRect{x.x, x.y, x.x + FWidth, x.y + FHeight};
      // The new ancestors may be unmapped, which makes the cached answer worthless.
      FViewableRound = ~0u;
      break;
    }
    case MapNotify:
    case UnmapNotify:
      e.Kind = Event.type == MapNotify ? TWindowEventKind::Map : TWindowEventKind::Unmap;
      FViewableRound = ~0u;
      break;
    case DestroyNotify:
      // The event was looked up by the window it was reported to; the destroyed window is a
      // separate field.
      if (Event.xdestroywindow.window != FId) return;
      // Set before the sink hears of it, so that calls it makes on this window from its handler do
      // nothing.
      FGone = true;
      FGrabbed = false;
      e.Kind = TWindowEventKind::Destroyed;
      break;
    default: return;
  }
  Send(e);
}

void TX11Window::DispatchButton(const XButtonEvent& Button, bool Press) {
  TX11WindowSystem::TState& state = *FState;
  state.LastEventTime = Button.time;
  TWindowEvent e = PointerEvent(Press ? TWindowEventKind::ButtonDown : TWindowEventKind::ButtonUp, Button);
  // X reports the wheel as buttons: 4 is one notch up, 5 one notch down.
  if (Button.button == Button4 || Button.button == Button5) {
    if (!Press) return;  // a notch is one press and its release
    e.Kind = TWindowEventKind::Wheel;
    e.WheelDelta = Button.button == Button4 ? 120 : -120;
    Send(e);
    return;
  }
  if (Button.button < Button1 || Button.button > Button3) return;  // horizontal wheel, extra buttons
  e.Button = static_cast<int>(Button.button);
  if (Press) {
    // A double click uses up both presses, so quick presses at 0, 200 and 400 ms give single,
    // double, single. Server time has 32 bits and wraps while Time may be wider, hence the mask:
    // from 0xFFFFFF00 to 0x64 is 0x164, or 356 ms. Root coordinates keep the distance right if the
    // window moves in between.
    e.DoubleClick = !state.PressWasDouble && state.PressWindow == FId && state.PressButton == Button.button &&
                    ((Button.time - state.PressTime) & 0xFFFFFFFFu) <= kDoubleClickTime &&
                    std::abs(Button.x_root - state.PressX) <= kDoubleClickDistance &&
                    std::abs(Button.y_root - state.PressY) <= kDoubleClickDistance;
    state.PressWindow = FId;
    state.PressButton = Button.button;
    state.PressTime = Button.time;
    state.PressX = Button.x_root;
    state.PressY = Button.y_root;
    state.PressWasDouble = e.DoubleClick;
  }
  Send(e);
}

void TX11Window::DispatchMotion(XEvent& Event) {
  TX11WindowSystem::TState& state = *FState;
  // Consecutive moves of this window make one; the warp's own move stays apart.
  while (XEventsQueued(state.Dpy, QueuedAlready) > 0) {
    XEvent next;
    XPeekEvent(state.Dpy, &next);
    // Only moves at the head of the queue are merged, so a click or key between two moves keeps
    // its place. A change of buttons or modifiers also ends the run.
    if (next.type != MotionNotify || next.xmotion.window != FId || next.xmotion.state != Event.xmotion.state) break;
    if (state.WarpPending && next.xmotion.serial >= state.WarpSerial) break;
    XNextEvent(state.Dpy, &Event);
  }
  const XMotionEvent& motion = Event.xmotion;
  state.LastEventTime = motion.time;
  // The first move made after the warp settles it. It is dropped only if it lies exactly at the
  // warp's target; anywhere else the user has moved the pointer too, and the sink must know.
  if (state.WarpPending && motion.serial >= state.WarpSerial) {
    state.WarpPending = false;
    if (motion.x_root == state.WarpX && motion.y_root == state.WarpY) return;
  }
  TWindowEvent e = PointerEvent(TWindowEventKind::Motion, motion);
  Send(e);
}

bool TX11Window::IsAutoRepeatRelease(const XKeyEvent& Key) const {
  // X repeats a held key as release + press at the same time; the controls
  // expect repeated key-downs only.
  if (XEventsQueued(FState->Dpy, QueuedAfterReading) == 0) return false;
  XEvent next;
  // Only peeks: the press stays queued and ProcessEvents delivers it next as another KeyDown.
  XPeekEvent(FState->Dpy, &next);
  return next.type == KeyPress && next.xkey.window == Key.window && next.xkey.keycode == Key.keycode &&
         next.xkey.time == Key.time;
}

void TX11Window::DispatchKey(const XKeyEvent& Key, bool Press) {
  FState->LastEventTime = Key.time;
  if (!Press && IsAutoRepeatRelease(Key)) return;
  // XLookupString takes a pointer to a modifiable event. Its text is not used, only the symbol in
  // typed.
  XKeyEvent copy = Key;
  KeySym typed = NoSymbol;
  char text[8];
  XLookupString(&copy, text, sizeof text, &typed, nullptr);
  // The key's own code ignores Shift (Shift+1 is still '1'), except on the
  // keypad, where Num Lock decides between digits and movement.
  const KeySym base = IsKeypadKey(typed) ? typed : XLookupKeysym(&copy, 0);
  TWindowEvent e = PointerEvent(Press ? TWindowEventKind::KeyDown : TWindowEventKind::KeyUp, Key);
  e.Key = X11KeySymToVirtualKey(base);
  // The unshifted symbol may have no code. On a French layout the 1 key gives an ampersand, which
  // is not in the table; with Shift held, typed is XK_1 and gives '1'.
  if (e.Key == 0) e.Key = X11KeySymToVirtualKey(typed);
  // Releases and Alt combinations carry a key code but no character. Ctrl+C gives 'C' - 'A' + 1 =
  // 3.
  if (Press && !(Key.state & Mod1Mask)) {
    e.Character = X11KeySymToCharacter(typed);
    // Ctrl with a letter types its control character, as on Windows.
    if ((Key.state & ControlMask) && e.Key >= 'A' && e.Key <= 'Z') e.Character = static_cast<char32_t>(e.Key - 'A' + 1);
  }
  if (e.Key == 0 && e.Character == 0) return;
  Send(e);
}

// ---- The window system -------------------------------------------------

namespace {

struct TVisualChoice {
  Visual* VisualOf = nullptr;  // nullptr: the parent's
  int Depth = 0;
  TX11PixelFormat Format;
  bool OwnColormap = false;
};

}  // namespace

// Returns null when no server can be reached. The trap refers to the TState on the heap, so moving
// its unique_ptr at the end does not disturb it.
std::unique_ptr<TX11WindowSystem> TX11WindowSystem::Open(const char* DisplayName) {
  Display* dpy = XOpenDisplay(DisplayName);
  if (!dpy) return nullptr;
  auto state = std::make_unique<TState>();
  state->Dpy = dpy;
  // Set before the first request that could find the connection broken, since Xlib's default exit
  // handler ends the process.
  XSetIOErrorExitHandler(dpy, TX11ErrorTrap::LoseConnection, &state->Lost);
  auto trap = state->Trap();
  state->Screen = DefaultScreen(dpy);
  state->Root = RootWindow(dpy, state->Screen);
  state->ScreenRect = TRect{0, 0, DisplayWidth(dpy, state->Screen), DisplayHeight(dpy, state->Screen)};
  XVisualInfo info{};
  if (XMatchVisualInfo(dpy, state->Screen, 24, TrueColor, &info)) state->TrueColorVisual = info.visual;
  // A first estimate only; the real test is the attach at the first Present, which may still turn
  // this off.
  state->ShmAvailable = XShmQueryExtension(dpy) && IsLocalDisplay(DisplayString(dpy));
  return std::unique_ptr<TX11WindowSystem>(new TX11WindowSystem(std::move(state)));
}

TX11WindowSystem::TX11WindowSystem(std::unique_ptr<TState> State) : FState(std::move(State)) {}

TX11WindowSystem::~TX11WindowSystem() {
  // Windows may outlive this object in their owners' hands. Each Release takes its window off the
  // list, which ends the loop, and leaves the window inert, so its own destructor later does
  // nothing.
  TState& state = *FState;
  while (!state.Windows.empty()) state.Windows.back()->Release();
  auto trap = state.Trap();
  if (!state.Lost) {
    if (state.EmptyCursor) XFreeCursor(state.Dpy, state.EmptyCursor);
    if (state.OwnColormap) XFreeColormap(state.Dpy, state.OwnColormap);
    XSync(state.Dpy, False);
  }
  // Also called on a lost connection, to free Xlib's memory. The trap is still in place here, and
  // its destructor does not use the display.
  XCloseDisplay(state.Dpy);
}

bool TX11WindowSystem::IsConnected() const { return !FState->Lost; }

bool TX11WindowSystem::GetSharedMemory() const { return FState->ShmAvailable && FState->ShmEnabled; }

// Takes effect at the next Present. Enabling does not bring shared memory back after a server has
// refused it.
void TX11WindowSystem::SetSharedMemory(bool Enabled) { FState->ShmEnabled = Enabled; }

void TX11WindowSystem::Sync() {
  if (FState->Lost) return;
  auto trap = FState->Trap();
  XSync(FState->Dpy, False);
}

_XDisplay* TX11WindowSystem::GetDisplay() const { return FState->Dpy; }

namespace {

// The parent's visual where we can draw 32-bit pixels with it, else the
// screen's 24-bit TrueColor visual with a colormap of its own.
TVisualChoice ChooseVisual(const XWindowAttributes& Parent, Visual* TrueColorVisual) {
  TVisualChoice choice;
  choice.Format = TX11PixelFormat::Of(Parent.visual, Parent.depth);
  // VisualOf stays null here, which makes the new window copy its parent's visual and colormap.
  if (choice.Format.Usable) {
    choice.Depth = Parent.depth;
    return choice;
  }
  // May be null when the screen has no such visual; the format is then not usable and no window is
  // made.
  choice.VisualOf = TrueColorVisual;
  choice.Depth = 24;
  choice.Format = TX11PixelFormat::Of(TrueColorVisual, 24);
  choice.OwnColormap = true;
  return choice;
}

struct TCreateRequest {
  Window Parent;
  int X, Y, Width, Height;
  bool Popup;
};

// Checks the parent, picks a visual, creates the window and maps it, or returns null with nothing
// left behind on the server. A popup differs in bypassing the window manager and in having no size
// hints.
std::unique_ptr<TNativeWindow> CreateX11Window(TX11WindowSystem::TState& State, const TCreateRequest& Request,
                                               TWindowEventSink& Sink) {
  if (State.Lost) return nullptr;
  Display* dpy = State.Dpy;
  auto trap = State.Trap();
  // From here Failed() speaks of the parent query: an id that is no longer valid counts as an
  // error in the trap and leads to null.
  trap.Reset();
  XWindowAttributes parent;
  if (!XGetWindowAttributes(dpy, Request.Parent, &parent) || trap.Failed()) return nullptr;
  const TVisualChoice choice = ChooseVisual(parent, State.TrueColorVisual);
  if (!choice.Format.Usable) return nullptr;

  XSetWindowAttributes attributes{};
  // The border pixel matters even without a border: with a depth other than the parent's, the
  // default border is a mismatch and the server refuses the window.
  unsigned long mask = CWEventMask | CWBackPixel | CWBorderPixel;
  attributes.event_mask = kWindowEventMask;
  attributes.background_pixel = 0;
  attributes.border_pixel = 0;
  if (choice.OwnColormap) {
    // A window with a visual other than its parent's needs a matching colormap. One serves all
    // such windows, since they use the same visual.
    if (!State.OwnColormap) State.OwnColormap = XCreateColormap(dpy, State.Root, choice.VisualOf, AllocNone);
    attributes.colormap = State.OwnColormap;
    mask |= CWColormap;
  }
  if (Request.Popup) {
    // The window manager neither decorates nor places the popup. Saving what lies under it is only
    // a hint to the server.
    attributes.override_redirect = True;
    attributes.save_under = True;
    mask |= CWOverrideRedirect | CWSaveUnder;
  }
  const int width = ClampExtent(Request.Width), height = ClampExtent(Request.Height);
  Window id = XCreateWindow(dpy, Request.Parent, ClampPosition(Request.X), ClampPosition(Request.Y),
                            static_cast<unsigned>(width), static_cast<unsigned>(height), 0, choice.Depth, InputOutput,
                            choice.VisualOf ? choice.VisualOf : CopyFromParent, mask, &attributes);
  // XCreateWindow returns an id before the server has acted, so success is known only after this
  // round trip.
  XSync(dpy, False);
  if (trap.Failed() || !id) {
    if (id) XDestroyWindow(dpy, id);
    XSync(dpy, False);
    return nullptr;
  }
  // Made before the mapping, so the window is already registered when its Map and Expose events
  // are processed.
  auto window = std::make_unique<TX11Window>(State,
                                             TX11Window::TSetup{id, choice.VisualOf ? choice.VisualOf : parent.visual,
                                                                choice.Format, width, height, !Request.Popup},
                                             Sink);
  if (Request.Popup) {
    XMapRaised(dpy, id);
  } else {
    SetFixedSizeHints(dpy, id, width, height);
    XMapWindow(dpy, id);
  }
  XSync(dpy, False);
  return window;
}

}  // namespace

std::unique_ptr<TNativeWindow> TX11WindowSystem::CreateChildWindow(std::uintptr_t Parent, int Width, int Height,
                                                                   TWindowEventSink& Sink) {
  return CreateX11Window(*FState, TCreateRequest{static_cast<Window>(Parent), 0, 0, Width, Height, false}, Sink);
}

std::unique_ptr<TNativeWindow> TX11WindowSystem::CreatePopupWindow(int ScreenX, int ScreenY, int Width, int Height,
                                                                   TWindowEventSink& Sink) {
  // With the root window as parent, the position is in screen coordinates.
  return CreateX11Window(*FState, TCreateRequest{FState->Root, ScreenX, ScreenY, Width, Height, true}, Sink);
}

// For waiting on the connection from outside; -1 tells that there is nothing left to wait for.
int TX11WindowSystem::EventDescriptor() const { return FState->Lost ? -1 : ConnectionNumber(FState->Dpy); }

void TX11WindowSystem::ProcessEvents() {
  TState& state = *FState;
  if (state.Lost) return;
  auto trap = state.Trap();
  // Lets each window ask the server again, once, whether it is viewable.
  ++state.Round;
  // XPending also flushes our own requests. Lost is checked before each event, because the
  // connection can break inside a handler.
  while (!state.Lost && XPending(state.Dpy) > 0) {
    XEvent event;
    XNextEvent(state.Dpy, &event);
    // Looked up anew for each event, as an earlier handler may have freed the window; events for
    // unknown ids are dropped.
    if (TX11Window* window = state.Find(event.xany.window)) window->Dispatch(event);
  }
}

TPoint TX11WindowSystem::GetCursorPos() const {
  if (FState->Lost) return TPoint{};
  auto trap = FState->Trap();
  Window root, child;
  // The zeros are the answer if the query fails.
  int rootX = 0, rootY = 0, x, y;
  unsigned mask;
  XQueryPointer(FState->Dpy, FState->Root, &root, &child, &rootX, &rootY, &x, &y, &mask);
  return TPoint{rootX, rootY};
}

TRect TX11WindowSystem::GetScreenRect() const { return FState->ScreenRect; }

double TX11WindowSystem::GetContentScale() const {
  // Xlib's copy from when the connection was opened, not ours to free; later changes on the
  // desktop do not show here.
  const char* resources = XResourceManagerString(FState->Dpy);
  if (!resources) return 1.0;
  constexpr std::string_view key = "Xft.dpi:";
  std::string_view rest(resources);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    // The last line may lack a newline; emptying the rest then ends the loop.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.starts_with(key)) continue;
    const double dpi = std::strtod(std::string(line.substr(key.size())).c_str(), nullptr);  // leading blanks skipped
    // "Xft.dpi: 144" gives 1.5. Text that is no number reads as 0 and, like any value outside 48
    // to 960, gives 1.0.
    return dpi >= 48 && dpi <= 960 ? dpi / 96.0 : 1.0;
  }
  return 1.0;
}

}  // namespace kiv
