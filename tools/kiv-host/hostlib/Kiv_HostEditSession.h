#pragma once
// kiv-host edit on every platform: a plug-in's editor in a top-level window
// of the host's own, opened and idled as a DAW does (effEditGetRect,
// effEditOpen, effEditIdle every 20 ms from the same thread), with audio
// running through the plug-in in real time (a file or a generated signal,
// looped) so that meters move; the automation and begin/end edits the
// plug-in sends are printed as they come, and at the end its CPU share.
// Only the window is the platform's (Kiv_HostEditPosix, Kiv_HostEditWin32).
//
// Threads: the window, every editor opcode and the idle calls run on the
// calling thread; the audio runs on a second one, paced to the clock.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "kiv-host/hostlib/Kiv_HostPlugin.h"

namespace kiv {

// The window the editor lives in.
class TEditWindow {
 public:
  virtual ~TEditWindow() = default;
  // The handle effEditOpen takes.
  virtual std::uintptr_t Handle() const = 0;
  // The editor's size once it is open (many know it only then).
  virtual void Resize(int width, int height) = 0;
  // Handles the pending events, keys through effEditKeyDown/Up of Plugin;
  // false once the window is closed.
  virtual bool ProcessEvents(TPlugin& plugin) = 0;
  // Writes the editor's picture as PNG.
  virtual void SaveScreenshot(const std::string& path) = 0;
  // Called after effEditClose.
  virtual void Closed() {}
};

using TEditWindowFactory = std::function<std::unique_ptr<TEditWindow>(int width, int height, const std::string& title)>;

// "edit PLUGIN [options]" with windows from MakeWindow.
int RunEditSession(const std::vector<std::string>& words, std::ostream& out, const TEditWindowFactory& makeWindow);

}  // namespace kiv
