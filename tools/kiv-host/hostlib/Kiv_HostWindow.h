#pragma once
// The host's own top-level window, the kind a DAW gives a plug-in's editor
// to live in: "edit" opens its editor into one, the validator's editor check
// opens and closes editors in one again and again. One abstraction, one unit
// per window system (Kiv_HostWindowPosix: X11, Kiv_HostWindowWin32). A
// plug-in's request for another size (audioMasterSizeWindow, a CLAP GUI's
// resize request) may come from any thread: RequestResize keeps it, and the
// window takes it in its next ProcessEvents.
//
//   auto window = OpenHostWindow(854, 357, "Sorvel Lite");
//   plugin.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(window->Handle()));
//   while (window->ProcessEvents(&plugin)) { idle; sleep; }
//
// One thread: the window, the editor's opcodes and its idle calls.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "kiv-host/hostlib/Kiv_HostArguments.h"
#include "kiv-host/hostlib/Kiv_HostPlugin.h"

namespace kiv {

class THostWindow {
 public:
  virtual ~THostWindow() = default;
  // The handle effEditOpen takes.
  virtual std::uintptr_t Handle() const = 0;
  // The editor's size once it is open (many know it only then).
  virtual void Resize(int Width, int Height) = 0;
  // A size the plug-in asked for, from any thread; sizes outside 1 to
  // kMaxRequestedSize are ignored.
  void RequestResize(int Width, int Height);
  // Hears of each request ProcessEvents applied, on the window's thread.
  std::function<void(int Width, int Height)> OnResized;
  static constexpr int kMaxRequestedSize = 16384;
  // Handles the pending events; keys go to the editor of KeysTo (through
  // effEditKeyDown/Up) where the window system routes them to the host.
  // False once the window is closed.
  virtual bool ProcessEvents(TPlugin* KeysTo = nullptr) = 0;
  // Writes the window's picture, the editor's included, as PNG.
  virtual void SaveScreenshot(const std::string& Path) = 0;
  // A user's pointer over the window (XTest on X11): empty when it can be
  // driven, else why not. Positions count from the window's top-left corner;
  // buttons as X numbers them (1 left, 3 right, 4 and 5 the wheel).
  virtual std::string PointerUnavailable() = 0;
  virtual void MovePointer(int X, int Y) = 0;
  virtual void PointerButton(int Button, bool Press) = 0;

 protected:
  // For ProcessEvents: resizes to the last request since the previous call.
  void ApplyResizeRequest();

 private:
  std::atomic<std::uint64_t> FRequestedSize{0};  // width << 32 | height; 0 for none
};

// Empty when host windows can be opened here, else why not (no display).
std::string HostWindowsUnavailable();
// A shown window of that size; EHostError when none can be made.
std::unique_ptr<THostWindow> OpenHostWindow(int Width, int Height, const std::string& Title);
// Empty, or a note on the window-system errors seen so far.
std::string HostWindowErrorNote();

// How long kiv-host edit keeps an editor open, whatever its format:
// --seconds (0: until the window is closed), or until --screenshot FILE is
// taken --after milliseconds in.
struct TEditorRun {
  double Seconds = 0;
  std::string Screenshot;  // empty for none
  std::chrono::milliseconds After{500};
};
TEditorRun EditorRunOptions(const TArguments& Arguments);

// What the run cost, measured from RunEditorWindow's start.
struct TEditorRunTimes {
  double WallSeconds = 0;
  double CpuSeconds = 0;  // the whole process's
};

// The editor's loop on the window's thread: the window's events (keys to
// KeysTo), then Idle, every Interval, until Run says it is over.
TEditorRunTimes RunEditorWindow(THostWindow& Window, const TEditorRun& Run, std::chrono::milliseconds Interval,
                                const std::function<void()>& Idle, TPlugin* KeysTo = nullptr);
// The closing line: how long it ran, the process's CPU share and the plug-in's.
void PrintEditorRunTimes(std::ostream& Out, const TEditorRunTimes& Times, double PluginSeconds);

}  // namespace kiv
