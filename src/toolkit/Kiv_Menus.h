#pragma once
// Popup menus: a tree of menu items (captions with "&" access keys, "-"
// separators, radio check marks), shown at a screen position in a popup
// window of the form's window system, drawn by our own code.
//
//   auto* menu = new TPopupMenu(&form);
//   auto* peak = new TMenuItem(&form);
//   peak->SetCaption("&Peak");
//   peak->SetRadioItem(true);
//   peak->OnClick = [&](TComponent*) { ... };
//   menu->GetItems()->Add(peak);
//   menu->Popup(x, y);  // OnPopup now; shown at the form's next ProcessMessages
//
// One level: items with sub-items are shown as plain items.
// The menu is modeless: the form's event processing runs it. It closes on a
// choice, on Escape, or on a press outside it; Up/Down move the highlight
// over the enabled items (separators and disabled items are skipped,
// wrapping around), Enter or Space choose the highlighted one, an access key
// chooses its item (or, when several items share it, moves among them). The
// chosen item's OnClick runs after the menu has closed. A menu whose owner
// has no form (or a form without a native window) is shown without a window:
// the same keyboard and choosing operations drive it. User-interface thread
// only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rendering/Kiv_GuiPixelMap.h"
#include "toolkit/Kiv_Components.h"
#include "toolkit/Kiv_WindowSystem.h"

namespace kiv {

class TCustomForm;
class TPopupMenu;

class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* AOwner);
  // Frees its sub-items (they leave their owners).
  ~TMenuItem() override;

  const std::string& GetCaption() const { return FCaption; }
  void SetCaption(const std::string& Value) { FCaption = Value; }
  bool IsLine() const { return FCaption == "-"; }
  bool GetChecked() const { return FChecked; }
  // Checking a radio item unchecks the other radio items of its group
  // (same parent, same GroupIndex).
  void SetChecked(bool Value);
  bool GetRadioItem() const { return FRadioItem; }
  void SetRadioItem(bool Value);
  int GetGroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int Value) { FGroupIndex = Value; }
  bool GetEnabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }

  // Appends Item (taken out of its previous parent item).
  void Add(TMenuItem* Item);
  void Remove(TMenuItem* Item);
  int Count() const { return static_cast<int>(FItems.size()); }
  // Range checked: "Index out of bounds (%d)".
  TMenuItem* GetItem(int Index) const;
  TMenuItem* GetParentItem() const { return FParentItem; }

  // The caption without access-key marks ("&&" stands for "&").
  std::string DisplayCaption() const;
  // The access key (upper case), 0 for none; its position in DisplayCaption
  // (-1 for none).
  char AccessKey() const;
  int AccessKeyPosition() const;

  // Raises OnClick (the menu calls it for a chosen item).
  virtual void Click();

  TNotifyEvent OnClick;

 private:
  friend class TPopupMenu;
  void UncheckGroup();
  // A shown menu closes when its items change under it.
  void CloseShownMenu();

  std::string FCaption;
  bool FChecked = false;
  bool FRadioItem = false;
  int FGroupIndex = 0;
  bool FEnabled = true;
  bool FVisible = true;
  TMenuItem* FParentItem = nullptr;
  std::vector<TMenuItem*> FItems;  // owned
  TPopupMenu* FMenu = nullptr;     // of a menu's root item
};

class TPopupMenu : public TComponent, private TWindowEventSink {
 public:
  explicit TPopupMenu(TComponent* AOwner);
  ~TPopupMenu() override;

  TMenuItem* GetItems() const { return FItems; }
  bool GetAutoPopup() const { return FAutoPopup; }
  void SetAutoPopup(bool Value) { FAutoPopup = Value; }
  // The scale the menu is laid out and drawn at (its form's; 1 unless set,
  // at least 1): text, rows, marks and borders, and so its hit areas.
  double GetScale() const { return FScale; }
  void SetScale(double Value);

  // Raises OnPopup, then shows the menu at the screen position: at the next
  // event processing of the form found through the owners (or of Form).
  void Popup(int ScreenX, int ScreenY);
  void PopupOn(TCustomForm* Form, int ScreenX, int ScreenY);
  bool IsShowing() const { return FShowing; }
  TPoint GetPopupPoint() const { return FPopupPoint; }
  // Closes without choosing.
  void CloseMenu();

  // The menu's keyboard: true when the key was used (every key is, while
  // showing).
  bool HandleKey(std::uint16_t Key, char32_t Character);
  // The visible items in order (separators included), as shown.
  std::vector<TMenuItem*> ShownItems() const;
  // Index into ShownItems of the highlighted item, -1 for none.
  int GetHighlighted() const { return FHighlighted; }
  // Closes the menu and runs Item's OnClick (when enabled and not a line).
  void Choose(TMenuItem* Item);

  // Drawing and layout (menu coordinates).
  const TGuiPixelMapMemory& GetPicture() const { return FPicture; }
  TRect ItemRect(int ShownIndex) const;
  int ItemAt(TPoint P) const;
  TNativeWindow* GetWindow() const { return FWindow.get(); }

  TNotifyEvent OnPopup;

  // Called by the form's event processing.
  void ShowPending(TCustomForm* Form);

 private:
  void HandleWindowEvent(const TWindowEvent& Event) override;
  void Layout();
  void Draw();
  void Present();
  void SetHighlighted(int Index);
  void MoveHighlight(int Step);
  bool Selectable(int ShownIndex) const;

  TMenuItem* FItems;
  bool FAutoPopup = true;
  double FScale = 1.0;
  bool FShowing = false;
  bool FPending = false;
  TPoint FPopupPoint;
  TCustomForm* FForm = nullptr;
  std::vector<TMenuItem*> FShown;
  std::vector<TRect> FItemRects;
  int FHighlighted = -1;
  TGuiPixelMapMemory FPicture;
  std::unique_ptr<TNativeWindow> FWindow;
};

}  // namespace kiv
