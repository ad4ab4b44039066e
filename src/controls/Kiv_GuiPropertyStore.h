#pragma once
// The setters' rule shared by the controls: a differing value is stored and
// its change operation runs; an equal one changes nothing.

#include <utility>

namespace kiv {

template <typename T, typename TChanged>
void StoreProperty(T& Field, const T& Value, TChanged&& Changed) {
  if (Field == Value) return;
  Field = Value;
  std::forward<TChanged>(Changed)();
}

}  // namespace kiv
