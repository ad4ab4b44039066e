#pragma once
// The Win32 window system: the editor's child window in the host's HWND,
// popup windows for menus, the window messages turned into our events, and
// pictures put on screen through a DIB section per window (which also
// answers WM_PAINT, so a window uncovered between idles repaints at once).
//
// Messages reach our windows through the host's message loop; they are
// queued per window and handed to the sinks in ProcessEvents, as on X11.
// For hosts that send no idle calls, a SetTimer timer on the editor's
// window runs its form's event processing once the host's have stopped
// coming for 100 ms.
// The editor's window is made per-monitor DPI aware when the host's thread
// is unaware (where Windows lets a child differ from its parent).
// A parent that is not a window (null, or destroyed) gives no child. The
// windows left when the library unloads are destroyed and the window class
// unregistered, so an unload with the editor open leaves no window behind.
//
// Thread use: the thread that calls the editor (Windows ties windows to the
// thread that made them).

#include <memory>

#include "toolkit/Kiv_WindowSystem.h"

namespace kiv {

class TWin32WindowSystem final : public TWindowSystem {
 public:
  // Null when the window class cannot be registered.
  static std::unique_ptr<TWin32WindowSystem> Open();
  ~TWin32WindowSystem() override;

  bool IsConnected() const override { return true; }
  std::unique_ptr<TNativeWindow> CreateChildWindow(std::uintptr_t Parent, int Width, int Height,
                                                   TWindowEventSink& Sink) override;
  std::unique_ptr<TNativeWindow> CreatePopupWindow(int ScreenX, int ScreenY, int Width, int Height,
                                                   TWindowEventSink& Sink) override;
  void ProcessEvents() override;
  TPoint GetCursorPos() const override;
  TRect GetScreenRect() const override;
  // The DPI a new window of the host's thread gets; each window reports its
  // own once made (its ContentScale), and a DPI change as ScaleChanged.
  double GetContentScale() const override;

  struct TState;

 private:
  explicit TWin32WindowSystem(std::unique_ptr<TState> State);
  std::unique_ptr<TState> FState;
};

}  // namespace kiv
