#pragma once
// What an editor hosting needs of a form: the key messages of our toolkit
// and the interface of a top-level window it embeds in the host's window.
// Free of any plug-in format, so that each format's hosting can use it.
// Everything here runs on the host's user-interface thread.

#include <cstdint>

namespace kiv {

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
  virtual void Perform(std::uint32_t Message, std::uintptr_t WParam, std::intptr_t LParam) = 0;
};

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable };

// A top-level window of our GUI toolkit as the editor hosting sees it.
class TCustomEditorForm : public TKeyMessageTarget {
 public:
  TCustomEditorForm() = default;
  TCustomEditorForm(const TCustomEditorForm&) = delete;
  TCustomEditorForm& operator=(const TCustomEditorForm&) = delete;

  virtual void SetParentWindow(TPlatformWindow Parent) = 0;
  virtual void SetVisible(bool Visible) = 0;
  virtual void SetBorderStyle(TFormBorderStyle Style) = 0;
  virtual void SetBounds(int Left, int Top, int Width, int Height) = 0;
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  virtual int GetClientWidth() const = 0;
  virtual int GetClientHeight() const = 0;
  virtual void Invalidate() = 0;
  // The control that has the keyboard focus; nullptr when none.
  virtual TKeyMessageTarget* GetActiveControl() const = 0;
  // Every idle call of the host while the form exists, whether or not an
  // update is pending: the form processes its window's events, timers and painting.
  virtual void Idle() {}
};

}  // namespace kiv
