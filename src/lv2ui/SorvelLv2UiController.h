#pragma once
// The editor's controller in the LV2 UI binary: the form's values come from
// the host's port events and go back through its write function, gestures
// bracketed with touch when the host offers it. A local engine of its own
// (never processing) turns the values into the band snapshots the curve
// draws, so the curve is the core's arithmetic; the meters are the
// plug-in's level ports as the host reports them.
//
// Threads: the UI thread only, as LV2 calls a UI.

#include <lv2/ui/ui.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "equalizer/core/QuennetEqualizerPlugin.h"
#include "lv2/SorvelLv2Ports.h"

namespace kiv {

// The host's side of the UI: its write function and controller, and the
// touch feature (null when the host has none).
struct TLv2UiHost {
  LV2UI_Write_Function Write = nullptr;
  LV2UI_Controller Controller = nullptr;
  const LV2UI_Touch* Touch = nullptr;
};

class TSorvelLv2UiController final : public IQuennetEqualizerController, private IQuennetEqualizerHost {
 public:
  // The values start at the plug-in's defaults until the host's port events
  // say otherwise. SampleRate is the host's (the curve's shape near Nyquist).
  TSorvelLv2UiController(const TLv2UiHost& Host, double SampleRate);
  TSorvelLv2UiController(const TSorvelLv2UiController&) = delete;
  TSorvelLv2UiController& operator=(const TSorvelLv2UiController&) = delete;

  // A float port's value from the host. A control moves the form (kept in
  // its range; NaN and infinities are ignored); a level is kept for the
  // meter; other ports are ignored.
  void PortEvent(std::uint32_t Port, float Value);

  // IQuennetEqualizerController.
  float ParameterValue(int Index) const override { return FPlugin.ParameterValue(Index); }
  std::string ParameterDisplay(int Index) override { return FPlugin.ParameterDisplay(Index); }
  std::string ParameterLabel(int Index) override { return FPlugin.ParameterLabel(Index); }
  void BeginGesture(int Index) override { FPlugin.BeginGesture(Index); }
  void Edit(int Index, float Value) override { FPlugin.Edit(Index, Value); }
  void EndGesture(int Index) override { FPlugin.EndGesture(Index); }
  TBandSnapshots BandSnapshots() const override { return FPlugin.BandSnapshots(); }
  float InputPeakLevel() const override { return FInputLevel.load(std::memory_order_relaxed); }
  float OutputPeakLevel() const override { return FOutputLevel.load(std::memory_order_relaxed); }
  void AttachView(IQuennetEqualizerView& View) override { FPlugin.AttachView(View); }
  void DetachView(IQuennetEqualizerView& View) override { FPlugin.DetachView(View); }
  void ViewIdle() override { FPlugin.ViewIdle(); }

 private:
  // IQuennetEqualizerHost: the values kept here; an edit is stored and
  // written to the port at once, a gesture is the port's touch.
  float StoredValue(int Index) const override;
  std::string DisplayText(int Index) override;
  std::string LabelText(int Index) override;
  void BeginHostGesture(int Index) override;
  void HostEdit(int Index, float Value) override;
  void EndHostGesture(int Index) override;
  void FlushHostGestures() override {}

  float Store(int Index, float Value);
  void Touch(int Index, bool Grabbed) const;

  TLv2UiHost FHost;
  std::array<std::atomic<float>, kEqParameterCount> FStored{};
  std::atomic<float> FInputLevel{kLv2LevelMin};
  std::atomic<float> FOutputLevel{kLv2LevelMin};
  TQuennetEqualizerPlugin FPlugin{*this};
};

}  // namespace kiv
