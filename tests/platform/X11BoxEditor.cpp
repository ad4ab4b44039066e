/*
 * Builds the form with its red box and counts the box's clicks in one variable for the whole
 * process, so a test zeroes it before counting.
 */
#include "X11BoxEditor.h"

#include "X11RedBox.h"
#include "toolkit/Kiv_EditorForm.h"

namespace kiv::test {

namespace {

class TBoxEditor : public TEditorForm {
 public:
  TBoxEditor() {
    SetClientSize(320, 160);
    auto* box = new TRedBox(this);
    box->SetParent(this);
    box->SetBounds(20, 20, 40, 40);
    box->OnClick = [](TComponent*) { ++BoxEditorClicks(); };
    DoCreate();
  }
};

}  // namespace

TEditorFormClass BoxEditorClass() { return EditorFormClassOf<TBoxEditor>(); }

int& BoxEditorClicks() {
  static int clicks = 0;
  return clicks;
}

}  // namespace kiv::test
