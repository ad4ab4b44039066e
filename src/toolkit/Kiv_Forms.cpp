// The form: composition, the native window and its event processing.
#include <algorithm>

#include "toolkit/Kiv_Controls.h"
#include "toolkit/Kiv_FormPainter.h"
#include "toolkit/Kiv_Menus.h"
#include "toolkit/Kiv_Timers.h"
#include "toolkit/Kiv_VirtualKeys.h"

namespace kiv {

// ---------------------------------------------------------------------------
// Painting

namespace {

// Swallows every exception, whatever its type, and tells the caller nothing; what AF did before
// the throw stays done. Besides painting it wraps event handlers, timers and native window calls.
template <typename F>
void Guarded(F&& AF) {
  // A control that fails to paint must not take the rest of the picture
  // (or the host) with it.
  try {
    AF();
  } catch (...) {
  }
}

}  // namespace

// The scope binds the canvas first, so the fill and Paint both work in the control's own
// coordinates and stay inside Clip. An opaque control gets no erase and has to cover its area
// itself.
void TFormPainter::PaintSelf(TWinControl& Control, TGuiCustomPixelMap& Target, TPoint Origin, TRect Clip) {
  TCanvasScope scope(Control.FCanvas, Control.FPaintDepth, TControlCanvas::TBinding{&Target, Origin, Clip});
  if (!Control.FOpaque) Control.FCanvas.FillRect(Control.GetClientRect(), Control.FColor);
  Guarded([&] { Control.Paint(); });
}

void TFormPainter::PaintGraphic(TControl& Control, TGuiCustomPixelMap& Target, TPoint Origin, TRect Clip) {
  if (Clip.IsEmpty()) return;
  TCanvasScope scope(Control.FCanvas, Control.FPaintDepth, TControlCanvas::TBinding{&Target, Origin, Clip});
  Guarded([&] { Control.Paint(); });
}

// Draws the control's own picture and then its children, recursing into windowed ones. Clip
// shrinks at each level: with Origin 10,10, a client area of 0,0,50,20 and a Clip of 0,0,100,100,
// what remains is 10,10,60,30.
void TFormPainter::PaintTree(TWinControl& Control, TGuiCustomPixelMap& Target, TPoint Origin, TRect Clip) {
  Clip = Intersect(Intersect(Clip, Target.ClientRect()), Offset(Control.GetClientRect(), Origin));
  if (Clip.IsEmpty()) return;
  // Paint order: graphic children, then windowed ones.
  std::vector<TControl*> order;
  order.reserve(Control.FControls.size() + Control.FWinControls.size());
  // Windowed children come last and so lie above all graphic ones. ChildAt searches in exactly the
  // reverse order; change both together, or clicks will reach a control other than the one seen on
  // top.
  for (auto* list : {&Control.FControls, &Control.FWinControls})
    for (TControl* child : *list)
      if (child->FVisible && child->FWidth > 0 && child->FHeight > 0) order.push_back(child);
  // The topmost opaque child covering the whole area hides what lies below.
  std::size_t first = 0;
  bool covered = false;
  // Searches from the top down for a single child that contains the whole Clip. Two opaque
  // children that cover half each do not count, and then everything is painted from the control's
  // own picture upwards.
  for (std::size_t i = order.size(); i-- > 0;) {
    if (order[i]->FOpaque && ContainsRect(Offset(order[i]->GetBoundsRect(), Origin), Clip)) {
      first = i;
      covered = true;
      break;
    }
  }
  if (!covered) PaintSelf(Control, Target, Origin, Clip);
  for (std::size_t i = first; i < order.size(); ++i) {
    TControl* child = order[i];
    const TPoint at{Origin.X + child->FLeft, Origin.Y + child->FTop};
    const TRect childClip = Intersect(Clip, Offset(child->GetClientRect(), at));
    if (childClip.IsEmpty()) continue;
    if (auto* windowed = dynamic_cast<TWinControl*>(child))
      PaintTree(*windowed, Target, at, childClip);
    else
      PaintGraphic(*child, Target, at, childClip);
  }
}

// ---------------------------------------------------------------------------
// Input

namespace {

// A result of 0 marks a button the form does not handle; ButtonDown and ButtonUp return on it
// before they call ButtonOf, which would report such a button as the left one.
TShiftState ButtonBit(int Button) {
  switch (Button) {
    case 1: return ssLeft;
    case 2: return ssMiddle;
    case 3: return ssRight;
    default: return 0;
  }
}

TMouseButton ButtonOf(int Button) {
  return Button == 3 ? TMouseButton::mbRight : Button == 2 ? TMouseButton::mbMiddle : TMouseButton::mbLeft;
}

// The right and bottom edges are outside: a rectangle from 0 to 10 holds 9 but not 10, so two
// controls that touch never both claim a point.
bool Contains(const TRect& R, TPoint P) { return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom; }

// Keys compare by their key number; letters typed arrive from hosts as
// characters of either case.
std::uint16_t KeyIdentity(std::uint16_t Key) {
  // For example 'a' (97) becomes 65, the number of 'A', so a press and a release that differ in
  // case still match.
  return (Key >= 'a' && Key <= 'z') ? static_cast<std::uint16_t>(Key - 32) : Key;
}

}  // namespace

// Turns window events and host key messages into calls on controls, and keeps the hover, capture,
// click and held-key state between them. Handlers may remove controls at any moment, so pointers
// that live across a handler call sit in a Watch, and ControlRemoved clears every stored pointer
// to a control that leaves.
class TFormInput {
 public:
  enum TKeySource { ksWindow, ksHost };

  explicit TFormInput(TCustomForm& Form) : FForm(Form) {}

  TControl* Capture() const { return FCapture; }

  // Climbs from each stored pointer through its parents, so a pointer to a descendant of Control
  // is cleared as well. The links between the descendants and Control must therefore still be
  // intact when this runs.
  void ControlRemoved(TControl* Control) {
    // Control and everything inside it.
    auto inside = [Control](TControl* C) {
      for (; C; C = C->GetParent())
        if (C == Control) return true;
      return false;
    };
    for (TControl** watch : FWatches)
      if (inside(*watch)) *watch = nullptr;
    if (inside(FMouseControl)) FMouseControl = nullptr;
    if (inside(FCapture)) {
      FCapture = nullptr;
      // The buttons go together with the capture; bits left behind would keep a later capture
      // alive after its own button was released.
      FCaptureButtons = 0;
    }
    if (inside(FClickControl)) FClickControl = nullptr;
  }

  void Mouse(const TWindowEvent& E) {
    // Kept for HostKey, whose messages carry Alt but neither Shift nor Ctrl.
    FModifiers = E.Shift & (ssShift | ssAlt | ssCtrl);
    const TPoint p{E.X, E.Y};
    switch (E.Kind) {
      case TWindowEventKind::Motion: {
        // Hover follows the pointer even during a capture, while the move itself goes to the
        // capturing control. The target is looked up afterwards because the leave and enter
        // handlers may have changed the controls.
        SetMouseControl(ControlAt(p));
        Watch target(*this, FCapture ? FCapture : ControlAt(p));
        if (target.Ptr) {
          const TPoint local = Local(*target.Ptr, p);
          target.Ptr->MouseMove(E.Shift, local.X, local.Y);
        }
        break;
      }
      case TWindowEventKind::ButtonDown: ButtonDown(E, p); break;
      case TWindowEventKind::ButtonUp: ButtonUp(E, p); break;
      case TWindowEventKind::Wheel: {
        Watch target(*this, FCapture ? FCapture : ControlAt(p));
        const TPoint screen{E.RootX, E.RootY};
        // Offers the wheel to the control and then to its parents until one handles it. The second
        // test of the pointer stops the climb when the handler removed the control.
        while (target.Ptr) {
          if (target.Ptr->DoMouseWheel(E.Shift, E.WheelDelta, screen) || !target.Ptr) break;
          target.Ptr = target.Ptr->GetParent();
        }
        break;
      }
      case TWindowEventKind::Enter: SetMouseControl(ControlAt(p)); break;
      case TWindowEventKind::Leave: SetMouseControl(nullptr); break;
      default: break;
    }
  }

  void Key(TKeySource Source, bool Down, std::uint16_t Key, char32_t Character, TShiftState Shift) {
    if (!Admit(Source, Down, Key)) return;
    Watch target(*this, KeyTarget());
    if (!target.Ptr) return;
    auto* control = static_cast<TWinControl*>(target.Ptr);
    std::uint16_t key = Key;
    if (!Down) {
      control->KeyUp(key, Shift);
      return;
    }
    control->KeyDown(key, Shift);
    // KeyPress takes a single char, so characters above 0xFF are not delivered. The target is
    // tested again because KeyDown may have removed it.
    if (Character != 0 && Character <= 0xFF && target.Ptr) {
      char c = static_cast<char>(Character);
      control->KeyPress(c);
    }
  }

  // The hosting's key messages for Target.
  void HostKey(TWinControl& Target, std::uint32_t Message, std::uintptr_t WParam, std::intptr_t LParam) {
    // Shift and Ctrl are those of the latest mouse event; Alt comes from the message. With LParam
    // 0x2100 the 0x2000 bit is set, so ssAlt is added.
    TShiftState shift = FModifiers & (ssShift | ssCtrl);
    if (LParam & kKeyDataAltContext) shift |= ssAlt;
    const auto key = static_cast<std::uint16_t>(WParam);
    Watch target(*this, &Target);
    switch (Message) {
      case kmKeyDown:
      case kmSysKeyDown: {
        // A kmChar message carries a character and no key number, so Admit cannot judge it. It
        // shares the fate of the key press before it: if that was refused, its character is
        // dropped too.
        FHostCharDropped = !Admit(ksHost, true, key);
        if (FHostCharDropped) return;
        std::uint16_t k = key;
        Target.KeyDown(k, shift);
        break;
      }
      case kmKeyUp:
      case kmSysKeyUp: {
        if (!Admit(ksHost, false, key)) return;
        std::uint16_t k = key;
        Target.KeyUp(k, shift);
        break;
      }
      case kmChar: {
        if (FHostCharDropped) return;
        char c = static_cast<char>(WParam & 0xFF);
        Target.KeyPress(c);
        break;
      }
      default: break;
    }
  }

  void FocusLost() {
    // Keys held when the focus went will not report their release to us.
    FHeld.clear();
  }

 private:
  friend class TCustomForm;
  // Guards a control pointer across handler calls. It registers the address of its own Ptr, which
  // ControlRemoved sets to null, so Ptr must be tested after every call that may run a handler. A
  // copy would have an unregistered address, hence no copying.
  struct Watch {
    TFormInput& Input;
    TControl* Ptr;
    Watch(TFormInput& I, TControl* P) : Input(I), Ptr(P) { Input.FWatches.push_back(&Ptr); }
    ~Watch() { Input.FWatches.erase(std::find(Input.FWatches.begin(), Input.FWatches.end(), &Ptr)); }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
  };

  // Whether a key event of Source is delivered: not while another path
  // holds the same key.
  bool Admit(TKeySource Source, bool Down, std::uint16_t Key) {
    // The first source to press a key owns it until release. If the window reports 'A' down and
    // the host then sends the same press, the host's is refused, and so is its release while the
    // entry stands. Repeated presses from the owner pass without a second entry, and a release of
    // a key nobody holds passes too.
    const std::uint16_t id = KeyIdentity(Key);
    auto held = std::find_if(FHeld.begin(), FHeld.end(), [id](const auto& H) { return H.first == id; });
    if (held != FHeld.end() && held->second != Source) return false;
    if (Down && held == FHeld.end()) FHeld.emplace_back(id, Source);
    if (!Down && held != FHeld.end()) FHeld.erase(held);
    return true;
  }

  TControl* KeyTarget() const {
    TWinControl* active = FForm.GetActiveControl();
    // When the active control cannot take the focus at the moment, the form itself gets the keys.
    if (active && active->CanFocus()) return active;
    return &FForm;
  }

  static TPoint Local(const TControl& Control, TPoint P) {
    const TPoint origin = Control.ClientOriginInForm();
    return TPoint{P.X - origin.X, P.Y - origin.Y};
  }

  static TControl* ChildAt(TWinControl& Parent, TPoint P) {
    for (auto* list : {&Parent.FWinControls, &Parent.FControls})
      for (auto it = list->rbegin(); it != list->rend(); ++it) {
        TControl* child = *it;
        // Disabled children are skipped, so the mouse reaches a sibling below them or else the
        // parent.
        if (child->FVisible && child->FEnabled && Contains(child->GetBoundsRect(), P)) return child;
      }
    return nullptr;
  }

  // Descends from the form to the innermost child under P, moving the point into each child's
  // coordinates: 30,40 in a parent is 10,30 in a child placed at 20,10. A graphic control has no
  // children and ends the descent.
  TControl* ControlAt(TPoint P) const {
    if (!FForm.FEnabled || !Contains(FForm.GetClientRect(), P)) return nullptr;
    TControl* found = &FForm;
    TPoint local = P;
    for (auto* parent = static_cast<TWinControl*>(&FForm);;) {
      TControl* child = ChildAt(*parent, local);
      if (!child) return found;
      found = child;
      local = TPoint{local.X - child->FLeft, local.Y - child->FTop};
      parent = dynamic_cast<TWinControl*>(child);
      if (!parent) return found;
    }
  }

  void SetMouseControl(TControl* Control) {
    if (Control == FMouseControl) return;
    Watch old(*this, FMouseControl);
    Watch next(*this, Control);
    // Stored before the handlers run, so a nested call sees the new state. MouseEnter is skipped
    // if the leave handler removed the new control or moved the hover elsewhere.
    FMouseControl = Control;
    if (old.Ptr) old.Ptr->MouseLeave();
    if (next.Ptr && FMouseControl == next.Ptr) next.Ptr->MouseEnter();
  }

  void ButtonDown(const TWindowEvent& E, TPoint P) {
    const TShiftState bit = ButtonBit(E.Button);
    if (!bit) return;
    if (TNativeWindow* window = FForm.NativeWindow()) window->TakeFocus();
    SetMouseControl(ControlAt(P));
    // The first button pressed decides the capture; further buttons pressed while it is held go to
    // the same control, wherever the pointer is.
    if (!FCapture) FCapture = ControlAt(P);
    Watch target(*this, FCapture);
    if (!target.Ptr) return;
    FCaptureButtons |= bit;
    const TShiftState shift = E.Shift | bit | (E.DoubleClick ? ssDouble : 0);
    const TMouseButton button = ButtonOf(E.Button);
    if (button == TMouseButton::mbLeft) {
      if (E.DoubleClick) {
        // Without a click control the release that follows brings no Click, so a double click
        // gives Click for its first press and DblClick for its second.
        FClickControl = nullptr;
        target.Ptr->DblClick();
      } else {
        FClickControl = target.Ptr;
      }
    }
    if (!target.Ptr) return;
    const TPoint local = Local(*target.Ptr, P);
    target.Ptr->MouseDown(button, shift, local.X, local.Y);
  }

  void ButtonUp(const TWindowEvent& E, TPoint P) {
    const TShiftState bit = ButtonBit(E.Button);
    if (!bit) return;
    // The target is taken before the capture is dropped, so the control that saw the press also
    // gets the release. The capture ends when the last held button goes up.
    Watch target(*this, FCapture ? FCapture : ControlAt(P));
    FCaptureButtons &= ~bit;
    if (FCaptureButtons == 0) FCapture = nullptr;
    if (!target.Ptr) return;
    const TShiftState shift = E.Shift & ~bit;
    const TMouseButton button = ButtonOf(E.Button);
    TPoint local = Local(*target.Ptr, P);
    // Click needs both press and release on the same control: dragging out and releasing there
    // gives MouseUp alone. Click comes before MouseUp and may remove the control, hence the test
    // after it.
    if (button == TMouseButton::mbLeft && FClickControl == target.Ptr) {
      FClickControl = nullptr;
      if (Contains(target.Ptr->GetClientRect(), local)) target.Ptr->Click();
    }
    if (!target.Ptr) return;
    target.Ptr->MouseUp(button, shift, local.X, local.Y);
    if (button == TMouseButton::mbRight && target.Ptr) ContextPopup(*target.Ptr, local, TPoint{E.RootX, E.RootY});
  }

  void ContextPopup(TControl& Control, TPoint Local, TPoint Screen) {
    Watch target(*this, &Control);
    if (Control.DoContextPopup(Local) || !target.Ptr) return;
    // The nearest control with a menu decides, starting at the one clicked. If that menu has
    // AutoPopup off the search still ends there, and no parent's menu appears.
    for (TControl* c = target.Ptr; c; c = c->GetParent()) {
      TPopupMenu* menu = c->GetPopupMenu();
      if (!menu) continue;
      if (menu->GetAutoPopup()) menu->PopupOn(&FForm, Screen.X, Screen.Y);
      return;
    }
  }

  TCustomForm& FForm;
  TControl* FMouseControl = nullptr;
  TControl* FCapture = nullptr;
  TShiftState FCaptureButtons = 0;
  TControl* FClickControl = nullptr;
  TShiftState FModifiers = 0;
  // Addresses of the Ptr members of all living Watch objects.
  std::vector<TControl**> FWatches;
  // Keys now down with the source that pressed them, at most one entry for a key number.
  std::vector<std::pair<std::uint16_t, TKeySource>> FHeld;
  bool FHostCharDropped = false;
};

// ---------------------------------------------------------------------------
// TCustomForm

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner), FInput(std::make_unique<TFormInput>(*this)) {
  // A hidden form gets no native window; UpdateWindow makes one once the form is visible and has a
  // parent.
  SetVisible(false);
  SetParentColor(false);
  SetBounds(0, 0, 320, 240);
}

TCustomForm::~TCustomForm() {
  DoDestroy();
  Destroying();
  // While the form is whole: controls leave its lists, timers and menus
  // unregister.
  DestroyComponents();
  while (ControlCount() > 0) GetControl(ControlCount() - 1)->SetParent(nullptr);
  for (TPopupMenu* menu : std::vector<TPopupMenu*>(FShownMenus)) menu->CloseMenu();
  for (TTimer* timer : FTimers) timer->FormGone();
  FTimers.clear();
  FPendingMenus.clear();
  // The window goes before the window system that created it; ReleaseWindow and ProcessMessages
  // keep the same order.
  FWindow.reset();
  FWindowSystem.reset();
}

void TCustomForm::DoCreate() {
  if (OnCreate) OnCreate(this);
}

void TCustomForm::DoDestroy() {
  if (FDestroyCalled) return;
  // Set before the handler runs, so OnDestroy fires once even if DoDestroy is called again from
  // inside it or later by the destructor.
  FDestroyCalled = true;
  if (OnDestroy) Guarded([&] { OnDestroy(this); });
}

void TCustomForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  // Compared after the base call, with the size it settled on. A plain move leaves the picture and
  // the dirty area alone and just moves the window.
  if (FPicture.Width() != GetWidth() || FPicture.Height() != GetHeight()) {
    FPicture.SetSize(GetWidth(), GetHeight());
    InvalidateRect(GetClientRect());
  }
  if (FWindow) FWindow->SetBounds(GetLeft(), GetTop(), GetWidth(), GetHeight());
}

// Passing nullptr clears the focus. A control of another form, or one that cannot take the focus,
// is ignored and the present one stays active.
void TCustomForm::SetActiveControl(TWinControl* Control) {
  if (Control == FActiveControl) return;
  if (Control && (Control->GetParentForm() != this || !Control->CanFocus())) return;
  TWinControl* old = FActiveControl;
  FActiveControl = Control;
  if (old) Guarded([&] { old->DoExit(); });
  // DoExit may have moved the focus again or removed Control, which resets FActiveControl; DoEnter
  // is then skipped.
  if (Control && FActiveControl == Control) Guarded([&] { Control->DoEnter(); });
}

void TCustomForm::SetParentWindow(std::uintptr_t ParentWindow) {
  if (ParentWindow == FParentWindow) return;
  ReleaseWindow();
  FParentWindow = ParentWindow;
  // A new parent ends the lost state, which otherwise keeps UpdateWindow from making another
  // window.
  FWindowLost = false;
  UpdateWindow();
}

std::uintptr_t TCustomForm::WindowHandle() const { return FWindow ? FWindow->Handle() : 0; }

void TCustomForm::UpdateWindow() {
  // An existing window is shown or hidden but kept, so hiding the form does not destroy it.
  if (FWindow) {
    FWindow->SetVisible(GetVisible());
    return;
  }
  if (!GetVisible() || FParentWindow == 0 || FWindowLost) return;
  // Without a window the form still runs (timers, its picture); the next
  // showing tries again.
  Guarded([&] {
    if (!FWindowSystem) FWindowSystem = CreateWindowSystem();
    if (!FWindowSystem || !FWindowSystem->IsConnected()) return;
    FWindow = FWindowSystem->CreateChildWindow(FParentWindow, GetWidth(), GetHeight(), *this);
    // Creation passes a size but no position, so a form away from 0,0 is moved afterwards.
    if (FWindow && (GetLeft() != 0 || GetTop() != 0)) FWindow->SetBounds(GetLeft(), GetTop(), GetWidth(), GetHeight());
    // Told only where it differs from the system's, which the form was made for.
    const double scale = FWindow ? FWindow->ContentScale() : 0.0;
    if (scale > 0 && scale != FWindowSystem->GetContentScale() && OnContentScale) OnContentScale(this, scale);
  });
  InvalidateRect(GetClientRect());
}

void TCustomForm::ReleaseWindow() {
  for (TPopupMenu* menu : std::vector<TPopupMenu*>(FShownMenus)) menu->CloseMenu();
  // The old window will send no releases, so a capture or a held key left here would block or
  // misdirect later input.
  if (FInput) {
    FInput->FCapture = nullptr;
    FInput->FCaptureButtons = 0;
    FInput->FMouseControl = nullptr;
    FInput->FHeld.clear();
  }
  FWindow.reset();
}

void TCustomForm::VisibleChanged() {
  TWinControl::VisibleChanged();
  UpdateWindow();
  if (GetVisible()) {
    InvalidateRect(GetClientRect());
    if (OnShow) OnShow(this);
  } else if (OnHide) {
    OnHide(this);
  }
}

void TCustomForm::Paint() {
  if (OnPaint) OnPaint(this);
}

void TCustomForm::InvalidateRect(const TRect& Rect) {
  const TRect r = Intersect(Rect, GetClientRect());
  if (r.IsEmpty()) return;
  // The dirty area is one rectangle that grows to enclose each addition: 0,0,10,10 and 50,50,60,60
  // together give 0,0,60,60.
  if (FDirty.IsEmpty()) {
    FDirty = r;
    return;
  }
  FDirty = TRect{std::min(FDirty.Left, r.Left), std::min(FDirty.Top, r.Top), std::max(FDirty.Right, r.Right),
                 std::max(FDirty.Bottom, r.Bottom)};
}

void TCustomForm::PaintNow() {
  if (FDirty.IsEmpty() || !GetVisible()) return;
  if (FWindow && !FWindow->IsViewable()) return;  // kept for when it shows
  const TRect area = Intersect(FDirty, FPicture.ClientRect());
  // Cleared before painting, so whatever a Paint handler invalidates is kept for the next pass.
  // Without a window the picture is still brought up to date.
  FDirty = TRect{};
  if (area.IsEmpty()) return;
  TFormPainter::PaintTree(*this, FPicture, TPoint{}, area);
  if (FWindow) Guarded([&] { FWindow->Present(FPicture, area); });
}

// One idle pass. Events come first and painting last, so changes made by input, timers and menus
// show in the same pass.
void TCustomForm::ProcessMessages() {
  if (FWindowSystem) {
    Guarded([&] { FWindowSystem->ProcessEvents(); });
    if (!FWindowSystem->IsConnected()) {
      // The display went: the form goes on without a window.
      ReleaseWindow();
      FWindowSystem.reset();
      FWindowLost = true;
    }
  }
  // The Destroyed event just sets this flag, because it arrives while the window system is still
  // processing events; the window object is released here, after that has returned.
  if (FWindowGone) {
    FWindowGone = false;
    ReleaseWindow();
    FWindowLost = true;
  }
  RunTimers();
  ShowPendingMenus();
  Guarded([&] { PaintNow(); });
}

void TCustomForm::HandleWindowEvent(const TWindowEvent& Event) {
  // Keeps exceptions from controls and form handlers out of the window system that delivers the
  // events.
  Guarded([&] {
    switch (Event.Kind) {
      case TWindowEventKind::Expose: InvalidateRect(Event.Area); break;
      case TWindowEventKind::Map: InvalidateRect(GetClientRect()); break;
      case TWindowEventKind::ButtonDown:
        if (!FShownMenus.empty()) {
          // A press that reached the form past the menu's grab (one the
          // display refused) is a press outside the menu.
          for (TPopupMenu* menu : std::vector<TPopupMenu*>(FShownMenus)) menu->CloseMenu();
          break;
        }
        FInput->Mouse(Event);
        break;
      case TWindowEventKind::ButtonUp:
      case TWindowEventKind::Motion:
      case TWindowEventKind::Wheel:
      case TWindowEventKind::Enter:
      case TWindowEventKind::Leave: FInput->Mouse(Event); break;
      case TWindowEventKind::KeyDown:
      case TWindowEventKind::KeyUp: {
        const bool down = Event.Kind == TWindowEventKind::KeyDown;
        // While a menu is open it takes the keys: presses go to the menu shown last, and releases
        // are dropped.
        if (!FShownMenus.empty()) {
          if (down) FShownMenus.back()->HandleKey(Event.Key, Event.Character);
          break;
        }
        FInput->Key(TFormInput::ksWindow, down, Event.Key, Event.Character, Event.Shift);
        break;
      }
      case TWindowEventKind::FocusOut: FInput->FocusLost(); break;
      case TWindowEventKind::Destroyed: FWindowGone = true; break;
      case TWindowEventKind::ScaleChanged:
        if (Event.Scale > 0 && OnContentScale) OnContentScale(this, Event.Scale);
        break;
      default: break;
    }
  });
}

void TCustomForm::PerformKey(TWinControl& Target, std::uint32_t Message, std::uintptr_t WParam, std::intptr_t LParam) {
  // An open menu takes the host's keys as well. Only presses reach it, without a character; kmChar
  // and releases are dropped.
  if (!FShownMenus.empty()) {
    if (Message == kmKeyDown || Message == kmSysKeyDown)
      FShownMenus.back()->HandleKey(static_cast<std::uint16_t>(WParam), 0);
    return;
  }
  FInput->HostKey(Target, Message, WParam, LParam);
}

TControl* TCustomForm::CapturedControl() const { return FInput ? FInput->Capture() : nullptr; }

void TCustomForm::ControlRemoved(TControl* Control) {
  if (FInput) FInput->ControlRemoved(Control);
  // The focus is also forgotten when the active control lies inside the one removed. DoExit is not
  // called for it.
  for (TControl* c = FActiveControl; c; c = c->GetParent())
    if (c == Control) {
      FActiveControl = nullptr;
      break;
    }
}

void TCustomForm::RegisterTimer(TTimer* Timer) {
  if (std::find(FTimers.begin(), FTimers.end(), Timer) == FTimers.end()) FTimers.push_back(Timer);
}

void TCustomForm::UnregisterTimer(TTimer* Timer) {
  FTimers.erase(std::remove(FTimers.begin(), FTimers.end(), Timer), FTimers.end());
}

void TCustomForm::RunTimers() {
  // Handlers may free timers (or make new ones); a timer seen twice does not
  // fire twice, as firing restarts its interval at now.
  const std::uint64_t now = TimerNow();
  for (std::size_t i = 0; i < FTimers.size();) {
    TTimer* timer = FTimers[i];
    Guarded([&] { timer->CheckDue(now); });
    // Advances only if the slot still holds the timer just checked. With A, B, C, if A removes
    // itself, B slides into slot 0 and is checked next; without the test it would be skipped.
    if (i < FTimers.size() && FTimers[i] == timer) ++i;
  }
}

void TCustomForm::QueuePopupMenu(TPopupMenu* Menu) {
  if (std::find(FPendingMenus.begin(), FPendingMenus.end(), Menu) == FPendingMenus.end()) FPendingMenus.push_back(Menu);
}

// Drops the menu from both lists. It can run while a menu closes, which is why the closing loops
// work on copies of FShownMenus.
void TCustomForm::PopupMenuRemoved(TPopupMenu* Menu) {
  FPendingMenus.erase(std::remove(FPendingMenus.begin(), FPendingMenus.end(), Menu), FPendingMenus.end());
  FShownMenus.erase(std::remove(FShownMenus.begin(), FShownMenus.end(), Menu), FShownMenus.end());
}

void TCustomForm::ShowPendingMenus() {
  // Taken out as a whole, so a menu queued while these are shown waits for the next pass and does
  // not disturb the loop.
  auto pending = std::move(FPendingMenus);
  FPendingMenus.clear();
  for (TPopupMenu* menu : pending) {
    // One menu at a time.
    for (TPopupMenu* shown : std::vector<TPopupMenu*>(FShownMenus))
      if (shown != menu) shown->CloseMenu();
    Guarded([&] { menu->ShowPending(this); });
    if (menu->IsShowing() && std::find(FShownMenus.begin(), FShownMenus.end(), menu) == FShownMenus.end())
      FShownMenus.push_back(menu);
  }
}

TRect TCustomForm::ScreenRect() const {
  // Before a window system exists, or after its connection was lost, a fixed 1920 by 1080 area is
  // reported, and CursorPos gives 0,0.
  if (FWindowSystem) return FWindowSystem->GetScreenRect();
  return TRect{0, 0, 1920, 1080};
}

TPoint TCustomForm::CursorPos() const { return FWindowSystem ? FWindowSystem->GetCursorPos() : TPoint{}; }

}  // namespace kiv
