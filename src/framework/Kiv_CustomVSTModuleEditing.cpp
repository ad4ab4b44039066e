// Editor hosting opcodes of the described module (user-interface thread).
#include "framework/Kiv_CustomVSTModule.h"

namespace kiv {

// Answers the host's editor opcodes through FEditorHost, the editor form and the plug-in's event
// handlers. Open, close and idle act only when the flags contain effFlagsHasEditor; the rectangle
// query does not check it. Both key opcodes share EditorKey, which delivers a key only while a
// form exists.
TVstIntPtr TCustomVSTModule::HostCallEditGetRect(std::int32_t, TVstIntPtr, void* Ptr, float) {
  if (!Ptr) return 0;
  *static_cast<ERect**>(Ptr) = &FEditorHost.GetRect();
  return FEditorHost.UpdateRect() ? 1 : 0;
}

TVstIntPtr TCustomVSTModule::HostCallEditOpen(std::int32_t, TVstIntPtr, void* Ptr, float) {
  if (!GetFlags().Contains(effFlagsHasEditor) || !Ptr) return 0;
  return FEditorHost.Open(this, FEditorFormClass, OnEditOpen, reinterpret_cast<TPlatformWindow>(Ptr)) ? 1 : 0;
}

TVstIntPtr TCustomVSTModule::HostCallEditClose(std::int32_t, TVstIntPtr, void*, float) {
  if (GetFlags().Contains(effFlagsHasEditor)) FEditorHost.Close(this, OnEditClose);
  return 0;
}

TVstIntPtr TCustomVSTModule::HostCallEditIdle(std::int32_t, TVstIntPtr, void*, float) {
  if (!GetFlags().Contains(effFlagsHasEditor) || !GetEditorForm()) return 0;
  if (GetEditorNeedUpdate()) {
    if (OnEditIdle) OnEditIdle(this);
    SetEditorNeedUpdate(false);
  }
  // The form may be gone after the handler.
  if (TCustomEditorForm* form = GetEditorForm()) {
    // An exception from the form stops here instead of crossing into the host.
    try {
      form->Idle();
    } catch (...) {
    }
  }
  return 0;
}

// Returns 1 only when OnCheckKey accepts the key, 0 when keys are required but no form exists, and
// -1 otherwise, including when OnCheckKey is unset or a call throws.
TVstIntPtr TCustomVSTModule::EditorKey(std::int32_t Index, TVstIntPtr Value, float Opt, bool KeyDown) {
  if (!GetKeysRequired()) return -1;
  TVstKeyCode keyCode = MakeVstKeyCode(Index, Value, Opt);
  if (!GetEditorForm()) return 0;
  try {
    // The form gets the key before the handler and OnCheckKey; a throw skips whatever follows.
    FEditorHost.SendKey(keyCode, KeyDown);
    const TEditorKeyEvent& handler = KeyDown ? OnEditorKeyDown : OnEditorKeyUp;
    if (handler) handler(this, keyCode);
    if (OnCheckKey) return OnCheckKey(this, VstKeyToWinKey(keyCode)) ? 1 : -1;
  } catch (...) {
  }
  return -1;
}

TVstIntPtr TCustomVSTModule::HostCallEditKeyDown(std::int32_t Index, TVstIntPtr Value, void*, float Opt) {
  return EditorKey(Index, Value, Opt, true);
}

TVstIntPtr TCustomVSTModule::HostCallEditKeyUp(std::int32_t Index, TVstIntPtr Value, void*, float Opt) {
  return EditorKey(Index, Value, Opt, false);
}

}  // namespace kiv
