#pragma once
// The only interface between the form system and a window system: native
// windows, their events and putting pictures on screen. The backends live in
// the platform layer: headless (memory surfaces for the tests), X11, Win32.

#include <cstdint>
#include <functional>
#include <memory>

#include "rendering/Kiv_GuiGeometry.h"
#include "rendering/Kiv_GuiPixelMap.h"

namespace kiv {

using TShiftState = unsigned;
constexpr TShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64;

enum class TWindowEventKind {
  Expose,
  ButtonDown,
  ButtonUp,
  Motion,
  Wheel,
  Enter,
  Leave,
  KeyDown,
  KeyUp,
  FocusIn,
  FocusOut,
  Configure,
  Unmap,
  Map,
  Destroyed,
  ScaleChanged
};

struct TWindowEvent {
  TWindowEventKind Kind;
  int X = 0, Y = 0;          // window coordinates of the pointer
  int RootX = 0, RootY = 0;  // screen coordinates of the pointer
  int Button = 0;            // 1 left, 2 middle, 3 right (ButtonDown/Up)
  TShiftState Shift = 0;     // ssShift/ssAlt/ssCtrl and the buttons held before the event
  int WheelDelta = 0;        // Wheel: 120 per notch, positive away from the user
  bool DoubleClick = false;  // ButtonDown: second press of a double click
  std::uint16_t Key = 0;     // KeyDown/KeyUp: Windows virtual key code (VK_*)
  char32_t Character = 0;    // KeyDown: the character typed, 0 for none
  TRect Area;                // Expose: the area to repaint; Configure: the new bounds
  double Scale = 0;          // ScaleChanged: the window's new content scale
};

class TWindowEventSink {
 public:
  virtual ~TWindowEventSink() = default;
  virtual void HandleWindowEvent(const TWindowEvent& Event) = 0;
};

class TNativeWindow {
 public:
  virtual ~TNativeWindow() = default;  // destroys the window and its resources
  virtual std::uintptr_t Handle() const = 0;
  virtual void SetBounds(int Left, int Top, int Width, int Height) = 0;
  virtual void SetVisible(bool Visible) = 0;
  virtual bool IsViewable() const = 0;  // mapped and on screen: skip drawing otherwise
  // Copies Area of Picture (the window's size, top row first) to the screen.
  virtual void Present(const TGuiCustomPixelMap& Picture, const TRect& Area) = 0;
  virtual TPoint ClientToScreen(TPoint P) const = 0;
  virtual void SetCursorHidden(bool Hidden) = 0;   // the empty cursor while hidden
  virtual void WarpPointer(TPoint ScreenPos) = 0;  // the backend skips the motion the warp makes
  virtual void SetPointerGrab(bool Grab) = 0;      // popup menus
  virtual void TakeFocus() = 0;                    // keyboard focus on a click
  // The window's own content scale where the window system keeps one per
  // window (Windows: its DPI / 96); 0 where the system's holds (GetContentScale).
  virtual double ContentScale() const { return 0; }
};

class TWindowSystem {
 public:
  virtual ~TWindowSystem() = default;    // frees every resource and the connection
  virtual bool IsConnected() const = 0;  // false after the display was lost
  // A child of the host's window, Width x Height at 0,0, fixed size, shown (and synced) on return.
  virtual std::unique_ptr<TNativeWindow> CreateChildWindow(std::uintptr_t Parent, int Width, int Height,
                                                           TWindowEventSink& Sink) = 0;
  // A borderless top-level window at screen coordinates (override-redirect on X11), for menus.
  virtual std::unique_ptr<TNativeWindow> CreatePopupWindow(int ScreenX, int ScreenY, int Width, int Height,
                                                           TWindowEventSink& Sink) = 0;
  // Hands every pending event to its window's sink; never blocks.
  virtual void ProcessEvents() = 0;
  virtual TPoint GetCursorPos() const = 0;  // screen coordinates
  virtual TRect GetScreenRect() const = 0;  // to keep menus on screen
  // The desktop's content scale (X11: Xft.dpi / 96 from the resource database;
  // Windows: the DPI the thread's new windows get / 96); 1 when it says none.
  virtual double GetContentScale() const { return 1.0; }
  // A descriptor that turns readable when events arrive (X11: the display
  // connection), for hosts that watch descriptors; -1 when there is none.
  virtual int EventDescriptor() const { return -1; }
};

// Which window system a new form uses: the installed factory, else the
// platform's default (X11 when a display can be opened, else headless),
// which the platform layer installs at load. Tests install a factory of
// their own. Throws when neither is there (no platform linked).
using TWindowSystemFactory = std::function<std::unique_ptr<TWindowSystem>()>;
void SetWindowSystemFactory(TWindowSystemFactory Factory);         // empty: the default
void SetDefaultWindowSystemFactory(TWindowSystemFactory Factory);  // the platform's, at load
std::unique_ptr<TWindowSystem> CreateWindowSystem();
std::uint64_t MonotonicMilliseconds();  // the timers' clock (steady)

}  // namespace kiv
