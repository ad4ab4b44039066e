/*
 * Moves the offline record's text fields between their fixed arrays in the host's record and
 * std::string. The sizeof in each call must see the array itself, because with a pointer it would
 * give the pointer's size instead of the field's capacity.
 */
#include "framework/Kiv_VSTOfflineTask.h"

#include "framework/Kiv_VSTHostText.h"

namespace kiv {

std::string TVstOfflineTask::GetProcessName() const {
  return ReadHostText(FRecord.ProcessName, sizeof(FRecord.ProcessName));
}
void TVstOfflineTask::SetProcessName(const std::string& Value) {
  CopyToHostBuffer(FRecord.ProcessName, Value, sizeof(FRecord.ProcessName));
}

std::string TVstOfflineTask::GetOutputText() const {
  return ReadHostText(FRecord.OutputText, sizeof(FRecord.OutputText));
}
void TVstOfflineTask::SetOutputText(const std::string& Value) {
  CopyToHostBuffer(FRecord.OutputText, Value, sizeof(FRecord.OutputText));
}

std::string TVstOfflineTask::GetProgressText() const {
  return ReadHostText(FRecord.ProgressText, sizeof(FRecord.ProgressText));
}
void TVstOfflineTask::SetProgressText(const std::string& Value) {
  CopyToHostBuffer(FRecord.ProgressText, Value, sizeof(FRecord.ProgressText));
}

}  // namespace kiv
