/*
 * Keeps image strips, the lists that hold them and the controls that show one glyph of them linked
 * in both directions, and draws that glyph. A control points at its list and item, and both hold a
 * plain pointer back, so each change of a link has to update both ends. Selecting an index leads
 * through SetStitchedItem, which moves the back link, fits an auto-sized control and resets the
 * glyph; the next UpdateBuffer then blends the glyph over the background. Removal runs the other
 * way: the item or list takes the control out and makes it drop its pointer. While a control
 * loads, numbers are only stored, and Loaded turns them into links.
 */
#include "controls/Kiv_GuiStitchedControls.h"

#include <algorithm>
#include <cstdint>

#include "common/Kiv_Exception.h"
#include "rendering/Kiv_GuiBlend.h"

namespace kiv {

namespace {

// An entry that is not in the list leaves it unchanged, so callers may remove twice.
template <typename T>
void RemoveFrom(std::vector<T*>& List, T* Entry) {
  List.erase(std::remove(List.begin(), List.end(), Entry), List.end());
}

template <typename T>
bool Contains(const std::vector<T*>& List, T* Entry) {
  return std::find(List.begin(), List.end(), Entry) != List.end();
}

[[noreturn]] void IndexOutOfBounds(int Index) { throw Exception(Format("Index out of bounds (%d)", Index)); }

}  // namespace

// ---------------------------------------------------------------------------
// TGuiCustomStitchedCollectionItem

TGuiCustomStitchedCollectionItem::TGuiCustomStitchedCollectionItem(TCollection* Collection)
    : TCollectionItem(Collection) {
  BindPixelMapEvents();
}

TGuiCustomStitchedCollectionItem::~TGuiCustomStitchedCollectionItem() { UnlinkControls(); }

// Must run again after each Assign to the strip. With OnChange empty, an edit of the pixels alone
// notifies no control; a resize does, through the handler that captures this item.
void TGuiCustomStitchedCollectionItem::BindPixelMapEvents() {
  FStitchedPixelMap.OnChange = nullptr;
  FStitchedPixelMap.OnResize = [this](TGuiCustomMap&) { LinkedBuffersChanged(); };
}

// Copies through the setters, so linked controls react only to what differs. The links themselves
// are not copied: controls showing the source stay with the source.
void TGuiCustomStitchedCollectionItem::Assign(const TPersistent& Source) {
  const auto* item = dynamic_cast<const TGuiCustomStitchedCollectionItem*>(&Source);
  if (!item) return TCollectionItem::Assign(Source);
  FDisplayName = item->FDisplayName;
  SetGlyphCount(item->FGlyphCount);
  SetStitchKind(item->FStitchKind);
  SetStitchedPixelMap(item->FStitchedPixelMap);
}

std::string TGuiCustomStitchedCollectionItem::GetDisplayName() const {
  return FDisplayName.empty() ? TCollectionItem::GetDisplayName() : FDisplayName;
}

void TGuiCustomStitchedCollectionItem::SetDisplayName(const std::string& Value) { FDisplayName = Value; }

void TGuiCustomStitchedCollectionItem::SetStitchedPixelMap(const TGuiCustomPixelMap& Value) {
  if (&Value == &FStitchedPixelMap) return;
  FStitchedPixelMap.Assign(Value);
  // Assign takes the source's handlers too; the strip keeps its own.
  BindPixelMapEvents();
  // Called directly because OnChange is empty and would not report the new pixels.
  LinkedBuffersChanged();
}

void TGuiCustomStitchedCollectionItem::SetGlyphCount(int Value) {
  // A count of at least 1 keeps GlyphSize from dividing by zero and gives ClampGlyphIndex a valid
  // upper bound.
  if (Value < 1) throw Exception("The glyph count must be positive");
  if (Value == FGlyphCount) return;
  FGlyphCount = Value;
  GlyphCountChanged();
}

void TGuiCustomStitchedCollectionItem::SetStitchKind(TGuiStitchKind Value) {
  if (Value == FStitchKind) return;
  FStitchKind = Value;
  StitchKindChanged();
}

void TGuiCustomStitchedCollectionItem::SetWidth(int Value) {
  if (Value >= 0) FStitchedPixelMap.SetWidth(Value);
}

void TGuiCustomStitchedCollectionItem::SetHeight(int Value) {
  if (Value >= 0) FStitchedPixelMap.SetHeight(Value);
}

// Integer division drops the remainder: a horizontal strip 100 wide with 3 glyphs gives a width of
// 33, and the last column belongs to no glyph.
TPoint TGuiCustomStitchedCollectionItem::GlyphSize() const {
  const int w = FStitchedPixelMap.Width(), h = FStitchedPixelMap.Height();
  if (FStitchKind == TGuiStitchKind::skHorizontal) return {w / FGlyphCount, h};
  return {w, h / FGlyphCount};
}

void TGuiCustomStitchedCollectionItem::GlyphCountChanged() {
  // A copy: a control may leave the list while it is adjusted.
  const auto controls = FLinkedControls;
  for (TGuiCustomStitchedControl* control : controls) {
    // When the count falls from 4 to 2, a control at glyph 3 moves to 1 and raises OnChange; one
    // at glyph 1 stays there silently.
    control->SetDefaultGlyphIndex(std::min(control->FDefaultGlyphIndex, FGlyphCount - 1));
    control->SetGlyphIndex(std::min(control->FGlyphIndex, FGlyphCount - 1));
    if (control->FAutoSize) control->ApplyAutoSize();
  }
}

// Only auto-sized controls react, since the direction of the stitch changes the size of a glyph.
void TGuiCustomStitchedCollectionItem::StitchKindChanged() {
  const auto controls = FLinkedControls;
  for (TGuiCustomStitchedControl* control : controls)
    if (control->FAutoSize) control->ApplyAutoSize();
}

// Walks the live list, not a copy, so BufferChanged must not link or unlink controls.
void TGuiCustomStitchedCollectionItem::LinkedBuffersChanged() {
  for (TGuiCustomStitchedControl* control : FLinkedControls) control->BufferChanged();
}

void TGuiCustomStitchedCollectionItem::LinkControl(TGuiCustomStitchedControl* Control) {
  if (!Contains(FLinkedControls, Control)) FLinkedControls.push_back(Control);
}

// The control is taken out first. Clearing its index comes back here through SetStitchedItem, and
// the check above then ends the recursion.
void TGuiCustomStitchedCollectionItem::UnlinkControl(TGuiCustomStitchedControl* Control) {
  if (!Contains(FLinkedControls, Control)) return;
  RemoveFrom(FLinkedControls, Control);
  Control->SetStitchedImageIndex(-1);
  // A loading control only stores the index; it must not keep this item either.
  if (Control->FStitchedItem == this) Control->SetStitchedItem(nullptr);
}

void TGuiCustomStitchedCollectionItem::UnlinkControls() {
  while (!FLinkedControls.empty()) UnlinkControl(FLinkedControls.front());
}

// Drops only the back link. The control still points here, so the caller must replace or clear
// FStitchedItem itself.
void TGuiCustomStitchedCollectionItem::ForgetControl(TGuiCustomStitchedControl* Control) {
  RemoveFrom(FLinkedControls, Control);
}

// ---------------------------------------------------------------------------
// TGuiStitchedImageCollection

TGuiStitchedImageCollection::TGuiStitchedImageCollection(TPersistent* Owner, TCollectionItemFactory ItemClass)
    : TOwnedCollection(Owner, std::move(ItemClass)) {}

TGuiStitchedImageCollection::~TGuiStitchedImageCollection() { Clear(); }

// The casts here and in Insert and Items are unchecked: the ItemClass factory must create items
// derived from TGuiCustomStitchedCollectionItem.
TGuiCustomStitchedCollectionItem& TGuiStitchedImageCollection::Add() {
  return static_cast<TGuiCustomStitchedCollectionItem&>(*TOwnedCollection::Add());
}

TGuiCustomStitchedCollectionItem& TGuiStitchedImageCollection::Insert(int Index) {
  return static_cast<TGuiCustomStitchedCollectionItem&>(*TOwnedCollection::Insert(Index));
}

TGuiCustomStitchedCollectionItem& TGuiStitchedImageCollection::Items(int Index) const {
  return static_cast<TGuiCustomStitchedCollectionItem&>(*GetItem(Index));
}

void TGuiStitchedImageCollection::Notify(TCollectionItem* Item, TCollectionNotification Action) {
  // Unlinks while the item still exists. A second notification for the same item finds no controls
  // left and does nothing.
  if (Action == TCollectionNotification::cnExtracting || Action == TCollectionNotification::cnDeleting)
    if (auto* item = dynamic_cast<TGuiCustomStitchedCollectionItem*>(Item)) item->UnlinkControls();
  TOwnedCollection::Notify(Item, Action);
}

// ---------------------------------------------------------------------------
// TGuiCustomStitchedList

TGuiCustomStitchedList::TGuiCustomStitchedList(TComponent* AOwner) : TComponent(AOwner) {}

// Concrete lists unlink before they free their collection; nothing is left then.
TGuiCustomStitchedList::~TGuiCustomStitchedList() { UnlinkControls(); }

TGuiCustomStitchedCollectionItem& TGuiCustomStitchedList::Items(int Index) const {
  KIV_ASSERT(FStitchedCollection != nullptr);
  if (Index < 0 || Index >= Count()) IndexOutOfBounds(Index);
  return FStitchedCollection->Items(Index);
}

void TGuiCustomStitchedList::LinkControl(TGuiCustomStitchedControl* Control) {
  if (!Contains(FLinkedControls, Control)) FLinkedControls.push_back(Control);
}

void TGuiCustomStitchedList::UnlinkControl(TGuiCustomStitchedControl* Control) { RemoveFrom(FLinkedControls, Control); }

// Has to run while the concrete list is still whole: a control that drops its item asks the list
// for Count, which is pure virtual in this class.
void TGuiCustomStitchedList::UnlinkControls() {
  while (!FLinkedControls.empty()) {
    TGuiCustomStitchedControl* control = FLinkedControls.front();
    control->SetStitchedImageList(nullptr);
    // A control that is not this list's any more must not keep the loop going.
    RemoveFrom(FLinkedControls, control);
  }
}

// ---------------------------------------------------------------------------
// TGuiCustomStitchedControl

TGuiCustomStitchedControl::TGuiCustomStitchedControl(TComponent* AOwner) : TGuiCustomControl(AOwner) {}

TGuiCustomStitchedControl::~TGuiCustomStitchedControl() {
  // Unlinked without events: nothing may be told about a control being freed.
  if (FStitchedItem) FStitchedItem->ForgetControl(this);
  if (FStitchedList) FStitchedList->UnlinkControl(this);
  FStitchedItem = nullptr;
  FStitchedList = nullptr;
}

// Switching it off keeps the current size.
void TGuiCustomStitchedControl::SetAutoSize(bool Value) {
  if (Value == FAutoSize) return;
  FAutoSize = Value;
  if (FAutoSize) ApplyAutoSize();
}

// Asks the item, not the stored number, so the result follows the item when its place in the
// collection changes. A number stored during loading does not show here until Loaded has linked
// the item.
int TGuiCustomStitchedControl::GetStitchedImageIndex() const { return FStitchedItem ? FStitchedItem->GetIndex() : -1; }

void TGuiCustomStitchedControl::SetStitchedImageIndex(int Value) {
  if (IsLoading()) {
    FStitchedImageIndex = Value;
    return;
  }
  if (!FStitchedList) return;
  const int count = FStitchedList->Count();
  // With 3 items, 7 becomes 2 and -5 becomes -1. With an empty list every value ends at -1, which
  // selects no item.
  if (Value < 0) Value = -1;
  if (Value >= count) Value = count - 1;
  if (Value == GetStitchedImageIndex()) return;
  FStitchedImageIndex = Value;
  SetStitchedItem(Value >= 0 ? &FStitchedList->Items(Value) : nullptr);
  StitchedImageIndexChanged();
}

void TGuiCustomStitchedControl::SetStitchedImageList(TGuiCustomStitchedList* Value) {
  if (Value == FStitchedList) return;
  if (Value) {
    if (FStitchedList) FStitchedList->UnlinkControl(this);
    FStitchedList = Value;
    FStitchedList->LinkControl(this);
  } else {
    // The item goes first, while the list is still set, because unlinking it calls back into
    // SetStitchedImageIndex.
    SetStitchedItem(nullptr);
    if (FStitchedList) FStitchedList->UnlinkControl(this);
    FStitchedList = nullptr;
  }
  // When one list replaces another, this is the step that drops the old list's item.
  StitchedImageListChanged();
}

void TGuiCustomStitchedControl::SetStitchedItem(TGuiCustomStitchedCollectionItem* Value) {
  if (Value == FStitchedItem) return;
  TGuiCustomStitchedCollectionItem* old = FStitchedItem;
  if (Value) {
    // Only leaves the old strip: no passing through "no image" on the way.
    if (old) old->ForgetControl(this);
    FStitchedItem = Value;
    FStitchedItem->LinkControl(this);
  } else {
    // Cleared before the item is told, so that its call to SetStitchedImageIndex(-1) finds nothing
    // selected and raises no second change.
    FStitchedItem = nullptr;
    if (old) old->UnlinkControl(this);
  }
  StitchedItemChanged();
}

// With 4 glyphs, 9 becomes 3 and -1 becomes 0; -1 is returned only without an item.
int TGuiCustomStitchedControl::ClampGlyphIndex(int Value) const {
  if (!FStitchedItem) return -1;
  return std::clamp(Value, 0, FStitchedItem->GetGlyphCount() - 1);
}

void TGuiCustomStitchedControl::SetGlyphIndex(int Value) {
  if (!IsLoading()) Value = ClampGlyphIndex(Value);
  if (Value == FGlyphIndex) return;
  FGlyphIndex = Value;
  if (!IsLoading()) GlyphIndexChanged();
}

void TGuiCustomStitchedControl::SetDefaultGlyphIndex(int Value) {
  if (!IsLoading()) Value = ClampGlyphIndex(Value);
  if (Value == FDefaultGlyphIndex) return;
  FDefaultGlyphIndex = Value;
  if (!IsLoading()) DefaultGlyphIndexChanged();
}

void TGuiCustomStitchedControl::DoChange() {
  Changed();
  if (OnChange && !IsLoading() && !IsDestroying()) OnChange(this);
}

void TGuiCustomStitchedControl::ApplyAutoSize() {
  if (!FStitchedItem || FStitchedItem->GetGlyphCount() == 0) return;
  const TPoint size = FStitchedItem->GlyphSize();
  SetBounds(GetLeft(), GetTop(), size.X, size.Y);
}

// OnChange handlers already read the new GlyphIndex, but run before the buffer is marked for
// redrawing.
void TGuiCustomStitchedControl::GlyphIndexChanged() {
  DoChange();
  BufferChanged();
}

void TGuiCustomStitchedControl::StitchedImageIndexChanged() { BufferChanged(); }

void TGuiCustomStitchedControl::StitchedImageListChanged() {
  SetStitchedItem(nullptr);
  BufferChanged();
}

// Passing -1 means glyph 0 with an item and -1 without one. If the glyph was 0 already, no
// OnChange follows, and the redraw comes from the index or list change instead.
void TGuiCustomStitchedControl::StitchedItemChanged() {
  if (FStitchedItem && FAutoSize) ApplyAutoSize();
  SetGlyphIndex(-1);
}

void TGuiCustomStitchedControl::Loaded() {
  TGuiCustomControl::Loaded();
  // The stored glyphs survive the selection below, which would reset them.
  const int glyph = FGlyphIndex, defaultGlyph = FDefaultGlyphIndex;
  if (FStitchedList) {
    if (FStitchedImageIndex >= FStitchedList->Count()) {
      FStitchedImageIndex = -1;
      SetStitchedItem(nullptr);
      return;
    }
    if (FStitchedImageIndex >= 0) {
      FGlyphIndex = 0;  // the selection's reset then raises no event
      SetStitchedItem(&FStitchedList->Items(FStitchedImageIndex));
      StitchedImageIndexChanged();
    }
  }
  if (!FStitchedItem) return;
  const int count = FStitchedItem->GetGlyphCount();
  // Assigned directly to avoid events. With 2 glyphs, a stored 1 stays and a stored 3 becomes -1,
  // which UpdateBuffer shows as bare background.
  FGlyphIndex = glyph >= count ? -1 : glyph;
  FDefaultGlyphIndex = defaultGlyph >= count ? -1 : defaultGlyph;
}

void TGuiCustomStitchedControl::UpdateBuffer() {
  // The background must come first, as the glyph is blended over it.
  TGuiCustomControl::UpdateBuffer();
  if (FStitchedItem && FGlyphIndex >= 0 && FStitchedItem->GetGlyphCount() != 0) DrawGlyph();
}

void TGuiCustomStitchedControl::DrawGlyph() {
  const TGuiPixelMapMemory& strip = FStitchedItem->GetStitchedPixelMap();
  TGuiCustomPixelMap& buffer = *FBuffer;
  // 64 bits keep index times size from overflowing. The offset steps by the control's size: glyph
  // 2 in a control 40 wide starts at column 80, and a strip 100 wide leaves 20 columns to draw.
  const std::int64_t w = buffer.Width(), h = buffer.Height();
  // The glyph's top-left pixel in the strip; only what lies inside both the
  // strip and the control is drawn.
  std::int64_t left = 0, top = 0;
  if (FStitchedItem->GetStitchKind() == TGuiStitchKind::skHorizontal)
    left = FGlyphIndex * w;
  else
    top = FGlyphIndex * h;
  // Past this check both offsets lie inside the strip, so they fit an int again and the row and
  // column counts cannot be negative.
  if (left >= strip.Width() || top >= strip.Height()) return;
  const int columns = static_cast<int>(std::min<std::int64_t>(w, strip.Width() - left));
  const int rows = static_cast<int>(std::min<std::int64_t>(h, strip.Height() - top));
  for (int y = 0; y < rows; ++y)
    BlendRow(strip.PixelPointer(static_cast<int>(left), static_cast<int>(top) + y), buffer.ScanLine(y), columns);
  EndBlend();
}

}  // namespace kiv
