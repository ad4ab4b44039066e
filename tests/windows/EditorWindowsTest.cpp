// The editor on Windows against the careless hosts: a null or destroyed
// parent, a parent destroyed under the open editor, closing the editor from
// a timer callback, and the DLL unloaded with the editor still open: no
// crash, and no window of ours left. And its size from the system's DPI:
// at opening, and when its window's DPI changes. Built by
// scripts/build-windows.sh, run under Wine by scripts/test-windows.sh:
// kiv_windows_editor_test PLUGIN.dll SCALE, where SCALE is the one the
// system's DPI gives (Wine's LogPixels / 96); and an unaware host's at 1x.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "WindowsTestChecks.h"
#include "framework/Kiv_VSTEffect.h"

namespace {

using namespace kiv;
using namespace kiv::test;

// The last size the plug-in asked the host's window for.
int gSizeWidth = 0, gSizeHeight = 0;

TVstIntPtr KIV_VSTCALL HostCallback(PVSTEffect, std::int32_t Opcode, std::int32_t Index, TVstIntPtr Value, void*,
                                    float) {
  if (Opcode == amSizeWindow) {
    gSizeWidth = Index;
    gSizeHeight = static_cast<int>(Value);
    return 1;
  }
  return Opcode == amVersion ? 2400 : 0;
}

BOOL CALLBACK FindOurs(HWND Window, LPARAM Found) {
  wchar_t name[64] = {};
  GetClassNameW(Window, name, 64);
  if (std::wstring(name) != L"KivEditorWindow") return TRUE;
  *reinterpret_cast<HWND*>(Found) = Window;
  return FALSE;
}

// The editor's window in Parent, or null.
HWND EditorWindow(HWND Parent) {
  HWND found = nullptr;
  EnumChildWindows(Parent, FindOurs, reinterpret_cast<LPARAM>(&found));
  return found;
}

bool ClientSizeIs(HWND Window, int Width, int Height) {
  RECT client{};
  return Window && GetClientRect(Window, &client) && client.right == Width && client.bottom == Height;
}

void Pump(int Rounds, PVSTEffect Effect = nullptr) {
  for (int i = 0; i < Rounds; ++i) {
    MSG message;
    // The null window also fetches thread messages, such as the WM_TIMER of a timer without a
    // window, which DispatchMessageW hands to CloseFromTimer.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (Effect) Effect->Dispatcher(Effect, effEditIdle, 0, 0, nullptr, 0);
    Sleep(10);
  }
}

HWND MakeParent() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"KivTestHost";
    RegisterClassW(&windowClass);
    registered = true;
  }
  HWND window = CreateWindowExW(0, L"KivTestHost", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 420, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
  Pump(2);
  return window;
}

struct TLoaded {
  HMODULE Library = nullptr;
  PVSTEffect Effect = nullptr;
};

TLoaded Load(const char* Path) {
  TLoaded loaded;
  loaded.Library = LoadLibraryA(Path);
  if (!loaded.Library) return loaded;
  using TMain = PVSTEffect(KIV_VSTCALL*)(TAudioMasterCallbackFunc);
  auto entry = reinterpret_cast<TMain>(reinterpret_cast<void*>(GetProcAddress(loaded.Library, "VSTPluginMain")));
  loaded.Effect = entry ? entry(HostCallback) : nullptr;
  if (loaded.Effect) loaded.Effect->Dispatcher(loaded.Effect, effOpen, 0, 0, nullptr, 0);
  return loaded;
}

void Unload(TLoaded& Loaded) {
  // The dispatcher's code lives in the DLL, so effClose must come before FreeLibrary.
  if (Loaded.Effect) Loaded.Effect->Dispatcher(Loaded.Effect, effClose, 0, 0, nullptr, 0);
  FreeLibrary(Loaded.Library);
  Loaded = {};
}

// Set from the timer callback below.
PVSTEffect gTimerEffect = nullptr;

void CALLBACK CloseFromTimer(HWND, UINT, UINT_PTR Timer, DWORD) {
  // Windows timers repeat, so this one is stopped first. Clearing gTimerEffect afterwards tells
  // main that the callback ran to its end.
  KillTimer(nullptr, Timer);
  if (gTimerEffect) gTimerEffect->Dispatcher(gTimerEffect, effEditClose, 0, 0, nullptr, 0);
  gTimerEffect = nullptr;
}

}  // namespace

int main(int Count, char** Arguments) {
  if (Count != 3) {
    std::fprintf(stderr, "usage: kiv_windows_editor_test PLUGIN.dll SCALE\n");
    return 2;
  }
  const char* path = Arguments[1];
  const int scale = std::atoi(Arguments[2]);
  TLoaded plugin = Load(path);
  if (!plugin.Effect) {
    std::printf("FAILED: cannot load %s\n0 passed, 1 failed\n", path);
    return 1;
  }
  PVSTEffect effect = plugin.Effect;
  const auto dispatch = [&](std::int32_t Opcode, void* Ptr = nullptr) {
    return effect->Dispatcher(effect, Opcode, 0, 0, Ptr, 0);
  };

  Expect(dispatch(effEditOpen, nullptr) == 0, "a null parent is refused");
  dispatch(effEditClose);

  HWND gone = MakeParent();
  DestroyWindow(gone);
  dispatch(effEditOpen, gone);
  Pump(5, effect);
  Expect(OurWindows() == 0, "a destroyed parent gets no editor window");
  dispatch(effEditClose);

  HWND parent = MakeParent();
  Expect(dispatch(effEditOpen, parent) == 1, "the editor opens in a host window");
  Pump(10, effect);
  Expect(OurWindows() == 1, "the editor is one child window");
  DestroyWindow(parent);
  Pump(5, effect);
  dispatch(effEditClose);
  Expect(OurWindows() == 0, "the parent destroyed under the open editor: idle and close go on, no window left");

  parent = MakeParent();
  dispatch(effEditOpen, parent);
  gTimerEffect = effect;
  SetTimer(nullptr, 0, 30, CloseFromTimer);
  Pump(20);
  Expect(gTimerEffect == nullptr && OurWindows() == 0, "closed from inside a timer callback: no window left");

  // No idle calls at all: the editor's own timer keeps it going.
  dispatch(effEditOpen, parent);
  Pump(20);
  Expect(OurWindows() == 1, "open without idle calls");
  dispatch(effEditClose);

  dispatch(effEditOpen, parent);
  Pump(5, effect);
  FreeLibrary(plugin.Library);  // no effEditClose, no effClose
  Pump(5);
  Expect(OurWindows() == 0, "the DLL unloaded with the editor open: no window left");
  DestroyWindow(parent);

  plugin = Load(path);
  Expect(plugin.Effect != nullptr, "the DLL loads again after that");
  if (plugin.Effect) {
    effect = plugin.Effect;
    parent = MakeParent();
    Expect(dispatch(effEditOpen, parent) == 1, "and opens its editor again");
    Pump(5, effect);
    dispatch(effEditClose);
    DestroyWindow(parent);
    Unload(plugin);
  }

  // The system's DPI sets the size; a DPI change of the open editor's
  // window (a move to another monitor) makes it anew at the new scale, and
  // the host is asked to follow.
  plugin = Load(path);
  if (plugin.Effect) {
    effect = plugin.Effect;
    ERect* rect = nullptr;
    effect->Dispatcher(effect, effEditGetRect, 0, 0, &rect, 0);
    Expect(rect && rect->Right == 854 * scale && rect->Bottom == 357 * scale,
           "the rectangle before opening at the system's scale, " + std::to_string(scale));
    parent = MakeParent();
    dispatch(effEditOpen, parent);
    Pump(5, effect);
    Expect(ClientSizeIs(EditorWindow(parent), 854 * scale, 357 * scale), "the editor's window at that scale");
    const int other = scale == 1 ? 2 : 1;
    const WPARAM dpi = static_cast<WPARAM>(96 * other);
    SendMessageW(EditorWindow(parent), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), 0);
    Pump(5, effect);
    Expect(ClientSizeIs(EditorWindow(parent), 854 * other, 357 * other) && gSizeWidth == 854 * other &&
               gSizeHeight == 357 * other,
           "a DPI change while open: the window and the host's at " + std::to_string(other) + "x");
    Expect(OurWindows() == 1, "still one editor window");
    dispatch(effEditClose);
    DestroyWindow(parent);
    Unload(plugin);
  }

  // A DPI-unaware host: Windows holds the editor's window to its parent's
  // awareness (as Wine does), so it sees 96 dpi and opens at 1x, which
  // Windows stretches along with the host.
  const DPI_AWARENESS_CONTEXT aware = SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_UNAWARE);
  plugin = Load(path);
  if (aware && plugin.Effect) {
    effect = plugin.Effect;
    parent = MakeParent();
    dispatch(effEditOpen, parent);
    Pump(5, effect);
    const HWND editor = EditorWindow(parent);
    Expect(ClientSizeIs(editor, 854, 357) &&
               GetAwarenessFromDpiAwarenessContext(GetWindowDpiAwarenessContext(editor)) == DPI_AWARENESS_UNAWARE,
           "an unaware host's editor: unaware, at 1x");
    dispatch(effEditClose);
    DestroyWindow(parent);
  }
  Unload(plugin);
  if (aware) SetThreadDpiAwarenessContext(aware);
  return Report();
}
