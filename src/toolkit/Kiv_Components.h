#pragma once
// The component model of the form system: persistent objects, components
// that own components (a form owns its controls, timers and menus) and
// are told when a component they refer to goes, and collections that own
// their items.
//
//   auto* label = new TGuiLabel(&form);   // owned: the form frees it
//   label->SetName("LbValue");
//   form.FindComponent("LbValue");        // == label
//
// Destruction order: a component marks itself (and everything it owns) as
// destroying, then frees what it owns, last first. In C++ the derived parts
// of an object are gone before ~TComponent runs, so a class whose owned
// components call back into it while they go (a form, whose controls leave
// its lists) calls DestroyComponents() at the start of its own destructor.
// User-interface thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/Kiv_Exception.h"
#include "rendering/Kiv_GuiCustomMap.h"  // EConvertError

namespace kiv {

class TPersistent {
 public:
  TPersistent() = default;
  TPersistent(const TPersistent&) = delete;
  TPersistent& operator=(const TPersistent&) = delete;
  virtual ~TPersistent() = default;

  // Copies Source's settings; the default refuses with EConvertError
  // "Cannot assign a <Source class> to a <this class>".
  virtual void Assign(const TPersistent& Source);
  // The class name without namespace, e.g. "TGuiLabel".
  virtual std::string ClassName() const;
};

enum class TOperation { opInsert, opRemove };

class TComponent;
using TNotifyEvent = std::function<void(TComponent* Sender)>;

class TComponent : public TPersistent {
 public:
  // With an owner the component is inserted into it and freed by it.
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;

  TComponent* GetOwner() const { return FOwner; }
  const std::string& GetName() const { return FName; }
  void SetName(const std::string& Value) { FName = Value; }
  std::intptr_t GetTag() const { return FTag; }
  void SetTag(std::intptr_t Value) { FTag = Value; }

  bool IsLoading() const { return FLoading; }
  bool IsDestroying() const { return FDestroying; }
  // Set by the component loader before any property is stored.
  void BeginLoading() { FLoading = true; }
  // End of loading: clears the loading state. Overriders call the base first.
  virtual void Loaded();

  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int Index) const;
  // A directly owned component by name (case-insensitive); nullptr if none.
  TComponent* FindComponent(const std::string& Name) const;

  // AComponent's Notification(this, opRemove) runs when this component goes
  // (and the other way round), for references that are not ownership.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

  // Marks this component and every owned one as destroying.
  void Destroying();
  // Frees every owned component, last first.
  void DestroyComponents();

 protected:
  // opInsert/opRemove of an owned component, and opRemove of a component
  // that asked for free notification. The default hands it on to every
  // owned component, so siblings drop their references too.
  virtual void Notification(TComponent* AComponent, TOperation Operation);

 private:
  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);

  TComponent* FOwner = nullptr;
  std::string FName;
  std::intptr_t FTag = 0;
  bool FLoading = false;
  bool FDestroying = false;
  std::vector<TComponent*> FComponents;
  std::vector<TComponent*> FFreeNotifies;
};

// ---------------------------------------------------------------------------
// Collections

class TCollection;

enum class TCollectionNotification { cnAdded, cnExtracting, cnDeleting };

class TCollectionItem : public TPersistent {
 public:
  // Adds itself to Collection (when given).
  explicit TCollectionItem(TCollection* Collection);
  ~TCollectionItem() override;

  TCollection* GetCollection() const { return FCollection; }
  void SetCollection(TCollection* Value);
  // Position in the collection; -1 without one.
  int GetIndex() const;
  void SetIndex(int Value);
  virtual std::string GetDisplayName() const { return ClassName(); }

 protected:
  // Tells the collection: Update(this), or Update(nullptr) when AllItems.
  virtual void Changed(bool AllItems);

 private:
  friend class TCollection;
  TCollection* FCollection = nullptr;
};

using TCollectionItemFactory = std::function<std::unique_ptr<TCollectionItem>(TCollection* Collection)>;

// cnAdded comes from TCollectionItem's constructor, before the item's own
// parts exist: only its address may be used then.
// Delete and Clear raise cnDeleting, then cnExtracting, while the item is
// still whole. An item freed directly raises cnExtracting from ~TCollection-
// Item, when its own parts are already gone; a collection class that reacts
// to removals clears itself in its destructor (Notify is no longer virtual
// in ~TCollection).
class TCollection : public TPersistent {
 public:
  explicit TCollection(TCollectionItemFactory ItemClass);
  ~TCollection() override;

  int Count() const { return static_cast<int>(FItems.size()); }
  // Range checked: "Index out of bounds (%d)".
  TCollectionItem* GetItem(int Index) const;
  TCollectionItem* Add();
  TCollectionItem* Insert(int Index);
  void Delete(int Index);
  void Clear();
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }
  // Copies the items by their own Assign (after clearing this collection).
  void Assign(const TPersistent& Source) override;

 protected:
  virtual void Notify(TCollectionItem* Item, TCollectionNotification Action);
  // An item (or all items: nullptr) changed; runs only outside BeginUpdate.
  virtual void Update(TCollectionItem* Item);

 private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* Item);
  // Detaches Item without freeing it (raises cnExtracting).
  void RemoveItem(TCollectionItem* Item);
  void FreeItem(TCollectionItem* Item);
  void Changed();

  TCollectionItemFactory FItemClass;
  std::vector<TCollectionItem*> FItems;  // owned
  int FUpdateCount = 0;
};

class TOwnedCollection : public TCollection {
 public:
  TOwnedCollection(TPersistent* AOwner, TCollectionItemFactory ItemClass)
      : TCollection(std::move(ItemClass)), FOwner(AOwner) {}
  TPersistent* GetOwner() const { return FOwner; }

 private:
  TPersistent* FOwner;
};

// The factory of an item class for a collection.
template <typename Item>
TCollectionItemFactory CollectionItemClass() {
  return [](TCollection* Collection) -> std::unique_ptr<TCollectionItem> { return std::make_unique<Item>(Collection); };
}

// Typed access to a collection whose items are all of class Item.
template <typename Item, typename Base = TOwnedCollection>
class TCollectionOf : public Base {
 public:
  template <typename... Args>
  explicit TCollectionOf(Args&&... AArgs) : Base(std::forward<Args>(AArgs)..., CollectionItemClass<Item>()) {}
  Item* Add() { return static_cast<Item*>(Base::Add()); }
  Item* Insert(int Index) { return static_cast<Item*>(Base::Insert(Index)); }
  Item* Items(int Index) const { return static_cast<Item*>(Base::GetItem(Index)); }
};

}  // namespace kiv
