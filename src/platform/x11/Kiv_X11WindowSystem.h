#pragma once
// The X11 window system (Xlib): the editor's child window in the host's
// window, popup windows for menus, events, and pictures put on screen with
// shared memory (MIT-SHM) where the server offers it.
//
// Each instance owns its own display connection; nothing here touches X
// before one is opened. No process-wide X error handler stays installed:
// every call into Xlib runs inside a trap that installs ours for its
// duration, takes the errors of our connection and hands any other
// connection's errors to the handler that was there before. A lost display
// (the server went away) marks the window system disconnected; every call
// then does nothing, and the host keeps running.
//
// Thread use: one instance and its windows are used by one thread at a time
// (the thread that calls the editor); instances on other threads are
// independent.

#include <memory>

#include "toolkit/Kiv_WindowSystem.h"

struct _XDisplay;

namespace kiv {

class TX11WindowSystem final : public TWindowSystem {
 public:
  // Opens DisplayName (nullptr: $DISPLAY); nullptr when it cannot be opened.
  static std::unique_ptr<TX11WindowSystem> Open(const char* DisplayName = nullptr);
  ~TX11WindowSystem() override;

  bool IsConnected() const override;
  // Both give nullptr when the window cannot be made (a parent that does
  // not exist, a lost display, no 24-bit TrueColor visual).
  std::unique_ptr<TNativeWindow> CreateChildWindow(std::uintptr_t Parent, int Width, int Height,
                                                   TWindowEventSink& Sink) override;
  std::unique_ptr<TNativeWindow> CreatePopupWindow(int ScreenX, int ScreenY, int Width, int Height,
                                                   TWindowEventSink& Sink) override;
  void ProcessEvents() override;
  TPoint GetCursorPos() const override;
  TRect GetScreenRect() const override;
  // Xft.dpi of the resource database the server held at the connection, over 96.
  double GetContentScale() const override;
  // The display connection's descriptor; -1 once the display was lost.
  int EventDescriptor() const override;

  // Whether Present uses shared memory: the server offers MIT-SHM on a local
  // connection and it has not been turned off.
  bool GetSharedMemory() const;
  // Turns shared memory off (false) or back on where available.
  void SetSharedMemory(bool Enabled);
  // Waits until the server has carried out every request sent so far.
  void Sync();
  // The connection, for tests and diagnostics.
  _XDisplay* GetDisplay() const;

  struct TState;

 private:
  explicit TX11WindowSystem(std::unique_ptr<TState> State);
  std::unique_ptr<TState> FState;
};

}  // namespace kiv
