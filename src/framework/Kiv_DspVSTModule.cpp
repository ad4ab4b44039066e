#include "framework/Kiv_DspVSTModule.h"

#include <algorithm>
#include <type_traits>

#include "common/Kiv_Exception.h"

namespace kiv {

TDspVSTModule::TDspVSTModule() = default;
TDspVSTModule::~TDspVSTModule() = default;

std::int32_t TDspVSTModule::ComponentChannels() const { return std::max(GetNumInputs(), GetNumOutputs()); }

// ---- Settings ----

void TDspVSTModule::SetBlockModeSize(std::int32_t Value) {
  if (Value > 0) FBlockModeSize = Value;
  // An overlap as long as the block would never let the block advance.
  if (FBlockModeOverlap >= FBlockModeSize) FBlockModeOverlap = 0;
  UpdateBlockBuffers();
}

void TDspVSTModule::SetBlockModeOverlap(std::int32_t Value) {
  if (Value < 0 || Value >= FBlockModeSize || Value == FBlockModeOverlap) return;
  FBlockModeOverlap = Value;
  // The buffers cut blocks with the overlap they were prepared for.
  if (FProcessingMode == pmBlockSave) UpdateBlockBuffers();
}

void TDspVSTModule::SetProcessingMode(TProcessingMode Value) {
  if (Value == FProcessingMode) return;
  const bool leftBlockMode = FProcessingMode == pmBlockSave;
  FProcessingMode = Value;
  UpdateBlockBuffers();
  if (FProcessingMode == pmDspQueue) {
    if (!FDspDirectProcessItem) FDspDirectProcessItem = FDspQueueList.First();
    PrepareQueueScratch();
  }
  // Without the blocks the latency is the plug-in's own again.
  if (leftBlockMode) UpdateReportedDelay();
  RouteProcess();
  RouteProcess32Replacing();
  RouteProcess64Replacing();
}

void TDspVSTModule::SetOnProcess(TProcessAudioEvent Value) {
  FOnProcess = std::move(Value);
  RouteProcess();
}

void TDspVSTModule::SetOnProcess32Replacing(TProcessAudioEvent Value) {
  FOnProcess32Replacing = std::move(Value);
  RouteProcess32Replacing();
}

void TDspVSTModule::SetOnProcess64Replacing(TProcessDoubleEvent Value) {
  FOnProcess64Replacing = std::move(Value);
  RouteProcess64Replacing();
}

// ---- Block buffers and latency ----

void TDspVSTModule::UpdateBlockBuffers() {
  if (FProcessingMode != pmBlockSave) {
    FBlocks32.Clear();
    FBlocks64.Clear();
    return;
  }
  FBlocks32.Prepare(GetNumInputs(), GetNumOutputs(), FBlockModeSize, FBlockModeOverlap);
  FBlocks64.Prepare(GetNumInputs(), GetNumOutputs(), FBlockModeSize, FBlockModeOverlap);
  UpdateReportedDelay();
}

// Told again whenever the block shape changes it, also when it shrinks: a
// host that compensated a stale, larger latency would misalign the track.
void TDspVSTModule::UpdateReportedDelay() {
  if (Effect().InitialDelay != ReportedInitialDelay()) InitialDelayChanged();
}

// The blocks delay the output by one block less the overlap.
std::int32_t TDspVSTModule::ReportedInitialDelay() const {
  std::int32_t delay = GetInitialDelay();
  return FProcessingMode == pmBlockSave ? std::max(delay, BlockLatency()) : delay;
}

void TDspVSTModule::PrepareQueueScratch() {
  FQueue32.Prepare(ComponentChannels(), GetBlockSize());
  FQueue64.Prepare(ComponentChannels(), GetBlockSize());
}

// ---- Changes the components and buffers follow ----

void TDspVSTModule::SampleRateChanged() {
  FDspQueueList.SetSampleRate(GetSampleRate());
  TVSTModuleWithPrograms::SampleRateChanged();
}

void TDspVSTModule::BlockSizeChanged() {
  TVSTModuleWithPrograms::BlockSizeChanged();
  if (FProcessingMode == pmDspQueue) PrepareQueueScratch();
}

bool TDspVSTModule::IOChanged() {
  bool answer = TVSTModuleWithPrograms::IOChanged();
  FDspQueueList.SetChannels(ComponentChannels());
  return answer;
}

void TDspVSTModule::NumInputsChanged() {
  TVSTModuleWithPrograms::NumInputsChanged();
  UpdateBlockBuffers();
}

void TDspVSTModule::NumOutputsChanged() {
  TVSTModuleWithPrograms::NumOutputsChanged();
  UpdateBlockBuffers();
}

// The record's channel counts may have been written directly (as a mono
// entry does); opening prepares the buffers for what the host will send.
TVstIntPtr TDspVSTModule::HostCallOpen(std::int32_t Index, TVstIntPtr Value, void* Ptr, float Opt) {
  TVstIntPtr answer = TVSTModuleWithPrograms::HostCallOpen(Index, Value, Ptr, Opt);
  if (FProcessingMode == pmBlockSave) UpdateBlockBuffers();
  if (FProcessingMode == pmDspQueue) PrepareQueueScratch();
  return answer;
}

// ---- Components ----

void TDspVSTModule::RegisterDSPItem(TKivProcessingComponent* Item) {
  if (!Item) return;
  if (FDspQueueList.IndexOf(Item) < 0) FDspQueueList.Add(Item);
  if (FProcessingMode == pmDspQueue && !FDspDirectProcessItem) FDspDirectProcessItem = Item;
  Item->SetSampleRate(GetSampleRate());
  Item->SetChannels(ComponentChannels());
}

void TDspVSTModule::UnRegisterDSPItem(TKivProcessingComponent* Item) {
  FDspQueueList.Remove(Item);
  if (Item == FDspDirectProcessItem) FDspDirectProcessItem = FDspQueueList.First();
}

void TDspVSTModule::SetDspDirectProcessItem(TKivProcessingComponent* Value) {
  if (!Value) {
    FDspDirectProcessItem = nullptr;
    return;
  }
  if (FDspQueueList.IndexOf(Value) < 0) throw Exception("DspDirectProcessItem has to be the first item of a queue");
  FDspDirectProcessItem = Value;
  SetProcessingMode(pmDspQueue);
}

void TDspVSTModule::ProcessMidiEvent(const TVstMidiEvent& MidiEvent) {
  TKivMidiEvent event;
  std::copy_n(MidiEvent.MidiData, 3, event.MidiData);
  event.DeltaFrames = MidiEvent.DeltaFrames;
  event.NoteOffset = MidiEvent.NoteOffset;
  event.NoteLength = MidiEvent.NoteLength;
  event.Detune = MidiEvent.Detune;
  event.NoteOffVelocity = MidiEvent.NoteOffVelocity;
  if (FDspQueueList.ProcessMidiEventQueue(event)) return;
  TVSTModuleWithPrograms::ProcessMidiEvent(MidiEvent);
}

// ---- Routing ----

template <typename T>
TBlockSaveBuffers<T>& TDspVSTModule::Blocks() {
  if constexpr (std::is_same_v<T, float>)
    return FBlocks32;
  else
    return FBlocks64;
}

template <typename T>
TSampleScratch<T>& TDspVSTModule::QueueScratch() {
  if constexpr (std::is_same_v<T, float>)
    return FQueue32;
  else
    return FQueue64;
}

template <typename T>
void TDspVSTModule::ProcessBlocks(T* const* Inputs, T* const* Outputs, std::int32_t SampleFrames,
                                  const TProcessFor<T>& Wrapped, bool Accumulate) {
  TBlockSaveBuffers<T>& buffers = Blocks<T>();
  // Channel counts written behind the layer's back: deliver silence rather
  // than read or write channels the blocks or the host do not have.
  if (buffers.NumInputs() != GetNumInputs() || buffers.NumOutputs() != GetNumOutputs()) {
    if (!Accumulate) SilenceChannels(Outputs, GetNumOutputs(), SampleFrames);
    return;
  }
  buffers.Process(Inputs, Outputs, SampleFrames, Wrapped, Accumulate);
}

// The queue works on max(numInputs, numOutputs) channels in place; channels
// without an input start silent.
template <typename T>
void TDspVSTModule::ProcessQueue(T* const* Inputs, T* const* Outputs, std::int32_t SampleFrames) {
  const int inputs = std::max(GetNumInputs(), 0), outputs = std::max(GetNumOutputs(), 0);
  const int channels = std::max(inputs, outputs);
  T* const* work = QueueScratch<T>().Prepare(channels, SampleFrames);
  CopyChannels(Inputs, work, inputs, channels, SampleFrames);
  SilenceChannels(work + inputs, channels - inputs, SampleFrames);
  if (FDspDirectProcessItem) {
    if constexpr (std::is_same_v<T, float>) {
      if (FDspDirectProcessItem->ProcessQueueSAA) FDspDirectProcessItem->ProcessQueueSAA(work, SampleFrames);
    } else {
      if (FDspDirectProcessItem->ProcessQueueDAA) FDspDirectProcessItem->ProcessQueueDAA(work, SampleFrames);
    }
  }
  CopyChannels(work, Outputs, channels, outputs, SampleFrames);
}

// What a host entry of precision T runs for the plug-in's handler in the
// current mode. In the copy, mute and queue modes the accumulating entry runs
// the same routine as the replacing one: it replaces the outputs.
template <typename T>
TDspVSTModule::TProcessFor<T> TDspVSTModule::Route(const TProcessFor<T>& Handler, bool Accumulate) {
  switch (FProcessingMode) {
    case pmNormal: return Handler;
    case pmBlockSave:
      if (!Handler) return Handler;
      return [this, &Handler, Accumulate](T* const* In, T* const* Out, std::int32_t N) {
        ProcessBlocks<T>(In, Out, N, Handler, Accumulate);
      };
    case pmCopy:
      return [this](T* const* In, T* const* Out, std::int32_t N) {
        CopyChannels(In, Out, GetNumInputs(), GetNumOutputs(), N);
      };
    case pmMute: return [this](T* const*, T* const* Out, std::int32_t N) { SilenceChannels(Out, GetNumOutputs(), N); };
    case pmDspQueue: return [this](T* const* In, T* const* Out, std::int32_t N) { ProcessQueue<T>(In, Out, N); };
  }
  return Handler;
}

void TDspVSTModule::RouteProcess() { TCustomVSTModule::SetOnProcess(Route<float>(FOnProcess, true)); }

void TDspVSTModule::RouteProcess32Replacing() {
  TCustomVSTModule::SetOnProcessReplacing(Route<float>(FOnProcess32Replacing, false));
}

void TDspVSTModule::RouteProcess64Replacing() {
  TCustomVSTModule::SetOnProcessDoubleReplacing(Route<double>(FOnProcess64Replacing, false));
}

}  // namespace kiv
