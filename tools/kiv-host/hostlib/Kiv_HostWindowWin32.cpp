// Host windows on Windows: plain top-level windows of a class of the host's
// own. The editor's keys reach it through its own window procedure, so none
// are forwarded.
#include <windows.h>

#include <cstring>
#include <vector>

#include "kiv-host/hostlib/Kiv_HostPicture.h"
#include "kiv-host/hostlib/Kiv_HostWindow.h"

namespace kiv {

namespace {

constexpr const char* kClassName = "KivHostParent";

void Pump() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// Empty when the class is registered, else why not.
std::string RegisterWindowClass() {
  WNDCLASSA windowClass{};
  // Closing the window destroys it (the default); the host sees it gone.
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kClassName;
  if (!RegisterClassA(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    return "cannot register a window class";
  return {};
}

// The picture of Window as the screen shows it (its children included), as PNG.
void SaveWindowPicture(HWND Window, const std::string& Path) {
  RECT client{};
  GetClientRect(Window, &client);
  const int width = client.right, height = client.bottom;
  if (width <= 0 || height <= 0) throw EHostError("the editor window has no area to capture");
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC source = GetDC(Window);
  HDC memory = CreateCompatibleDC(source);
  HBITMAP section = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ old = SelectObject(memory, section);
  BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
  GdiFlush();
  std::vector<std::uint8_t> bgra(static_cast<std::size_t>(width) * height * 4);
  if (bits) std::memcpy(bgra.data(), bits, bgra.size());
  SelectObject(memory, old);
  DeleteObject(section);
  DeleteDC(memory);
  ReleaseDC(Window, source);
  if (!bits) throw EHostError("cannot capture the editor window");
  for (std::size_t i = 3; i < bgra.size(); i += 4) bgra[i] = 0xFF;  // GDI leaves the alpha bytes 0
  SavePngPicture(Path, width, height, bgra.data());
}

class TWin32Window final : public THostWindow {
 public:
  TWin32Window(int Width, int Height, const std::string& Title) {
    FWindow = CreateWindowExA(0, kClassName, Title.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, Width, Height,
                              nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!FWindow) throw EHostError("cannot create the host window");
    // The size is the editor's, so the client's: the frame comes around it
    // (a CLAP editor is embedded at the opening size, without a Resize).
    Resize(Width, Height);
    ShowWindow(FWindow, SW_SHOWNOACTIVATE);
    Pump();
  }
  ~TWin32Window() override {
    if (IsWindow(FWindow)) ::DestroyWindow(FWindow);
    Pump();
  }
  std::uintptr_t Handle() const override { return reinterpret_cast<std::uintptr_t>(FWindow); }
  void Resize(int Width, int Height) override {
    RECT frame{0, 0, Width, Height};
    AdjustWindowRect(&frame, static_cast<DWORD>(GetWindowLongPtrA(FWindow, GWL_STYLE)), FALSE);
    SetWindowPos(FWindow, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  bool ProcessEvents(TPlugin*) override {
    if (!IsWindow(FWindow)) return false;
    ApplyResizeRequest();
    Pump();
    return IsWindow(FWindow) != 0;
  }
  std::string PointerUnavailable() override { return "no pointer to drive on Windows yet"; }
  void MovePointer(int, int) override {}
  void PointerButton(int, bool) override {}
  void SaveScreenshot(const std::string& Path) override {
    // The editor's own window, which covers the host's.
    HWND editor = GetWindow(FWindow, GW_CHILD);
    SaveWindowPicture(editor ? editor : FWindow, Path);
  }

 private:
  HWND FWindow = nullptr;
};

}  // namespace

std::string HostWindowsUnavailable() {
  if (std::string why = RegisterWindowClass(); !why.empty()) return why;
  // Wine without a display makes no windows.
  HWND probe = CreateWindowExA(0, kClassName, "", WS_OVERLAPPEDWINDOW, 0, 0, 1, 1, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
  if (!probe) return "cannot create a window (under Wine: no display; run under xvfb-run to check the editor)";
  ::DestroyWindow(probe);
  return {};
}

std::unique_ptr<THostWindow> OpenHostWindow(int Width, int Height, const std::string& Title) {
  if (std::string why = HostWindowsUnavailable(); !why.empty()) throw EHostError(why);
  return std::make_unique<TWin32Window>(Width, Height, Title);
}

std::string HostWindowErrorNote() { return {}; }

}  // namespace kiv
