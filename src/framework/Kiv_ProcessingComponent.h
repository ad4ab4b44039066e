#pragma once
// Processing components: DSP stages a module can route its audio and MIDI
// through, and the list that broadcasts settings to them. The library ships
// only the abstract base; plug-ins derive their own stages.

#include <cstdint>
#include <functional>
#include <vector>

#include "common/Kiv_Types.h"

namespace kiv {

// A MIDI event as the components see it (taken from the host's event record).
struct TKivMidiEvent {
  std::uint8_t MidiData[4] = {0, 0, 0, 0};
  std::int32_t DeltaFrames = 0;
  std::int32_t NoteOffset = 0;
  std::int32_t NoteLength = 0;
  std::int8_t Detune = 0;
  std::uint8_t NoteOffVelocity = 0;
};

// Processing routines: one sample of one channel, one channel of SampleFrames
// samples, or all channels at once. Called on the audio thread; they must
// not allocate.
using TDspBaseProcessFuncS = std::function<void(float& data, int channel)>;
using TDspBaseProcessFuncD = std::function<void(double& data, int channel)>;
using TDspBaseProcessFuncSA = std::function<void(float* buffer, int channel, int sampleFrames)>;
using TDspBaseProcessFuncDA = std::function<void(double* buffer, int channel, int sampleFrames)>;
using TDspBaseProcessFuncSAA = std::function<void(TKivArrayOfSingleDynArray buffer, int sampleFrames)>;
using TDspBaseProcessFuncDAA = std::function<void(TKivArrayOfDoubleDynArray buffer, int sampleFrames)>;

class TKivProcessingComponent {
 public:
  TKivProcessingComponent() = default;
  TKivProcessingComponent(const TKivProcessingComponent&) = delete;
  TKivProcessingComponent& operator=(const TKivProcessingComponent&) = delete;
  virtual ~TKivProcessingComponent() = default;

  bool GetBypass() const { return FBypass; }
  bool GetEnabled() const { return FEnabled; }
  double GetSampleRate() const { return FSampleRate; }
  int GetChannels() const { return FChannels; }
  int GetTrailingSamples() const { return FTrailingSamples; }

  // Trailing samples of this component and of whatever it queues behind it.
  virtual int GetTrailingSamplesQueue() const = 0;
  virtual void SetBypass(bool value);
  virtual void SetEnabled(bool value);
  virtual void SetSampleRate(double value);
  virtual void SetChannels(int value);
  virtual void SetTrailingSamples(int value);
  virtual void Init() = 0;
  virtual void Reset() = 0;
  virtual void ResetQueue() = 0;
  virtual void NoteOff() = 0;
  virtual void NoteOffQueue() = 0;
  virtual void ProcessMidiEvent(const TKivMidiEvent& midiEvent, bool& filterEvent) = 0;
  virtual void ProcessMidiEventQueue(const TKivMidiEvent& midiEvent, bool& filterEvent) = 0;

  // Plain routines; any may be empty.
  TDspBaseProcessFuncS ProcessS;
  TDspBaseProcessFuncD ProcessD;
  TDspBaseProcessFuncSA ProcessSA;
  TDspBaseProcessFuncDA ProcessDA;
  TDspBaseProcessFuncSAA ProcessSAA;
  TDspBaseProcessFuncDAA ProcessDAA;
  // The same through the whole queue behind this component.
  TDspBaseProcessFuncS ProcessQueueS;
  TDspBaseProcessFuncD ProcessQueueD;
  TDspBaseProcessFuncSA ProcessQueueSA;
  TDspBaseProcessFuncDA ProcessQueueDA;
  TDspBaseProcessFuncSAA ProcessQueueSAA;
  TDspBaseProcessFuncDAA ProcessQueueDAA;

 protected:
  virtual void BypassChanged() {}
  virtual void EnabledChanged() {}
  virtual void SampleRateChanged() {}
  virtual void ChannelsChanged() {}
  virtual void TrailingSamplesChanged() {}

 private:
  bool FBypass = true;
  bool FEnabled = true;
  double FSampleRate = 44100.0;
  int FChannels = 2;
  int FTrailingSamples = 0;
};

// A non-owning list of components. Broadcasts visit the components from the
// last to the first. Changed from the user-interface thread only, while
// processing is suspended.
class TKivProcessingComponentList {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TKivProcessingComponent* Items(int index) const;
  int Add(TKivProcessingComponent* item);
  void Insert(int index, TKivProcessingComponent* item);
  // Removes the item from the list and returns it, or nullptr when unlisted.
  TKivProcessingComponent* Extract(TKivProcessingComponent* item);
  TKivProcessingComponent* First() const;
  TKivProcessingComponent* Last() const;
  int IndexOf(const TKivProcessingComponent* item) const;
  // Returns the former index of the item, -1 when it was not listed.
  int Remove(TKivProcessingComponent* item);

  void SetSampleRate(double value);
  void SetChannels(int value);
  void SetEnabled(bool value);
  void SetBypass(bool value);
  // Stops at the first component that filters the event; true when one did.
  bool ProcessMidiEventQueue(const TKivMidiEvent& midiEvent);
  void NoteOffQueue();
  int TrailingSamplesQueue() const;

 private:
  template <typename Visit>
  void VisitBackwards(Visit visit) {
    for (auto item = FItems.rbegin(); item != FItems.rend(); ++item) visit(**item);
  }

  std::vector<TKivProcessingComponent*> FItems;
};

}  // namespace kiv
