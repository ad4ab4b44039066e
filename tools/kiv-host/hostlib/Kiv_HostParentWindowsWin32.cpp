// The editor check's parent windows on Windows: plain top-level windows of
// a class of the host's own.
#include <windows.h>

#include "kiv-host/hostlib/Kiv_HostParentWindows.h"

namespace kiv {

namespace {

constexpr const char* kClassName = "KivHostParent";

}  // namespace

struct TParentWindows::TSystem {
  HINSTANCE Instance = GetModuleHandleA(nullptr);
};

TParentWindows::TParentWindows() : FSystem(std::make_unique<TSystem>()) {}
// Stands in this file because deleting FSystem needs the complete TSystem.
TParentWindows::~TParentWindows() = default;

std::string TParentWindows::Open() {
  WNDCLASSA windowClass{};
  // Closing the window destroys it (the default); the host sees it gone.
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = FSystem->Instance;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kClassName;
  // A second Open finds the class registered by the first, which is as good as registering it now.
  if (!RegisterClassA(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    return "cannot register a window class";
  // Wine without a display makes no windows.
  HWND probe = CreateWindowExA(0, kClassName, "", WS_OVERLAPPEDWINDOW, 0, 0, 1, 1, nullptr, nullptr, FSystem->Instance,
                               nullptr);
  // The probe is never shown; it only proves that windows can be made, so that CreateParent need
  // not be the first to find out.
  if (!probe) return "cannot create a window (under Wine: no display; run under xvfb-run to check the editor)";
  ::DestroyWindow(probe);
  return {};
}

std::uintptr_t TParentWindows::CreateParent(int Width, int Height) {
  // WS_CLIPCHILDREN keeps the parent from painting over the editor's child window.
  HWND window = CreateWindowExA(0, kClassName, "kiv-host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, Width, Height,
                                nullptr, nullptr, FSystem->Instance, nullptr);
  // Shown without activation, so the check does not take the keyboard focus from the user's
  // window.
  ShowWindow(window, SW_SHOWNOACTIVATE);
  Pump();
  return reinterpret_cast<std::uintptr_t>(window);
}

void TParentWindows::DestroyParent(std::uintptr_t Parent) {
  ::DestroyWindow(reinterpret_cast<HWND>(Parent));
  Pump();
}

void TParentWindows::Pump() {
  MSG message;
  // The null window takes messages for all windows of the calling thread, the editor's included,
  // but none of other threads. Pump must therefore run on the thread that made the windows.
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

std::string TParentWindows::ErrorNote() const { return {}; }

// The text is never empty, which tells the caller that no pointer is there; the two calls below
// then do nothing.
std::string TParentWindows::OpenPointer() { return "no pointer to drive on Windows yet"; }
void TParentWindows::MovePointer(std::uintptr_t, int, int) {}
void TParentWindows::PointerButton(int, bool) {}

}  // namespace kiv
