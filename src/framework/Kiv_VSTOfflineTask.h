#pragma once
// A host's offline task record, read and written through properties. The
// wrapper lives only while the offline event runs; the record is the host's.
// Texts are read up to their zero or the field's end and written cut to fit
// the field with their zero.

#include <cstdint>
#include <string>

#include "framework/Kiv_VSTEffect.h"

namespace kiv {

#define KIV_OFFLINE_TASK_FIELD(Type, Name)        \
  Type Get##Name() const { return FRecord.Name; } \
  void Set##Name(Type Value) { FRecord.Name = Value; }

class TVstOfflineTask {
 public:
  explicit TVstOfflineTask(TVstOfflineTaskRecord& Record) : FRecord(Record) {}
  TVstOfflineTaskRecord& Record() const { return FRecord; }

  std::string GetProcessName() const;
  void SetProcessName(const std::string& Value);
  std::string GetOutputText() const;
  void SetOutputText(const std::string& Value);
  std::string GetProgressText() const;
  void SetProgressText(const std::string& Value);

  KIV_OFFLINE_TASK_FIELD(double, ReadPosition)
  KIV_OFFLINE_TASK_FIELD(double, WritePosition)
  KIV_OFFLINE_TASK_FIELD(std::int32_t, ReadCount)
  KIV_OFFLINE_TASK_FIELD(std::int32_t, WriteCount)
  KIV_OFFLINE_TASK_FIELD(std::int32_t, SizeInputBuffer)
  KIV_OFFLINE_TASK_FIELD(std::int32_t, SizeOutputBuffer)
  KIV_OFFLINE_TASK_FIELD(void*, InputBuffer)
  KIV_OFFLINE_TASK_FIELD(void*, OutputBuffer)
  KIV_OFFLINE_TASK_FIELD(double, PositionToProcessFrom)
  KIV_OFFLINE_TASK_FIELD(double, NumFramesToProcess)
  KIV_OFFLINE_TASK_FIELD(double, MaxFramesToWrite)
  KIV_OFFLINE_TASK_FIELD(void*, ExtraBuffer)
  KIV_OFFLINE_TASK_FIELD(std::int32_t, Value)
  KIV_OFFLINE_TASK_FIELD(std::int32_t, Index)
  KIV_OFFLINE_TASK_FIELD(double, NumFramesInSourceFile)
  KIV_OFFLINE_TASK_FIELD(double, SourceSampleRate)
  KIV_OFFLINE_TASK_FIELD(double, DestinationSampleRate)
  KIV_OFFLINE_TASK_FIELD(std::int32_t, NumSourceChannels)
  KIV_OFFLINE_TASK_FIELD(std::int32_t, NumDestinationChannels)
  KIV_OFFLINE_TASK_FIELD(std::int32_t, SourceFormat)
  KIV_OFFLINE_TASK_FIELD(std::int32_t, DestinationFormat)
  KIV_OFFLINE_TASK_FIELD(double, Progress)
  KIV_OFFLINE_TASK_FIELD(std::int32_t, ProgressMode)
  KIV_OFFLINE_TASK_FIELD(std::int32_t, Flags)
  KIV_OFFLINE_TASK_FIELD(std::int32_t, ReturnValue)
  KIV_OFFLINE_TASK_FIELD(void*, HostOwned)
  KIV_OFFLINE_TASK_FIELD(void*, PlugOwned)

 private:
  TVstOfflineTaskRecord& FRecord;
};

#undef KIV_OFFLINE_TASK_FIELD

}  // namespace kiv
