/*
 * Simulates a screen with windows, pointer, buttons and keyboard focus purely in memory. The
 * screen holds the shared state, and its input calls work out a target window from it. Events are
 * not handed over at once: they wait in the queue of the system that made the window and reach the
 * window's sink when ProcessEvents runs. Queued events, focus and grabs name windows by handle, so
 * a window deleted in the meantime is simply not found. After a disconnect nothing more is queued.
 */
#include "platform/headless/Kiv_HeadlessWindowSystem.h"

#include <algorithm>
#include <cstring>

namespace kiv {

namespace {

bool Contains(const TRect& R, TPoint P) { return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom; }

TWindowEvent MakeEvent(TWindowEventKind Kind) {
  TWindowEvent event{};
  event.Kind = Kind;
  return event;
}

}  // namespace

// ---------------------------------------------------------------------------

THeadlessWindow::THeadlessWindow(THeadlessWindowSystem& System, std::uintptr_t Handle, std::uintptr_t Parent,
                                 bool Popup, TRect Bounds, TWindowEventSink& Sink)
    : FSystem(&System), FHandle(Handle), FParent(Parent), FPopup(Popup), FBounds(Bounds), FSink(&Sink) {
  FSurface.SetSize(std::max(Bounds.Width(), 0), std::max(Bounds.Height(), 0));
  // The list is in creation order, which serves as stacking order: WindowAt searches it from the
  // end. The events below are only queued, so the sink is not called during construction.
  FSystem->FScreen->FWindows.push_back(this);
  TWindowEvent map = MakeEvent(TWindowEventKind::Map);
  FSystem->Post(FHandle, map);
  TWindowEvent expose = MakeEvent(TWindowEventKind::Expose);
  expose.Area = TRect{0, 0, Bounds.Width(), Bounds.Height()};
  FSystem->Post(FHandle, expose);
}

THeadlessWindow::~THeadlessWindow() {
  THeadlessScreen& screen = *FSystem->FScreen;
  auto& windows = screen.FWindows;
  windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
  // The window gives up each role it held, so the screen goes back to having no grab, focus or
  // pointer window.
  if (screen.FGrab == FHandle) screen.FGrab = 0;
  if (screen.FFocus == FHandle) screen.FFocus = 0;
  if (screen.FImplicitGrab == FHandle) screen.FImplicitGrab = 0;
  if (screen.FPointerWindow == FHandle) screen.FPointerWindow = 0;
  // Events still queued for it are dropped at delivery.
}

void THeadlessWindow::SetBounds(int Left, int Top, int Width, int Height) {
  // Negative sizes collapse to empty: width -5 at Left 10 gives Right 10. Neither Configure nor
  // Expose is posted.
  FBounds = TRect{Left, Top, Left + std::max(Width, 0), Top + std::max(Height, 0)};
  FSurface.SetSize(FBounds.Width(), FBounds.Height());
}

void THeadlessWindow::SetVisible(bool Visible) {
  if (Visible == FVisible || FDestroyed) return;
  FVisible = Visible;
  FSystem->Post(FHandle, MakeEvent(Visible ? TWindowEventKind::Map : TWindowEventKind::Unmap));
  if (Visible) {
    TWindowEvent expose = MakeEvent(TWindowEventKind::Expose);
    expose.Area = TRect{0, 0, FBounds.Width(), FBounds.Height()};
    FSystem->Post(FHandle, expose);
  }
}

void THeadlessWindow::Present(const TGuiCustomPixelMap& Picture, const TRect& Area) {
  if (FDestroyed || !FSystem->FConnected) return;
  // Clips to what area, picture and surface have in common: an area from 10 to 200 with a picture
  // 150 and a surface 120 wide copies columns 10 to 119.
  const int right = std::min({Area.Right, Picture.Width(), FSurface.Width()});
  const int bottom = std::min({Area.Bottom, Picture.Height(), FSurface.Height()});
  const int left = std::max(Area.Left, 0), top = std::max(Area.Top, 0);
  for (int y = top; y < bottom && left < right; ++y)
    std::memcpy(FSurface.PixelPointer(left, y), Picture.PixelPointer(left, y),
                static_cast<std::size_t>(right - left) * sizeof(TPixel32));
  // Counted even when clipping left nothing to copy; the area is recorded as asked for, not as
  // clipped.
  ++FPresentCount;
  FLastPresentArea = Area;
}

TRect THeadlessWindow::ScreenBounds() const {
  // A popup's bounds are already screen coordinates, a child's are relative to its host: host at
  // (100, 50) and child at (10, 5) give (110, 55).
  const TPoint origin = FPopup ? TPoint{} : FSystem->FScreen->ParentOrigin(FParent);
  return TRect{FBounds.Left + origin.X, FBounds.Top + origin.Y, FBounds.Right + origin.X, FBounds.Bottom + origin.Y};
}

TPoint THeadlessWindow::ClientToScreen(TPoint P) const {
  const TRect bounds = ScreenBounds();
  return TPoint{P.X + bounds.Left, P.Y + bounds.Top};
}

void THeadlessWindow::WarpPointer(TPoint ScreenPos) {
  if (FDestroyed || !FSystem->FConnected) return;
  THeadlessScreen& screen = *FSystem->FScreen;
  // No Motion is posted, and Enter and Leave wait until MovePointer or PressButton next calls
  // UpdatePointerWindow.
  screen.FCursor = ScreenPos;
  ++screen.FWarpCount;
}

// The newest grab replaces another without notice. A release counts only from the holder, so one
// window cannot end another's grab this way.
void THeadlessWindow::SetPointerGrab(bool Grab) {
  THeadlessScreen& screen = *FSystem->FScreen;
  if (Grab && !FDestroyed) {
    screen.FGrab = FHandle;
  } else if (screen.FGrab == FHandle) {
    screen.FGrab = 0;
  }
}

void THeadlessWindow::TakeFocus() {
  if (FDestroyed || !FSystem->FConnected) return;
  THeadlessScreen& screen = *FSystem->FScreen;
  if (screen.FFocus == FHandle) return;
  // The previous holder may belong to another window system on the same screen, so FocusOut goes
  // into that system's queue.
  if (THeadlessWindow* old = screen.Window(screen.FFocus))
    old->FSystem->Post(old->FHandle, MakeEvent(TWindowEventKind::FocusOut));
  screen.FFocus = FHandle;
  FSystem->Post(FHandle, MakeEvent(TWindowEventKind::FocusIn));
}

double THeadlessWindow::ContentScale() const { return FSystem->FScreen->FWindowScale; }

// ---------------------------------------------------------------------------

THeadlessWindowSystem::THeadlessWindowSystem(THeadlessScreen& Screen) : FScreen(&Screen) {
  FScreen->FSystems.push_back(this);
}

THeadlessWindowSystem::~THeadlessWindowSystem() {
  auto& systems = FScreen->FSystems;
  systems.erase(std::remove(systems.begin(), systems.end(), this), systems.end());
}

std::unique_ptr<TNativeWindow> THeadlessWindowSystem::CreateChildWindow(std::uintptr_t Parent, int Width, int Height,
                                                                        TWindowEventSink& Sink) {
  if (!FConnected) return nullptr;
  return std::make_unique<THeadlessWindow>(*this, FScreen->NewHandle(), Parent, false,
                                           TRect{0, 0, std::max(Width, 0), std::max(Height, 0)}, Sink);
}

std::unique_ptr<TNativeWindow> THeadlessWindowSystem::CreatePopupWindow(int ScreenX, int ScreenY, int Width, int Height,
                                                                        TWindowEventSink& Sink) {
  if (!FConnected) return nullptr;
  return std::make_unique<THeadlessWindow>(
      *this, FScreen->NewHandle(), 0, true,
      TRect{ScreenX, ScreenY, ScreenX + std::max(Width, 0), ScreenY + std::max(Height, 0)}, Sink);
}

void THeadlessWindowSystem::ProcessEvents() {
  if (!FConnected) {
    FQueue.clear();
    return;
  }
  // Sinks may create or destroy windows and post events; those wait for the
  // next round.
  auto queue = std::move(FQueue);
  FQueue.clear();
  // The window is looked up again for each event, as a sink called earlier in the round may have
  // deleted it. Once a window is marked destroyed, only Destroyed gets through; events queued
  // before it are dropped too.
  for (const auto& [handle, event] : queue) {
    THeadlessWindow* window = FScreen->Window(handle);
    if (window && window->FSystem == this && (!window->FDestroyed || event.Kind == TWindowEventKind::Destroyed))
      window->FSink->HandleWindowEvent(event);
  }
}

TPoint THeadlessWindowSystem::GetCursorPos() const { return FScreen->FCursor; }

TRect THeadlessWindowSystem::GetScreenRect() const { return TRect{0, 0, FScreen->FWidth, FScreen->FHeight}; }

void THeadlessWindowSystem::Post(std::uintptr_t Window, const TWindowEvent& Event) {
  if (FConnected) FQueue.emplace_back(Window, Event);
}

// ---------------------------------------------------------------------------

THeadlessScreen::THeadlessScreen(int Width, int Height) : FWidth(Width), FHeight(Height) {}

THeadlessScreen::~THeadlessScreen() {
  // Window systems outliving their screen find nothing to talk to.
  for (THeadlessWindowSystem* system : FSystems) system->FConnected = false;
}

THeadlessScreen& THeadlessScreen::Default() {
  static THeadlessScreen screen;
  return screen;
}

// A host is just a handle and bounds, without a sink; it supplies the origin for children created
// with its handle.
std::uintptr_t THeadlessScreen::CreateHostWindow(int Left, int Top, int Width, int Height) {
  const std::uintptr_t handle = NewHandle();
  FHosts.push_back(THostWindow{handle, TRect{Left, Top, Left + Width, Top + Height}});
  return handle;
}

void THeadlessScreen::MoveHostWindow(std::uintptr_t Handle, int Left, int Top) {
  for (THostWindow& host : FHosts) {
    if (host.Handle != Handle) continue;
    host.Bounds = TRect{Left, Top, Left + host.Bounds.Width(), Top + host.Bounds.Height()};
    for (THeadlessWindow* window : FWindows) {
      if (window->FParent != Handle) continue;
      TWindowEvent event = MakeEvent(TWindowEventKind::Configure);
      // The child's bounds are relative to the host and do not change; the event tells it that its
      // screen position did.
      event.Area = window->FBounds;
      window->FSystem->Post(window->FHandle, event);
    }
  }
}

void THeadlessScreen::SetWindowScale(double Scale) {
  FWindowScale = Scale;
  for (THeadlessWindow* window : FWindows) {
    if (window->FDestroyed) continue;
    TWindowEvent event = MakeEvent(TWindowEventKind::ScaleChanged);
    event.Scale = Scale;
    window->FSystem->Post(window->FHandle, event);
  }
}

void THeadlessScreen::DestroyHostWindow(std::uintptr_t Handle) {
  FHosts.erase(std::remove_if(FHosts.begin(), FHosts.end(), [&](const THostWindow& H) { return H.Handle == Handle; }),
               FHosts.end());
  for (THeadlessWindow* window : FWindows) {
    if (window->FParent != Handle || window->FDestroyed) continue;
    // The window object stays listed until it is deleted; the flag keeps it out of WindowAt's and
    // Windows' results or stops its drawing, depending on the caller.
    window->FDestroyed = true;
    window->FSystem->Post(window->FHandle, MakeEvent(TWindowEventKind::Destroyed));
  }
}

TPoint THeadlessScreen::ParentOrigin(std::uintptr_t Parent) const {
  for (const THostWindow& host : FHosts)
    if (host.Handle == Parent) return TPoint{host.Bounds.Left, host.Bounds.Top};
  return TPoint{};
}

THeadlessWindow* THeadlessScreen::Window(std::uintptr_t Handle) const {
  if (Handle == 0) return nullptr;
  for (THeadlessWindow* window : FWindows)
    if (window->FHandle == Handle) return window;
  return nullptr;
}

std::vector<THeadlessWindow*> THeadlessScreen::Windows() const {
  std::vector<THeadlessWindow*> result;
  for (THeadlessWindow* window : FWindows)
    if (!window->FDestroyed) result.push_back(window);
  return result;
}

THeadlessWindow* THeadlessScreen::WindowAt(TPoint P) const {
  // Popups are searched first, so a popup lies above a child made after it; within each group the
  // newest window wins.
  for (bool popups : {true, false})
    for (auto it = FWindows.rbegin(); it != FWindows.rend(); ++it) {
      THeadlessWindow* window = *it;
      if (window->FPopup == popups && window->IsViewable() && window->FSystem->FConnected &&
          Contains(window->ScreenBounds(), P))
        return window;
    }
  return nullptr;
}

THeadlessWindow* THeadlessScreen::PointerTarget() const {
  // An explicit grab comes before the one a held button makes, and both before the window under
  // the cursor.
  if (THeadlessWindow* grab = Window(FGrab)) return grab;
  if (THeadlessWindow* implicit = Window(FImplicitGrab)) return implicit;
  return WindowAt(FCursor);
}

bool THeadlessScreen::IsCursorHidden() const {
  THeadlessWindow* window = Window(FGrab);
  if (!window) window = WindowAt(FCursor);
  return window && window->FCursorHidden;
}

TShiftState THeadlessScreen::ButtonBits() const {
  return (FButtons[1] ? ssLeft : 0) | (FButtons[2] ? ssMiddle : 0) | (FButtons[3] ? ssRight : 0);
}

TWindowEvent THeadlessScreen::PointerEvent(TWindowEventKind Kind, const THeadlessWindow& Window) const {
  TWindowEvent event = MakeEvent(Kind);
  const TRect bounds = Window.ScreenBounds();
  // With the cursor at (120, 70) and the window at (110, 55) this gives (10, 15). Under a grab the
  // cursor may lie outside, so values can be negative or exceed the size.
  event.X = FCursor.X - bounds.Left;
  event.Y = FCursor.Y - bounds.Top;
  event.RootX = FCursor.X;
  event.RootY = FCursor.Y;
  event.Shift = FModifiers | ButtonBits();
  return event;
}

void THeadlessScreen::Send(THeadlessWindow& Window, const TWindowEvent& Event) {
  Window.FSystem->Post(Window.FHandle, Event);
}

// Goes by the window under the cursor, regardless of grabs. Leave is posted before Enter, and an
// old window already deleted gets none.
void THeadlessScreen::UpdatePointerWindow() {
  THeadlessWindow* under = WindowAt(FCursor);
  const std::uintptr_t handle = under ? under->FHandle : 0;
  if (handle == FPointerWindow) return;
  if (THeadlessWindow* old = Window(FPointerWindow)) Send(*old, PointerEvent(TWindowEventKind::Leave, *old));
  FPointerWindow = handle;
  if (under) Send(*under, PointerEvent(TWindowEventKind::Enter, *under));
}

void THeadlessScreen::MovePointer(int X, int Y) {
  FCursor = TPoint{X, Y};
  UpdatePointerWindow();
  if (THeadlessWindow* target = PointerTarget()) Send(*target, PointerEvent(TWindowEventKind::Motion, *target));
}

void THeadlessScreen::PressButton(int Button, bool DoubleClick) {
  // Windows may have moved or appeared since the last pointer movement, and a warp does not update
  // the pointer window.
  UpdatePointerWindow();
  THeadlessWindow* target = PointerTarget();
  if (target) {
    TWindowEvent event = PointerEvent(TWindowEventKind::ButtonDown, *target);
    event.Button = Button;
    event.DoubleClick = DoubleClick;
    Send(*target, event);
    // The first button down ties later pointer events to this window until the last tracked button
    // is up, so a drag that leaves it still reports here.
    if (ButtonBits() == 0 && !Window(FGrab)) FImplicitGrab = target->FHandle;
  }
  // Set after sending, so the Shift of a ButtonDown does not yet include its own button. Buttons
  // outside 1 to 3 are sent but not remembered.
  if (Button >= 1 && Button <= 3) FButtons[Button] = true;
}

void THeadlessScreen::ReleaseButton(int Button) {
  if (THeadlessWindow* target = PointerTarget()) {
    TWindowEvent event = PointerEvent(TWindowEventKind::ButtonUp, *target);
    event.Button = Button;
    Send(*target, event);
  }
  // Cleared after sending, so ButtonUp still carries its own button in Shift. With left and right
  // held, releasing left leaves ssRight set and the implicit grab in place.
  if (Button >= 1 && Button <= 3) FButtons[Button] = false;
  if (ButtonBits() == 0) FImplicitGrab = 0;
}

void THeadlessScreen::Click(int X, int Y, int Button) {
  MovePointer(X, Y);
  PressButton(Button);
  ReleaseButton(Button);
}

void THeadlessScreen::Wheel(int Delta) {
  if (THeadlessWindow* target = PointerTarget()) {
    TWindowEvent event = PointerEvent(TWindowEventKind::Wheel, *target);
    event.WheelDelta = Delta;
    Send(*target, event);
  }
}

void THeadlessScreen::KeyDown(std::uint16_t Key, char32_t Character) {
  // Keys follow the focus alone, not pointer or grab; without a focused window they are lost.
  THeadlessWindow* focus = Window(FFocus);
  if (!focus) return;
  TWindowEvent event = MakeEvent(TWindowEventKind::KeyDown);
  event.Key = Key;
  event.Character = Character;
  event.Shift = FModifiers | ButtonBits();
  Send(*focus, event);
}

void THeadlessScreen::KeyUp(std::uint16_t Key) {
  // The focus is read afresh, so a release can reach another window than the press did.
  THeadlessWindow* focus = Window(FFocus);
  if (!focus) return;
  TWindowEvent event = MakeEvent(TWindowEventKind::KeyUp);
  event.Key = Key;
  event.Shift = FModifiers | ButtonBits();
  Send(*focus, event);
}

// Posts no Destroyed events and discards pending ones, while the windows stay listed. From then on
// Present does nothing and creating a window returns null.
void THeadlessScreen::Disconnect() {
  for (THeadlessWindowSystem* system : FSystems) {
    system->FConnected = false;
    system->FQueue.clear();
  }
}

}  // namespace kiv
