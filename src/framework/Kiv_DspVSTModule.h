#pragma once
// The processing layer: processing modes that route the host's blocks to the
// plug-in's handlers (directly, in fixed-size overlapping blocks, or through
// a queue of processing components), plain copy and mute modes, and the
// processing components that follow the module's rate and channel count and
// see incoming MIDI first.
//
// Threads: every setter and the component registration run on the
// dispatcher's thread while processing is suspended (between effMainsChanged
// 0 and 1, or inside effOpen); the routed handlers run on the audio thread
// and allocate nothing once a block of the largest size has been seen.

#include <cstdint>

#include "framework/Kiv_ProcessingComponent.h"
#include "framework/Kiv_VSTModuleWithPrograms.h"
#include "framework/Kiv_VSTProcessBuffers.h"

namespace kiv {

enum TProcessingMode : std::int32_t { pmNormal = 0, pmBlockSave = 1, pmCopy = 2, pmMute = 3, pmDspQueue = 4 };

class TDspVSTModule : public TVSTModuleWithPrograms {
 public:
  TDspVSTModule();
  ~TDspVSTModule() override;

  std::int32_t GetBlockModeSize() const { return FBlockModeSize; }
  // Only a size above 0 is stored, but the block buffers are prepared again
  // either way. An overlap that no longer fits the size drops to 0.
  virtual void SetBlockModeSize(std::int32_t Value);
  std::int32_t GetBlockModeOverlap() const { return FBlockModeOverlap; }
  // Only 0 <= Value < BlockModeSize is stored.
  virtual void SetBlockModeOverlap(std::int32_t Value);
  TProcessingMode GetProcessingMode() const { return FProcessingMode; }
  void SetProcessingMode(TProcessingMode Value);

  // The plug-in's handlers as this layer sees them; setting one routes the
  // matching host entry for the current mode. They hide the handlers of
  // TCustomVSTModule, which a plug-in may still set directly (bypassing the
  // modes).
  const TProcessAudioEvent& GetOnProcess() const { return FOnProcess; }
  void SetOnProcess(TProcessAudioEvent Value);
  const TProcessAudioEvent& GetOnProcess32Replacing() const { return FOnProcess32Replacing; }
  void SetOnProcess32Replacing(TProcessAudioEvent Value);
  const TProcessDoubleEvent& GetOnProcess64Replacing() const { return FOnProcess64Replacing; }
  void SetOnProcess64Replacing(TProcessDoubleEvent Value);

  // ---- Processing components (not owned) ----
  TKivProcessingComponentList& DspQueueList() { return FDspQueueList; }
  TKivProcessingComponent* GetDspDirectProcessItem() const { return FDspDirectProcessItem; }
  // Must be registered; switches to pmDspQueue. Nil clears it.
  virtual void SetDspDirectProcessItem(TKivProcessingComponent* Value);
  void RegisterDSPItem(TKivProcessingComponent* Item);
  void UnRegisterDSPItem(TKivProcessingComponent* Item);

  bool IOChanged() override;
  TVstIntPtr HostCallOpen(KIV_VST_HANDLER_PARAMS) override;

 protected:
  virtual void UpdateBlockBuffers();
  void SampleRateChanged() override;
  void BlockSizeChanged() override;
  void NumInputsChanged() override;
  void NumOutputsChanged() override;
  std::int32_t ReportedInitialDelay() const override;
  void ProcessMidiEvent(const TVstMidiEvent& MidiEvent) override;

 private:
  template <typename T>
  using TProcessFor = std::function<void(T* const*, T* const*, std::int32_t)>;

  void RouteProcess();
  void RouteProcess32Replacing();
  void RouteProcess64Replacing();
  void PrepareQueueScratch();
  void UpdateReportedDelay();
  std::int32_t BlockLatency() const { return FBlockModeSize - FBlockModeOverlap; }
  std::int32_t ComponentChannels() const;
  template <typename T>
  TProcessFor<T> Route(const TProcessFor<T>& Handler, bool Accumulate);
  template <typename T>
  TBlockSaveBuffers<T>& Blocks();
  template <typename T>
  TSampleScratch<T>& QueueScratch();
  template <typename T>
  void ProcessBlocks(T* const* Inputs, T* const* Outputs, std::int32_t SampleFrames, const TProcessFor<T>& Wrapped,
                     bool Accumulate);
  template <typename T>
  void ProcessQueue(T* const* Inputs, T* const* Outputs, std::int32_t SampleFrames);

  std::int32_t FBlockModeSize = 1024;
  std::int32_t FBlockModeOverlap = 0;
  TProcessingMode FProcessingMode = pmNormal;
  TKivProcessingComponentList FDspQueueList;
  // The accumulating and the 32-bit replacing entry share the 32-bit blocks;
  // a host uses one of them.
  TBlockSaveBuffers<float> FBlocks32;
  TBlockSaveBuffers<double> FBlocks64;
  TSampleScratch<float> FQueue32;
  TSampleScratch<double> FQueue64;
  TProcessAudioEvent FOnProcess, FOnProcess32Replacing;
  TProcessDoubleEvent FOnProcess64Replacing;
  TKivProcessingComponent* FDspDirectProcessItem = nullptr;
};

}  // namespace kiv
