// The editor check's parent windows on X11.
#include <dlfcn.h>

#include <atomic>
#include <cstdlib>

#include "common/Kiv_Exception.h"
#include "kiv-host/hostlib/Kiv_HostParentWindows.h"

namespace kiv {

namespace {

// The head of Xlib's error event, as its error handlers receive it.
struct TXErrorEvent {
  // The fields keep the order and types of Xlib's XErrorEvent, because CountXError reads the
  // library's own memory through this layout. A moved or resized field would make the reported
  // codes wrong.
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
// Both codes packed into one number, the error in the high byte and the request in the low byte;
// ErrorNote takes them apart again.
std::atomic<int> gFirstXError{0};

// Xlib calls this for each protocol error and ignores the result. The increment yields the old
// count, so only the first error stores its codes: error 3 in request 8 becomes 3 * 256 + 8 = 776,
// which ErrorNote reads back as 776 >> 8 = 3 and 776 & 0xFF = 8.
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
    // The display must close while libX11 is still loaded, since FCloseDisplay points into that
    // library. A display can only be set after every call was bound, so the pointer is valid here.
    if (FDisplay) FCloseDisplay(FDisplay);
    if (FTestLibrary) dlclose(FTestLibrary);
    if (FLibrary) dlclose(FLibrary);
  }
  // Empty when the display opened, else why not.
  std::string Open() {
    const char* name = std::getenv("DISPLAY");
    // An empty variable counts as unset.
    if (!name || !*name) return "no display ($DISPLAY is not set; run under xvfb-run to check the editor)";
    FLibrary = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!FLibrary) return "libX11 is not installed";
    // The chain stops at the first missing name, so later pointers may still be null; the object
    // is usable only after Open returned an empty text.
    const bool bound = Bind(FOpenDisplay, "XOpenDisplay") && Bind(FCloseDisplay, "XCloseDisplay") &&
                       Bind(FRootWindow, "XDefaultRootWindow") && Bind(FCreateSimpleWindow, "XCreateSimpleWindow") &&
                       Bind(FMapWindow, "XMapWindow") && Bind(FDestroyWindow, "XDestroyWindow") &&
                       Bind(FSync, "XSync") && Bind(FPending, "XPending") && Bind(FNextEvent, "XNextEvent") &&
                       Bind(FSetErrorHandler, "XSetErrorHandler");
    if (!bound) return "libX11 lacks the calls a parent window needs";
    // With a null name Xlib reads $DISPLAY itself; the local copy serves the error message.
    FDisplay = FOpenDisplay(nullptr);
    if (!FDisplay) return Format("cannot open the display '%s'", name);
    // The handler belongs to the loaded library and not to one display, so errors on a plug-in's
    // own connection through the same libX11 are counted too.
    FSetErrorHandler(CountXError);
    return {};
  }
  // Needs a successful Open, like the other window calls.
  XID CreateWindow(int width, int height) {
    const XID window = FCreateSimpleWindow(FDisplay, FRootWindow(FDisplay), 0, 0, static_cast<unsigned>(width),
                                           static_cast<unsigned>(height), 0, 0, 0);
    FMapWindow(FDisplay, window);
    // Requests are buffered on this side. The sync waits until the server has handled them, so the
    // window exists before its XID is given to a plug-in, which may use a connection of its own.
    // The 0 keeps queued events.
    FSync(FDisplay, 0);
    return window;
  }
  void DestroyWindow(XID window) {
    FDestroyWindow(FDisplay, window);
    // The sync also brings in an error the request caused, so it is counted before this returns.
    FSync(FDisplay, 0);
  }
  void Pump() {
    long event[24];
    // Events are read only to empty the queue; their content is dropped. The sync first lets the
    // answers to earlier requests arrive, so the loop sees them in this call.
    FSync(FDisplay, 0);
    while (FPending(FDisplay) > 0) FNextEvent(FDisplay, event);
  }
  // Empty when XTest can drive the pointer, else why not.
  std::string OpenPointer() {
    if (!FDisplay) return "no display";
    // A second call finds the pointer ready and loads nothing again.
    if (FFakeMotion) return {};
    FTestLibrary = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!FTestLibrary) return "libXtst is not installed";
    FFakeMotion = reinterpret_cast<decltype(FFakeMotion)>(dlsym(FTestLibrary, "XTestFakeMotionEvent"));
    FFakeButton = reinterpret_cast<decltype(FFakeButton)>(dlsym(FTestLibrary, "XTestFakeButtonEvent"));
    // XTranslateCoordinates comes from libX11, the two fake-input calls from libXtst, so both
    // libraries must deliver.
    if (!Bind(FTranslate, "XTranslateCoordinates") || !FFakeMotion || !FFakeButton) {
      // FFakeMotion doubles as the sign that the pointer is ready. Left set after a failure, it
      // would make the next call report success with another pointer missing.
      FFakeMotion = nullptr;
      return "libXtst lacks the calls a pointer needs";
    }
    return {};
  }
  void MovePointer(XID window, int x, int y) {
    int rootX = x, rootY = y;
    XID child = 0;
    // XTest takes positions on the root window, while x and y count from the parent's corner. With
    // that corner at (100, 50), the point (10, 20) becomes (110, 70).
    FTranslate(FDisplay, window, FRootWindow(FDisplay), x, y, &rootX, &rootY, &child);
    // Screen -1 means the one the pointer is on, and the last 0 asks for no delay.
    FFakeMotion(FDisplay, -1, rootX, rootY, 0);
    FSync(FDisplay, 0);
  }
  // A click takes two calls, press and then release, and lands where the pointer stands, so
  // MovePointer comes first.
  void PointerButton(int button, bool press) {
    FFakeButton(FDisplay, static_cast<unsigned>(button), press ? 1 : 0, 0);
    FSync(FDisplay, 0);
  }

 private:
  // The lookup goes by name alone and the cast accepts anything, so the declared type of each
  // member must match the Xlib prototype exactly.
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
  void* FTestLibrary = nullptr;
  int (*FTranslate)(void*, XID, XID, int, int, int*, int*, XID*) = nullptr;
  int (*FFakeMotion)(void*, int, int, int, unsigned long) = nullptr;
  int (*FFakeButton)(void*, unsigned, int, unsigned long) = nullptr;
};

}  // namespace

struct TParentWindows::TSystem {
  TX11 X11;
};

TParentWindows::TParentWindows() : FSystem(std::make_unique<TSystem>()) {}
// Defined here because the unique_ptr can delete TSystem only where that type is complete.
TParentWindows::~TParentWindows() = default;

std::string TParentWindows::Open() { return FSystem->X11.Open(); }

std::uintptr_t TParentWindows::CreateParent(int Width, int Height) { return FSystem->X11.CreateWindow(Width, Height); }

void TParentWindows::DestroyParent(std::uintptr_t Parent) { FSystem->X11.DestroyWindow(Parent); }

void TParentWindows::Pump() { FSystem->X11.Pump(); }

std::string TParentWindows::OpenPointer() { return FSystem->X11.OpenPointer(); }

void TParentWindows::MovePointer(std::uintptr_t Parent, int X, int Y) { FSystem->X11.MovePointer(Parent, X, Y); }

void TParentWindows::PointerButton(int Button, bool Press) { FSystem->X11.PointerButton(Button, Press); }

// The counters are shared by the whole process and are not reset here, so the note covers all
// parent window objects made so far.
std::string TParentWindows::ErrorNote() const {
  if (gXErrors == 0) return {};
  return Format("%d X errors while the editor ran (the first: error %d in request %d), which end a host "
                "without an error handler of its own",
                gXErrors.load(), gFirstXError >> 8, gFirstXError & 0xFF);
}

}  // namespace kiv
