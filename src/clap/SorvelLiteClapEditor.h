#pragma once
// The CLAP gui extension's editor: Sorvel Lite's form embedded in the host's
// window (X11, or Win32 on Windows), idled by a timer the host runs for it
// (timer-support). Without the host's timer support the editor is refused.
//
// Threads: the host's main thread only.

#include <cstdint>
#include <memory>

#include <clap/ext/gui.h>
#include <clap/ext/timer-support.h>

#include "equalizer/core/QuennetEqualizerController.h"

namespace kiv {

class TFmQuennetEqualizer;

class TSorvelLiteClapEditor {
 public:
  // The window system this build embeds into.
  static const char* Api();

  // Creates the form (it raises what the form raises) and registers its timer.
  TSorvelLiteClapEditor(const clap_host* Host, IQuennetEqualizerController& Controller);
  ~TSorvelLiteClapEditor();
  TSorvelLiteClapEditor(const TSorvelLiteClapEditor&) = delete;
  TSorvelLiteClapEditor& operator=(const TSorvelLiteClapEditor&) = delete;

  static std::uint32_t Width();
  static std::uint32_t Height();
  bool SetParent(const clap_window& Window);
  bool Show(bool Visible);
  // The host's timer: the form's events, timers and painting.
  void Timer(clap_id Id);

 private:
  const clap_host* FHost;
  const clap_host_timer_support* FTimers = nullptr;
  clap_id FTimer = CLAP_INVALID_ID;
  std::unique_ptr<TFmQuennetEqualizer> FForm;
  bool FEmbedded = false;
};

}  // namespace kiv
