#pragma once
// A host's top-level window on X11, the kind a DAW gives a plug-in's editor
// to live in: a window of a fixed size with a title, closed by the window
// manager's close button, whose keys come back as VST key codes and whose
// picture (the plug-in's child window included) can be read back.
//
//   TX11HostWindow window(854, 357, "Sorvel Lite");
//   effect->Dispatcher(effect, effEditOpen, 0, 0, (void*)window.Handle(), 0);
//   while (window.ProcessEvents(onKey)) { idle; sleep; }
//
// The window has a display connection of its own. Errors of its requests
// are reported, never fatal. One thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/Kiv_Exception.h"
#include "rendering/Kiv_GuiPixelMap.h"

namespace kiv {

// No display, or a window that cannot be made.
class EX11HostError : public Exception {
 public:
  using Exception::Exception;
};

// A key as the VST 2.x key opcodes carry it: Index, Value and Opt.
struct THostKey {
  bool Down = true;
  std::int32_t Character = 0;  // the character typed (Latin-1), 0 for none
  std::uint8_t Virtual = 0;    // VST virtual key number, 0 for a character key
  std::uint8_t Modifiers = 0;  // bits: 1 Shift, 2 Alternate, 4 Command, 8 Control
};

class TX11HostWindow {
 public:
  // Opens $DISPLAY; EX11HostError when there is none.
  TX11HostWindow(int Width, int Height, const std::string& Title);
  ~TX11HostWindow();
  TX11HostWindow(const TX11HostWindow&) = delete;
  TX11HostWindow& operator=(const TX11HostWindow&) = delete;

  std::uintptr_t Handle() const;
  // A fixed size for the window and its size hints.
  void Resize(int Width, int Height);
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // Handles what is pending: keys go to OnKey. False once the window was
  // closed (the window manager's close button, or destroyed).
  bool ProcessEvents(const std::function<void(const THostKey&)>& OnKey);
  // The window's picture as the screen shows it, children included.
  std::unique_ptr<TGuiPixelMapMemory> Capture();
  // The number of this connection's X errors so far.
  int ErrorCount() const;
  // A user's pointer through XTest, loaded on first use so that nothing
  // else links it: empty when it can be driven, else why not. Positions
  // count from the window's top-left corner; buttons as X numbers them.
  std::string OpenPointer();
  void MovePointer(int X, int Y);
  void PointerButton(int Button, bool Press);

 private:
  struct TState;
  std::unique_ptr<TState> FState;
  int FWidth, FHeight;
};

}  // namespace kiv
