/*
 * Runs a fixed-size X window on its own display connection, turns its key events into VST key data
 * and reads its picture back. The size last given to Resize is kept, and Capture reads that area.
 * ProcessEvents drains the queue without waiting and tells whether to go on. The pointer calls do
 * nothing until OpenPointer has found the XTest functions. X errors reach a single handler, which
 * counts them for ErrorCount.
 */
#include "kiv-host/hostlib/Kiv_HostX11WindowPosix.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdio>

namespace kiv {

namespace {

// Counts for the whole process, since Xlib keeps one error handler for all connections. Atomic
// because the handler runs on whichever thread reads the error.
std::atomic<int> gErrors{0};

// Non-fatal: a host must survive a request that fails (a plug-in's window
// gone under it); the default handler would end the process.
int ReportError(Display* Display, XErrorEvent* Event) {
  char text[256] = {};
  XGetErrorText(Display, Event->error_code, text, sizeof text);
  std::fprintf(stderr, "kiv-host: X error: %s (request %d)\n", text, Event->request_code);
  ++gErrors;
  // Xlib ignores the value; that the handler returns at all is what lets the process go on.
  return 0;
}

// VST 2.x virtual key numbers of the keys that have no character.
std::uint8_t VirtualKey(KeySym Sym) {
  switch (Sym) {
    case XK_BackSpace: return 1;
    case XK_Tab: return 2;
    case XK_Clear: return 3;
    case XK_Return: return 4;
    case XK_Pause: return 5;
    case XK_Escape: return 6;
    // Space counts as a virtual key, so ProcessEvents sends it as 7 with Character 0.
    case XK_space: return 7;
    case XK_Next: return 8;
    case XK_End: return 9;
    case XK_Home: return 10;
    case XK_Left: return 11;
    case XK_Up: return 12;
    case XK_Right: return 13;
    case XK_Down: return 14;
    case XK_Prior: return 15;
    case XK_Insert: return 21;
    case XK_Delete: return 22;
    case XK_Help: return 23;
    case XK_KP_Enter: return 19;
    case XK_Shift_L:
    case XK_Shift_R: return 54;
    case XK_Control_L:
    case XK_Control_R: return 55;
    case XK_Alt_L:
    case XK_Alt_R: return 56;
    default: break;
  }
  // The keysyms of F1 to F12 are consecutive: F1 gives 40, F5 44, F12 51.
  if (Sym >= XK_F1 && Sym <= XK_F12) return static_cast<std::uint8_t>(40 + (Sym - XK_F1));
  return 0;
}

// Maps X's modifier state to the bits of THostKey: Shift with Control gives 1 | 8 = 9. X reports
// the state from just before the event, so the press of Shift itself comes without the Shift bit.
std::uint8_t Modifiers(unsigned State) {
  std::uint8_t bits = 0;
  if (State & ShiftMask) bits |= 1;
  if (State & Mod1Mask) bits |= 2;
  if (State & ControlMask) bits |= 8;
  return bits;
}

// Bits of a channel mask: its shift and width.
void MaskShape(unsigned long Mask, int& Shift, int& Bits) {
  Shift = 0;
  Bits = 0;
  // A zero mask has no set bit to stop the next loop, which would run forever. A mask of 0xF800
  // gives shift 11 and 5 bits.
  if (!Mask) return;
  while (!(Mask & 1)) {
    Mask >>= 1;
    ++Shift;
  }
  while (Mask & 1) {
    Mask >>= 1;
    ++Bits;
  }
}

// Scales a channel of any width to 0..255, rounded to nearest. With 5 bits top is 31, and 16
// becomes (16 * 255 + 15) / 31 = 132; an 8-bit value stays as it is.
std::uint8_t Channel(unsigned long Pixel, unsigned long Mask) {
  int shift = 0, bits = 0;
  MaskShape(Mask, shift, bits);
  // With no bits top would be 0, and the division below would fail.
  if (bits == 0) return 0;
  const unsigned long value = (Pixel & Mask) >> shift;
  const unsigned long top = (1ul << bits) - 1;
  return static_cast<std::uint8_t>((value * 255 + top / 2) / top);
}

}  // namespace

// Defined here, so that including the header does not bring in Xlib's names and macros.
struct TX11HostWindow::TState {
  Display* Connection = nullptr;
  Window Handle = 0;
  Atom DeleteWindow = 0;
  // Set only by DestroyNotify, and keeps the destructor from destroying the window twice. The
  // close button leaves it false.
  bool Closed = false;
  void* TestLibrary = nullptr;
  int (*FakeMotion)(Display*, int, int, int, unsigned long) = nullptr;
  int (*FakeButton)(Display*, unsigned, Bool, unsigned long) = nullptr;
};

TX11HostWindow::TX11HostWindow(int Width, int Height, const std::string& Title)
    : FState(std::make_unique<TState>()), FWidth(Width), FHeight(Height) {
  XSetErrorHandler(ReportError);
  FState->Connection = XOpenDisplay(nullptr);
  if (!FState->Connection)
    throw EX11HostError("cannot open the X display (is DISPLAY set? without a screen, run it under xvfb-run -a)");
  Display* d = FState->Connection;
  const int screen = DefaultScreen(d);
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(d, screen);
  attributes.event_mask = KeyPressMask | KeyReleaseMask | StructureNotifyMask | ExposureMask;
  FState->Handle =
      XCreateWindow(d, RootWindow(d, screen), 0, 0, static_cast<unsigned>(Width), static_cast<unsigned>(Height), 0,
                    CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
  if (!FState->Handle) throw EX11HostError("cannot create the host window");
  XStoreName(d, FState->Handle, Title.c_str());
  FState->DeleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
  // Makes the window manager send a ClientMessage on close, which ProcessEvents answers with
  // false, where it would otherwise typically cut the connection.
  XSetWMProtocols(d, FState->Handle, &FState->DeleteWindow, 1);
  // Sets the size hints before the window is mapped, so the window manager knows them when it
  // first places it.
  Resize(Width, Height);
  XMapWindow(d, FState->Handle);
  // Waits until the server has created the window, since an editor may use Handle from another
  // connection, which has no order with this one.
  XSync(d, False);
}

TX11HostWindow::~TX11HostWindow() {
  if (!FState->Connection) return;
  if (!FState->Closed) XDestroyWindow(FState->Connection, FState->Handle);
  XCloseDisplay(FState->Connection);
  // Must follow XCloseDisplay: libXtst hooks into the connection, and closing it calls back into
  // the library.
  if (FState->TestLibrary) dlclose(FState->TestLibrary);
}

std::string TX11HostWindow::OpenPointer() {
  if (FState->FakeMotion) return {};
  if (!FState->TestLibrary) FState->TestLibrary = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
  if (!FState->TestLibrary) return "libXtst is not installed";
  auto motion = reinterpret_cast<decltype(TState::FakeMotion)>(dlsym(FState->TestLibrary, "XTestFakeMotionEvent"));
  auto button = reinterpret_cast<decltype(TState::FakeButton)>(dlsym(FState->TestLibrary, "XTestFakeButtonEvent"));
  if (!motion || !button) return "libXtst lacks the calls a pointer needs";
  // Stored only when both calls were found, so FakeMotion alone tells that the pointer is ready.
  FState->FakeMotion = motion;
  FState->FakeButton = button;
  return {};
}

void TX11HostWindow::MovePointer(int X, int Y) {
  if (!FState->FakeMotion) return;
  Display* d = FState->Connection;
  int rootX = X, rootY = Y;
  Window child = 0;
  // XTest takes positions on the root window: with the window at 100, 50, the point 10, 20 becomes
  // 110, 70.
  XTranslateCoordinates(d, FState->Handle, DefaultRootWindow(d), X, Y, &rootX, &rootY, &child);
  FState->FakeMotion(d, -1, rootX, rootY, CurrentTime);
  XSync(d, False);
}

// Sends one half of a click; a full one takes a call with Press true and another with false.
void TX11HostWindow::PointerButton(int Button, bool Press) {
  if (!FState->FakeButton) return;
  FState->FakeButton(FState->Connection, static_cast<unsigned>(Button), Press ? True : False, CurrentTime);
  XSync(FState->Connection, False);
}

std::uintptr_t TX11HostWindow::Handle() const { return FState->Handle; }

int TX11HostWindow::ErrorCount() const { return gErrors.load(); }

void TX11HostWindow::Resize(int Width, int Height) {
  FWidth = Width;
  FHeight = Height;
  Display* d = FState->Connection;
  XSizeHints hints{};
  hints.flags = PMinSize | PMaxSize;
  // Equal minimum and maximum tell the window manager that the user may not resize the window.
  hints.min_width = hints.max_width = Width;
  hints.min_height = hints.max_height = Height;
  XSetWMNormalHints(d, FState->Handle, &hints);
  XResizeWindow(d, FState->Handle, static_cast<unsigned>(Width), static_cast<unsigned>(Height));
  XFlush(d);
}

bool TX11HostWindow::ProcessEvents(const std::function<void(const THostKey&)>& OnKey) {
  Display* d = FState->Connection;
  // XPending also sends the requests still buffered, and keeps XNextEvent from blocking on an
  // empty queue.
  while (!FState->Closed && XPending(d) > 0) {
    XEvent event;
    XNextEvent(d, &event);
    if (event.xany.window != FState->Handle) continue;
    switch (event.type) {
      case KeyPress:
      case KeyRelease: {
        char text[8] = {};
        KeySym sym = NoSymbol;
        const int length = XLookupString(&event.xkey, text, sizeof text, &sym, nullptr);
        THostKey key;
        key.Down = event.type == KeyPress;
        key.Virtual = VirtualKey(sym);
        // A key carries a virtual number or a character, not both: Return goes out as 4, though
        // XLookupString gives text for it too. The unsigned cast keeps Latin-1 codes above 127
        // positive.
        if (!key.Virtual && length == 1) key.Character = static_cast<unsigned char>(text[0]);
        key.Modifiers = Modifiers(event.xkey.state);
        if ((key.Character || key.Virtual) && OnKey) OnKey(key);
        break;
      }
      case ClientMessage:
        // The window still exists and Closed stays false, so a caller must stop at this result;
        // the destructor then destroys the window.
        if (static_cast<Atom>(event.xclient.data.l[0]) == FState->DeleteWindow) return false;
        break;
      case DestroyNotify: FState->Closed = true; return false;
      default: break;
    }
  }
  return !FState->Closed;
}

std::unique_ptr<TGuiPixelMapMemory> TX11HostWindow::Capture() {
  Display* d = FState->Connection;
  // Has the server finish this connection's earlier requests, a resize among them, before the
  // picture is read.
  XSync(d, False);
  XImage* image = XGetImage(d, FState->Handle, 0, 0, static_cast<unsigned>(FWidth), static_cast<unsigned>(FHeight),
                            AllPlanes, ZPixmap);
  // XGetImage gives null when the window is not viewable or part of the area lies off the screen.
  if (!image) throw EX11HostError("cannot read the window's picture");
  auto map = std::make_unique<TGuiPixelMapMemory>();
  map->SetSize(FWidth, FHeight);
  for (int y = 0; y < FHeight; ++y)
    for (int x = 0; x < FWidth; ++x) {
      // The masks come from the image, so 16-bit and 24-bit screens both work; alpha is set to
      // 255, as a window's pixels need not hold one.
      const unsigned long pixel = XGetPixel(image, x, y);
      *map->PixelPointer(x, y) = TPixel32::FromARGB(
          255, Channel(pixel, image->red_mask), Channel(pixel, image->green_mask), Channel(pixel, image->blue_mask));
    }
  XDestroyImage(image);
  return map;
}

}  // namespace kiv
