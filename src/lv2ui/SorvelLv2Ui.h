#pragma once
// One LV2 UI of Sorvel Lite: the editor form on the UI controller, inside a
// container window of the UI's own (the widget the host keeps, a child of
// its parent), run by the host's idle calls. It opens at the host's
// ui:scaleFactor, else the user's remembered size, else the system's; a size
// chosen in the form's menu, and without the host's factor a change of the
// window's DPI (Windows), make the form anew inside the same container.
//
// Threads: the UI thread only.

#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

#include <memory>

#include "equalizer/QuennetEqualizerEditorScale.h"
#include "lv2ui/SorvelLv2UiController.h"
#include "toolkit/Kiv_EditorWindow.h"
#include "toolkit/Kiv_WindowSystem.h"

namespace kiv {

class TFmQuennetEqualizer;

// What a UI takes from the host's features.
struct TLv2UiFeatures {
  TPlatformWindow Parent = 0;
  const LV2UI_Resize* Resize = nullptr;
  const LV2UI_Touch* Touch = nullptr;
  // From the options (0: the host gave no scale; the form's default rate without them).
  float ScaleFactor = 0.0f;
  double SampleRate = 44100.0;
};
// The features of a host's list; unknown ones are skipped.
TLv2UiFeatures ReadLv2UiFeatures(const LV2_Feature* const* Features);

class TSorvelLv2Ui {
 public:
  // Opens the container in Features.Parent, the form in it, and asks the
  // host for its size; raises when the form cannot open (no parent, no
  // window, no pictures).
  TSorvelLv2Ui(LV2UI_Write_Function Write, LV2UI_Controller Controller, const TLv2UiFeatures& Features);
  ~TSorvelLv2Ui();
  TSorvelLv2Ui(const TSorvelLv2Ui&) = delete;
  TSorvelLv2Ui& operator=(const TSorvelLv2Ui&) = delete;

  // The container's window, the UI's widget: the same for the UI's life.
  TPlatformWindow Widget() const;
  int Width() const;
  int Height() const;
  TSorvelLv2UiController& Controller() { return FController; }
  TFmQuennetEqualizer& Form() { return *FForm; }

  // A port's value: format 0 (a float) only.
  void PortEvent(std::uint32_t Port, std::uint32_t Size, std::uint32_t Format, const void* Buffer);
  // The host's idle call: the form's events, timers and painting, then the
  // size chosen in its menu (remembered) or its window's new DPI, if any:
  // with ui:resize the form made anew at it, the container resized and the
  // host asked to follow (without it a choice waits for the next opening).
  void Idle();

 private:
  void OpenForm(double Scale);

  // The container's events (it draws nothing) are taken and dropped.
  struct TIgnoredEvents final : TWindowEventSink {
    void HandleWindowEvent(const TWindowEvent&) override {}
  };

  const LV2UI_Resize* FResize;
  TSorvelLv2UiController FController;
  TIgnoredEvents FIgnored;
  std::unique_ptr<TWindowSystem> FWindows;
  std::unique_ptr<TNativeWindow> FContainer;
  // Goes before the controller and the container: the form detaches from
  // the one and is a child of the other.
  std::unique_ptr<TFmQuennetEqualizer> FForm;
  TEditorScaleSource FScales;  // ui:scaleFactor wins
};

}  // namespace kiv
