/*
 * Keeps the editor's values in step with the host in both directions. Host values enter through
 * PortEvent and are only stored, while an edit reaches HostEdit, which stores it and then writes
 * it to the port. Both paths go through Store, so the local engine and the FStored array change
 * together.
 */
#include "lv2ui/SorvelLv2UiController.h"

#include <algorithm>
#include <cmath>

#include "equalizer/core/QuennetEqualizerPresets.h"

namespace kiv {

TSorvelLv2UiController::TSorvelLv2UiController(const TLv2UiHost& Host, double SampleRate) : FHost(Host) {
  // One channel is enough: the curve reads channel 0's filters.
  FPlugin.Open(1, SampleRate);
  for (int i = 0; i < kEqParameterCount; ++i) Store(i, EqStartValues()[static_cast<std::size_t>(i)]);
}

void TSorvelLv2UiController::PortEvent(std::uint32_t Port, float Value) {
  // Tested before the clamp, because std::clamp would hand a NaN through unchanged.
  if (!std::isfinite(Value)) return;
  // Control ports share their numbers with the parameters, so the port serves directly as row and
  // array index.
  if (Port < kEqParameterCount) {
    const TEqParameterRow& row = EqParameterRows()[Port];
    Store(static_cast<int>(Port), std::clamp(Value, row.Min, row.Max));
  } else if (Port == kLv2InputLevelPort) {
    FInputLevel.store(Value, std::memory_order_relaxed);
  } else if (Port == kLv2OutputLevelPort) {
    FOutputLevel.store(Value, std::memory_order_relaxed);
  }
}

// Returns what the engine kept, which is also what FStored holds, and not necessarily the value
// passed in. Index must already be in range, as the array access is unchecked.
float TSorvelLv2UiController::Store(int Index, float Value) {
  FPlugin.BeginBatch();
  const float stored = FPlugin.ApplyParameter(Index, Value);
  FStored[static_cast<std::size_t>(Index)].store(stored, std::memory_order_relaxed);
  FPlugin.EndBatch();
  return stored;
}

float TSorvelLv2UiController::StoredValue(int Index) const {
  if (Index < 0 || Index >= kEqParameterCount) return 0.0f;
  return FStored[static_cast<std::size_t>(Index)].load(std::memory_order_relaxed);
}

std::string TSorvelLv2UiController::DisplayText(int Index) { return Lv2ParameterDisplay(Index, StoredValue(Index)); }

std::string TSorvelLv2UiController::LabelText(int Index) { return Lv2ParameterLabel(Index, StoredValue(Index)); }

void TSorvelLv2UiController::BeginHostGesture(int Index) { Touch(Index, true); }

void TSorvelLv2UiController::EndHostGesture(int Index) { Touch(Index, false); }

void TSorvelLv2UiController::HostEdit(int Index, float Value) {
  if (Index < 0 || Index >= kEqParameterCount) return;
  // The port gets what the plug-in will keep, so the host shows that.
  const float stored = Store(Index, Value);
  // Format 0 marks a plain float; the host gets the address of a local, valid only during the
  // call.
  if (FHost.Write) FHost.Write(FHost.Controller, static_cast<std::uint32_t>(Index), sizeof stored, 0, &stored);
}

void TSorvelLv2UiController::Touch(int Index, bool Grabbed) const {
  if (FHost.Touch && FHost.Touch->touch)
    FHost.Touch->touch(FHost.Touch->handle, static_cast<std::uint32_t>(Index), Grabbed);
}

}  // namespace kiv
