#pragma once
// Editor hosting: what the module needs of an editor form and of the window
// system to embed the form in the host's window, and the hosting state and
// steps the module's editor opcodes run. Everything here runs on the host's
// user-interface thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/Kiv_EditorFormBase.h"
#include "framework/Kiv_VSTEffect.h"

namespace kiv {

class TCustomVSTModule;

// Handlers of the module (Sender is the module).
using TEditOpenEvent = std::function<void(TCustomVSTModule* Sender, std::unique_ptr<TCustomEditorForm>& Gui,
                                          TPlatformWindow ParentWindow)>;
using TEditCloseEvent = std::function<void(TCustomVSTModule* Sender, bool& DestroyForm)>;
using TEditorKeyEvent = std::function<void(TCustomVSTModule* Sender, TVstKeyCode& KeyCode)>;
using TCheckKeyEvent = std::function<bool(TCustomVSTModule* Sender, std::int32_t Key)>;
using TEditorKnobModeEvent = std::function<void(TCustomVSTModule* Sender, std::int32_t Value)>;

// VST key code to the toolkit's key code (Windows virtual keys and characters).
int VstKeyToWinKey(const TVstKeyCode& KeyCode);

// Key code from the key opcodes' arguments: Index, Value, Opt.
TVstKeyCode MakeVstKeyCode(std::int32_t Index, std::intptr_t Value, float Opt);

// The editor form and the rectangle reported to the host, owned by the module.
class TVSTEditorHost {
 public:
  TVSTEditorHost() = default;
  TVSTEditorHost(const TVSTEditorHost&) = delete;
  TVSTEditorHost& operator=(const TVSTEditorHost&) = delete;
  ~TVSTEditorHost();

  TCustomEditorForm* GetEditorForm() const { return FForm.get(); }
  ERect& GetRect() { return FRect; }

  // Opening with a parent window: creates a form of the class (unless one is
  // already open, which is reused), raises the handler, and shows the form as
  // a borderless child at (0, 0). True when a form is shown.
  bool Open(TCustomVSTModule* Owner, const TEditorFormClass& FormClass, const TEditOpenEvent& OnEditOpen,
            TPlatformWindow ParentWindow);
  // Raises the handler and frees the form unless the handler keeps it.
  void Close(TCustomVSTModule* Owner, const TEditCloseEvent& OnEditClose);
  // Clears Top and Left, and with a form sets Bottom and Right from its client
  // area (at least 128 by 64). True when a form exists. Without a form the
  // announced size answers instead, when there is one: hosts that ask before
  // opening size their window from it, and a 0 x 0 window is an X error.
  bool UpdateRect();
  // The client size forms of the editor class have (0 x 0: not known).
  void SetAnnouncedSize(int Width, int Height);
  // Sends the key messages for a key to the form's active control (or the
  // form itself). Throws what the target throws.
  void SendKey(const TVstKeyCode& KeyCode, bool KeyDown);

 private:
  std::unique_ptr<TCustomEditorForm> FForm;
  // Forms kept by the close handler and replaced by a later opening; owned
  // until the module goes.
  std::vector<std::unique_ptr<TCustomEditorForm>> FKeptForms;
  ERect FRect{};
  int FAnnouncedWidth = 0, FAnnouncedHeight = 0;
  bool FOpen = false;
};

}  // namespace kiv
