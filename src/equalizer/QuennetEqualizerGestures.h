#pragma once
// The editor's gestures as the host sees them: which control changes open
// and close a begin-edit / end-edit pair on the controller.
//
//   Press, changes, Release   a drag: begins at its first change, ends on release
//   changes alone             a burst (the wheel): ends after a pause of kBurstPause
//   Once                      a single change (switch, button, menu, key): at once
//   Finish                    ends a parameter's gesture now (Ctrl+right-click's
//                             default arrives as a change before its press)
//
// Editor's thread only. The times come from the caller so that the bursts'
// ends follow its timer.

#include <chrono>
#include <cstdint>

#include "equalizer/core/QuennetEqualizerController.h"
#include "equalizer/core/QuennetEqualizerParameters.h"

namespace kiv {

class TEditorGestures {
 public:
  using TClock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kBurstPause{400};

  explicit TEditorGestures(IQuennetEqualizerController& Controller) : FController(Controller) {}
  ~TEditorGestures() { EndAll(); }
  TEditorGestures(const TEditorGestures&) = delete;
  TEditorGestures& operator=(const TEditorGestures&) = delete;

  void Press(int Index);
  void Release(int Index);
  void Change(int Index, float Value, TClock::time_point Now);
  void Once(int Index, float Value);
  void Finish(int Index);
  // Ends the bursts whose pause has passed.
  void Tick(TClock::time_point Now);
  void EndAll();
  bool Open(int Index) const {
    return Index >= 0 && Index < kEqParameterCount && (FState[Index] == TState::Open || FState[Index] == TState::Burst);
  }

 private:
  enum class TState : std::uint8_t { Idle, Pressed, Open, Burst };
  void End(int Index);

  IQuennetEqualizerController& FController;
  TState FState[kEqParameterCount]{};
  TClock::time_point FBurstEnd[kEqParameterCount]{};
};

}  // namespace kiv
