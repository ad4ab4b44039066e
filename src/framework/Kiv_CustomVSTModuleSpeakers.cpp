// The speaker-arrangement part of TCustomVSTModule: the two opcodes and the
// operations that copy a host's arrangement into records the module owns.
#include "framework/Kiv_CustomVSTModule.h"

namespace kiv {

bool TCustomVSTModule::GetSpeakerArrangement(PVstSpeakerArrangement*, PVstSpeakerArrangement*) { return false; }

bool TCustomVSTModule::AllocateArrangement(TSpeakerArrangementPtr& Arrangement, std::int32_t NumChannels) {
  Arrangement.reset();
  Arrangement = NewSpeakerArrangement(NumChannels);
  return Arrangement != nullptr;
}

bool TCustomVSTModule::DeallocateArrangement(TSpeakerArrangementPtr& Arrangement) {
  Arrangement.reset();
  return true;
}

void TCustomVSTModule::CopySpeaker(TVstSpeakerProperties& To, const TVstSpeakerProperties& From) {
  CopySpeakerProperties(To, From);
}

bool TCustomVSTModule::MatchArrangement(TSpeakerArrangementPtr& To, const TVstSpeakerArrangement* From) {
  if (!IsSpeakerArrangementUsable(From)) return false;
  // Built aside first: From may be the record To holds.
  TSpeakerArrangementPtr copy;
  if (!AllocateArrangement(copy, From->NumChannels)) return false;
  copy->ArrangementType = From->ArrangementType;
  for (std::int32_t i = 0; i < From->NumChannels; ++i) CopySpeaker(SpeakerAt(*copy, i), SpeakerAt(*From, i));
  To = std::move(copy);
  return true;
}

// Value and Ptr point at the host's two arrangement pointers, which receive
// the module's records.
TVstIntPtr TCustomVSTModule::HostCallGetSpeakerArrangement(std::int32_t, TVstIntPtr Value, void* Ptr, float) {
  if (Value == 0 || !Ptr) return 0;
  PVstSpeakerArrangement input = nullptr;
  PVstSpeakerArrangement output = nullptr;
  if (!GetSpeakerArrangement(&input, &output) || !input || !output) return 0;
  *reinterpret_cast<PVstSpeakerArrangement*>(Value) = input;
  *static_cast<PVstSpeakerArrangement*>(Ptr) = output;
  return 1;
}

// Value and Ptr are the host's input and output records; one with an
// impossible channel count is refused before anything reads its speakers.
TVstIntPtr TCustomVSTModule::HostCallSetSpeakerArrangement(std::int32_t, TVstIntPtr Value, void* Ptr, float) {
  const auto* input = reinterpret_cast<const TVstSpeakerArrangement*>(Value);
  const auto* output = static_cast<const TVstSpeakerArrangement*>(Ptr);
  if (!IsSpeakerArrangementUsable(input) || !IsSpeakerArrangementUsable(output)) return 0;
  if (OnSpeakerArrangementChanged) OnSpeakerArrangementChanged(this, *input, *output);
  return 1;
}

}  // namespace kiv
