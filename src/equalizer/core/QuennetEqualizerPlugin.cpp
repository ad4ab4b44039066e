/*
 * Carries parameter changes from the format's store into the engine and tells the attached editor
 * what to redraw. ApplyParameter sets the engine and marks one bit per parameter; bits marked
 * inside a batch wait for the outermost EndBatch. UpdateView then calls the view or, on another
 * thread, parks the bits in FPendingViewUpdates for ViewIdle. In the other direction, the editor's
 * gestures reach the host through FHost, with FOpenEdits keeping begin and end calls paired.
 */
#include "equalizer/core/QuennetEqualizerPlugin.h"

#include <utility>

#include "equalizer/core/QuennetEqualizerPresets.h"

namespace kiv {

// An index out of range returns Value untouched and marks no update. Enabled and Type also return
// Value as given, so 0.7 for Enabled is stored as 0.7 while the engine gets true.
float TQuennetEqualizerPlugin::ApplyParameter(int Index, float Value) {
  if (Index < 0 || Index >= kEqParameterCount) return Value;
  const int band = EqBandOfIndex(Index);  // not used for the gains
  switch (EqParameterRows()[static_cast<std::size_t>(Index)].Kind) {
    case TEqParameterKind::Input: Value = FEngine.SetInputGain(Value); break;
    case TEqParameterKind::Output: Value = FEngine.SetOutputGain(Value); break;
    case TEqParameterKind::Enabled: FEngine.SetBandEnabled(band, Value > 0.5f); break;
    case TEqParameterKind::Frequency: Value = FEngine.SetBandFrequency(band, Value); break;
    case TEqParameterKind::Bandwidth: Value = FEngine.SetBandBandwidth(band, Value); break;
    case TEqParameterKind::Gain: Value = FEngine.SetBandGain(band, Value); break;
    case TEqParameterKind::Type: FEngine.SetBandType(band, Value); break;
  }
  ViewNeedsUpdate(Index);
  return Value;
}

void TQuennetEqualizerPlugin::BeginBatch() {
  FEngine.BeginBatch();
  ++FBatchDepth;
}

void TQuennetEqualizerPlugin::EndBatch() {
  std::uint32_t updates = 0;
  // Depth and mask are guarded by the lock that this batch gives up, so they are settled before
  // FEngine.EndBatch. An inner EndBatch leaves updates at 0 and the mask waiting.
  if (--FBatchDepth == 0) std::swap(updates, FViewUpdates);
  FEngine.EndBatch();
  if (updates) UpdateView(updates);
}

std::vector<std::uint8_t> TQuennetEqualizerPlugin::SaveState(const std::string& ProgramName,
                                                             std::uint32_t PluginID) const {
  TFxpProgram program{ProgramName, std::vector<float>(static_cast<std::size_t>(kEqParameterCount))};
  for (int i = 0; i < kEqParameterCount; ++i) program.Values[static_cast<std::size_t>(i)] = FHost.StoredValue(i);
  return WriteFxpProgram(program, PluginID);
}

void TQuennetEqualizerPlugin::ViewNeedsUpdate(int Index) {
  if (FBatchDepth > 0)
    FViewUpdates |= 1u << Index;
  else
    UpdateView(1u << Index);
}

void TQuennetEqualizerPlugin::AttachView(IQuennetEqualizerView& View) {
  FViewThread.store(std::this_thread::get_id());
  FView = &View;
}

void TQuennetEqualizerPlugin::DetachView(IQuennetEqualizerView& View) {
  if (FView != &View) return;
  // Gestures still open are ended here, so that the host is not left with a begin that has no end.
  for (int index = 0; index < kEqParameterCount; ++index)
    if (FOpenEdits & (1u << index)) EndGesture(index);
  FView = nullptr;
}

void TQuennetEqualizerPlugin::ViewIdle() {
  FViewThread.store(std::this_thread::get_id());
  FHost.FlushHostGestures();
  // Skips the exchange when nothing is pending; a bit this relaxed read misses stays in the mask
  // for the next idle.
  if (FPendingViewUpdates.load(std::memory_order_relaxed) == 0) return;
  UpdateView(FPendingViewUpdates.exchange(0));
}

void TQuennetEqualizerPlugin::BeginGesture(int Index) {
  if (Index < 0 || Index >= kEqParameterCount || (FOpenEdits & (1u << Index))) return;
  FOpenEdits |= 1u << Index;
  FHost.BeginHostGesture(Index);
}

void TQuennetEqualizerPlugin::Edit(int Index, float Value) {
  if (Index < 0 || Index >= kEqParameterCount) return;
  // An edit outside a gesture gets a begin and end of its own; inside one, the caller's gesture
  // stays open.
  const bool open = FOpenEdits & (1u << Index);
  if (!open) BeginGesture(Index);
  // The store and the engine follow at once; the host in its own time.
  FHost.HostEdit(Index, Value);
  if (!open) EndGesture(Index);
}

void TQuennetEqualizerPlugin::EndGesture(int Index) {
  if (Index < 0 || Index >= kEqParameterCount || !(FOpenEdits & (1u << Index))) return;
  FOpenEdits &= ~(1u << Index);
  FHost.EndHostGesture(Index);
}

void TQuennetEqualizerPlugin::UpdateView(std::uint32_t Parameters) {
  // FView is a plain pointer, so it is read only past this check. Until AttachView or ViewIdle
  // first runs, FViewThread holds the empty thread id, which matches no running thread, and
  // updates are parked.
  if (std::this_thread::get_id() != FViewThread.load()) {
    FPendingViewUpdates.fetch_or(Parameters);
    return;
  }
  IQuennetEqualizerView* view = FView;
  if (!view) return;
  for (int index = 0; index < kEqParameterCount; ++index) {
    if (!(Parameters & (1u << index))) continue;
    const int band = EqBandOfIndex(index);  // not used for the gains
    switch (EqParameterRows()[static_cast<std::size_t>(index)].Kind) {
      case TEqParameterKind::Input: view->UpdateInputGain(); break;
      case TEqParameterKind::Output: view->UpdateOutputGain(); break;
      case TEqParameterKind::Enabled: view->UpdateEnabled(band); break;
      case TEqParameterKind::Frequency: view->UpdateFrequency(band); break;
      case TEqParameterKind::Bandwidth: view->UpdateBandwidth(band); break;
      case TEqParameterKind::Gain: view->UpdateGain(band); break;
      case TEqParameterKind::Type: view->UpdateFilterType(band); break;
    }
  }
}

}  // namespace kiv
