#pragma once
// Component streaming: a stored form is a declarative table, one entry per
// component with its class, name, parent, properties and event bindings.
// LoadComponents applies it to a root component (normally a form):
//
//   1. the root and then every listed component, created owned by the root in
//      table order, are put in their loading state;
//   2. each component gets its parent (the named one, or the root when the
//      entry names none and both are controls);
//   3. the root's and each component's properties are set, in table order,
//      with every component still loading, so setters that only store while
//      loading do so, and references to components stored later resolve
//      (every component exists by then);
//   4. event bindings are made;
//   5. Loaded() runs on the root, then on each component in table order.
//
//   const TComponentEntry kTable[] = {
//       Component<TGuiLabel>("LbValue", "", [](TGuiLabel& c, TComponentLoader&) {
//         c.SetBounds(88, 107, 61, 12);
//         c.SetCaption("Value");
//       }),
//       Component<TGuiStitchedDial>("DialGain1", "", [](TGuiStitchedDial& c, TComponentLoader& l) {
//         c.SetStitchedImageList(l.Find<TGuiStitchedPNGList>("GuiStitchedPNGList"));
//       }, Bind<TGuiStitchedDial, TFmEqualizer>([](TGuiStitchedDial& c, TFmEqualizer& f) {
//         c.OnChange = [&f](TComponent* s) { f.DialGainChange(s); };
//       })),
//   };
//   LoadComponents(*this, kTable);
//
// Binary properties (PNG data) are byte spans captured by the property
// function (static arrays). A failure (unknown parent, a wrong class,
// a property function's exception) leaves the components created so far
// owned by the root and is thrown as EComponentLoadError naming the entry.

#include <functional>
#include <span>
#include <string>
#include <typeinfo>

#include "common/Kiv_Exception.h"
#include "toolkit/Kiv_Components.h"

namespace kiv {

class EComponentLoadError : public Exception {
 public:
  using Exception::Exception;
};

class TComponentLoader;

struct TComponentEntry {
  // Makes the component with its owner; empty: the entry describes the root.
  std::function<TComponent*(TComponent* Owner)> Create;
  std::string Name;
  // The parent control's name; empty: the root (for controls on a root
  // that is a windowed control).
  std::string Parent;
  std::function<void(TComponent& Component, TComponentLoader& Loader)> Properties;
  std::function<void(TComponent& Component, TComponentLoader& Loader)> Events;
};

class TComponentLoader {
 public:
  explicit TComponentLoader(TComponent& Root) : FRoot(Root) {}
  TComponent& Root() const { return FRoot; }
  // The root's component by name; throws EComponentLoadError when missing
  // or of another class.
  TComponent& FindComponent(const std::string& Name) const;
  template <typename T>
  T* Find(const std::string& Name) const {
    auto* component = dynamic_cast<T*>(&FindComponent(Name));
    if (!component) throw EComponentLoadError("Component \"" + Name + "\" is not a " + typeid(T).name());
    return component;
  }
  template <typename T>
  T& RootAs() const {
    auto* root = dynamic_cast<T*>(&FRoot);
    if (!root) throw EComponentLoadError("The root is not a " + std::string(typeid(T).name()));
    return *root;
  }

 private:
  TComponent& FRoot;
};

void LoadComponents(TComponent& Root, std::span<const TComponentEntry> Table);

// Typed entries: properties and events as functions of the component's own
// class (and of the root's, for event bindings).
template <typename T>
std::function<void(TComponent&, TComponentLoader&)> Properties(std::function<void(T&, TComponentLoader&)> Set) {
  return [Set = std::move(Set)](TComponent& C, TComponentLoader& L) {
    auto* component = dynamic_cast<T*>(&C);
    if (!component) throw EComponentLoadError("Component \"" + C.GetName() + "\" has the wrong class");
    Set(*component, L);
  };
}

template <typename T, typename TRoot>
std::function<void(TComponent&, TComponentLoader&)> Bind(std::function<void(T&, TRoot&)> Set) {
  return [Set = std::move(Set)](TComponent& C, TComponentLoader& L) {
    auto* component = dynamic_cast<T*>(&C);
    if (!component) throw EComponentLoadError("Component \"" + C.GetName() + "\" has the wrong class");
    Set(*component, L.RootAs<TRoot>());
  };
}

template <typename T>
TComponentEntry Component(std::string Name, std::string Parent, std::function<void(T&, TComponentLoader&)> Set = {},
                          std::function<void(TComponent&, TComponentLoader&)> Events = {}) {
  TComponentEntry entry;
  entry.Create = [](TComponent* Owner) -> TComponent* { return new T(Owner); };
  entry.Name = std::move(Name);
  entry.Parent = std::move(Parent);
  if (Set) entry.Properties = Properties<T>(std::move(Set));
  entry.Events = std::move(Events);
  return entry;
}

// The root's own entry (its properties and events).
template <typename T>
TComponentEntry RootEntry(std::function<void(T&, TComponentLoader&)> Set,
                          std::function<void(TComponent&, TComponentLoader&)> Events = {}) {
  TComponentEntry entry;
  if (Set) entry.Properties = Properties<T>(std::move(Set));
  entry.Events = std::move(Events);
  return entry;
}

}  // namespace kiv
