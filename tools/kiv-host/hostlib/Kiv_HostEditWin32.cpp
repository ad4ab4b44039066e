// kiv-host edit in the Windows build: a plug-in's editor in a top-level
// window of the host's own, idled as a DAW does (every 20 ms), until the
// window is closed, --seconds have passed or the --screenshot is taken.
// No audio runs through the plug-in here (the Linux build's edit has that).
#include <windows.h>

#include <chrono>
#include <cstring>
#include <ostream>
#include <thread>

#include "kiv-host/hostlib/Kiv_HostCommands.h"
#include "kiv-host/hostlib/Kiv_HostParentWindows.h"
#include "kiv-host/hostlib/Kiv_HostPicture.h"

namespace kiv {

namespace {

using TClock = std::chrono::steady_clock;

constexpr auto kIdleInterval = std::chrono::milliseconds(20);

// The picture of Window as the screen shows it (its children included), as PNG.
void SaveScreenshot(HWND Window, const std::string& Path) {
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

}  // namespace

int RunEditCommand(const std::vector<std::string>& words, std::ostream& out) {
  const TArguments arguments(words, StreamOptions({"seconds", "screenshot", "after"}, {}));
  arguments.ExpectPositional(1, 1);
  const double rate = arguments.Number("rate", 44100, 1, 1e6);
  const int block = BlockOption(arguments, 256);
  const double seconds = arguments.Number("seconds", 0, 0, 1e6);
  const bool screenshot = arguments.Has("screenshot");
  const auto after = std::chrono::milliseconds(arguments.Integer("after", 500, 0, 3600000));

  auto plugin = LoadConfiguredPlugin(arguments.Required(0, "PLUGIN"), rate, block, arguments);
  if (!plugin->HasFlag(effFlagsHasEditor)) throw EHostError("the plug-in has no editor");
  TParentWindows windows;
  if (const std::string why = windows.Open(); !why.empty()) throw EHostError(why);
  int width = 640, height = 480;
  EditorSize(*plugin, width, height);
  const std::uintptr_t parent = windows.CreateParent(width, height);
  if (plugin->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)) == 0) {
    windows.DestroyParent(parent);
    throw EHostError("the editor did not open");
  }
  // Many editors know their size only once open.
  if (EditorSize(*plugin, width, height)) {
    RECT frame{0, 0, width, height};
    AdjustWindowRect(&frame, static_cast<DWORD>(GetWindowLongPtrA(reinterpret_cast<HWND>(parent), GWL_STYLE)), FALSE);
    SetWindowPos(reinterpret_cast<HWND>(parent), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  out << "editor open: " << width << " x " << height << std::endl;
  const auto start = TClock::now();
  auto next = start;
  while (IsWindow(reinterpret_cast<HWND>(parent))) {
    windows.Pump();
    plugin->Dispatch(effEditIdle);
    const auto elapsed = TClock::now() - start;
    if (screenshot && elapsed >= after) {
      // The editor's own window, which covers the host's.
      HWND editor = GetWindow(reinterpret_cast<HWND>(parent), GW_CHILD);
      SaveScreenshot(editor ? editor : reinterpret_cast<HWND>(parent), arguments.Value("screenshot"));
      break;
    }
    if (seconds > 0 && elapsed >= std::chrono::duration<double>(seconds)) break;
    next += kIdleInterval;
    std::this_thread::sleep_until(next);
  }
  plugin->Dispatch(effEditClose);
  if (IsWindow(reinterpret_cast<HWND>(parent))) windows.DestroyParent(parent);
  out << "editor closed after " << std::chrono::duration<double>(TClock::now() - start).count() << " s" << std::endl;
  return kExitOk;
}

}  // namespace kiv
