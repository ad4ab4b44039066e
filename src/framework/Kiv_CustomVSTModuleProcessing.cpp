// The three process operations of the described module and its handler setters.
#include "framework/Kiv_CustomVSTModule.h"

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

void TCustomVSTModule::HostCallProcess(PPSingle Inputs, PPSingle Outputs, std::int32_t SampleFrames) {
  if (FOnProcess) FOnProcess(Inputs, Outputs, SampleFrames);
}

void TCustomVSTModule::HostCallProcess32Replacing(PPSingle Inputs, PPSingle Outputs,
                                                  std::int32_t SampleFrames) {
  if (FOnProcessReplacing) FOnProcessReplacing(Inputs, Outputs, SampleFrames);
}

void TCustomVSTModule::HostCallProcess64Replacing(PPDouble Inputs, PPDouble Outputs,
                                                  std::int32_t SampleFrames) {
  if (FOnProcessDoubleReplacing) FOnProcessDoubleReplacing(Inputs, Outputs, SampleFrames);
}

}  // namespace kiv
