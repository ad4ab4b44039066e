#pragma once
// The headless window system: windows are memory surfaces on a simulated
// screen. A test drives the pointer and the keyboard of the screen, the
// events reach the windows' sinks at the next ProcessEvents of their window
// system, and Present copies the form's picture into the window's surface,
// where the test reads it.
//
//   THeadlessScreen screen;
//   SetWindowSystemFactory([&] { return std::make_unique<THeadlessWindowSystem>(screen); });
//   auto host = screen.CreateHostWindow(100, 50, 854, 357);
//   form.SetParentWindow(host);             // the form's window: a child at 100, 50
//   screen.Click(110, 60);                  // press and release at screen 110, 60
//   form.ProcessMessages();                 // dispatches, paints, presents
//   screen.Window(form.WindowHandle())->Pixel(10, 10);
//
// The screen routes like an X server: pointer events go to the window
// holding the pointer grab, else to the window where a held button was
// pressed (implicit grab), else to the topmost visible window under the
// pointer (popups above child windows, later ones above earlier ones);
// Enter and Leave follow the window under the pointer; keys go to the window
// that took the focus. A pointer warp makes no motion event. One thread.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "rendering/Kiv_GuiPixelMap.h"
#include "toolkit/Kiv_WindowSystem.h"

namespace kiv {

class THeadlessWindowSystem;
class THeadlessScreen;

class THeadlessWindow : public TNativeWindow {
 public:
  THeadlessWindow(THeadlessWindowSystem& System, std::uintptr_t Handle, std::uintptr_t Parent, bool Popup, TRect Bounds,
                  TWindowEventSink& Sink);
  ~THeadlessWindow() override;

  std::uintptr_t Handle() const override { return FHandle; }
  void SetBounds(int Left, int Top, int Width, int Height) override;
  void SetVisible(bool Visible) override;
  bool IsViewable() const override { return FVisible && !FDestroyed; }
  void Present(const TGuiCustomPixelMap& Picture, const TRect& Area) override;
  TPoint ClientToScreen(TPoint P) const override;
  void SetCursorHidden(bool Hidden) override { FCursorHidden = Hidden; }
  void WarpPointer(TPoint ScreenPos) override;
  void SetPointerGrab(bool Grab) override;
  void TakeFocus() override;
  double ContentScale() const override;

  // For tests.
  std::uintptr_t Parent() const { return FParent; }
  bool IsPopup() const { return FPopup; }
  bool IsDestroyed() const { return FDestroyed; }
  bool IsCursorHidden() const { return FCursorHidden; }
  // Bounds relative to the parent (popups: on the screen).
  const TRect& Bounds() const { return FBounds; }
  TRect ScreenBounds() const;
  const TGuiPixelMapMemory& Surface() const { return FSurface; }
  TPixel32 Pixel(int X, int Y) const { return *FSurface.PixelPointer(X, Y); }
  int PresentCount() const { return FPresentCount; }
  const TRect& LastPresentArea() const { return FLastPresentArea; }

 private:
  friend class THeadlessScreen;
  friend class THeadlessWindowSystem;
  THeadlessWindowSystem* FSystem;
  std::uintptr_t FHandle, FParent;
  bool FPopup;
  TRect FBounds;
  TWindowEventSink* FSink;
  bool FVisible = true;
  bool FDestroyed = false;
  bool FCursorHidden = false;
  TGuiPixelMapMemory FSurface;
  int FPresentCount = 0;
  TRect FLastPresentArea;
};

class THeadlessWindowSystem : public TWindowSystem {
 public:
  explicit THeadlessWindowSystem(THeadlessScreen& Screen);
  ~THeadlessWindowSystem() override;

  bool IsConnected() const override { return FConnected; }
  std::unique_ptr<TNativeWindow> CreateChildWindow(std::uintptr_t Parent, int Width, int Height,
                                                   TWindowEventSink& Sink) override;
  std::unique_ptr<TNativeWindow> CreatePopupWindow(int ScreenX, int ScreenY, int Width, int Height,
                                                   TWindowEventSink& Sink) override;
  void ProcessEvents() override;
  TPoint GetCursorPos() const override;
  TRect GetScreenRect() const override;

  THeadlessScreen& Screen() const { return *FScreen; }
  int PendingEventCount() const { return static_cast<int>(FQueue.size()); }

 private:
  friend class THeadlessScreen;
  friend class THeadlessWindow;
  void Post(std::uintptr_t Window, const TWindowEvent& Event);

  THeadlessScreen* FScreen;
  bool FConnected = true;
  std::vector<std::pair<std::uintptr_t, TWindowEvent>> FQueue;
};

class THeadlessScreen {
 public:
  explicit THeadlessScreen(int Width = 1920, int Height = 1080);
  ~THeadlessScreen();
  THeadlessScreen(const THeadlessScreen&) = delete;
  THeadlessScreen& operator=(const THeadlessScreen&) = delete;

  // The screen of forms that get no factory and find no display.
  static THeadlessScreen& Default();

  // A host's window (not owned by any window system) at a screen position.
  std::uintptr_t CreateHostWindow(int Left, int Top, int Width, int Height);
  void MoveHostWindow(std::uintptr_t Handle, int Left, int Top);  // children get Configure
  void DestroyHostWindow(std::uintptr_t Handle);                  // children get Destroyed

  // Input. Coordinates are screen coordinates.
  void MovePointer(int X, int Y);
  void PressButton(int Button, bool DoubleClick = false);
  void ReleaseButton(int Button);
  // Move, press, release.
  void Click(int X, int Y, int Button = 1);
  void Wheel(int Delta);
  void KeyDown(std::uint16_t Key, char32_t Character = 0);
  void KeyUp(std::uint16_t Key);
  // The modifier keys held from now on (ssShift, ssAlt, ssCtrl).
  void SetModifiers(TShiftState Modifiers) { FModifiers = Modifiers & (ssShift | ssAlt | ssCtrl); }
  // Every window system of this screen loses its connection.
  void Disconnect();
  // A per-window scale as Windows' DPI gives one: the windows report it, and
  // the open ones get ScaleChanged (a move to another monitor). 0: none.
  void SetWindowScale(double Scale);

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  TPoint CursorPos() const { return FCursor; }
  int WarpCount() const { return FWarpCount; }
  // Nullptr when no such window is open.
  THeadlessWindow* Window(std::uintptr_t Handle) const;
  // Open windows (not destroyed), oldest first.
  std::vector<THeadlessWindow*> Windows() const;
  THeadlessWindow* FocusWindow() const { return Window(FFocus); }
  THeadlessWindow* GrabWindow() const { return Window(FGrab); }
  // The window whose cursor shows at the pointer: the grab window, else the
  // window under the pointer.
  bool IsCursorHidden() const;

 private:
  friend class THeadlessWindow;
  friend class THeadlessWindowSystem;
  struct THostWindow {
    std::uintptr_t Handle;
    TRect Bounds;
  };

  std::uintptr_t NewHandle() { return FNextHandle++; }
  TPoint ParentOrigin(std::uintptr_t Parent) const;
  THeadlessWindow* WindowAt(TPoint P) const;
  THeadlessWindow* PointerTarget() const;
  TWindowEvent PointerEvent(TWindowEventKind Kind, const THeadlessWindow& Window) const;
  void Send(THeadlessWindow& Window, const TWindowEvent& Event);
  void UpdatePointerWindow();
  TShiftState ButtonBits() const;

  int FWidth, FHeight;
  std::uintptr_t FNextHandle = 0x1000;
  std::vector<THostWindow> FHosts;
  std::vector<THeadlessWindow*> FWindows;  // not owned, oldest first
  std::vector<THeadlessWindowSystem*> FSystems;
  TPoint FCursor{};
  TShiftState FModifiers = 0;
  bool FButtons[4] = {false, false, false, false};
  std::uintptr_t FImplicitGrab = 0;  // window of the first held button
  std::uintptr_t FGrab = 0;
  std::uintptr_t FFocus = 0;
  std::uintptr_t FPointerWindow = 0;  // the window that got the last Enter
  int FWarpCount = 0;
  double FWindowScale = 0;
};

}  // namespace kiv
