#pragma once
// Windows' DPI for the editor's windows. The per-monitor calls came with
// Windows 10 and are looked up at run time, so the library still loads on
// older systems, where the device context's LOGPIXELSX answers instead.

#include "platform/win32/Kiv_Win32Api.h"

namespace kiv {

constexpr UINT kDefaultDpi = 96;  // what Windows calls 100 %

// The window's DPI (GetDpiForWindow, else its DC's LOGPIXELSX).
UINT WindowDpi(HWND Window);
// The DPI windows made on this thread get before one is shown (GetDpiForSystem,
// else the screen DC's LOGPIXELSX).
UINT SystemDpi();

// The awareness the editor's windows are made with: per-monitor when this
// thread (the host's) is unaware and the system has it, else null (the
// thread's own). Windows holds a child to its parent's awareness unless the
// host allows mixed ones, so an unaware host may still get an unaware child.
DPI_AWARENESS_CONTEXT EditorAwareness();
// Window's awareness when it is aware of DPI, else null (unaware, or a
// Windows without awareness contexts).
DPI_AWARENESS_CONTEXT AwareContextOf(HWND Window);

// The thread's awareness is Context while the scope lasts (none for null),
// so that coordinates and DPI read in it are those of the editor's windows.
class TDpiAwarenessScope {
 public:
  explicit TDpiAwarenessScope(DPI_AWARENESS_CONTEXT Context);
  ~TDpiAwarenessScope();
  TDpiAwarenessScope(const TDpiAwarenessScope&) = delete;
  TDpiAwarenessScope& operator=(const TDpiAwarenessScope&) = delete;

 private:
  DPI_AWARENESS_CONTEXT FPrevious = nullptr;
};

}  // namespace kiv
