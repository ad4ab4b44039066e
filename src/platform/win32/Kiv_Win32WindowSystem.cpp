/*
 * Runs the editor's windows on Win32. Window messages become TWindowEvents that wait in their
 * window's queue until ProcessEvents hands them to the sinks; pictures go the other way, through a
 * DIB section per window that also answers WM_PAINT. WindowProc finds the window object through
 * GWLP_USERDATA, which is set after creation and cleared before the object destroys its window.
 * Windows enlist in the TState of their system and hold a reference to it, so they must be gone
 * before the system is.
 */
#include "platform/win32/Kiv_Win32WindowSystem.h"

#include "toolkit/Kiv_Controls.h"
#include "platform/win32/Kiv_Win32Api.h"
#include "platform/win32/Kiv_Win32DibSection.h"
#include "platform/win32/Kiv_Win32Dpi.h"

#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <vector>

namespace kiv {

class TWin32Window;

struct TWin32WindowSystem::TState {
  // Not owned: a window adds itself in its constructor and removes itself in its destructor.
  std::vector<TWin32Window*> Windows;
  std::uint64_t LastProcess = 0;  // MonotonicMilliseconds of the last ProcessEvents
  // The editor window's awareness where it is aware and the host's thread
  // is not: its menus are made in it and screen coordinates read in it, so
  // that they are the editor's pixels. Null: the thread's own.
  DPI_AWARENESS_CONTEXT Awareness = nullptr;
};

namespace {

constexpr const wchar_t* kClassName = L"KivEditorWindow";
// Hosts that send no effEditIdle: a timer on the editor's window runs the
// form's event processing when the host's idle calls have not come for a
// while.
constexpr UINT_PTR kIdleTimer = 1;
constexpr UINT kIdleTimerMilliseconds = 30;
// In milliseconds, and checked only at timer ticks: with a tick every 30, a host that stops
// calling is noticed at about 120.
constexpr std::uint64_t kHostIdleGap = 100;

// This library's module: the window class belongs to it, not to the host.
HINSTANCE ThisModule() {
  HMODULE module = nullptr;
  // The address of this very function identifies the module, and the unchanged reference count
  // means there is nothing to release.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}

LRESULT CALLBACK WindowProc(HWND Handle, UINT Message, WPARAM WParam, LPARAM LParam);

// The class, registered at the first window; at unload the windows still
// alive are destroyed and the class goes with them.
class TWindowClass {
 public:
  bool Register() {
    if (FRegistered) return true;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // Without this style Windows sends a second plain button press instead of the double-click
    // messages.
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = ThisModule();
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kClassName;
    // A class that already exists under this name counts as success.
    FRegistered = RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    return FRegistered;
  }
  void Add(HWND Handle) { FLive.insert(Handle); }
  void Remove(HWND Handle) { FLive.erase(Handle); }
  ~TWindowClass() {
    for (HWND handle : std::vector<HWND>(FLive.begin(), FLive.end())) {
      // With the pointer cleared, the messages DestroyWindow sends go to DefWindowProcW and not to
      // a window object.
      SetWindowLongPtrW(handle, GWLP_USERDATA, 0);
      DestroyWindow(handle);
    }
    // A class can only be unregistered once no window of it is left, hence the loop first.
    if (FRegistered) UnregisterClassW(kClassName, ThisModule());
  }

 private:
  bool FRegistered = false;
  std::set<HWND> FLive;
};

TWindowClass& WindowClass() {
  static TWindowClass CClass;
  return CClass;
}

TShiftState ShiftOf(WPARAM Keys) {
  TShiftState shift = 0;
  if (Keys & MK_SHIFT) shift |= ssShift;
  if (Keys & MK_CONTROL) shift |= ssCtrl;
  // The mouse messages' key flags have no bit for Alt, so it is read from the keyboard state; a
  // negative value means the key is down.
  if (GetKeyState(VK_MENU) < 0) shift |= ssAlt;
  if (Keys & MK_LBUTTON) shift |= ssLeft;
  if (Keys & MK_MBUTTON) shift |= ssMiddle;
  if (Keys & MK_RBUTTON) shift |= ssRight;
  return shift;
}

TShiftState KeyboardShift() {
  TShiftState shift = 0;
  if (GetKeyState(VK_SHIFT) < 0) shift |= ssShift;
  if (GetKeyState(VK_CONTROL) < 0) shift |= ssCtrl;
  if (GetKeyState(VK_MENU) < 0) shift |= ssAlt;
  return shift;
}

}  // namespace

class TWin32Window final : public TNativeWindow {
 public:
  TWin32Window(TWin32WindowSystem::TState& State, TWindowEventSink& Sink, bool Popup)
      : FState(State), FSink(Sink), FPopup(Popup) {
    FState.Windows.push_back(this);
  }
  ~TWin32Window() override {
    // Leaving the list first lets a running ProcessEvents see that this window is gone and skip
    // it.
    std::erase(FState.Windows, this);
    if (FHandle) {
      // DestroyWindow sends messages such as WM_NCDESTROY before it returns; they must not reach
      // an object that is being destroyed.
      SetWindowLongPtrW(FHandle, GWLP_USERDATA, 0);
      WindowClass().Remove(FHandle);
      DestroyWindow(FHandle);
    }
    FSection.Free();
  }

  // Leaves the object unchanged for a second try when Windows refuses the window, which
  // CreateChildWindow relies on.
  bool Create(HWND Parent, int X, int Y, int Width, int Height) {
    // A child is visible from the start, while a popup stays hidden until SetVisible shows it
    // without activating it.
    const DWORD style = FPopup ? WS_POPUP : WS_CHILD | WS_CLIPSIBLINGS | WS_VISIBLE;
    const DWORD extended = FPopup ? WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE : 0;
    FHandle =
        CreateWindowExW(extended, kClassName, L"", style, X, Y, Width, Height, Parent, nullptr, ThisModule(), nullptr);
    if (!FHandle) return false;
    // Messages sent during CreateWindowExW still find no object here and get the default handling,
    // so they queue no events.
    SetWindowLongPtrW(FHandle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    WindowClass().Add(FHandle);
    if (!FPopup) {
      // Counts the host's idle gap from now; from 0 the first tick would already look like a
      // silent host.
      FState.LastProcess = MonotonicMilliseconds();
      SetTimer(FHandle, kIdleTimer, kIdleTimerMilliseconds, nullptr);
    }
    FWidth = Width;
    FHeight = Height;
    return true;
  }

  std::uintptr_t Handle() const override { return reinterpret_cast<std::uintptr_t>(FHandle); }

  void SetBounds(int Left, int Top, int Width, int Height) override {
    if (!FHandle) return;
    SetWindowPos(FHandle, nullptr, Left, Top, Width, Height, SWP_NOZORDER | SWP_NOACTIVATE);
    // The section's rows are as long as the window is wide, so a new size makes it useless. The
    // next Present makes a fresh one, and WM_PAINT copies nothing until then.
    if (Width != FWidth || Height != FHeight) FSection.Free();
    FWidth = Width;
    FHeight = Height;
  }

  void SetVisible(bool Visible) override {
    if (FHandle) ShowWindow(FHandle, Visible ? (FPopup ? SW_SHOWNOACTIVATE : SW_SHOW) : SW_HIDE);
  }

  bool IsViewable() const override { return FHandle && IsWindowVisible(FHandle); }

  // Copies the area into the section and from there to the screen at once, without waiting for a
  // WM_PAINT. Parts outside the area keep what earlier calls put into the section.
  void Present(const TGuiCustomPixelMap& Picture, const TRect& Area) override {
    if (!FHandle || !MakeSection()) return;
    // Clipped to the window and to the picture: for both at 854 x 357, an area of -5, 0, 900, 400
    // becomes 0, 0, 854, 357.
    const TRect r{std::max(Area.Left, 0), std::max(Area.Top, 0), std::min({Area.Right, FWidth, Picture.Width()}),
                  std::min({Area.Bottom, FHeight, Picture.Height()})};
    if (r.Left >= r.Right || r.Top >= r.Bottom) return;
    // An earlier blit from the section may still be batched and has to be done before its memory
    // changes.
    GdiFlush();
    for (int y = r.Top; y < r.Bottom; ++y)
      std::memcpy(FSection.Bits() + static_cast<std::ptrdiff_t>(y) * FWidth + r.Left, Picture.ScanLine(y) + r.Left,
                  sizeof(TPixel32) * static_cast<std::size_t>(r.Right - r.Left));
    if (HDC dc = GetDC(FHandle)) {
      Blit(dc, r);
      ReleaseDC(FHandle, dc);
    }
  }

  TPoint ClientToScreen(TPoint P) const override {
    // Without the scope, an unaware host thread would get coordinates scaled by Windows, which do
    // not match the editor's pixels. With no window left, the point comes back unchanged.
    const TDpiAwarenessScope scope(FState.Awareness);
    POINT p{P.X, P.Y};
    if (FHandle) ::ClientToScreen(FHandle, &p);
    return {static_cast<int>(p.x), static_cast<int>(p.y)};
  }

  void SetCursorHidden(bool Hidden) override {
    FCursorHidden = Hidden;
    // Takes effect at once; the WM_SETCURSOR handler then keeps the choice as the mouse moves.
    SetCursor(Hidden ? nullptr : LoadCursor(nullptr, IDC_ARROW));
  }

  void WarpPointer(TPoint ScreenPos) override {
    // Noted before the cursor moves, so that WM_MOUSEMOVE can recognize the motion this causes and
    // drop it.
    FWarpPending = true;
    FWarp = ScreenPos;
    const TDpiAwarenessScope scope(FState.Awareness);
    SetCursorPos(ScreenPos.X, ScreenPos.Y);
  }

  // Ungrabbing leaves a capture alone that another window has taken in the meantime.
  void SetPointerGrab(bool Grab) override {
    if (!FHandle) return;
    if (Grab)
      SetCapture(FHandle);
    else if (GetCapture() == FHandle)
      ReleaseCapture();
  }

  void TakeFocus() override {
    if (FHandle && !FPopup) SetFocus(FHandle);
  }

  // A DPI of 144 gives 1.5; without a window the answer is 0.
  double ContentScale() const override { return FHandle ? static_cast<double>(WindowDpi(FHandle)) / kDefaultDpi : 0.0; }

  // Hands the queued events to the sink; a sink may destroy this window.
  bool Deliver() {
    if (FPending.empty()) return false;
    std::deque<TWindowEvent> events;
    // The swap empties the queue before any sink runs, so events queued meanwhile go into the next
    // round and do not disturb this loop.
    events.swap(FPending);
    for (const TWindowEvent& event : events) FSink.HandleWindowEvent(event);
    return true;
  }

  // Turns one message into queued events. Cases that return have dealt with the message; those
  // that break pass it on to DefWindowProcW as well.
  LRESULT Handle(UINT Message, WPARAM WParam, LPARAM LParam) {
    switch (Message) {
      case WM_PAINT: {
        PAINTSTRUCT paint;
        // BeginPaint also validates the area; without it Windows would keep sending WM_PAINT.
        HDC dc = BeginPaint(FHandle, &paint);
        const TRect area{paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right, paint.rcPaint.bottom};
        // The last presented picture covers the damage right away, and the Expose event lets the
        // sink respond later.
        if (!FSection.Empty()) Blit(dc, area);
        EndPaint(FHandle, &paint);
        Queue(TWindowEventKind::Expose).Area = area;
        return 0;
      }
      // Claims that the background is erased, so no blank frame shows before the picture.
      case WM_ERASEBKGND: return 1;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        // Windows sends the double-click message in place of the second press, so it is queued as
        // a ButtonDown with the flag set.
        return Button(TWindowEventKind::ButtonDown, 1, Message == WM_LBUTTONDBLCLK, WParam, LParam);
      case WM_MBUTTONDOWN:
      case WM_MBUTTONDBLCLK:
        return Button(TWindowEventKind::ButtonDown, 2, Message == WM_MBUTTONDBLCLK, WParam, LParam);
      case WM_RBUTTONDOWN:
      case WM_RBUTTONDBLCLK:
        return Button(TWindowEventKind::ButtonDown, 3, Message == WM_RBUTTONDBLCLK, WParam, LParam);
      case WM_LBUTTONUP: return Button(TWindowEventKind::ButtonUp, 1, false, WParam, LParam);
      case WM_MBUTTONUP: return Button(TWindowEventKind::ButtonUp, 2, false, WParam, LParam);
      case WM_RBUTTONUP: return Button(TWindowEventKind::ButtonUp, 3, false, WParam, LParam);
      case WM_MOUSEMOVE: {
        const TPoint screen = ClientToScreen({GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)});
        if (FWarpPending) {
          // One motion settles the matter: it is dropped if it ends at the warp's target, and
          // counts as real movement otherwise.
          FWarpPending = false;
          if (screen == FWarp) return 0;  // the motion our own warp made
        }
        if (!FInside) {
          FInside = true;
          // Windows reports leaving only once per request, so tracking is asked for again at each
          // entry.
          TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, FHandle, 0};
          TrackMouseEvent(&track);
          Pointer(TWindowEventKind::Enter, WParam, LParam);
        }
        Pointer(TWindowEventKind::Motion, WParam, LParam);
        return 0;
      }
      case WM_MOUSELEAVE:
        FInside = false;
        Queue(TWindowEventKind::Leave);
        return 0;
      case WM_MOUSEWHEEL: {
        POINT p{GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)};  // screen coordinates
        // Pointer expects client coordinates as the other mouse messages carry them, so the point
        // is converted and packed again.
        ScreenToClient(FHandle, &p);
        TWindowEvent& event = Pointer(TWindowEventKind::Wheel, GET_KEYSTATE_WPARAM(WParam), MAKELPARAM(p.x, p.y));
        event.WheelDelta = GET_WHEEL_DELTA_WPARAM(WParam);
        return 0;
      }
      case WM_SETCURSOR:
        // Borders and other non-client parts keep the default cursor.
        if (LOWORD(LParam) == HTCLIENT) {
          SetCursor(FCursorHidden ? nullptr : LoadCursor(nullptr, IDC_ARROW));
          return TRUE;
        }
        break;
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
      case WM_KEYUP:
      case WM_SYSKEYUP: {
        // The Alt combinations end here too and do not reach the menu handling of DefWindowProcW.
        const bool down = Message == WM_KEYDOWN || Message == WM_SYSKEYDOWN;
        TWindowEvent& event = Queue(down ? TWindowEventKind::KeyDown : TWindowEventKind::KeyUp);
        event.Key = static_cast<std::uint16_t>(WParam);
        event.Shift = KeyboardShift();
        if (down) {
          BYTE keys[256] = {};
          wchar_t text[4] = {};
          // Bits 16 to 23 of LParam are the scan code. Only a result of exactly one unit from 0x20
          // up becomes the Character: dead keys, keys without text and control codes such as
          // Ctrl+A's 1 leave it unset.
          if (GetKeyboardState(keys) &&
              ToUnicode(static_cast<UINT>(WParam), (LParam >> 16) & 0xFF, keys, text, 4, 0) == 1 && text[0] >= 0x20)
            event.Character = text[0];
        }
        return 0;
      }
      case WM_SETFOCUS: Queue(TWindowEventKind::FocusIn); return 0;
      case WM_KILLFOCUS: Queue(TWindowEventKind::FocusOut); return 0;
      case WM_CAPTURECHANGED: return 0;
      case WM_TIMER:
        if (WParam != kIdleTimer) break;
        // ProcessEvents renews the time, so a host that calls often enough keeps the timer from
        // doing anything.
        if (MonotonicMilliseconds() - FState.LastProcess >= kHostIdleGap)
          // The sink of an editor's window is its form. This window may be
          // gone afterwards: nothing of it is touched again.
          if (auto* form = dynamic_cast<TCustomForm*>(&FSink)) form->ProcessMessages();
        return 0;
      case WM_DPICHANGED:  // a top-level window: the new DPI in WParam
        Queue(TWindowEventKind::ScaleChanged).Scale = static_cast<double>(LOWORD(WParam)) / kDefaultDpi;
        return 0;
      case WM_DPICHANGED_AFTERPARENT:  // a child of a per-monitor aware window
        // This message carries no DPI, so the window is asked for its new one.
        Queue(TWindowEventKind::ScaleChanged).Scale = ContentScale();
        return 0;
      case WM_SHOWWINDOW: Queue(WParam ? TWindowEventKind::Map : TWindowEventKind::Unmap); break;
      case WM_NCDESTROY:
        // The host destroyed its window, and ours with it.
        WindowClass().Remove(FHandle);
        // From here on the methods find no window and do nothing to it, and the destructor does
        // not destroy it a second time. The sink hears of it at the next ProcessEvents.
        FHandle = nullptr;
        Queue(TWindowEventKind::Destroyed);
        return 0;
      default: break;
    }
    return DefWindowProcW(FHandle, Message, WParam, LParam);
  }

 private:
  // The reference is for filling in the new event right away; appending to a deque does not move
  // its elements.
  TWindowEvent& Queue(TWindowEventKind Kind) {
    TWindowEvent& event = FPending.emplace_back();
    event.Kind = Kind;
    return event;
  }

  TWindowEvent& Pointer(TWindowEventKind Kind, WPARAM WParam, LPARAM LParam) {
    TWindowEvent& event = Queue(Kind);
    // The macros keep the sign, so a drag to the left of or above the window gives negative
    // coordinates.
    event.X = GET_X_LPARAM(LParam);
    event.Y = GET_Y_LPARAM(LParam);
    const TPoint screen = ClientToScreen({event.X, event.Y});
    event.RootX = screen.X;
    event.RootY = screen.Y;
    event.Shift = ShiftOf(WParam);
    return event;
  }

  // Queues the press or release and manages the capture: each press takes it, and it is given back
  // when no button is held any more.
  LRESULT Button(TWindowEventKind Kind, int Number, bool Double, WPARAM WParam, LPARAM LParam) {
    // The buttons held before the event: Windows reports them after it.
    const WPARAM mask = Number == 1 ? MK_LBUTTON : Number == 2 ? MK_MBUTTON : MK_RBUTTON;
    // With the right button held, pressing the left one reports only ssRight; releasing the left
    // one reports both.
    TWindowEvent& event = Pointer(Kind, Kind == TWindowEventKind::ButtonDown ? WParam & ~mask : WParam | mask, LParam);
    event.Button = Number;
    event.DoubleClick = Double;
    if (Double) event.Shift |= ssDouble;
    // Drags go on outside the window, as on X11's implicit grab.
    if (Kind == TWindowEventKind::ButtonDown)
      SetCapture(FHandle);
    else if ((WParam & (MK_LBUTTON | MK_MBUTTON | MK_RBUTTON)) == 0 && GetCapture() == FHandle)
      ReleaseCapture();
    return 0;
  }

  // Made at the first Present after creation or a size change, and not at all for an empty window.
  bool MakeSection() { return !FSection.Empty() || (FWidth > 0 && FHeight > 0 && FSection.Make(FWidth, FHeight)); }

  // The section matches the window's client pixels one to one, so source and target positions are
  // the same.
  void Blit(HDC Target, const TRect& Area) {
    BitBlt(Target, Area.Left, Area.Top, Area.Right - Area.Left, Area.Bottom - Area.Top, FSection.DC(), Area.Left,
           Area.Top, SRCCOPY);
  }

  TWin32WindowSystem::TState& FState;
  TWindowEventSink& FSink;
  bool FPopup;
  HWND FHandle = nullptr;
  // The size last given to Create or SetBounds, which is also the section's size and row length.
  int FWidth = 0, FHeight = 0;
  TDibSection FSection;
  std::deque<TWindowEvent> FPending;
  // True between Enter and Leave, so that Enter is queued once per visit.
  bool FInside = false;
  bool FCursorHidden = false;
  bool FWarpPending = false;
  TPoint FWarp;
};

namespace {

LRESULT CALLBACK WindowProc(HWND Handle, UINT Message, WPARAM WParam, LPARAM LParam) {
  // Null while the window is being created and once its object has let go of it.
  if (auto* window = reinterpret_cast<TWin32Window*>(GetWindowLongPtrW(Handle, GWLP_USERDATA)))
    return window->Handle(Message, WParam, LParam);
  return DefWindowProcW(Handle, Message, WParam, LParam);
}

}  // namespace

TWin32WindowSystem::TWin32WindowSystem(std::unique_ptr<TState> State) : FState(std::move(State)) {}

TWin32WindowSystem::~TWin32WindowSystem() = default;

std::unique_ptr<TWin32WindowSystem> TWin32WindowSystem::Open() {
  if (!WindowClass().Register()) return nullptr;
  return std::unique_ptr<TWin32WindowSystem>(new TWin32WindowSystem(std::make_unique<TState>()));
}

std::unique_ptr<TNativeWindow> TWin32WindowSystem::CreateChildWindow(std::uintptr_t Parent, int Width, int Height,
                                                                     TWindowEventSink& Sink) {
  const HWND parent = reinterpret_cast<HWND>(Parent);
  // The handle comes from the host, so it is checked before a window is made in it.
  if (!parent || !IsWindow(parent)) return nullptr;
  auto window = std::make_unique<TWin32Window>(*FState, Sink, false);
  // Per-monitor aware where the host is not, so the editor draws at the
  // monitor's DPI instead of being stretched; Windows may keep the child
  // to its parent's awareness, or refuse it: then it is made as the host's.
  const DPI_AWARENESS_CONTEXT wanted = EditorAwareness();
  bool made = false;
  {
    // Only the creation runs in the wanted awareness; the host's thread has its own back before
    // anything else happens.
    const TDpiAwarenessScope scope(wanted);
    made = window->Create(parent, 0, 0, Width, Height);
  }
  // The second try is only worth it if the first one ran in a different awareness.
  if (!made && (!wanted || !window->Create(parent, 0, 0, Width, Height))) return nullptr;
  const HWND handle = reinterpret_cast<HWND>(window->Handle());
  // Asks the window what it really got: if it was kept unaware this is null, and the later scopes
  // do nothing.
  FState->Awareness = wanted ? AwareContextOf(handle) : nullptr;
  // Has a pending WM_PAINT handled now, so its Expose already waits for the first ProcessEvents.
  UpdateWindow(handle);
  return window;
}

std::unique_ptr<TNativeWindow> TWin32WindowSystem::CreatePopupWindow(int ScreenX, int ScreenY, int Width, int Height,
                                                                     TWindowEventSink& Sink) {
  auto window = std::make_unique<TWin32Window>(*FState, Sink, true);
  const TDpiAwarenessScope scope(FState->Awareness);  // drawn at the editor's scale, not stretched
  if (!window->Create(nullptr, ScreenX, ScreenY, Width, Height)) return nullptr;
  window->SetVisible(true);  // shown on return, without taking the focus from the editor
  return window;
}

// Goes round all windows until a whole round delivers nothing, so events that sinks cause in any
// window are handled before it returns.
void TWin32WindowSystem::ProcessEvents() {
  FState->LastProcess = MonotonicMilliseconds();
  // A sink may close windows (and so remove them) while it handles events.
  for (bool delivered = true; delivered;) {
    delivered = false;
    // The loop runs over a copy because sinks change the list, and each pointer is looked up in
    // the live list before it is used.
    for (TWin32Window* window : std::vector<TWin32Window*>(FState->Windows))
      if (std::find(FState->Windows.begin(), FState->Windows.end(), window) != FState->Windows.end())
        delivered = window->Deliver() || delivered;
  }
}

TPoint TWin32WindowSystem::GetCursorPos() const {
  const TDpiAwarenessScope scope(FState->Awareness);
  POINT p{};
  ::GetCursorPos(&p);
  return {static_cast<int>(p.x), static_cast<int>(p.y)};
}

TRect TWin32WindowSystem::GetScreenRect() const {
  const TDpiAwarenessScope scope(FState->Awareness);
  // Spans all monitors, so the origin can be negative: with a left edge of -1920 and a width of
  // 3840, the right edge is 1920.
  return TRect{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
               GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
               GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

// Needs no window and so gives the system's scale; a window's own ContentScale can differ. A DPI
// of 120 gives 1.25.
double TWin32WindowSystem::GetContentScale() const { return static_cast<double>(SystemDpi()) / kDefaultDpi; }

}  // namespace kiv
