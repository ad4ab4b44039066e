#pragma once
// Controls and forms: a tree of controls on a form, drawn into the form's one
// picture and shown in its one native window.
//
// - TControl: bounds relative to its parent's client area, visibility,
//   colour, font, mouse events, invalidation.
// - TGraphicControl: window-less; painted on its parent's surface, below
//   every windowed sibling.
// - TWinControl: a windowed control: its own rectangle in the form's window,
//   child controls, keyboard focus and key events.
// - TCustomControl: a windowed control with a canvas and Paint.
// - TCustomForm / TForm: the root. Owns its native window and window system,
//   composes the picture and dispatches the window's events in
//   ProcessMessages().
//
//   TForm form(nullptr);
//   form.SetClientSize(200, 100);
//   auto* box = new TGuiPaintBox(&form);
//   box->SetParent(&form);
//   box->SetBounds(10, 10, 50, 20);
//   form.SetParentWindow(hostWindow);  // the native window follows once visible
//   form.SetVisible(true);
//   form.ProcessMessages();            // events, timers, menus, one paint
//
// Painting. Invalidate() adds a control's rectangle to its form's dirty
// area (one bounding rectangle); the form paints it once, in its next
// ProcessMessages (or PaintNow), and presents it in one copy. A parent paints
// its own picture (erase with Color unless opaque, then Paint), then its
// graphic children in list order, then its windowed children in list order,
// each clipped to its rectangle and its parents'. An opaque control (see
// SetOpaque) that covers the whole area being painted hides its parent and
// every control beneath it: they are not painted for that area.
//
// Mouse. The form finds the topmost visible, enabled control under the
// pointer (windowed above graphic, later siblings above earlier; the form
// itself when none). A press captures the pointer to that control until
// every button is up: moves and the release go to it, in its coordinates,
// also outside it. Left press and release on the same control, released
// inside it, make a Click, which comes before MouseUp; the second press of a
// double click makes DblClick, then MouseDown with ssDouble, and no Click.
// MouseDown's Shift holds the button pressed, MouseUp's no longer the one
// released. Enter and leave follow the control under the pointer (leave
// first), the window's leave gives a leave. The wheel goes to the control
// under the pointer (the captured one while a button is held) and, when not
// handled, on to its parents; MousePos is in screen coordinates. A right
// release shows the PopupMenu (with AutoPopup) of the control or of its
// nearest parent that has one, after OnContextPopup.
//
// Keys reach the form's active control (or the form) by the native window's
// key events (the window takes the keyboard focus on every press) and by
// the hosting's key messages (Perform). A key already held down through one
// path is not delivered again by the other, so a host that forwards keys we
// also receive does not double them. KeyDown, then KeyPress for a
// character. While a popup menu shows, keys go to the menu.
//
// Loading: TControl::Loaded() does not resize; the control bases that need
// their size at the end of loading (TCustomGuiGraphicControl,
// TGuiCustomControl and the graph) call Resize() in their own Loaded().
// SetBounds runs Resize() on every change of the bounds (moves too, so that
// a transparent control takes its new background), except while loading.
//
// Lifetime: controls usually are owned by their form (new TX(&form)). A
// parent that goes first leaves its children unparented. Handlers may
// destroy controls; the form drops every reference it holds to a control as
// the control goes. User-interface thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rendering/Kiv_GuiBitmap.h"
#include "rendering/Kiv_GuiPixelMap.h"
#include "rendering/Kiv_GuiPlatformFont.h"
#include "toolkit/Kiv_Components.h"
#include "toolkit/Kiv_EditorWindow.h"
#include "toolkit/Kiv_WindowSystem.h"

namespace kiv {
class TPopupMenu;
class TTimer;
class TWinControl;
class TCustomForm;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };
enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

// The platform's button face colour, the controls' default Color.
constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000F);

using TMouseEvent = std::function<void(TComponent* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TComponent* Sender, TShiftState Shift, int X, int Y)>;
using TMouseWheelEvent =
    std::function<void(TComponent* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled)>;
using TMouseWheelUpDownEvent =
    std::function<void(TComponent* Sender, TShiftState Shift, TPoint MousePos, bool& Handled)>;
using TContextPopupEvent = std::function<void(TComponent* Sender, TPoint MousePos, bool& Handled)>;
using TKeyEvent = std::function<void(TComponent* Sender, std::uint16_t& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TComponent* Sender, char& Key)>;

// A device context drawing into a pixel map at an origin, clipped: what a
// control's GetCanvas() gives while it paints. Coordinates are the
// control's client coordinates.
class TControlCanvas : public TGuiCanvas {
 public:
  struct TBinding {
    TGuiCustomPixelMap* Target = nullptr;
    TPoint Origin;  // the control's (0, 0) in Target
    TRect Clip;     // in Target's coordinates, inside Target
  };

  bool DrawPixels(int X, int Y, int W, int H, const TPixel32* Source, int SourceStride) override;
  bool DrawGrey(int X, int Y, int W, int H, const std::uint8_t* Source, int SourceStride) override;
  // Fills Rect (client coordinates) with an opaque colour, clipped.
  void FillRect(const TRect& Rect, TColor Color);

  const TBinding& Binding() const { return FBinding; }
  void Bind(const TBinding& Binding) { FBinding = Binding; }
  // The clip rectangle in client coordinates.
  TRect ClipRect() const;

 private:
  TBinding FBinding;
};

class TControl : public TComponent, public TGuiParentImageSource {
 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  TWinControl* GetParent() const { return FParent; }
  // Appends the control to the parent's list (on top of its siblings).
  virtual void SetParent(TWinControl* AParent);
  // The form the control is on (the control itself when it is a form).
  TCustomForm* GetParentForm() const;

  int GetLeft() const { return FLeft; }
  int GetTop() const { return FTop; }
  int GetWidth() const { return FWidth; }
  int GetHeight() const { return FHeight; }
  void SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
  void SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
  void SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
  void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }
  // Negative sizes become 0.
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  TRect GetBoundsRect() const { return TRect{FLeft, FTop, FLeft + FWidth, FTop + FHeight}; }
  TRect GetClientRect() const { return TRect{0, 0, FWidth, FHeight}; }
  virtual int GetClientWidth() const { return FWidth; }
  virtual int GetClientHeight() const { return FHeight; }

  bool GetVisible() const { return FVisible; }
  void SetVisible(bool Value);
  // Visible, and every parent up to the form too.
  bool IsShowing() const;
  bool GetEnabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  TColor GetColor() const { return FColor; }
  // Also turns ParentColor off.
  void SetColor(TColor Value);
  bool GetParentColor() const { return FParentColor; }
  void SetParentColor(bool Value);
  // A change of the font (its setters, SetFont) turns ParentFont off and
  // runs FontChanged.
  TFont& GetFont() { return FFont; }
  const TFont& GetFont() const { return FFont; }
  void SetFont(const TFont& Value);
  bool GetParentFont() const { return FParentFont; }
  void SetParentFont(bool Value);
  TPopupMenu* GetPopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* Value);
  // Covers its whole rectangle: nothing behind it is painted for it.
  bool GetOpaque() const { return FOpaque; }
  void SetOpaque(bool Value);
  const std::string& GetHint() const { return FHint; }
  void SetHint(const std::string& Value) { FHint = Value; }

  // Adds the control's rectangle to its form's dirty area.
  void Invalidate();
  // Invalidate, then paint the form's dirty area now.
  void Repaint();
  // Paints the form's dirty area now.
  void Update();

  // Client to screen coordinates and back (the form's position in its
  // native window when it has one, else the form's own origin).
  TPoint ClientToScreen(TPoint P) const;
  TPoint ScreenToClient(TPoint P) const;
  // The control's (0, 0) in its form's client coordinates.
  TPoint ClientOriginInForm() const;
  // The screen cursor over the form's window: the empty cursor while hidden,
  // the default cursor back; a warp to a screen position. No-ops without a
  // native window.
  void SetScreenCursorHidden(bool Hidden);
  void SetScreenCursorPos(TPoint ScreenPos);
  // The pointer is captured by this control (a button is held on it).
  bool GetMouseCapture() const;

  // Painted into a copy of its parent's image (CopyParentImage), or its
  // parent or a sibling is being painted into one for it.
  bool IsPaintingCopy() const { return FPaintingCopy; }

  // What lies under the control: the parent's own picture, then every
  // visible graphic sibling before it in the parent's list that meets it.
  bool HasParent() const override { return FParent != nullptr; }
  void PaintParentImage(TGuiCustomPixelMap& Target) override;

  void Loaded() override;

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  TMouseWheelEvent OnMouseWheel;
  TMouseWheelUpDownEvent OnMouseWheelUp;
  TMouseWheelUpDownEvent OnMouseWheelDown;
  TNotifyEvent OnResize;
  TContextPopupEvent OnContextPopup;

 protected:
  // The control's canvas, bound to wherever it is being painted (the form's
  // picture outside a paint).
  TControlCanvas& ControlCanvas();

  virtual void Paint() {}
  virtual void Resize();
  virtual void Click();
  virtual void DblClick();
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseEnter();
  virtual void MouseLeave();
  // OnMouseWheel, then OnMouseWheelUp/Down when not handled; the answer.
  virtual bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos);
  // OnContextPopup; the answer (true: no menu).
  virtual bool DoContextPopup(TPoint MousePos);
  // Colour changed: invalidate, children with ParentColor follow.
  virtual void ColorChanged();
  // The parent's colour changed: with ParentColor, take it.
  virtual void ParentColorChanged();
  // Font changed: invalidate, children with ParentFont follow.
  virtual void FontChanged();
  virtual void ParentFontChanged();
  virtual void EnabledChanged();
  virtual void VisibleChanged();
  // The change notification a control sends its parent (nothing here).
  virtual void Changed() {}

  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TWinControl;
  friend class TCustomForm;
  friend class TFormPainter;
  friend class TFormInput;
  friend class TCanvasScope;

  TWinControl* FParent = nullptr;
  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  bool FVisible = true;
  bool FEnabled = true;
  bool FParentColor = true;
  bool FParentFont = true;
  bool FOpaque = false;
  bool FPaintingCopy = false;
  bool FSettingFont = false;  // taking the parent's font
  bool FFontDiffered = false;
  int FPaintDepth = 0;  // canvas bound by a paint in progress
  TColor FColor = clBtnFace;
  TFont FFont;
  TPopupMenu* FPopupMenu = nullptr;
  std::string FHint;
  TControlCanvas FCanvas;
};

class TGraphicControl : public TControl {
 public:
  explicit TGraphicControl(TComponent* AOwner) : TControl(AOwner) {}
  // Draws into the composed picture at the control's position, clipped to
  // its rectangle (and, during Paint, to the area being painted).
  TGuiCanvas& GetCanvas() { return ControlCanvas(); }
};

class TWinControl : public TControl, public TKeyMessageTarget {
 public:
  explicit TWinControl(TComponent* AOwner) : TControl(AOwner) {}
  ~TWinControl() override;

  // Graphic children first, then windowed ones, each in z-order (the order
  // painting and CopyParentImage follow).
  int ControlCount() const { return static_cast<int>(FControls.size() + FWinControls.size()); }
  TControl* GetControl(int Index) const;
  // Moves Control to the top of its kind (graphic or windowed).
  void BringToFront(TControl* Control);

  // Makes this control the form's active control; nothing when it cannot
  // take the focus.
  void SetFocus();
  bool Focused() const;
  // Showing and enabled, with every parent, on a form.
  bool CanFocus() const;
  bool GetTabStop() const { return FTabStop; }
  void SetTabStop(bool Value) { FTabStop = Value; }

  // kmKeyDown/kmSysKeyDown (Key: wParam), kmKeyUp/kmSysKeyUp, kmChar
  // (Key: the low byte of wParam) from the editor hosting.
  void Perform(std::uint32_t Message, std::uintptr_t WParam, std::intptr_t LParam) override;

  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;
  TNotifyEvent OnEnter;  // got the focus
  TNotifyEvent OnExit;   // lost it

 protected:
  virtual void KeyDown(std::uint16_t& Key, TShiftState Shift);
  virtual void KeyUp(std::uint16_t& Key, TShiftState Shift);
  virtual void KeyPress(char& Key);
  virtual void DoEnter();
  virtual void DoExit();

 private:
  friend class TControl;
  friend class TCustomForm;
  friend class TFormPainter;
  friend class TFormInput;
  void InsertControl(TControl* Control);
  void RemoveControl(TControl* Control);

  std::vector<TControl*> FControls;     // graphic children, not owned
  std::vector<TControl*> FWinControls;  // windowed children, not owned
  bool FTabStop = false;
};

class TCustomControl : public TWinControl {
 public:
  explicit TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {}
  // Draws into the composed picture at the control's rectangle, clipped.
  TGuiCanvas& GetCanvas() { return ControlCanvas(); }

 protected:
  void Paint() override {}
};

// ---------------------------------------------------------------------------

class TFormInput;
class TFormPainter;

using TContentScaleEvent = std::function<void(TComponent* Sender, double Scale)>;

class TCustomForm : public TWinControl, public TWindowEventSink {
 public:
  explicit TCustomForm(TComponent* AOwner);
  ~TCustomForm() override;

  const std::string& GetCaption() const { return FCaption; }
  void SetCaption(const std::string& Value) { FCaption = Value; }
  // Draws into the composed picture (OnPaint draws the form's own picture).
  TGuiCanvas& GetCanvas() { return ControlCanvas(); }
  void SetClientSize(int Width, int Height) { SetBounds(GetLeft(), GetTop(), Width, Height); }
  TFormBorderStyle GetBorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle Value) { FBorderStyle = Value; }
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

  TWinControl* GetActiveControl() const { return FActiveControl; }
  // Nullptr, or a control on this form that can take the focus.
  void SetActiveControl(TWinControl* Control);

  // Visible raises OnShow (each time the form becomes visible).
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }

  // The host's window the form lives in; the native window is made once the
  // form is visible with a parent window, through a window system of its
  // own (CreateWindowSystem), and goes with a parent of 0.
  virtual void SetParentWindow(std::uintptr_t ParentWindow);
  std::uintptr_t GetParentWindow() const { return FParentWindow; }
  // 0 without a native window.
  std::uintptr_t WindowHandle() const;
  TNativeWindow* NativeWindow() const { return FWindow.get(); }
  TWindowSystem* WindowSystem() const { return FWindowSystem.get(); }

  // The one entry of the form's event processing: pulls the window
  // system's events and dispatches them, fires due timers, shows pending
  // popup menus, then paints the dirty area once and presents it. Errors of
  // handlers are swallowed here (they must not reach the host).
  void ProcessMessages();
  // Paints the dirty area now (presents it when the window is viewable).
  void PaintNow();
  // The composed picture (client size).
  const TGuiPixelMapMemory& GetPicture() const { return FPicture; }
  // The area waiting for the next paint, in client coordinates.
  const TRect& GetDirtyRect() const { return FDirty; }
  void InvalidateRect(const TRect& Rect);

  // The window's event sink.
  void HandleWindowEvent(const TWindowEvent& Event) override;
  // A key message of the hosting for Target (Perform of a control).
  void PerformKey(TWinControl& Target, std::uint32_t Message, std::uintptr_t WParam, std::intptr_t LParam);
  // The control holding the pointer capture; nullptr when none.
  TControl* CapturedControl() const;

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnPaint;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  // The native window's own content scale: once it is made, where it
  // differs from the window system's (GetContentScale), and whenever it
  // changes (a move to another monitor).
  TContentScaleEvent OnContentScale;

  // For timers and menus (found through their owners).
  void RegisterTimer(TTimer* Timer);
  void UnregisterTimer(TTimer* Timer);
  void QueuePopupMenu(TPopupMenu* Menu);
  void PopupMenuRemoved(TPopupMenu* Menu);
  // Screen rectangle and cursor position of the form's window system (the
  // headless default screen's without one).
  TRect ScreenRect() const;
  TPoint CursorPos() const;

 protected:
  // OnCreate; a derived form calls it at the end of its constructor, after
  // loading its components.
  void DoCreate();
  // OnDestroy, once; a derived form whose handler uses its own members calls
  // it at the start of its destructor (~TCustomForm calls it otherwise).
  void DoDestroy();
  void Paint() override;
  void VisibleChanged() override;

 private:
  friend class TControl;
  friend class TWinControl;
  friend class TFormInput;
  void ControlRemoved(TControl* Control);
  void UpdateWindow();
  void ReleaseWindow();
  void RunTimers();
  void ShowPendingMenus();

  std::string FCaption;
  TFormBorderStyle FBorderStyle = TFormBorderStyle::bsSizeable;
  TWinControl* FActiveControl = nullptr;
  std::uintptr_t FParentWindow = 0;
  std::unique_ptr<TWindowSystem> FWindowSystem;
  std::unique_ptr<TNativeWindow> FWindow;
  bool FWindowLost = false;
  bool FWindowGone = false;  // destroyed under us; released after the events
  TGuiPixelMapMemory FPicture;
  TRect FDirty;
  std::unique_ptr<TFormInput> FInput;
  std::vector<TTimer*> FTimers;
  std::vector<TPopupMenu*> FPendingMenus;
  std::vector<TPopupMenu*> FShownMenus;
  bool FDestroyCalled = false;
};

class TForm : public TCustomForm {
 public:
  explicit TForm(TComponent* AOwner) : TCustomForm(AOwner) {}
};

// The form a component belongs to through its owners (or its parents, for a
// control); nullptr when none.
TCustomForm* FindOwnerForm(const TComponent* Component);

}  // namespace kiv
