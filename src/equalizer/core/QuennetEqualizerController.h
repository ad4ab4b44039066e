#pragma once
// What Sorvel Lite's editor form needs of the plug-in, whatever format
// hosts it: the parameters in their units with their texts, gestures that
// change them, the band snapshots for the curve, the meter's levels, and
// the updates the form registers for. The plug-in layer implements it
// (TQuennetEqualizerPlugin), whatever format's adapter holds it.
//
// Threads, tagged per function: [editor-thread] the thread that calls the
// editor (effEditOpen/Idle/Close, the UI thread in most hosts, a thread of its
// own in Ardour); [thread-safe] any thread, the audio thread included.

#include <string>

#include "equalizer/core/QuennetEqualizerEngine.h"

namespace kiv {

// What the editor redraws when a parameter changes. Called on the editor's
// thread only, whatever thread changed the parameter.
class IQuennetEqualizerView {
 public:
  // [editor-thread]
  virtual void UpdateInputGain() = 0;
  virtual void UpdateOutputGain() = 0;
  virtual void UpdateEnabled(int Band) = 0;
  virtual void UpdateFrequency(int Band) = 0;
  virtual void UpdateBandwidth(int Band) = 0;
  virtual void UpdateGain(int Band) = 0;
  virtual void UpdateFilterType(int Band) = 0;

 protected:
  ~IQuennetEqualizerView() = default;
};

class IQuennetEqualizerController {
 public:
  // [thread-safe] Current value in parameter units.
  virtual float ParameterValue(int Index) const = 0;
  // [editor-thread] The host's display text and unit label of a parameter.
  virtual std::string ParameterDisplay(int Index) = 0;
  virtual std::string ParameterLabel(int Index) = 0;

  // [editor-thread] A gesture: BeginGesture, any number of Edit, EndGesture. Edit stores the value
  // and sets the engine at once; the host hears of it in its own time, in
  // order. An Edit outside a gesture is a gesture of its own. Open gestures
  // end when the view detaches.
  virtual void BeginGesture(int Index) = 0;
  virtual void Edit(int Index, float Value) = 0;
  virtual void EndGesture(int Index) = 0;

  // [thread-safe, not audio-thread] The five bands from one engine state;
  // [thread-safe] the meter's levels in dB.
  virtual TBandSnapshots BandSnapshots() const = 0;
  virtual float InputPeakLevel() const = 0;
  virtual float OutputPeakLevel() const = 0;

  // [editor-thread] The view that receives the updates, from the thread that attaches it;
  // one at a time. Detaching ends the gestures still open.
  virtual void AttachView(IQuennetEqualizerView& View) = 0;
  virtual void DetachView(IQuennetEqualizerView& View) = 0;
  // [editor-thread] Each idle call of the editor: its thread is the view's from now on, and
  // the updates other threads marked are applied.
  virtual void ViewIdle() = 0;

 protected:
  ~IQuennetEqualizerController() = default;
};

}  // namespace kiv
