// The editor check: the editor opened into a window of ours as a DAW does,
// again and again, with idle calls and parameter writes while it is open,
// and the effect closed with the editor still open.
//
// libX11 is opened at run time: the host tool needs no display to build or
// to run the other checks.
#include <dlfcn.h>

#include <atomic>
#include <cstdlib>

#include "kiv-host/hostlib/Kiv_HostValidate.h"

namespace kiv {

namespace {

// The head of Xlib's error event, as its error handlers receive it.
struct TXErrorEvent {
  int Type;
  void* Display;
  unsigned long ResourceId;
  unsigned long Serial;
  unsigned char ErrorCode;
  unsigned char RequestCode;
  unsigned char MinorCode;
};

// X errors seen; the first one's codes. Xlib's own handler ends the process,
// which no DAW lets a plug-in's error do.
std::atomic<int> gXErrors{0};
std::atomic<int> gFirstXError{0};

int CountXError(void*, TXErrorEvent* event) {
  if (gXErrors++ == 0) gFirstXError = event->ErrorCode << 8 | event->RequestCode;
  return 0;
}

// The few Xlib calls the parent window needs. Display is opaque here;
// windows are XIDs; an event fits in 24 longs.
class TX11 {
 public:
  using XID = unsigned long;
  ~TX11() {
    if (FDisplay) FCloseDisplay(FDisplay);
    if (FLibrary) dlclose(FLibrary);
  }
  // Empty when the display opened, else why not.
  std::string Open() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return "no display ($DISPLAY is not set; run under xvfb-run to check the editor)";
    FLibrary = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!FLibrary) return "libX11 is not installed";
    const bool bound = Bind(FOpenDisplay, "XOpenDisplay") && Bind(FCloseDisplay, "XCloseDisplay") &&
                       Bind(FRootWindow, "XDefaultRootWindow") && Bind(FCreateSimpleWindow, "XCreateSimpleWindow") &&
                       Bind(FMapWindow, "XMapWindow") && Bind(FDestroyWindow, "XDestroyWindow") &&
                       Bind(FSync, "XSync") && Bind(FPending, "XPending") && Bind(FNextEvent, "XNextEvent") &&
                       Bind(FSetErrorHandler, "XSetErrorHandler");
    if (!bound) return "libX11 lacks the calls a parent window needs";
    FDisplay = FOpenDisplay(nullptr);
    if (!FDisplay) return Format("cannot open the display '%s'", name);
    FSetErrorHandler(CountXError);
    return {};
  }
  XID CreateWindow(int width, int height) {
    const XID window = FCreateSimpleWindow(FDisplay, FRootWindow(FDisplay), 0, 0, static_cast<unsigned>(width),
                                           static_cast<unsigned>(height), 0, 0, 0);
    FMapWindow(FDisplay, window);
    FSync(FDisplay, 0);
    return window;
  }
  void DestroyWindow(XID window) {
    FDestroyWindow(FDisplay, window);
    FSync(FDisplay, 0);
  }
  void Pump() {
    long event[24];
    FSync(FDisplay, 0);
    while (FPending(FDisplay) > 0) FNextEvent(FDisplay, event);
  }

 private:
  template <typename TFunction> bool Bind(TFunction& function, const char* name) {
    function = reinterpret_cast<TFunction>(dlsym(FLibrary, name));
    return function != nullptr;
  }
  void* FLibrary = nullptr;
  void* FDisplay = nullptr;
  void* (*FOpenDisplay)(const char*) = nullptr;
  int (*FCloseDisplay)(void*) = nullptr;
  XID (*FRootWindow)(void*) = nullptr;
  XID (*FCreateSimpleWindow)(void*, XID, int, int, unsigned, unsigned, unsigned, unsigned long, unsigned long) = nullptr;
  int (*FMapWindow)(void*, XID) = nullptr;
  int (*FDestroyWindow)(void*, XID) = nullptr;
  int (*FSync)(void*, int) = nullptr;
  int (*FPending)(void*) = nullptr;
  int (*FNextEvent)(void*, void*) = nullptr;
  void* (*FSetErrorHandler)(int (*)(void*, TXErrorEvent*)) = nullptr;
};

// The editor's rectangle; empty text when it is sound.
std::string RectFault(TPlugin& plugin, int& width, int& height) {
  ERect* rect = nullptr;
  plugin.Dispatch(effEditGetRect, 0, 0, &rect);
  if (!rect) return "no rectangle";
  width = rect->Right - rect->Left;
  height = rect->Bottom - rect->Top;
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
    return Format("a rectangle of %d by %d pixels", width, height);
  return {};
}

void IdleAndWrite(TCheckContext& context, TPlugin& plugin, TX11& x11, int writes) {
  for (int i = 0; i < writes; ++i) {
    if (plugin.NumParams() > 0)
      plugin.SetParameter(context.UniformInt(0, plugin.NumParams() - 1), static_cast<float>(context.Uniform()));
    plugin.Dispatch(effEditIdle);
    x11.Pump();
  }
}

}  // namespace

void CheckEditor(TCheckContext& context) {
  TCheckReport& report = context.Report();
  auto plugin = context.Open();
  if (!plugin->HasFlag(effFlagsHasEditor)) return report.Skip("the plug-in has no editor (effFlagsHasEditor is not set)");
  TX11 x11;
  if (const std::string why = x11.Open(); !why.empty()) return report.Skip(why);

  int width = 0, height = 0;
  report.Step("effEditGetRect before opening");
  if (const std::string fault = RectFault(*plugin, width, height); !fault.empty())
    report.Note("before opening the editor gives " + fault);
  const TX11::XID parent = x11.CreateWindow(1200, 900);
  const int cycles = context.Scaled(20);
  for (int cycle = 1; cycle <= cycles; ++cycle) {
    report.Step(Format("editor cycle %d of %d: effEditOpen", cycle, cycles));
    plugin->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent));
    x11.Pump();
    report.Step(Format("editor cycle %d of %d: effEditGetRect after opening", cycle, cycles));
    if (const std::string fault = RectFault(*plugin, width, height); !fault.empty()) {
      report.Fail(Format("editor cycle %d: expected a rectangle of the open editor, saw %s", cycle, fault.c_str()));
      break;
    }
    report.Step(Format("editor cycle %d of %d: idle calls and parameter writes", cycle, cycles));
    IdleAndWrite(context, *plugin, x11, 8);
    report.Step(Format("editor cycle %d of %d: effEditClose", cycle, cycles));
    plugin->Dispatch(effEditClose);
    x11.Pump();
  }
  report.Step("closing the effect with its editor open");
  plugin->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent));
  IdleAndWrite(context, *plugin, x11, 2);
  plugin.reset();
  x11.Pump();
  x11.DestroyWindow(parent);
  if (gXErrors > 0)
    report.Note(Format("%d X errors while the editor ran (the first: error %d in request %d), which end a host "
                       "without an error handler of its own",
                       gXErrors.load(), gFirstXError >> 8, gFirstXError & 0xFF));
}

}  // namespace kiv
