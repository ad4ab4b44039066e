#pragma once
// Sorvel Lite as every plug-in format sees it: the engine behind the
// parameters in their own units, the latency, the state as bytes, and the
// editor's controller. A format's adapter owns one, maps its calls onto it
// and implements IQuennetEqualizerHost for what only the format knows: where
// the values are kept, their texts, and the route the editor's gestures take
// to the host.
//
// Threads: ApplyParameter and the batches on any thread (audio too); Open,
// Close and SetSampleRate on the host's main thread; Process32/Process64 on
// the audio thread; the controller's functions as IQuennetEqualizerController
// says. Parameter changes on other threads than the editor's only mark the
// view's updates (lock-free, no allocation); ViewIdle applies them.

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "common/Kiv_ThreadSafety.h"
#include "equalizer/core/QuennetEqualizerController.h"
#include "equalizer/core/QuennetEqualizerEngine.h"
#include "equalizer/core/QuennetEqualizerParameters.h"

namespace kiv {

// What the format provides. Threads as the controller's function that calls it.
class IQuennetEqualizerHost {
 public:
  // [thread-safe] The value in parameter units as the format keeps it.
  virtual float StoredValue(int Index) const = 0;
  // [editor-thread] The texts the host shows for a parameter.
  virtual std::string DisplayText(int Index) = 0;
  virtual std::string LabelText(int Index) = 0;
  // [editor-thread] The editor's gestures as the host needs them: BeginHostGesture, any number of
  // HostEdit, EndHostGesture. HostEdit stores Value (through the format's
  // store, which runs ApplyParameter inside a batch) and tells the host.
  // FlushHostGestures, each editor idle, sends what the route holds back.
  virtual void BeginHostGesture(int Index) = 0;
  virtual void HostEdit(int Index, float Value) = 0;
  virtual void EndHostGesture(int Index) = 0;
  virtual void FlushHostGestures() = 0;

 protected:
  ~IQuennetEqualizerHost() = default;
};

class TQuennetEqualizerPlugin final : public IQuennetEqualizerController {
 public:
  // The delay hosts compensate, in samples.
  static constexpr int kLatency = TQuennetEqualizerEngine::kLatency;

  explicit TQuennetEqualizerPlugin(IQuennetEqualizerHost& Host) : FHost(Host) {}
  TQuennetEqualizerPlugin(const TQuennetEqualizerPlugin&) = delete;
  TQuennetEqualizerPlugin& operator=(const TQuennetEqualizerPlugin&) = delete;

  TQuennetEqualizerEngine& Engine() { return FEngine; }
  const TQuennetEqualizerEngine& Engine() const { return FEngine; }

  // [main-thread] Channels 1 or 2 (else "Unsupported Channel!"); allocates.
  void Open(int Channels, double SampleRate) { FEngine.Open(Channels, SampleRate); }
  // [main-thread]
  void Close() { FEngine.Close(); }
  void SetSampleRate(double SampleRate) { FEngine.SetSampleRate(SampleRate); }
  // [audio-thread]
  void Process32(const float* const* Inputs, float* const* Outputs, int Channels, int Frames) {
    FEngine.Process32(Inputs, Outputs, Channels, Frames);
  }
  void Process64(const double* const* Inputs, double* const* Outputs, int Channels, int Frames) {
    FEngine.Process64(Inputs, Outputs, Channels, Frames);
  }

  // [thread-safe] Sets parameter Index (0..26) to Value in its units and answers the value
  // the format stores: kept in range where the engine keeps it, else as given.
  // Marks the view's update, sent when the outermost batch ends.
  float ApplyParameter(int Index, float Value) KIV_REQUIRES(BatchLock());

  // [thread-safe] A series of ApplyParameter calls that processing sees whole (a store, a
  // program switch, a state restore); they nest, in pairs on one thread.
  void BeginBatch() KIV_ACQUIRE(BatchLock());
  void EndBatch() KIV_RELEASE(BatchLock());
  TRecursiveMutex& BatchLock() const KIV_RETURN_CAPABILITY(FEngine.BatchLock()) { return FEngine.BatchLock(); }

  // [thread-safe, not audio-thread] The state: the current values as the format keeps them, under a program
  // name, as an fxProgram image in parameter units (what ReadFxpProgram
  // reads back). PluginID is the four-character ID the image carries.
  std::vector<std::uint8_t> SaveState(const std::string& ProgramName, std::uint32_t PluginID) const;

  // IQuennetEqualizerController: threads as tagged there.
  float ParameterValue(int Index) const override { return FHost.StoredValue(Index); }
  std::string ParameterDisplay(int Index) override { return FHost.DisplayText(Index); }
  std::string ParameterLabel(int Index) override { return FHost.LabelText(Index); }
  void BeginGesture(int Index) override;
  void Edit(int Index, float Value) override;
  void EndGesture(int Index) override;
  TBandSnapshots BandSnapshots() const override { return FEngine.BandSnapshots(); }
  float InputPeakLevel() const override { return FEngine.InputPeakLevel(); }
  float OutputPeakLevel() const override { return FEngine.OutputPeakLevel(); }
  void AttachView(IQuennetEqualizerView& View) override;
  void DetachView(IQuennetEqualizerView& View) override;
  void ViewIdle() override;

 private:
  void ViewNeedsUpdate(int Index) KIV_REQUIRES(BatchLock());
  void UpdateView(std::uint32_t Parameters);

  static_assert(kEqParameterCount <= 32, "one bit a parameter");

  IQuennetEqualizerHost& FHost;
  TQuennetEqualizerEngine FEngine;
  // Batch nesting and the parameters whose view update waits for its end.
  int FBatchDepth KIV_GUARDED_BY(BatchLock()) = 0;
  std::uint32_t FViewUpdates KIV_GUARDED_BY(BatchLock()) = 0;
  std::atomic<std::thread::id> FViewThread{};
  IQuennetEqualizerView* FView = nullptr;  // the view's thread only
  // The gestures the editor has open, one bit a parameter; the view's thread only.
  std::uint32_t FOpenEdits = 0;
  // Updates marked on other threads than the editor's, one bit a parameter.
  std::atomic<std::uint32_t> FPendingViewUpdates{0};
};

}  // namespace kiv
