#pragma once
// Putting pictures into an X window: 32-bit pixels in the layout of a 24-bit
// TrueColor visual, through a shared memory image (MIT-SHM) of the window's
// size, or with XPutImage, which sends the picture's own memory when the
// visual's layout is that of TPixel32. Part of the X11 window system; every
// call runs inside its error trap.

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <vector>

#include "rendering/Kiv_GuiPixelMap.h"

namespace kiv {

// Where a visual keeps the 8-bit channels of a 32-bit pixel.
struct TX11PixelFormat {
  bool Usable = false;
  bool Direct = false;  // the layout of TPixel32 (0x00RRGGBB)
  int RedShift = 0, GreenShift = 0, BlueShift = 0;

  // Usable for a 24-bit TrueColor visual with 8-bit channels.
  static TX11PixelFormat Of(const Visual* V, int Depth);
};

class TX11Presenter {
 public:
  // Lost is the connection's flag (see TX11ErrorTrap).
  TX11Presenter(Display* Dpy, bool& Lost, Visual* V, TX11PixelFormat Format)
      : FDpy(Dpy), FLost(Lost), FVisual(V), FFormat(Format) {}
  ~TX11Presenter() { Release(); }
  TX11Presenter(const TX11Presenter&) = delete;
  TX11Presenter& operator=(const TX11Presenter&) = delete;

  bool CanPresent() const { return FFormat.Usable; }
  // Area lies inside Picture and inside the Width x Height target. False
  // when the server cannot reach our memory (a remote or sandboxed server):
  // nothing is drawn then.
  bool PresentShared(Drawable Target, GC Gc, const TGuiCustomPixelMap& Picture, const TRect& Area, int Width,
                     int Height);
  void PresentPlain(Drawable Target, GC Gc, const TGuiCustomPixelMap& Picture, const TRect& Area);
  // The server lets go of the shared image (while the connection lives) and
  // its memory is freed.
  void Release();

 private:
  bool EnsureSharedImage(int Width, int Height);
  void FreeSharedImage();

  Display* FDpy;
  bool& FLost;
  Visual* FVisual;
  TX11PixelFormat FFormat;
  XImage* FShmImage = nullptr;
  XShmSegmentInfo FShmInfo{};
  bool FShmBusy = false;  // the server may still read the segment
  std::vector<char> FConverted;
};

}  // namespace kiv
