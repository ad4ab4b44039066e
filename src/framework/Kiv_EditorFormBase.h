#pragma once
// The form classes of the editor hosting: how a module creates its editor
// form (the toolkit's window interface). Kept free of the effect record's
// header so that GUI code can use it next to the PNG codec. User-interface
// thread only.

#include <functional>
#include <memory>
#include <type_traits>

#include "toolkit/Kiv_EditorWindow.h"

namespace kiv {

class TCustomVSTModule;

// A form class: creates a form for the given module.
using TEditorFormClass = std::function<std::unique_ptr<TCustomEditorForm>(TCustomVSTModule* Owner)>;

// Forms that need their module take it in their constructor; the others
// (the toolkit's, which know no module) are made without.
template <typename Form>
TEditorFormClass EditorFormClassOf() {
  return [](TCustomVSTModule* Owner) -> std::unique_ptr<TCustomEditorForm> {
    if constexpr (std::is_constructible_v<Form, TCustomVSTModule*>)
      return std::make_unique<Form>(Owner);
    else
      return std::make_unique<Form>();
  };
}

}  // namespace kiv
