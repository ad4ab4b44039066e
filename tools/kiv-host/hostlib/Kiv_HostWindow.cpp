#include "kiv-host/hostlib/Kiv_HostWindow.h"

namespace kiv {

void THostWindow::RequestResize(int Width, int Height) {
  if (Width < 1 || Height < 1 || Width > kMaxRequestedSize || Height > kMaxRequestedSize) return;
  FRequestedSize = static_cast<std::uint64_t>(Width) << 32 | static_cast<std::uint32_t>(Height);
}

void THostWindow::ApplyResizeRequest() {
  const std::uint64_t size = FRequestedSize.exchange(0);
  if (size == 0) return;
  const int width = static_cast<int>(size >> 32), height = static_cast<int>(size & 0xFFFFFFFFu);
  Resize(width, height);
  if (OnResized) OnResized(width, height);
}

}  // namespace kiv
