#pragma once
// The CLAP gui extension's editor: Sorvel Lite's form embedded in the host's
// window (X11, or Win32 on Windows), idled from the host's main thread by a
// timer the host runs for it (timer-support) and, where the host watches
// descriptors (posix-fd-support), when the display connection turns
// readable; a host that watches descriptors but runs no timers gets a timer
// descriptor for the form's own timers. A host that offers neither gets no
// editor.
//
// The form draws at one of the editor's scales (1x to 3x), the nearest to
// the host's factor (set_scale), else to the user's remembered size, else to
// the system's. The user's choice in the size
// menu, and without the host's factor a change of the window's DPI
// (Windows), make the form anew at that scale where the host follows it
// (request_resize), as the VST 2.x build does.
//
// Threads: the host's main thread only.

#include <cstdint>
#include <memory>

#include <clap/ext/gui.h>
#include <clap/ext/timer-support.h>

#include "clap/ClapPosixFdSupport.h"
#include "equalizer/QuennetEqualizerEditorScale.h"
#include "equalizer/core/QuennetEqualizerController.h"

namespace kiv {

class TFmQuennetEqualizer;

class TSorvelLiteClapEditor {
 public:
  // The window system this build embeds into.
  static const char* Api();

  // Creates the form (it raises what the form raises) and registers its idle.
  TSorvelLiteClapEditor(const clap_host* Host, IQuennetEqualizerController& Controller);
  ~TSorvelLiteClapEditor();
  TSorvelLiteClapEditor(const TSorvelLiteClapEditor&) = delete;
  TSorvelLiteClapEditor& operator=(const TSorvelLiteClapEditor&) = delete;

  // The host's factor: the form at the nearest scale it draws at (anew when
  // that changes). True when it draws at Factor exactly.
  bool SetScale(double Factor);
  double Scale() const { return FScale; }
  std::uint32_t Width() const;
  std::uint32_t Height() const;
  bool SetParent(const clap_window& Window);
  bool Show(bool Visible);
  // The host's timer and watched descriptors: the form's events, timers and painting.
  void Timer(clap_id Id);
  void Descriptor(int Fd, TClapPosixFdFlags Flags);

 private:
  void MakeForm(double Scale);
  void Embed();
  void Idle();
  // The display connection watched as the form's window system has it now.
  void WatchDisplay();

  const clap_host* FHost;
  IQuennetEqualizerController& FController;
  const clap_host_timer_support* FTimers = nullptr;
  const TClapHostPosixFdSupport* FFds = nullptr;
  const clap_host_gui* FHostGui = nullptr;
  clap_id FTimer = CLAP_INVALID_ID;
  int FTickFd = -1;     // the timer descriptor, for hosts without timers
  int FDisplayFd = -1;  // the display connection as registered
  std::unique_ptr<TFmQuennetEqualizer> FForm;
  double FScale = 1.0;
  TEditorScaleSource FScales;
  std::uintptr_t FParent = 0;
  bool FVisible = false;
};

}  // namespace kiv
