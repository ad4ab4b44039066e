/*
 * Builds the form without a component owner and passes the module to the editor-form base.
 */
#include "platform/Kiv_EditorForm.h"

namespace kiv {

TEditorForm::TEditorForm(TCustomVSTModule* Module) : TForm(nullptr), TCustomEditorForm(Module) {}

}  // namespace kiv
