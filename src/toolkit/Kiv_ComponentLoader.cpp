/*
 * Builds the components of a stored table under one root, in separate passes for creation,
 * parents, properties, events and Loaded. The vector of created components runs parallel to the
 * table, so one index gives an entry and its component. All components exist and are named before
 * the first lookup by name, so an entry may refer to a later one.
 */
#include "toolkit/Kiv_ComponentLoader.h"

#include <vector>

#include "toolkit/Kiv_Controls.h"

namespace kiv {

TComponent& TComponentLoader::FindComponent(const std::string& Name) const {
  if (TComponent* component = FRoot.FindComponent(Name)) return *component;
  throw EComponentLoadError("Component \"" + Name + "\" not found");
}

namespace {

// Runs a step of an entry; errors name the entry.
template <typename F>
void Step(const std::string& Name, F&& AF) {
  try {
    AF();
  } catch (const EComponentLoadError&) {
    // Loader errors pass unchanged, so their text is not wrapped a second time.
    throw;
  } catch (const std::exception& e) {
    throw EComponentLoadError("Loading \"" + Name + "\": " + e.what());
  }
}

}  // namespace

void LoadComponents(TComponent& Root, std::span<const TComponentEntry> Table) {
  TComponentLoader loader(Root);
  Root.BeginLoading();
  // The components in stored order; nullptr for the root's own entry.
  std::vector<TComponent*> made;
  made.reserve(Table.size());
  for (const TComponentEntry& entry : Table) {
    if (!entry.Create) {
      made.push_back(nullptr);
      continue;
    }
    TComponent* component = nullptr;
    Step(entry.Name, [&] { component = entry.Create(&Root); });
    component->BeginLoading();
    // The name must be set in this pass, because parents are looked up by it in the next.
    component->SetName(entry.Name);
    made.push_back(component);
  }
  auto target = [&](std::size_t I) -> TComponent& { return made[I] ? *made[I] : Root; };
  for (std::size_t i = 0; i < Table.size(); ++i) {
    // The cast gives null both for the root's entry and for a component that is not a control;
    // neither gets a parent here.
    auto* control = dynamic_cast<TControl*>(made[i]);
    if (!control) continue;
    Step(Table[i].Name, [&] {
      TComponent& parentComponent = Table[i].Parent.empty() ? Root : loader.FindComponent(Table[i].Parent);
      auto* parent = dynamic_cast<TWinControl*>(&parentComponent);
      if (!parent) throw EComponentLoadError("Loading \"" + Table[i].Name + "\": the parent is not a windowed control");
      control->SetParent(parent);
    });
  }
  for (std::size_t i = 0; i < Table.size(); ++i)
    if (Table[i].Properties) Step(Table[i].Name, [&] { Table[i].Properties(target(i), loader); });
  for (std::size_t i = 0; i < Table.size(); ++i)
    if (Table[i].Events) Step(Table[i].Name, [&] { Table[i].Events(target(i), loader); });
  Step(Root.GetName(), [&] { Root.Loaded(); });
  // The root's entry is skipped, as its Loaded has just run.
  for (std::size_t i = 0; i < Table.size(); ++i)
    if (made[i]) Step(Table[i].Name, [&] { made[i]->Loaded(); });
}

}  // namespace kiv
