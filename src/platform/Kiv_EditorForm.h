#pragma once
// A form the VST editor hosting can embed: a TForm that is also the
// framework's TCustomEditorForm, so a form class derived from it plugs into
// the module's EditorFormClass. The hosting's requests go to the form; its
// idle calls run the form's event processing.
//
//   class TFmEqualizer : public TEditorForm {
//    public:
//     explicit TFmEqualizer(TCustomVSTModule* Module) : TEditorForm(Module) {
//       LoadComponents(*this, kTable);
//       DoCreate();
//     }
//   };
//   module.SetEditorFormClass(EditorFormClassOf<TFmEqualizer>());
//
// The module owns the form (TCustomEditorForm); as a component the form has
// no owner. User-interface thread only.

#include "framework/Kiv_EditorFormBase.h"
#include "platform/Kiv_Controls.h"

namespace kiv {

class TEditorForm : public TForm, public TCustomEditorForm {
 public:
  explicit TEditorForm(TCustomVSTModule* Module);

  // The module that owns the form.
  TCustomVSTModule* GetOwner() const { return TCustomEditorForm::GetOwner(); }
  TCustomVSTModule* GetModule() const { return TCustomEditorForm::GetOwner(); }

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
  // Every effEditIdle: the form's event processing.
  void Idle() override { ProcessMessages(); }
};

}  // namespace kiv
