#pragma once
// One LV2 UI of Sorvel Lite: the editor form on the UI controller, a child
// of the host's parent window, run by the host's idle calls.
//
// Threads: the UI thread only.

#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

#include <memory>

#include "lv2ui/SorvelLv2UiController.h"
#include "toolkit/Kiv_EditorWindow.h"

namespace kiv {

class TFmQuennetEqualizer;

// What a UI takes from the host's features.
struct TLv2UiFeatures {
  TPlatformWindow Parent = 0;
  const LV2UI_Resize* Resize = nullptr;
  const LV2UI_Touch* Touch = nullptr;
  // From the options (1 and the form's default rate without them).
  float ScaleFactor = 1.0f;
  double SampleRate = 44100.0;
};
// The features of a host's list; unknown ones are skipped.
TLv2UiFeatures ReadLv2UiFeatures(const LV2_Feature* const* Features);
// The form's scale for a host's factor: the nearest the form draws at.
int Lv2UiScale(float ScaleFactor);

class TSorvelLv2Ui {
 public:
  // Opens the form in Features.Parent and asks the host for its size;
  // raises when the form cannot open (no parent, no window, no pictures).
  TSorvelLv2Ui(LV2UI_Write_Function Write, LV2UI_Controller Controller, const TLv2UiFeatures& Features);
  ~TSorvelLv2Ui();
  TSorvelLv2Ui(const TSorvelLv2Ui&) = delete;
  TSorvelLv2Ui& operator=(const TSorvelLv2Ui&) = delete;

  // The form's window, the UI's widget.
  TPlatformWindow Widget() const;
  int Width() const;
  int Height() const;
  TSorvelLv2UiController& Controller() { return FController; }
  TFmQuennetEqualizer& Form() { return *FForm; }

  // A port's value: format 0 (a float) only.
  void PortEvent(std::uint32_t Port, std::uint32_t Size, std::uint32_t Format, const void* Buffer);
  // The host's idle call: the form's events, timers and painting.
  void Idle();

 private:
  TSorvelLv2UiController FController;
  // Goes before the controller: the form detaches from it as it closes.
  std::unique_ptr<TFmQuennetEqualizer> FForm;
};

}  // namespace kiv
