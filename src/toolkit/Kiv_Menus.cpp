#include "toolkit/Kiv_Menus.h"

#include <algorithm>
#include <cctype>

#include "toolkit/Kiv_Controls.h"
#include "toolkit/Kiv_MenuDrawing.h"
#include "toolkit/Kiv_VirtualKeys.h"

namespace kiv {

// ---------------------------------------------------------------------------
// TMenuItem

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

TMenuItem::~TMenuItem() {
  Destroying();
  while (!FItems.empty()) delete FItems.back();  // each leaves us and its owner
  if (FParentItem) FParentItem->Remove(this);
}

void TMenuItem::SetChecked(bool Value) {
  if (Value == FChecked) return;
  FChecked = Value;
  if (Value && FRadioItem) UncheckGroup();
}

void TMenuItem::SetRadioItem(bool Value) {
  if (Value == FRadioItem) return;
  FRadioItem = Value;
  if (Value && FChecked) UncheckGroup();
}

void TMenuItem::UncheckGroup() {
  if (!FParentItem) return;
  for (TMenuItem* sibling : FParentItem->FItems)
    if (sibling != this && sibling->FRadioItem && sibling->FGroupIndex == FGroupIndex) sibling->FChecked = false;
}

void TMenuItem::CloseShownMenu() {
  const TMenuItem* root = this;
  while (root->FParentItem) root = root->FParentItem;
  if (root->FMenu && root->FMenu->IsShowing()) root->FMenu->CloseMenu();
}

void TMenuItem::Add(TMenuItem* Item) {
  if (!Item || Item == this) return;
  CloseShownMenu();
  if (Item->FParentItem) Item->FParentItem->Remove(Item);
  Item->FParentItem = this;
  FItems.push_back(Item);
  if (Item->FChecked && Item->FRadioItem) Item->UncheckGroup();
}

void TMenuItem::Remove(TMenuItem* Item) {
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  if (it == FItems.end()) return;
  CloseShownMenu();
  FItems.erase(it);
  Item->FParentItem = nullptr;
}

TMenuItem* TMenuItem::GetItem(int Index) const {
  if (Index < 0 || Index >= Count()) throw Exception(Format("Index out of bounds (%d)", Index));
  return FItems[static_cast<std::size_t>(Index)];
}

std::string TMenuItem::DisplayCaption() const {
  std::string text;
  for (std::size_t i = 0; i < FCaption.size(); ++i) {
    if (FCaption[i] == '&' && i + 1 < FCaption.size())
      ++i;  // "&x" shows x, "&&" shows &
    else if (FCaption[i] == '&')
      continue;
    text += FCaption[i];
  }
  return text;
}

int TMenuItem::AccessKeyPosition() const {
  // The first "&" that marks a character (not "&&").
  int shown = 0;
  for (std::size_t i = 0; i < FCaption.size(); ++i) {
    if (FCaption[i] == '&' && i + 1 < FCaption.size()) {
      if (FCaption[i + 1] != '&') return shown;
      ++i;
    }
    ++shown;
  }
  return -1;
}

char TMenuItem::AccessKey() const {
  const int position = AccessKeyPosition();
  if (position < 0) return 0;
  return static_cast<char>(
      std::toupper(static_cast<unsigned char>(DisplayCaption()[static_cast<std::size_t>(position)])));
}

void TMenuItem::Click() {
  if (OnClick) OnClick(this);
}

// ---------------------------------------------------------------------------
// TPopupMenu

TPopupMenu::TPopupMenu(TComponent* AOwner) : TComponent(AOwner), FItems(new TMenuItem(nullptr)) {
  FItems->FMenu = this;
}

TPopupMenu::~TPopupMenu() {
  CloseMenu();
  FItems->FMenu = nullptr;
  delete FItems;
}

void TPopupMenu::Popup(int ScreenX, int ScreenY) { PopupOn(FindOwnerForm(this), ScreenX, ScreenY); }

void TPopupMenu::PopupOn(TCustomForm* Form, int ScreenX, int ScreenY) {
  CloseMenu();
  if (OnPopup) OnPopup(this);
  FPopupPoint = TPoint{ScreenX, ScreenY};
  FShown = ShownItems();
  FHighlighted = -1;
  FShowing = true;
  Layout();
  Draw();
  FForm = Form;
  if (FForm) {
    FPending = true;
    FForm->QueuePopupMenu(this);
  }
}

void TPopupMenu::ShowPending(TCustomForm* Form) {
  if (!FShowing || !FPending) return;
  FPending = false;
  FForm = Form;
  TWindowSystem* system = Form ? Form->WindowSystem() : nullptr;
  if (!system || !Form->NativeWindow()) return;  // shown without a window
  // Kept on the screen: flipped to the other side of the point when it would
  // leave it.
  const TRect screen = system->GetScreenRect();
  const int w = FPicture.Width(), h = FPicture.Height();
  int x = FPopupPoint.X, y = FPopupPoint.Y;
  if (x + w > screen.Right) x = std::max(screen.Left, x - w);
  if (y + h > screen.Bottom) y = std::max(screen.Top, y - h);
  FWindow = system->CreatePopupWindow(x, y, w, h, *this);
  if (!FWindow) return;
  FWindow->SetPointerGrab(true);
  Present();
}

void TPopupMenu::CloseMenu() {
  if (FWindow) {
    FWindow->SetPointerGrab(false);
    FWindow.reset();
  }
  if (FForm) FForm->PopupMenuRemoved(this);
  FForm = nullptr;
  FShowing = false;
  FPending = false;
  FHighlighted = -1;
  FShown.clear();
}

std::vector<TMenuItem*> TPopupMenu::ShownItems() const {
  std::vector<TMenuItem*> items;
  for (int i = 0; i < FItems->Count(); ++i)
    if (FItems->GetItem(i)->GetVisible()) items.push_back(FItems->GetItem(i));
  return items;
}

bool TPopupMenu::Selectable(int ShownIndex) const {
  if (ShownIndex < 0 || ShownIndex >= static_cast<int>(FShown.size())) return false;
  const TMenuItem* item = FShown[static_cast<std::size_t>(ShownIndex)];
  return item->GetEnabled() && !item->IsLine();
}

void TPopupMenu::SetHighlighted(int Index) {
  if (Index == FHighlighted) return;
  FHighlighted = Index;
  Draw();
  Present();
}

void TPopupMenu::MoveHighlight(int Step) {
  const int count = static_cast<int>(FShown.size());
  int index = FHighlighted;
  for (int tries = 0; tries < count; ++tries) {
    index = index < 0 ? (Step > 0 ? 0 : count - 1) : (index + Step + count) % count;
    if (Selectable(index)) return SetHighlighted(index);
  }
}

bool TPopupMenu::HandleKey(std::uint16_t Key, char32_t Character) {
  if (!FShowing) return false;
  switch (Key) {
    case VK_UP: MoveHighlight(-1); return true;
    case VK_DOWN: MoveHighlight(1); return true;
    case VK_HOME:
      FHighlighted = -1;
      MoveHighlight(1);
      return true;
    case VK_END:
      FHighlighted = -1;
      MoveHighlight(-1);
      return true;
    case VK_ESCAPE: CloseMenu(); return true;
    case VK_RETURN:
    case VK_SPACE:
      if (Selectable(FHighlighted)) Choose(FShown[static_cast<std::size_t>(FHighlighted)]);
      return true;
    default: break;
  }
  // An access key: by the character typed, or a letter or digit key.
  char32_t typed = Character ? Character : Key;
  if (typed > 0x7F || !std::isalnum(static_cast<int>(typed))) return true;
  const char wanted = static_cast<char>(std::toupper(static_cast<int>(typed)));
  std::vector<int> matches;
  for (int i = 0; i < static_cast<int>(FShown.size()); ++i)
    if (Selectable(i) && FShown[static_cast<std::size_t>(i)]->AccessKey() == wanted) matches.push_back(i);
  if (matches.size() == 1) {
    Choose(FShown[static_cast<std::size_t>(matches.front())]);
  } else if (!matches.empty()) {
    // Shared by several items: move to the next of them.
    auto next = std::upper_bound(matches.begin(), matches.end(), FHighlighted);
    SetHighlighted(next == matches.end() ? matches.front() : *next);
  }
  return true;
}

void TPopupMenu::Choose(TMenuItem* Item) {
  if (!Item || !Item->GetEnabled() || Item->IsLine()) return;
  CloseMenu();
  Item->Click();
}

TRect TPopupMenu::ItemRect(int ShownIndex) const {
  if (ShownIndex < 0 || ShownIndex >= static_cast<int>(FItemRects.size())) return TRect{};
  return FItemRects[static_cast<std::size_t>(ShownIndex)];
}

int TPopupMenu::ItemAt(TPoint P) const {
  for (int i = 0; i < static_cast<int>(FItemRects.size()); ++i) {
    const TRect& r = FItemRects[static_cast<std::size_t>(i)];
    if (P.X >= r.Left && P.X < r.Right && P.Y >= r.Top && P.Y < r.Bottom) return i;
  }
  return -1;
}

void TPopupMenu::SetScale(double Value) {
  // NaN and anything below 1 draw at 1x.
  FScale = Value >= 1 ? Value : 1.0;
}

void TPopupMenu::Layout() {
  const TMenuLayout layout = LayoutMenu(FShown, FScale);
  FItemRects = layout.ItemRects;
  FPicture.SetSize(layout.Width, layout.Height);
}

void TPopupMenu::Draw() {
  if (FShowing) DrawMenu(FPicture, FShown, FItemRects, FHighlighted, FScale);
}

void TPopupMenu::Present() {
  if (FWindow && FWindow->IsViewable()) FWindow->Present(FPicture, FPicture.ClientRect());
}

void TPopupMenu::HandleWindowEvent(const TWindowEvent& Event) {
  const TPoint p{Event.X, Event.Y};
  const bool inside = p.X >= 0 && p.Y >= 0 && p.X < FPicture.Width() && p.Y < FPicture.Height();
  switch (Event.Kind) {
    case TWindowEventKind::Expose: Present(); break;
    case TWindowEventKind::Motion: {
      const int index = inside ? ItemAt(p) : -1;
      if (index != FHighlighted && (index < 0 || Selectable(index))) SetHighlighted(index);
      break;
    }
    case TWindowEventKind::ButtonDown:
      if (!inside) CloseMenu();
      break;
    case TWindowEventKind::ButtonUp: {
      const int index = inside ? ItemAt(p) : -1;
      if (Selectable(index)) Choose(FShown[static_cast<std::size_t>(index)]);
      break;
    }
    case TWindowEventKind::KeyDown: HandleKey(Event.Key, Event.Character); break;
    case TWindowEventKind::Destroyed:
      FWindow.reset();
      CloseMenu();
      break;
    default: break;
  }
}

}  // namespace kiv
