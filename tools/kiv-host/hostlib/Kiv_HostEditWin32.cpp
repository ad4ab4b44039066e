// kiv-host edit on Windows: the editor in a top-level Win32 window of the
// host's own (TParentWindows, as the validator's editor check uses); the
// rest, audio included, is the shared edit session.
#include <windows.h>

#include <cstring>
#include <memory>

#include "kiv-host/hostlib/Kiv_HostCommands.h"
#include "kiv-host/hostlib/Kiv_HostEditSession.h"
#include "kiv-host/hostlib/Kiv_HostParentWindows.h"
#include "kiv-host/hostlib/Kiv_HostPicture.h"

namespace kiv {

namespace {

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

// The host's top-level Win32 window; the editor's keys reach it through
// its own window procedure, so none are forwarded here.
class TWin32EditWindow final : public TEditWindow {
 public:
  TWin32EditWindow(int width, int height) {
    if (const std::string why = FWindows.Open(); !why.empty()) throw EHostError(why);
    FParent = FWindows.CreateParent(width, height);
  }
  ~TWin32EditWindow() override { Closed(); }
  std::uintptr_t Handle() const override { return FParent; }
  void Resize(int width, int height) override {
    RECT frame{0, 0, width, height};
    AdjustWindowRect(&frame, static_cast<DWORD>(GetWindowLongPtrA(Window(), GWL_STYLE)), FALSE);
    SetWindowPos(Window(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  bool ProcessEvents(TPlugin&) override {
    if (!IsWindow(Window())) return false;
    FWindows.Pump();
    return IsWindow(Window()) != 0;
  }
  void SaveScreenshot(const std::string& path) override {
    // The editor's own window, which covers the host's.
    HWND editor = GetWindow(Window(), GW_CHILD);
    SaveWindowPicture(editor ? editor : Window(), path);
  }
  void Closed() override {
    if (FParent && IsWindow(Window())) FWindows.DestroyParent(FParent);
    FParent = 0;
  }

 private:
  HWND Window() const { return reinterpret_cast<HWND>(FParent); }
  TParentWindows FWindows;
  std::uintptr_t FParent = 0;
};

}  // namespace

int RunEditCommand(const std::vector<std::string>& words, std::ostream& out) {
  return RunEditSession(words, out, [](int width, int height, const std::string&) {
    return std::make_unique<TWin32EditWindow>(width, height);
  });
}

}  // namespace kiv
