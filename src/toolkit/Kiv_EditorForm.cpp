/*
 * Constructs the form with a null owner, so no component frees it.
 */
#include "toolkit/Kiv_EditorForm.h"

namespace kiv {

TEditorForm::TEditorForm() : TForm(nullptr) {}

}  // namespace kiv
