/*
 * Copies picture areas into an X drawable, converting the channel order only when the visual's
 * differs from TPixel32. The shared path keeps one segment of the target's size between calls,
 * replaces it when the size changes and waits for the server before writing to it again. The plain
 * path builds a temporary XImage around the picture or a converted copy. Both leave ownership of
 * the pixels outside Xlib, so the data pointer is cleared before an image is destroyed.
 */
#include "platform/x11/Kiv_X11Presenter.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <cstring>

#include "platform/x11/Kiv_X11ErrorTrap.h"

namespace kiv {

namespace {

// The bit position of an 8-bit channel, or -1 for a mask that is empty or not eight adjacent bits:
// 0xFF0000 gives 16, while 0xF800 shifts down to 0x1F and gives -1.
int ChannelShift(unsigned long Mask) {
  if (Mask == 0) return -1;
  const int shift = std::countr_zero(Mask);
  return (Mask >> shift) == 0xFF ? shift : -1;
}

// Copies Area of Picture into Target (Stride bytes per row, Area's origin at
// TargetX, TargetY) in the visual's layout.
void WritePixels(const TX11PixelFormat& Format, const TGuiCustomPixelMap& Picture, const TRect& Area, char* Target,
                 int Stride, int TargetX, int TargetY) {
  const std::size_t rowBytes = static_cast<std::size_t>(Area.Width()) * 4;
  for (int y = Area.Top; y < Area.Bottom; ++y) {
    const TPixel32* source = Picture.PixelPointer(Area.Left, y);
    char* row = Target + static_cast<std::ptrdiff_t>(y - Area.Top + TargetY) * Stride +
                static_cast<std::ptrdiff_t>(TargetX) * 4;
    if (Format.Direct) {
      std::memcpy(row, source, rowBytes);
      continue;
    }
    // With red at 0, green at 8 and blue at 16, the colour R 0x12, G 0x34, B 0x56 becomes
    // 0x00563412.
    auto* pixels = reinterpret_cast<std::uint32_t*>(row);
    for (int x = 0; x < Area.Width(); ++x)
      pixels[x] = (std::uint32_t{source[x].R} << Format.RedShift) | (std::uint32_t{source[x].G} << Format.GreenShift) |
                  (std::uint32_t{source[x].B} << Format.BlueShift);
  }
}

}  // namespace

TX11PixelFormat TX11PixelFormat::Of(const Visual* V, int Depth) {
  TX11PixelFormat format;
  if (!V || V->c_class != TrueColor || Depth != 24) return format;
  format.RedShift = ChannelShift(V->red_mask);
  format.GreenShift = ChannelShift(V->green_mask);
  format.BlueShift = ChannelShift(V->blue_mask);
  format.Usable = format.RedShift >= 0 && format.GreenShift >= 0 && format.BlueShift >= 0;
  format.Direct = format.RedShift == 16 && format.GreenShift == 8 && format.BlueShift == 0;
  return format;
}

void TX11Presenter::Release() {
  if (!FShmImage) return;
  // On a lost connection there is no server to tell, and only our side of the memory is freed.
  if (!FLost) {
    TX11ErrorTrap trap(FDpy, FLost);
    XShmDetach(FDpy, &FShmInfo);
    XSync(FDpy, False);
  }
  FreeSharedImage();
}

void TX11Presenter::FreeSharedImage() {
  if (!FShmImage) return;
  FShmImage->data = nullptr;  // the segment is not Xlib's to free
  XDestroyImage(FShmImage);
  FShmImage = nullptr;
  shmdt(FShmInfo.shmaddr);
  FShmInfo = XShmSegmentInfo{};
  FShmBusy = false;
}

bool TX11Presenter::EnsureSharedImage(int Width, int Height) {
  if (FShmImage && FShmImage->width == Width && FShmImage->height == Height) return true;
  // The old segment must go first, because FShmInfo is about to be overwritten and describes it
  // until then.
  Release();
  XImage* image = XShmCreateImage(FDpy, FVisual, 24, ZPixmap, nullptr, &FShmInfo, static_cast<unsigned>(Width),
                                  static_cast<unsigned>(Height));
  if (!image) return false;
  if (image->bits_per_pixel != 32) {
    XDestroyImage(image);
    return false;
  }
  FShmInfo.shmid =
      shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * image->height, IPC_CREAT | 0600);
  if (FShmInfo.shmid < 0) {
    XDestroyImage(image);
    return false;
  }
  void* address = shmat(FShmInfo.shmid, nullptr, 0);
  if (address == reinterpret_cast<void*>(-1)) {
    shmctl(FShmInfo.shmid, IPC_RMID, nullptr);
    XDestroyImage(image);
    return false;
  }
  FShmInfo.shmaddr = image->data = static_cast<char*>(address);
  FShmInfo.readOnly = False;
  TX11ErrorTrap trap(FDpy, FLost);
  // Clears earlier errors, so that Failed() below speaks of the attach alone.
  trap.Reset();
  // XShmAttach only queues the request; a server that cannot reach the segment answers with an
  // error, which XSync brings in before the check.
  const bool attached = XShmAttach(FDpy, &FShmInfo) && (XSync(FDpy, False), !trap.Failed());
  // Marked for removal now, so the segment goes with the last detach even
  // if the process dies.
  shmctl(FShmInfo.shmid, IPC_RMID, nullptr);
  FShmImage = image;
  if (!attached) {
    // Not Release(): the server never attached, so there is nothing for it to detach.
    FreeSharedImage();
    return false;
  }
  return true;
}

bool TX11Presenter::PresentShared(Drawable Target, GC Gc, const TGuiCustomPixelMap& Picture, const TRect& Area,
                                  int Width, int Height) {
  if (!EnsureSharedImage(Width, Height)) return false;
  TX11ErrorTrap trap(FDpy, FLost);
  // Writing without this wait could change pixels of the previous picture while the server is
  // still reading them.
  if (FShmBusy) XSync(FDpy, False);  // the server has read the last picture
  WritePixels(FFormat, Picture, Area, FShmImage->data, FShmImage->bytes_per_line, Area.Left, Area.Top);
  XShmPutImage(FDpy, Target, Gc, FShmImage, Area.Left, Area.Top, Area.Left, Area.Top,
               static_cast<unsigned>(Area.Width()), static_cast<unsigned>(Area.Height()), False);
  FShmBusy = true;
  XFlush(FDpy);
  return true;
}

void TX11Presenter::PresentPlain(Drawable Target, GC Gc, const TGuiCustomPixelMap& Picture, const TRect& Area) {
  // The picture itself serves as the image when the layouts agree.
  char* data;
  int width, height, sourceX, sourceY;
  if (FFormat.Direct) {
    // The image describes the whole picture, so its row length is right and the area is picked by
    // the source offsets.
    data = reinterpret_cast<char*>(Picture.DataPointer());
    width = Picture.Width();
    height = Picture.Height();
    sourceX = Area.Left;
    sourceY = Area.Top;
  } else {
    FConverted.resize(static_cast<std::size_t>(Area.Width()) * Area.Height() * 4);
    data = FConverted.data();
    width = Area.Width();
    height = Area.Height();
    sourceX = sourceY = 0;
    WritePixels(FFormat, Picture, Area, data, width * 4, 0, 0);
  }
  XImage* image = XCreateImage(FDpy, FVisual, 24, ZPixmap, 0, data, static_cast<unsigned>(width),
                               static_cast<unsigned>(height), 32, width * 4);
  if (!image) return;
  TX11ErrorTrap trap(FDpy, FLost);
  image->byte_order = LSBFirst;  // Xlib swaps for a server of the other order
  // The rows hold four bytes per pixel, so nothing is sent if the server stores this depth in
  // another size.
  if (image->bits_per_pixel == 32)
    XPutImage(FDpy, Target, Gc, image, sourceX, sourceY, Area.Left, Area.Top, static_cast<unsigned>(Area.Width()),
              static_cast<unsigned>(Area.Height()));
  // The pixels belong to Picture or FConverted; XDestroyImage would free them.
  image->data = nullptr;
  XDestroyImage(image);
  XFlush(FDpy);
}

}  // namespace kiv
