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

// Adapts TX11HostWindow to the host's interface: keys become VST opcodes, the picture a PNG file.
// The error count is copied to gErrorsSeen, so it can still be read when the window is gone.
class TX11Window final : public THostWindow {
 public:
  TX11Window(int Width, int Height, const std::string& Title) : FWindow(Width, Height, Title) {
    // Only the first window sets the baseline, and after FWindow is built: errors reported by then
    // are left out, those of later windows add up.
    if (gErrorsBefore < 0) gErrorsBefore = FWindow.ErrorCount();
  }
  ~TX11Window() override { gErrorsSeen = FWindow.ErrorCount(); }
  std::uintptr_t Handle() const override { return FWindow.Handle(); }
  void Resize(int Width, int Height) override {
    if (Width != FWindow.Width() || Height != FWindow.Height()) FWindow.Resize(Width, Height);
  }
  bool ProcessEvents(TPlugin* KeysTo) override {
    // Read before this call's events, so errors they bring show up in the next call or in the
    // destructor.
    gErrorsSeen = FWindow.ErrorCount();
    // Comes before the events are read, so a request made during the last idle takes effect in
    // this pass.
    ApplyResizeRequest();
    return FWindow.ProcessEvents([KeysTo](const THostKey& Key) {
      if (KeysTo)
        KeysTo->Dispatch(Key.Down ? effEditKeyDown : effEditKeyUp, Key.Character, Key.Virtual, nullptr, Key.Modifiers);
    });
  }
  std::string PointerUnavailable() override { return FWindow.OpenPointer(); }
  void MovePointer(int X, int Y) override { FWindow.MovePointer(X, Y); }
  void PointerButton(int Button, bool Press) override { FWindow.PointerButton(Button, Press); }
  void SaveScreenshot(const std::string& Path) override {
    std::unique_ptr<TGuiPixelMapMemory> picture = FWindow.Capture();
    SavePngPicture(Path, picture->Width(), picture->Height(),
                   reinterpret_cast<const std::uint8_t*>(picture->DataPointer()));
  }

 private:
  TX11HostWindow FWindow;
};

}  // namespace

std::string HostWindowsUnavailable() {
  const char* name = std::getenv("DISPLAY");
  // Looks at the variable only; a display that refuses the connection shows up as an EHostError
  // from OpenHostWindow.
  if (!name || !*name) return "no display ($DISPLAY is not set; run under xvfb-run to check the editor)";
  return {};
}

std::unique_ptr<THostWindow> OpenHostWindow(int Width, int Height, const std::string& Title) {
  try {
    return std::make_unique<TX11Window>(Width, Height, Title);
  } catch (const EX11HostError& error) {
    throw EHostError(error.what());
  }
}

std::string HostWindowErrorNote() {
  // A baseline of -1 means no window was opened yet, hence no errors. With 2 before and 5 seen,
  // the note reports 3.
  const int errors = gErrorsBefore < 0 ? 0 : gErrorsSeen - gErrorsBefore;
  if (errors == 0) return {};
  return Format("%d X errors while the editor ran, which end a host without an error handler of its own", errors);
}

}  // namespace kiv
