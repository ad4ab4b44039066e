#pragma once
// Editor hosting: what the module needs of an editor form and of the window
// system to embed the form in the host's window, and the hosting state and
// steps the module's editor opcodes run. Everything here runs on the host's
// user-interface thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/Kiv_VSTEffect.h"

namespace kiv {

class TCustomVSTModule;

// The host's parent window: an X11 window id on Linux, an HWND on Windows.
using TPlatformWindow = std::uintptr_t;

// Key messages of our toolkit. The codes are those of Windows so that
// messages translate one to one on that platform.
constexpr std::uint32_t kmKeyDown = 0x100;
constexpr std::uint32_t kmKeyUp = 0x101;
constexpr std::uint32_t kmChar = 0x102;
constexpr std::uint32_t kmSysKeyDown = 0x104;
constexpr std::uint32_t kmSysKeyUp = 0x105;
// Key-message data: a key that has a virtual key number, and the Alt context.
constexpr std::intptr_t kKeyDataVirtual = 256;
constexpr std::intptr_t kKeyDataAltContext = 0x2000;

// Anything that takes key messages: a form or one of its controls.
class TKeyMessageTarget {
 public:
  virtual ~TKeyMessageTarget() = default;
  // Delivered synchronously; may throw.
  virtual void Perform(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) = 0;
};

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable };

// A top-level window of our GUI toolkit as the editor hosting sees it. The
// module that owns it is its owner; the form reaches the module through it.
class TCustomEditorForm : public TKeyMessageTarget {
 public:
  explicit TCustomEditorForm(TCustomVSTModule* owner) : FOwner(owner) {}
  TCustomEditorForm(const TCustomEditorForm&) = delete;
  TCustomEditorForm& operator=(const TCustomEditorForm&) = delete;

  TCustomVSTModule* GetOwner() const { return FOwner; }

  virtual void SetParentWindow(TPlatformWindow parent) = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual void SetBorderStyle(TFormBorderStyle style) = 0;
  virtual void SetBounds(int left, int top, int width, int height) = 0;
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  virtual int GetClientWidth() const = 0;
  virtual int GetClientHeight() const = 0;
  virtual void Invalidate() = 0;
  // The control that has the keyboard focus; nullptr when none.
  virtual TKeyMessageTarget* GetActiveControl() const = 0;
  // Every effEditIdle while the form exists, whether or not an update is
  // pending: the form processes its window's events, timers and painting.
  virtual void Idle() {}

 private:
  TCustomVSTModule* FOwner;
};

// A form class: creates a form with the given owner.
using TEditorFormClass = std::function<std::unique_ptr<TCustomEditorForm>(TCustomVSTModule* owner)>;

template <typename Form>
TEditorFormClass EditorFormClassOf() {
  return [](TCustomVSTModule* owner) { return std::make_unique<Form>(owner); };
}

// Handlers of the module (Sender is the module).
using TEditOpenEvent = std::function<void(TCustomVSTModule* sender, std::unique_ptr<TCustomEditorForm>& gui,
                                          TPlatformWindow parentWindow)>;
using TEditCloseEvent = std::function<void(TCustomVSTModule* sender, bool& destroyForm)>;
using TEditorKeyEvent = std::function<void(TCustomVSTModule* sender, TVstKeyCode& keyCode)>;
using TCheckKeyEvent = std::function<bool(TCustomVSTModule* sender, std::int32_t key)>;
using TEditorKnobModeEvent = std::function<void(TCustomVSTModule* sender, std::int32_t value)>;

// VST key code to the toolkit's key code (Windows virtual keys and characters).
int VstKeyToWinKey(const TVstKeyCode& keyCode);

// Key code from the key opcodes' arguments: Index, Value, Opt.
TVstKeyCode MakeVstKeyCode(std::int32_t index, std::intptr_t value, float opt);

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
  bool Open(TCustomVSTModule* owner, const TEditorFormClass& formClass, const TEditOpenEvent& onEditOpen,
            TPlatformWindow parentWindow);
  // Raises the handler and frees the form unless the handler keeps it.
  void Close(TCustomVSTModule* owner, const TEditCloseEvent& onEditClose);
  // Clears Top and Left, and with a form sets Bottom and Right from its client
  // area (at least 128 by 64). True when a form exists.
  bool UpdateRect();
  // Sends the key messages for a key to the form's active control (or the
  // form itself). Throws what the target throws.
  void SendKey(const TVstKeyCode& keyCode, bool keyDown);

 private:
  std::unique_ptr<TCustomEditorForm> FForm;
  // Forms kept by the close handler and replaced by a later opening; owned
  // until the module goes.
  std::vector<std::unique_ptr<TCustomEditorForm>> FKeptForms;
  ERect FRect{};
  bool FOpen = false;
};

}  // namespace kiv
