// Host windows on X11, through the X11 host window (Kiv_HostX11WindowPosix).
#include <cstdlib>

#include "kiv-host/hostlib/Kiv_HostPicture.h"
#include "kiv-host/hostlib/Kiv_HostWindow.h"
#include "kiv-host/hostlib/Kiv_HostX11WindowPosix.h"

namespace kiv {

namespace {

// The X errors counted when the first window opened, and seen since (the
// count is the process's: the editor's own requests are among them).
int gErrorsBefore = -1;
int gErrorsSeen = 0;

class TX11Window final : public THostWindow {
 public:
  TX11Window(int width, int height, const std::string& title) : FWindow(width, height, title) {
    if (gErrorsBefore < 0) gErrorsBefore = FWindow.ErrorCount();
  }
  ~TX11Window() override { gErrorsSeen = FWindow.ErrorCount(); }
  std::uintptr_t Handle() const override { return FWindow.Handle(); }
  void Resize(int width, int height) override {
    if (width != FWindow.Width() || height != FWindow.Height()) FWindow.Resize(width, height);
  }
  bool ProcessEvents(TPlugin* keysTo) override {
    gErrorsSeen = FWindow.ErrorCount();
    ApplyResizeRequest();
    return FWindow.ProcessEvents([keysTo](const THostKey& key) {
      if (keysTo)
        keysTo->Dispatch(key.Down ? effEditKeyDown : effEditKeyUp, key.Character, key.Virtual, nullptr, key.Modifiers);
    });
  }
  std::string PointerUnavailable() override { return FWindow.OpenPointer(); }
  void MovePointer(int x, int y) override { FWindow.MovePointer(x, y); }
  void PointerButton(int button, bool press) override { FWindow.PointerButton(button, press); }
  void SaveScreenshot(const std::string& path) override {
    std::unique_ptr<TGuiPixelMapMemory> picture = FWindow.Capture();
    SavePngPicture(path, picture->Width(), picture->Height(),
                   reinterpret_cast<const std::uint8_t*>(picture->DataPointer()));
  }

 private:
  TX11HostWindow FWindow;
};

}  // namespace

std::string HostWindowsUnavailable() {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return "no display ($DISPLAY is not set; run under xvfb-run to check the editor)";
  return {};
}

std::unique_ptr<THostWindow> OpenHostWindow(int width, int height, const std::string& title) {
  try {
    return std::make_unique<TX11Window>(width, height, title);
  } catch (const EX11HostError& error) {
    throw EHostError(error.what());
  }
}

std::string HostWindowErrorNote() {
  const int errors = gErrorsBefore < 0 ? 0 : gErrorsSeen - gErrorsBefore;
  if (errors == 0) return {};
  return Format("%d X errors while the editor ran, which end a host without an error handler of its own", errors);
}

}  // namespace kiv
