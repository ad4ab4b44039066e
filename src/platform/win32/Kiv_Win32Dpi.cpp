/*
 * Looks up user32's newer DPI functions by name and answers questions about DPI and awareness
 * through them, falling back to a device context's LOGPIXELSX or to null where one is missing. The
 * pointers sit in one table that is filled at its first use. EditorAwareness picks the context to
 * create windows in, TDpiAwarenessScope puts it on the thread and takes it off again, and
 * AwareContextOf reads back what a window really got.
 */
#include "platform/win32/Kiv_Win32Dpi.h"

#include <initializer_list>

namespace kiv {

namespace {

// user32's DPI calls, null where this Windows lacks them.
struct TDpiCalls {
  decltype(&::GetDpiForWindow) ForWindow = nullptr;
  decltype(&::GetDpiForSystem) ForSystem = nullptr;
  decltype(&::GetThreadDpiAwarenessContext) ThreadContext = nullptr;
  decltype(&::SetThreadDpiAwarenessContext) SetThreadContext = nullptr;
  decltype(&::GetAwarenessFromDpiAwarenessContext) AwarenessOf = nullptr;
  decltype(&::GetWindowDpiAwarenessContext) WindowContext = nullptr;

  TDpiCalls() {
    HMODULE user = GetModuleHandleW(L"user32.dll");
    if (!user) return;
    Load(user, "GetDpiForWindow", ForWindow);
    Load(user, "GetDpiForSystem", ForSystem);
    Load(user, "GetThreadDpiAwarenessContext", ThreadContext);
    Load(user, "SetThreadDpiAwarenessContext", SetThreadContext);
    Load(user, "GetAwarenessFromDpiAwarenessContext", AwarenessOf);
    Load(user, "GetWindowDpiAwarenessContext", WindowContext);
  }

  template <typename TCall>
  static void Load(HMODULE Module, const char* Name, TCall& Call) {
    // GetProcAddress gives null for a function this user32 lacks, and that null is what the
    // callers test before they call.
    Call = reinterpret_cast<TCall>(reinterpret_cast<void*>(GetProcAddress(Module, Name)));
  }
};

const TDpiCalls& Calls() {
  static const TDpiCalls kCalls;
  return kCalls;
}

// A null Window gives the DC of the whole screen, which is how SystemDpi uses it.
UINT DeviceDpi(HWND Window) {
  HDC dc = GetDC(Window);
  if (!dc) return kDefaultDpi;
  const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  ReleaseDC(Window, dc);
  return dpi > 0 ? static_cast<UINT>(dpi) : kDefaultDpi;
}

UINT Valid(UINT Dpi) { return Dpi > 0 ? Dpi : kDefaultDpi; }

}  // namespace

UINT WindowDpi(HWND Window) {
  if (Calls().ForWindow && Window) return Valid(Calls().ForWindow(Window));
  return DeviceDpi(Window);
}

UINT SystemDpi() {
  if (Calls().ForSystem) return Valid(Calls().ForSystem());
  return DeviceDpi(nullptr);
}

DPI_AWARENESS_CONTEXT EditorAwareness() {
  const TDpiCalls& calls = Calls();
  if (!calls.ThreadContext || !calls.SetThreadContext || !calls.AwarenessOf) return nullptr;
  // A thread that is already aware keeps its own context, so null is returned for it.
  if (calls.AwarenessOf(calls.ThreadContext()) != DPI_AWARENESS_UNAWARE) return nullptr;
  // Version 2 (Windows 10 1703) also scales the non-client parts; the first version otherwise.
  for (DPI_AWARENESS_CONTEXT wanted :
       {DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE})
    if (DPI_AWARENESS_CONTEXT previous = calls.SetThreadContext(wanted)) {
      // The switch is only a probe: a null result means the context was refused, and after a
      // success the old one returns at once.
      calls.SetThreadContext(previous);
      return wanted;
    }
  return nullptr;
}

DPI_AWARENESS_CONTEXT AwareContextOf(HWND Window) {
  const TDpiCalls& calls = Calls();
  if (!Window || !calls.WindowContext || !calls.AwarenessOf) return nullptr;
  DPI_AWARENESS_CONTEXT context = calls.WindowContext(Window);
  // DPI_AWARENESS_INVALID matches neither value below, so a missing context ends as null.
  const DPI_AWARENESS awareness = context ? calls.AwarenessOf(context) : DPI_AWARENESS_INVALID;
  return awareness == DPI_AWARENESS_SYSTEM_AWARE || awareness == DPI_AWARENESS_PER_MONITOR_AWARE ? context : nullptr;
}

TDpiAwarenessScope::TDpiAwarenessScope(DPI_AWARENESS_CONTEXT Context) {
  // If the switch is refused FPrevious stays null, and the destructor then leaves the thread
  // alone.
  if (Context && Calls().SetThreadContext) FPrevious = Calls().SetThreadContext(Context);
}

TDpiAwarenessScope::~TDpiAwarenessScope() {
  if (FPrevious) Calls().SetThreadContext(FPrevious);
}

}  // namespace kiv
