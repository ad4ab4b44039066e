/*
 * Keeps a tree of controls consistent with the form at its root: parent links, inherited colour
 * and font, dirty rectangles and the place where each canvas draws. Setters store the new value,
 * then call a change hook, which invalidates and hands inherited values down the tree. Work that
 * needs the form finds it by walking the parent links, so it must run while the control is still
 * attached. Positions are relative to the parent, and are summed and clipped on the way up. The
 * event methods just run the assigned handler; dispatch belongs to the form.
 */
#include "toolkit/Kiv_Controls.h"

#include <algorithm>
#include <cstring>

#include "toolkit/Kiv_FormPainter.h"
#include "toolkit/Kiv_Menus.h"

namespace kiv {

// ---------------------------------------------------------------------------
// TControlCanvas

TRect TControlCanvas::ClipRect() const { return Offset(FBinding.Clip, TPoint{-FBinding.Origin.X, -FBinding.Origin.Y}); }

bool TControlCanvas::DrawPixels(int X, int Y, int W, int H, const TPixel32* Source, int SourceStride) {
  TGuiCustomPixelMap* target = FBinding.Target;
  // Only an unbound canvas answers false; with a target, a null source or an empty size counts as
  // drawn.
  if (!target || !Source || W <= 0 || H <= 0) return target != nullptr;
  const TRect placed = Offset(TRect{X, Y, X + W, Y + H}, FBinding.Origin);
  // Clips against both the binding and the map, so the row copies stay inside the target. With
  // Origin.X 30, X -10, W 50 and a clip from 30 to 80, placed spans 20 to 70 and area 30 to 70, so
  // each row starts 10 pixels into the source.
  const TRect area = Intersect(placed, Intersect(FBinding.Clip, target->ClientRect()));
  if (area.IsEmpty() || !target->DataPointer()) return true;
  for (int y = area.Top; y < area.Bottom; ++y) {
    // SourceStride counts pixels, not bytes. The row offset is widened before the multiplication
    // so that a large picture does not overflow int.
    const TPixel32* from =
        Source + static_cast<std::ptrdiff_t>(y - placed.Top) * SourceStride + (area.Left - placed.Left);
    std::memcpy(target->PixelPointer(area.Left, y), from, static_cast<std::size_t>(area.Width()) * sizeof(TPixel32));
  }
  return true;
}

bool TControlCanvas::DrawGrey(int X, int Y, int W, int H, const std::uint8_t* Source, int SourceStride) {
  TGuiCustomPixelMap* target = FBinding.Target;
  if (!target || !Source || W <= 0 || H <= 0) return target != nullptr;
  const TRect placed = Offset(TRect{X, Y, X + W, Y + H}, FBinding.Origin);
  const TRect area = Intersect(placed, Intersect(FBinding.Clip, target->ClientRect()));
  if (area.IsEmpty() || !target->DataPointer()) return true;
  for (int y = area.Top; y < area.Bottom; ++y) {
    // Here the stride counts bytes, one for each grey pixel.
    const std::uint8_t* from =
        Source + static_cast<std::ptrdiff_t>(y - placed.Top) * SourceStride + (area.Left - placed.Left);
    TPixel32* to = target->PixelPointer(area.Left, y);
    for (int x = 0; x < area.Width(); ++x) to[x] = TPixel32::FromARGB(255, from[x], from[x], from[x]);
  }
  return true;
}

void TControlCanvas::FillRect(const TRect& Rect, TColor Color) {
  TGuiCustomPixelMap* target = FBinding.Target;
  if (!target || !target->DataPointer()) return;
  const TRect area = Intersect(Offset(Rect, FBinding.Origin), Intersect(FBinding.Clip, target->ClientRect()));
  if (area.IsEmpty()) return;
  // Converted once, outside the row loop, since the whole area gets the same pixel.
  const TPixel32 pixel = ColorToPixel32(Color);
  for (int y = area.Top; y < area.Bottom; ++y) std::fill_n(target->PixelPointer(area.Left, y), area.Width(), pixel);
}

// ---------------------------------------------------------------------------
// TControl

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
  // Runs on each change of FFont, whoever makes it. While ParentFontChanged copies the parent's
  // font, the change is only recorded; any other change is the control's own and ends inheritance.
  FFont.OnChange = [this](TFont&) {
    if (FSettingFont) {
      FFontDiffered = true;
      return;
    }
    FParentFont = false;
    FontChanged();
  };
}

TControl::~TControl() {
  Destroying();
  // The menu may outlive the control, so it must drop its reference before this object is gone.
  if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
  // Virtual calls stop at TControl's own version here, so a derived SetParent does not run.
  SetParent(nullptr);
}

TCustomForm* TControl::GetParentForm() const {
  // Only the topmost control is tested, so a tree whose root is not a form gives nullptr, and a
  // form placed inside another control gives the outer root.
  const TControl* control = this;
  while (control->FParent) control = control->FParent;
  return dynamic_cast<TCustomForm*>(const_cast<TControl*>(control));
}

void TControl::SetParent(TWinControl* AParent) {
  if (AParent == FParent) return;
  if (AParent == this) throw Exception("A control cannot be its own parent");
  // Both checks come before any change, so a refused parent leaves the tree as it was. A cycle
  // would make every walk up the parent links endless.
  for (TControl* p = AParent; p; p = p->FParent)
    if (p == this) throw Exception("A control cannot be a child of its own child");
  if (FParent) {
    // The order matters: Invalidate and ControlRemoved find the form through FParent, so both must
    // run before the link is cut.
    Invalidate();
    if (TCustomForm* form = GetParentForm()) form->ControlRemoved(this);
    FParent->RemoveControl(this);
  }
  FParent = AParent;
  if (!FParent) return;
  FParent->InsertControl(this);
  // Colour and font are taken once the new link is in place. These calls repaint only when a value
  // differs, hence the Invalidate that follows.
  if (FParentColor) ParentColorChanged();
  if (FParentFont) ParentFontChanged();
  Invalidate();
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // Clamped before the comparison, so a width of -5 on a control already 0 wide is no change and
  // raises no Resize.
  AWidth = std::max(AWidth, 0);
  AHeight = std::max(AHeight, 0);
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  // Called on both sides of the change: first for the area the control uncovers, then for the area
  // it now takes.
  Invalidate();
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  Invalidate();
  if (!IsLoading()) Resize();
}

void TControl::SetVisible(bool Value) {
  if (Value == FVisible) return;
  // Invalidate ignores a control that is not showing, so hiding must call it before the flag
  // changes and showing after.
  if (!Value) Invalidate();
  FVisible = Value;
  if (Value) Invalidate();
  // The form is told as if the control had left, so that it does not keep a hidden control in use.
  // A form being hidden does not report itself.
  if (!Value)
    if (TCustomForm* form = GetParentForm(); form && form != this) form->ControlRemoved(this);
  VisibleChanged();
}

bool TControl::IsShowing() const {
  for (const TControl* control = this; control; control = control->FParent)
    if (!control->FVisible) return false;
  return true;
}

void TControl::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  EnabledChanged();
}

void TControl::SetColor(TColor Value) {
  // An equal colour needs no repaint but still ends inheritance, so later changes of the parent's
  // colour pass this control by.
  if (Value == FColor) {
    FParentColor = false;
    return;
  }
  FColor = Value;
  FParentColor = false;
  ColorChanged();
}

void TControl::SetParentColor(bool Value) {
  if (Value == FParentColor) return;
  FParentColor = Value;
  // Turning the flag off keeps the current colour. Turning it on without a parent has no effect
  // until SetParent supplies one.
  if (Value && FParent) ParentColorChanged();
}

void TControl::SetFont(const TFont& Value) { FFont.Assign(Value); }

void TControl::SetParentFont(bool Value) {
  if (Value == FParentFont) return;
  FParentFont = Value;
  if (Value && FParent) ParentFontChanged();
}

void TControl::SetPopupMenu(TPopupMenu* Value) {
  if (Value == FPopupMenu) return;
  // Registration follows the pointer: the old menu is released and the new one asked to report its
  // end, which lets Notification clear FPopupMenu.
  if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
  FPopupMenu = Value;
  if (FPopupMenu) FPopupMenu->FreeNotification(this);
}

void TControl::SetOpaque(bool Value) {
  if (Value == FOpaque) return;
  FOpaque = Value;
  Invalidate();
}

void TControl::Invalidate() {
  if (!IsShowing() || FWidth <= 0 || FHeight <= 0) return;
  TCustomForm* form = GetParentForm();
  if (!form) return;
  if (form == this) {
    form->InvalidateRect(GetClientRect());
    return;
  }
  // Clipped by every parent on the way up.
  TRect rect = GetBoundsRect();
  // Each step clips in the parent's coordinates, then moves to the next level up. A child spanning
  // 10 to 60 in a panel 40 wide at Left 100 is cut to 10 to 40 and becomes 110 to 140. The form's
  // own Left and Top are not added.
  for (const TControl* parent = FParent; parent && parent != form; parent = parent->FParent) {
    rect = Intersect(rect, parent->GetClientRect());
    rect = Offset(rect, TPoint{parent->FLeft, parent->FTop});
  }
  form->InvalidateRect(rect);
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

void TControl::Update() {
  if (TCustomForm* form = GetParentForm()) form->PaintNow();
}

TPoint TControl::ClientOriginInForm() const {
  TPoint origin{};
  // Stops at the root without adding its position, so the result is relative to the form's client
  // area.
  for (const TControl* control = this; control->FParent; control = control->FParent) {
    origin.X += control->FLeft;
    origin.Y += control->FTop;
  }
  return origin;
}

TPoint TControl::ClientToScreen(TPoint P) const {
  const TPoint origin = ClientOriginInForm();
  const TPoint inForm{P.X + origin.X, P.Y + origin.Y};
  const TCustomForm* form = GetParentForm();
  if (form && form->NativeWindow()) return form->NativeWindow()->ClientToScreen(inForm);
  if (form) return TPoint{inForm.X + form->FLeft, inForm.Y + form->FTop};
  return inForm;
}

TPoint TControl::ScreenToClient(TPoint P) const {
  // The mapping is a pure shift, so the screen position of (0, 0) is enough to undo it: with zero
  // at (300, 200), the point (310, 205) becomes (10, 5).
  const TPoint zero = ClientToScreen(TPoint{});
  return TPoint{P.X - zero.X, P.Y - zero.Y};
}

void TControl::SetScreenCursorHidden(bool Hidden) {
  TCustomForm* form = GetParentForm();
  if (form && form->NativeWindow()) form->NativeWindow()->SetCursorHidden(Hidden);
}

void TControl::SetScreenCursorPos(TPoint ScreenPos) {
  TCustomForm* form = GetParentForm();
  if (form && form->NativeWindow()) form->NativeWindow()->WarpPointer(ScreenPos);
}

TControlCanvas& TControl::ControlCanvas() {
  // During a paint the canvas is already bound to the painter's target, and rebinding would send
  // the drawing elsewhere. Otherwise it is bound afresh on each call, since the control may have
  // moved. Without a form the binding stays empty and drawing does nothing.
  if (FPaintDepth == 0) {
    // Outside a paint: the form's picture at the control's place.
    TControlCanvas::TBinding binding;
    if (TCustomForm* form = GetParentForm()) {
      binding.Target = &form->FPicture;
      binding.Origin = ClientOriginInForm();
      TRect clip = Offset(GetClientRect(), binding.Origin);
      for (const TControl* parent = FParent; parent; parent = parent->FParent)
        clip = Intersect(clip, Offset(parent->GetClientRect(), parent->ClientOriginInForm()));
      binding.Clip = Intersect(clip, form->FPicture.ClientRect());
    }
    FCanvas.Bind(binding);
  }
  return FCanvas;
}

void TControl::PaintParentImage(TGuiCustomPixelMap& Target) {
  if (!FParent) return;
  // Restores the previous value rather than false, so nested copies keep their marks, also when a
  // paint throws.
  struct TCopyMark {
    bool& Flag;
    bool Old;
    explicit TCopyMark(bool& F) : Flag(F), Old(F) { Flag = true; }
    ~TCopyMark() { Flag = Old; }
  };
  TCopyMark self(FPaintingCopy), parent(FParent->FPaintingCopy);
  // Target's (0, 0) is this control's top left corner, so the parent's origin lies at minus this
  // control's position.
  const TPoint origin{-FLeft, -FTop};
  const TRect clip = Intersect(Target.ClientRect(), Offset(FParent->GetClientRect(), origin));
  if (clip.IsEmpty()) return;
  TFormPainter::PaintSelf(*FParent, Target, origin, clip);
  const TRect bounds = GetBoundsRect();
  for (TControl* sibling : FParent->FControls) {
    // Siblings from here on lie above this control. A windowed control is never in FControls, so
    // the loop runs to the end for it and takes in all the graphic siblings, which lie beneath it.
    if (sibling == this) break;
    if (!sibling->FVisible || Intersect(sibling->GetBoundsRect(), bounds).IsEmpty()) continue;
    TCopyMark mark(sibling->FPaintingCopy);
    const TPoint at{sibling->FLeft - FLeft, sibling->FTop - FTop};
    TFormPainter::PaintGraphic(*sibling, Target, at, Intersect(clip, Offset(sibling->GetClientRect(), at)));
  }
}

bool TControl::GetMouseCapture() const {
  const TCustomForm* form = GetParentForm();
  // FInput is tested before the form is asked, so a form without its input object reports no
  // capture.
  return form && form->FInput && form->CapturedControl() == this;
}

void TControl::Loaded() { TComponent::Loaded(); }

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::MouseEnter() {
  if (OnMouseEnter) OnMouseEnter(this);
}

void TControl::MouseLeave() {
  if (OnMouseLeave) OnMouseLeave(this);
}

bool TControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  bool handled = false;
  if (OnMouseWheel) OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
  if (!handled) {
    // Negative turns are down and positive ones up; a delta of 0 runs neither handler and the
    // answer stays false.
    if (WheelDelta < 0 && OnMouseWheelDown) OnMouseWheelDown(this, Shift, MousePos, handled);
    if (WheelDelta > 0 && OnMouseWheelUp) OnMouseWheelUp(this, Shift, MousePos, handled);
  }
  return handled;
}

bool TControl::DoContextPopup(TPoint MousePos) {
  bool handled = false;
  if (OnContextPopup) OnContextPopup(this, MousePos, handled);
  return handled;
}

namespace {

// Does nothing for a control that cannot have children. The count is read again at each step, so
// AF may change the list without leaving a stale iterator.
template <typename F>
void ForEachChild(TControl& Control, F&& AF) {
  if (auto* parent = dynamic_cast<TWinControl*>(&Control))
    for (int i = 0; i < parent->ControlCount(); ++i) AF(*parent->GetControl(i));
}

}  // namespace

void TControl::ColorChanged() {
  Invalidate();
  ForEachChild(*this, [](TControl& Child) {
    if (Child.FParentColor) Child.ParentColorChanged();
  });
}

void TControl::ParentColorChanged() {
  if (!FParentColor || !FParent) return;
  // Stops the walk where nothing changes: a child with its own colour is not called, and one that
  // already matches does not pass the call on to its children.
  if (FColor != FParent->FColor) {
    FColor = FParent->FColor;
    ColorChanged();
  }
}

void TControl::FontChanged() {
  Invalidate();
  ForEachChild(*this, [](TControl& Child) {
    if (Child.FParentFont) Child.ParentFontChanged();
  });
}

void TControl::ParentFontChanged() {
  if (!FParentFont || !FParent) return;
  // Assign reports through OnChange, which would otherwise turn ParentFont off. The flag folds all
  // reports into FFontDiffered, so FontChanged runs at most once, and not at all for an equal
  // font.
  FSettingFont = true;
  FFontDiffered = false;
  FFont.Assign(FParent->FFont);
  FSettingFont = false;
  if (FFontDiffered) FontChanged();
}

void TControl::EnabledChanged() { Invalidate(); }

void TControl::VisibleChanged() {}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // The menu is going, so the pointer is just cleared, with no call back into the menu.
  if (Operation == TOperation::opRemove && AComponent == FPopupMenu) FPopupMenu = nullptr;
}

// ---------------------------------------------------------------------------
// TWinControl

TWinControl::~TWinControl() {
  Destroying();
  // Owned children detach themselves through RemoveControl as they go, so this must run while both
  // child lists still exist. The loops below end because each SetParent(nullptr) takes the last
  // entry off its list.
  DestroyComponents();
  // Children that are not owned by us stay alive, without a parent.
  while (!FWinControls.empty()) FWinControls.back()->SetParent(nullptr);
  while (!FControls.empty()) FControls.back()->SetParent(nullptr);
}

TControl* TWinControl::GetControl(int Index) const {
  if (Index < 0 || Index >= ControlCount()) throw Exception(Format("Index out of bounds (%d)", Index));
  const auto i = static_cast<std::size_t>(Index);
  // Windowed children follow the graphic ones: with 2 graphic children, index 3 is
  // FWinControls[1].
  return i < FControls.size() ? FControls[i] : FWinControls[i - FControls.size()];
}

void TWinControl::BringToFront(TControl* Control) {
  for (auto* list : {&FControls, &FWinControls}) {
    auto it = std::find(list->begin(), list->end(), Control);
    // A control that is not a child is in neither list, and nothing happens.
    if (it == list->end()) continue;
    list->erase(it);
    list->push_back(Control);
    Control->Invalidate();
  }
}

// The type at the time of the call picks the list, so a windowed control must not get a parent
// before its TWinControl part is constructed.
void TWinControl::InsertControl(TControl* Control) {
  (dynamic_cast<TWinControl*>(Control) ? FWinControls : FControls).push_back(Control);
}

void TWinControl::RemoveControl(TControl* Control) {
  // Searches both lists instead of testing the type: when ~TControl detaches the control, its
  // TWinControl part is already gone and a cast would fail.
  for (auto* list : {&FControls, &FWinControls})
    list->erase(std::remove(list->begin(), list->end(), Control), list->end());
}

void TWinControl::SetFocus() {
  // A form that takes the focus itself is stored as no active control, which is why Focused is
  // false for a form.
  if (TCustomForm* form = GetParentForm(); form && CanFocus()) form->SetActiveControl(form == this ? nullptr : this);
}

bool TWinControl::Focused() const {
  const TCustomForm* form = GetParentForm();
  return form && form != this && form->GetActiveControl() == this;
}

bool TWinControl::CanFocus() const {
  if (!GetParentForm()) return false;
  for (const TControl* control = this; control; control = control->GetParent())
    if (!control->GetVisible() || !control->GetEnabled()) return false;
  return true;
}

void TWinControl::Perform(std::uint32_t Message, std::uintptr_t WParam, std::intptr_t LParam) {
  TCustomForm* form = GetParentForm();
  if (form) {
    // The form handles the key so that one arriving by two paths is not delivered twice.
    form->PerformKey(*this, Message, WParam, LParam);
    return;
  }
  // Not on a form: straight to the handlers.
  const TShiftState shift = (LParam & kKeyDataAltContext) ? ssAlt : 0;
  // Handlers take the key by reference, so they get local copies; changes they make are dropped
  // here.
  std::uint16_t key = static_cast<std::uint16_t>(WParam);
  char character = static_cast<char>(WParam & 0xFF);
  switch (Message) {
    case kmKeyDown:
    case kmSysKeyDown: KeyDown(key, shift); break;
    case kmKeyUp:
    case kmSysKeyUp: KeyUp(key, shift); break;
    case kmChar: KeyPress(character); break;
    default: break;
  }
}

void TWinControl::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(std::uint16_t& Key, TShiftState Shift) {
  if (OnKeyUp) OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(char& Key) {
  if (OnKeyPress) OnKeyPress(this, Key);
}

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

// ---------------------------------------------------------------------------

TCustomForm* FindOwnerForm(const TComponent* Component) {
  // The parent chain comes first, since a control may sit on another form than its owner's. The
  // owner chain serves timers, menus and controls without a form above them, and starts at the
  // component itself, so a form finds itself.
  if (const auto* control = dynamic_cast<const TControl*>(Component))
    if (TCustomForm* form = control->GetParentForm()) return form;
  for (const TComponent* c = Component; c; c = c->GetOwner())
    if (auto* form = dynamic_cast<TCustomForm*>(const_cast<TComponent*>(c))) return form;
  return nullptr;
}

}  // namespace kiv
