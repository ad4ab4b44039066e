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
using TDspBaseProcessFuncS = std::function<void(float& Data, int Channel)>;
using TDspBaseProcessFuncD = std::function<void(double& Data, int Channel)>;
using TDspBaseProcessFuncSA = std::function<void(float* Buffer, int Channel, int SampleFrames)>;
using TDspBaseProcessFuncDA = std::function<void(double* Buffer, int Channel, int SampleFrames)>;
using TDspBaseProcessFuncSAA = std::function<void(TKivArrayOfSingleDynArray Buffer, int SampleFrames)>;
using TDspBaseProcessFuncDAA = std::function<void(TKivArrayOfDoubleDynArray Buffer, int SampleFrames)>;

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
  virtual void SetBypass(bool Value);
  virtual void SetEnabled(bool Value);
  virtual void SetSampleRate(double Value);
  virtual void SetChannels(int Value);
  virtual void SetTrailingSamples(int Value);
  virtual void Init() = 0;
  virtual void Reset() = 0;
  virtual void ResetQueue() = 0;
  virtual void NoteOff() = 0;
  virtual void NoteOffQueue() = 0;
  virtual void ProcessMidiEvent(const TKivMidiEvent& MidiEvent, bool& FilterEvent) = 0;
  virtual void ProcessMidiEventQueue(const TKivMidiEvent& MidiEvent, bool& FilterEvent) = 0;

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
  TKivProcessingComponent* Items(int Index) const;
  int Add(TKivProcessingComponent* Item);
  void Insert(int Index, TKivProcessingComponent* Item);
  // Removes the item from the list and returns it, or nullptr when unlisted.
  TKivProcessingComponent* Extract(TKivProcessingComponent* Item);
  TKivProcessingComponent* First() const;
  TKivProcessingComponent* Last() const;
  int IndexOf(const TKivProcessingComponent* Item) const;
  // Returns the former index of the item, -1 when it was not listed.
  int Remove(TKivProcessingComponent* Item);

  void SetSampleRate(double Value);
  void SetChannels(int Value);
  void SetEnabled(bool Value);
  void SetBypass(bool Value);
  // Stops at the first component that filters the event; true when one did.
  bool ProcessMidiEventQueue(const TKivMidiEvent& MidiEvent);
  void NoteOffQueue();
  int TrailingSamplesQueue() const;

 private:
  template <typename Visit>
  void VisitBackwards(Visit AVisit) {
    for (auto item = FItems.rbegin(); item != FItems.rend(); ++item) AVisit(**item);
  }

  std::vector<TKivProcessingComponent*> FItems;
};

}  // namespace kiv
