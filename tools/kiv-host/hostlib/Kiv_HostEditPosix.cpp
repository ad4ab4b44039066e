// kiv-host edit on X11: the editor in a top-level X11 window of the host's
// own (TX11HostWindow), its keys through effEditKeyDown/Up; the rest is the
// shared edit session.
#include "kiv-host/hostlib/Kiv_HostCommands.h"
#include "kiv-host/hostlib/Kiv_HostEditSession.h"
#include "kiv-host/hostlib/Kiv_HostPicture.h"
#include "platform/Kiv_X11HostWindow.h"

namespace kiv {

namespace {

class TX11EditWindow final : public TEditWindow {
 public:
  TX11EditWindow(int width, int height, const std::string& title) : FWindow(width, height, title) {}
  std::uintptr_t Handle() const override { return FWindow.Handle(); }
  void Resize(int width, int height) override {
    if (width != FWindow.Width() || height != FWindow.Height()) FWindow.Resize(width, height);
  }
  bool ProcessEvents(TPlugin& plugin) override {
    return FWindow.ProcessEvents([&plugin](const THostKey& key) {
      plugin.Dispatch(key.Down ? effEditKeyDown : effEditKeyUp, key.Character, key.Virtual, nullptr, key.Modifiers);
    });
  }
  void SaveScreenshot(const std::string& path) override {
    std::unique_ptr<TGuiPixelMapMemory> picture = FWindow.Capture();
    SavePngPicture(path, picture->Width(), picture->Height(),
                   reinterpret_cast<const std::uint8_t*>(picture->DataPointer()));
  }

 private:
  TX11HostWindow FWindow;
};

}  // namespace

int RunEditCommand(const std::vector<std::string>& words, std::ostream& out) {
  return RunEditSession(words, out, [](int width, int height, const std::string& title) {
    return std::make_unique<TX11EditWindow>(width, height, title);
  });
}

}  // namespace kiv
