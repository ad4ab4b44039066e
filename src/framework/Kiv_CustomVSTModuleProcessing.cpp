// The three process operations of the described module and its handler
// setters. Audio thread, except the setters (while processing is suspended).
#include "framework/Kiv_CustomVSTModule.h"

#include <algorithm>

#include "framework/Kiv_VSTProcessBuffers.h"

namespace kiv {

void TCustomVSTModule::SetOnProcess(TProcessAudioEvent Value) {
  FOnProcess = std::move(Value);
  OnProcessChanged();
}

void TCustomVSTModule::SetOnProcessReplacing(TProcessAudioEvent Value) {
  FOnProcessReplacing = std::move(Value);
  OnProcessReplacingChanged();
}

void TCustomVSTModule::SetOnProcessDoubleReplacing(TProcessDoubleEvent Value) {
  FOnProcessDoubleReplacing = std::move(Value);
  OnProcessDoubleReplacingChanged();
}

// A host may hand fewer channel pointers than announced (or nil ones); such a
// block is dropped rather than given to a handler that trusts the counts.
template <typename T>
bool TCustomVSTModule::ProcessArraysUsable(T** Inputs, T** Outputs, std::int32_t SampleFrames) const {
  return Inputs && Outputs && SampleFrames > 0 && ChannelsPresent(Inputs, std::max(GetNumInputs(), 0)) &&
         ChannelsPresent(Outputs, std::max(GetNumOutputs(), 0));
}

void TCustomVSTModule::HostCallProcess(PPSingle Inputs, PPSingle Outputs, std::int32_t SampleFrames) {
  if (!ProcessArraysUsable(Inputs, Outputs, SampleFrames)) return;
  if (FOnProcess) {
    FOnProcess(Inputs, Outputs, SampleFrames);
  } else if (FOnProcessReplacing) {
    // Accumulating through the replacing handler: its output goes to the
    // scratch block and is added, in slices of the scratch's capacity.
    const int outputs = std::max(GetNumOutputs(), 0);
    const int inputs = std::max(GetNumInputs(), 0);
    // Only a host that never resumed gets here unprepared (and allocates).
    if (FAccumulateScratch.CapacityFrames() == 0 || FAccumulateInputs.size() < static_cast<std::size_t>(inputs))
      PrepareAccumulateScratch();
    const int capacity = static_cast<int>(FAccumulateScratch.CapacityFrames());
    for (int done = 0; done < SampleFrames; done += capacity) {
      const int frames = std::min(capacity, SampleFrames - done);
      for (int c = 0; c < inputs; ++c) FAccumulateInputs[static_cast<std::size_t>(c)] = Inputs[c] + done;
      float* const* scratch = FAccumulateScratch.PrepareZeroed(outputs, frames);
      FOnProcessReplacing(FAccumulateInputs.data(), scratch, frames);
      for (int c = 0; c < outputs; ++c)
        for (int i = 0; i < frames; ++i) Outputs[c][done + i] += scratch[c][i];
    }
  }
}

void TCustomVSTModule::HostCallProcess32Replacing(PPSingle Inputs, PPSingle Outputs, std::int32_t SampleFrames) {
  if (!ProcessArraysUsable(Inputs, Outputs, SampleFrames)) return;
  if (FOnProcessReplacing) FOnProcessReplacing(Inputs, Outputs, SampleFrames);
}

void TCustomVSTModule::HostCallProcess64Replacing(PPDouble Inputs, PPDouble Outputs, std::int32_t SampleFrames) {
  if (!ProcessArraysUsable(Inputs, Outputs, SampleFrames)) return;
  if (FOnProcessDoubleReplacing) FOnProcessDoubleReplacing(Inputs, Outputs, SampleFrames);
}

}  // namespace kiv
