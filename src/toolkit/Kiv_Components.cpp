/*
 * Keeps two kinds of ownership: components that own components, and collections that own items. A
 * component enters its owner's list on construction and leaves it on destruction, after telling
 * its linked components and deleting what it owns. Notifications travel from an owner down through
 * everything it owns. Items join and leave a collection through InsertItem and RemoveItem, and
 * FUpdateCount holds back Update until a batch of changes is over.
 */
#include "toolkit/Kiv_Components.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <typeinfo>

#if defined(__GNUG__)
#include <cxxabi.h>
#endif

namespace kiv {

namespace {

std::string Demangle(const char* Name) {
  std::string result = Name;
#if defined(__GNUG__)
  int status = 0;
  // The returned text is allocated with malloc, so it must go back through free. On failure the
  // raw name is kept.
  char* text = abi::__cxa_demangle(Name, nullptr, nullptr, &status);
  if (status == 0 && text) result = text;
  std::free(text);
#endif
  // The class name alone, as the platform's ClassName gives it (the scope
  // of a template is the part before its arguments).
  const auto scope = result.rfind("::", result.find('<'));
  // For "kiv::TList<kiv::TItem>" the search runs backwards from the "<", so "TList<kiv::TItem>"
  // remains. Without a "<" it starts at the end of the name.
  if (scope != std::string::npos) result.erase(0, scope + 2);
  return result;
}

bool SameText(const std::string& A, const std::string& B) {
  // The sizes must match first, since std::equal reads as many characters of B as A has. The casts
  // matter because tolower is undefined for negative values.
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) {
           return std::tolower(static_cast<unsigned char>(X)) == std::tolower(static_cast<unsigned char>(Y));
         });
}

void Erase(std::vector<TComponent*>& List, TComponent* Item) {
  List.erase(std::remove(List.begin(), List.end(), Item), List.end());
}

}  // namespace

// Reached when a class has no assignment for the kind of Source given; TCollection::Assign ends
// here for anything but a collection.
void TPersistent::Assign(const TPersistent& Source) {
  throw EConvertError(Format("Cannot assign a %s to a %s", Source.ClassName().c_str(), ClassName().c_str()));
}

std::string TPersistent::ClassName() const { return Demangle(typeid(*this).name()); }

// ---------------------------------------------------------------------------

TComponent::TComponent(TComponent* AOwner) {
  // Only the TComponent part exists at this moment, so whoever receives the opInsert notification
  // must not use the new component as its derived class.
  if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  Destroying();
  // Whoever refers to this component drops the reference.
  while (!FFreeNotifies.empty()) {
    TComponent* other = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    // The link is cut on both sides before the call, so the loop ends whatever the handler does.
    // The derived parts of this component are already gone: a handler may compare the pointer but
    // not cast it to the derived class.
    Erase(other->FFreeNotifies, this);
    other->Notification(this, TOperation::opRemove);
  }
  DestroyComponents();
  if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::Loaded() { FLoading = false; }

TComponent* TComponent::Components(int Index) const {
  if (Index < 0 || Index >= ComponentCount()) throw Exception(Format("Index out of bounds (%d)", Index));
  return FComponents[static_cast<std::size_t>(Index)];
}

TComponent* TComponent::FindComponent(const std::string& Name) const {
  // Without this test an empty name would match the first unnamed component. Only directly owned
  // components are searched.
  if (Name.empty()) return nullptr;
  for (TComponent* component : FComponents)
    if (SameText(component->FName, Name)) return component;
  return nullptr;
}

// The link is stored on both sides, so whichever component goes first reaches the other. The
// searches keep a repeated call from adding a second link.
void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end())
    FFreeNotifies.push_back(AComponent);
  if (std::find(AComponent->FFreeNotifies.begin(), AComponent->FFreeNotifies.end(), this) ==
      AComponent->FFreeNotifies.end())
    AComponent->FFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (!AComponent) return;
  Erase(FFreeNotifies, AComponent);
  Erase(AComponent->FFreeNotifies, this);
}

void TComponent::Destroying() {
  // Each owned component's destructor calls this again; the flag stops it from walking the same
  // subtree twice.
  if (FDestroying) return;
  FDestroying = true;
  for (TComponent* component : FComponents) component->Destroying();
}

void TComponent::DestroyComponents() {
  while (!FComponents.empty()) delete FComponents.back();  // each removes itself
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == TOperation::opRemove && AComponent) RemoveFreeNotification(AComponent);
  // Handlers must not add or remove components of this owner, as that would invalidate the running
  // loop.
  for (TComponent* component : FComponents)
    if (component != AComponent) component->Notification(AComponent, Operation);
}

void TComponent::InsertComponent(TComponent* AComponent) {
  AComponent->FOwner = this;
  FComponents.push_back(AComponent);
  // A component added while its owner is going away takes over the mark.
  if (FDestroying) AComponent->Destroying();
  Notification(AComponent, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  // Taken off the list first, so the notification below does not visit the leaving component.
  Erase(FComponents, AComponent);
  AComponent->FOwner = nullptr;
  Notification(AComponent, TOperation::opRemove);
}

// ---------------------------------------------------------------------------

TCollectionItem::TCollectionItem(TCollection* Collection) { SetCollection(Collection); }

TCollectionItem::~TCollectionItem() { SetCollection(nullptr); }

void TCollectionItem::SetCollection(TCollection* Value) {
  if (Value == FCollection) return;
  // RemoveItem and InsertItem set FCollection themselves, so an item is never in two lists.
  if (FCollection) FCollection->RemoveItem(this);
  if (Value) Value->InsertItem(this);
}

int TCollectionItem::GetIndex() const {
  if (!FCollection) return -1;
  const auto& items = FCollection->FItems;
  const auto it = std::find(items.begin(), items.end(), this);
  return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

void TCollectionItem::SetIndex(int Value) {
  const int current = GetIndex();
  if (current < 0 || Value == current) return;
  auto& items = FCollection->FItems;
  // Value is the index after the move: in A B C D, moving A to 2 gives B C A D. A Value of 9
  // becomes 3, which after the erase is the end of the list, and A goes last.
  Value = std::clamp(Value, 0, static_cast<int>(items.size()) - 1);
  items.erase(items.begin() + current);
  items.insert(items.begin() + Value, this);
  Changed(true);
}

void TCollectionItem::Changed(bool AllItems) {
  // A null argument tells Update that the whole collection may have changed. During a batch the
  // call is dropped, since EndUpdate reports once for everything.
  if (FCollection && FCollection->FUpdateCount == 0) FCollection->Update(AllItems ? nullptr : this);
}

// ---------------------------------------------------------------------------

TCollection::TCollection(TCollectionItemFactory ItemClass) : FItemClass(std::move(ItemClass)) {}

TCollection::~TCollection() {
  // Raised and never lowered, so the items removing themselves below cause no Update.
  ++FUpdateCount;
  while (!FItems.empty()) delete FItems.back();
}

TCollectionItem* TCollection::GetItem(int Index) const {
  if (Index < 0 || Index >= Count()) throw Exception(Format("Index out of bounds (%d)", Index));
  return FItems[static_cast<std::size_t>(Index)];
}

TCollectionItem* TCollection::Add() {
  KIV_ASSERT(FItemClass);
  // The item inserts itself; the collection holds it from then on.
  return FItemClass(this).release();
}

TCollectionItem* TCollection::Insert(int Index) {
  TCollectionItem* item = Add();
  // The item is added at the end and then moved, so cnAdded sees it in last place. An Index out of
  // range is clamped, whereas Delete throws.
  item->SetIndex(Index);
  return item;
}

void TCollection::Delete(int Index) { FreeItem(GetItem(Index)); }

void TCollection::Clear() {
  if (FItems.empty()) return;
  BeginUpdate();
  while (!FItems.empty()) FreeItem(FItems.back());
  EndUpdate();
}

void TCollection::FreeItem(TCollectionItem* Item) {
  // Both notifications while the item is whole; its destructor then finds
  // it detached.
  Notify(Item, TCollectionNotification::cnDeleting);
  RemoveItem(Item);
  delete Item;
}

void TCollection::EndUpdate() {
  // Batches nest: only the call that takes the count from 1 to 0 reports, and a surplus call does
  // nothing.
  if (FUpdateCount > 0 && --FUpdateCount == 0) Changed();
}

void TCollection::Assign(const TPersistent& Source) {
  const auto* source = dynamic_cast<const TCollection*>(&Source);
  if (!source) return TPersistent::Assign(Source);
  BeginUpdate();
  try {
    Clear();
    for (TCollectionItem* item : source->FItems) Add()->Assign(*item);
  } catch (...) {
    // The count must come down on failure too, or the collection would stay silent. Items copied
    // so far remain.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TCollection::Notify(TCollectionItem*, TCollectionNotification) {}

void TCollection::Update(TCollectionItem*) {}

void TCollection::InsertItem(TCollectionItem* Item) {
  FItems.push_back(Item);
  Item->FCollection = this;
  // Sent once the item is in the list and knows its collection, so a handler can ask for its
  // index.
  Notify(Item, TCollectionNotification::cnAdded);
  Changed();
}

void TCollection::RemoveItem(TCollectionItem* Item) {
  // Sent before the item leaves the list, so its index can still be read.
  Notify(Item, TCollectionNotification::cnExtracting);
  FItems.erase(std::remove(FItems.begin(), FItems.end(), Item), FItems.end());
  Item->FCollection = nullptr;
  Changed();
}

void TCollection::Changed() {
  if (FUpdateCount == 0) Update(nullptr);
}

}  // namespace kiv
