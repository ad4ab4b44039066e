/*
 * Runs a small state machine per parameter that decides when the controller hears a gesture begin
 * and end around each edit. A press alone reports nothing; the first change opens the gesture, and
 * a change without a press opens a timed burst. Public calls with an unknown index are ignored.
 */
#include "equalizer/QuennetEqualizerGestures.h"

namespace kiv {

namespace {

bool Known(int Index) { return Index >= 0 && Index < kEqParameterCount; }

}  // namespace

// The state is cleared before the controller is called, so a call back into this object finds the
// gesture closed. A press without changes ends silently. The index must already be checked.
void TEditorGestures::End(int Index) {
  const TState state = FState[Index];
  FState[Index] = TState::Idle;
  if (state == TState::Open || state == TState::Burst) FController.EndGesture(Index);
}

void TEditorGestures::Press(int Index) {
  if (!Known(Index)) return;
  End(Index);  // a burst still running ends where the drag starts
  FState[Index] = TState::Pressed;
}

void TEditorGestures::Release(int Index) {
  if (!Known(Index)) return;
  if (FState[Index] == TState::Pressed || FState[Index] == TState::Open) End(Index);
}

void TEditorGestures::Change(int Index, float Value, TClock::time_point Now) {
  if (!Known(Index)) return;
  switch (FState[Index]) {
    case TState::Pressed:
      FController.BeginGesture(Index);
      FState[Index] = TState::Open;
      break;
    case TState::Idle:
      FController.BeginGesture(Index);
      FState[Index] = TState::Burst;
      [[fallthrough]];
    // Every change moves the deadline: changes at 0 and 300 ms end the burst at the first tick
    // from 700 ms on.
    case TState::Burst: FBurstEnd[Index] = Now + kBurstPause; break;
    case TState::Open: break;
  }
  FController.Edit(Index, Value);
}

void TEditorGestures::Once(int Index, float Value) {
  if (!Known(Index)) return;
  // Inside an open gesture the edit joins it, which avoids a nested pair.
  const bool open = Open(Index);
  if (!open) FController.BeginGesture(Index);
  FController.Edit(Index, Value);
  if (!open) FController.EndGesture(Index);
}

void TEditorGestures::Finish(int Index) {
  if (Known(Index) && FState[Index] == TState::Burst) End(Index);
}

void TEditorGestures::Tick(TClock::time_point Now) {
  for (int index = 0; index < kEqParameterCount; ++index)
    if (FState[index] == TState::Burst && Now >= FBurstEnd[index]) End(index);
}

void TEditorGestures::EndAll() {
  for (int index = 0; index < kEqParameterCount; ++index) End(index);
}

}  // namespace kiv
