#pragma once
// A form an editor hosting can embed: a TForm that is also the toolkit's
// TCustomEditorForm, so a form class derived from it plugs into a module's
// EditorFormClass. The hosting's requests go to the form; its idle calls run
// the form's event processing.
//
//   class TFmEqualizer : public TEditorForm {
//    public:
//     TFmEqualizer() {
//       LoadComponents(*this, kTable);
//       DoCreate();
//     }
//   };
//   module.SetEditorFormClass(EditorFormClassOf<TFmEqualizer>());
//
// The hosting owns the form (TCustomEditorForm); as a component the form has
// no owner. User-interface thread only.

#include "toolkit/Kiv_Controls.h"
#include "toolkit/Kiv_EditorWindow.h"

namespace kiv {

class TEditorForm : public TForm, public TCustomEditorForm {
 public:
  TEditorForm();

  void SetParentWindow(TPlatformWindow Parent) override { TForm::SetParentWindow(Parent); }
  void SetVisible(bool Visible) override { TForm::SetVisible(Visible); }
  void SetBorderStyle(TFormBorderStyle Style) override { TForm::SetBorderStyle(Style); }
  void SetBounds(int Left, int Top, int Width, int Height) override { TForm::SetBounds(Left, Top, Width, Height); }
  int GetWidth() const override { return TForm::GetWidth(); }
  int GetHeight() const override { return TForm::GetHeight(); }
  int GetClientWidth() const override { return TForm::GetClientWidth(); }
  int GetClientHeight() const override { return TForm::GetClientHeight(); }
  void Invalidate() override { TForm::Invalidate(); }
  TWinControl* GetActiveControl() const override { return TForm::GetActiveControl(); }
  void Perform(std::uint32_t Message, std::uintptr_t WParam, std::intptr_t LParam) override {
    TForm::Perform(Message, WParam, LParam);
  }
  // Every idle call of the hosting: the form's event processing.
  void Idle() override { ProcessMessages(); }
};

}  // namespace kiv
