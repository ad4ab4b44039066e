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
    // Accumulating through the replacing handler: its output goes to a
    // scratch block (grown only for a larger block) and is added.
    const int outputs = std::max(GetNumOutputs(), 0);
    float* const* scratch = FAccumulateScratch.PrepareZeroed(outputs, SampleFrames);
    FOnProcessReplacing(Inputs, scratch, SampleFrames);
    AddChannels(scratch, Outputs, outputs, SampleFrames);
  }
}

void TCustomVSTModule::HostCallProcess32Replacing(PPSingle Inputs, PPSingle Outputs,
                                                  std::int32_t SampleFrames) {
  if (!ProcessArraysUsable(Inputs, Outputs, SampleFrames)) return;
  if (FOnProcessReplacing) FOnProcessReplacing(Inputs, Outputs, SampleFrames);
}

void TCustomVSTModule::HostCallProcess64Replacing(PPDouble Inputs, PPDouble Outputs,
                                                  std::int32_t SampleFrames) {
  if (!ProcessArraysUsable(Inputs, Outputs, SampleFrames)) return;
  if (FOnProcessDoubleReplacing) FOnProcessDoubleReplacing(Inputs, Outputs, SampleFrames);
}

}  // namespace kiv
