/*
 * Answers the calls a plug-in makes to its host. Answer is the entry point: it counts the opcode,
 * gets the reply from Respond, shows the call to an observer and, while recording is on, stores
 * it. Replies come from the fixed settings and from running state such as the sample position, the
 * processing flag and the pin counts. The stored calls and received events share one lock and are
 * handed out as copies, so a caller can inspect them while the plug-in goes on calling.
 */
#include "kiv-host/hostlib/Kiv_HostCallback.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kiv {

namespace {

// Answers of amGetCurrentProcessLevel and amGetAutomationState.
constexpr TVstIntPtr kProcessLevelUser = 1;
constexpr TVstIntPtr kProcessLevelRealtime = 2;
constexpr TVstIntPtr kAutomationOff = 1;
constexpr TVstIntPtr kLanguageEnglish = 1;

// A SysEx dump longer than this is logged cut (the plug-in's size is not trusted).
constexpr std::int32_t kSysExLogLimit = 4096;

}  // namespace

// Cuts the text to fit and terminates it in either case: 10 characters into a capacity of 8 leave
// 7 and the zero. A null buffer or zero capacity is left alone.
void CopyTextToBuffer(const std::string& Text, char* Buffer, std::size_t Capacity) {
  if (!Buffer || Capacity == 0) return;
  const std::size_t count = std::min(Text.size(), Capacity - 1);
  std::memcpy(Buffer, Text.data(), count);
  Buffer[count] = '\0';
}

// Reads up to the first zero byte or Limit, whichever comes first, so text without a terminator is
// not followed past Limit. Null gives an empty string.
std::string ReadBoundedText(const void* Ptr, std::size_t Limit) {
  if (!Ptr) return {};
  const auto* text = static_cast<const char*>(Ptr);
  return std::string(text, strnlen(text, Limit));
}

THostCallback::THostCallback(THostSettings Settings) : FSettings(std::move(Settings)) {}

void THostCallback::SetPinCounts(int Inputs, int Outputs) {
  FInputs = Inputs;
  FOutputs = Outputs;
}

TVstIntPtr THostCallback::Answer(std::int32_t Opcode, std::int32_t Index, TVstIntPtr Value, void* Ptr, float Opt) {
  // Opcodes outside the table are still answered and recorded, just not counted.
  if (Opcode >= 0 && static_cast<std::size_t>(Opcode) < FCounts.size()) ++FCounts[Opcode];
  std::string text;
  TVstIntPtr answer = 0;
  try {
    answer = Respond(Opcode, Index, Value, Ptr, Opt, text);
  } catch (...) {
    answer = 0;  // never unwind into the plug-in
  }
  // Runs before the lock is taken, so an observer may call Calls() or ReceivedEvents() without
  // deadlock, and before text is moved into the record. Its exceptions are swallowed, as they must
  // not reach the plug-in either.
  if (FObserver) {
    try {
      FObserver({Opcode, Index, Value, Opt, answer, text});
    } catch (...) {
    }
  }
  if (FRecording) {
    try {
      std::lock_guard<std::mutex> guard(FLock);
      // Once the limit is reached, later calls are dropped from the list, while the counts go on.
      if (FCalls.size() < kMaxRecordedCalls) FCalls.push_back({Opcode, Index, Value, Opt, answer, std::move(text)});
    } catch (...) {
    }
  }
  return answer;
}

TVstIntPtr THostCallback::Respond(std::int32_t Opcode, std::int32_t Index, TVstIntPtr Value, void* Ptr, float Opt,
                                  std::string& Text) {
  (void)Opt;
  switch (Opcode) {
    case amAutomate: return 0;
    case amVersion: return kVstVersion;
    case amCurrentId: return 0;
    case amIdle: return 0;
    case amPinConnected: {
      // 0 means connected: inputs with Value 0, outputs with Value 1.
      const int count = Value == 0 ? FInputs : FOutputs;
      // With 2 inputs, index 1 answers 0 and index 2 answers 1.
      return Index >= 0 && Index < count ? 0 : 1;
    }
    case amWantMidi: FWantsMidi = true; return 1;
    case amGetTime: return TimeInfo(Value);
    case amProcessEvents: ReceiveEvents(Ptr); return 1;
    // Tempo in units of 1/10000 BPM: 120 gives 1200000.
    case amTempoAt: return static_cast<TVstIntPtr>(std::lround(FSettings.Tempo * 10000.0));
    case amGetNumAutomatableParameters: return 0;
    case amIOChanged: return 1;
    case amNeedIdle: return 1;
    case amSizeWindow: return 1;
    case amGetSampleRate: return static_cast<TVstIntPtr>(std::lround(FSettings.SampleRate));
    case amGetBlockSize: return FSettings.BlockSize;
    case amGetInputLatency:
    case amGetOutputLatency: return 0;
    case amGetCurrentProcessLevel: return FProcessing ? kProcessLevelRealtime : kProcessLevelUser;
    case amGetAutomationState: return kAutomationOff;
    case amGetVendorString:
      CopyTextToBuffer(FSettings.VendorString, static_cast<char*>(Ptr), kVstMaxVendorStrLen);
      // The copy ignores a null buffer, and the answer then says that nothing was delivered.
      return Ptr ? 1 : 0;
    case amGetProductString:
      CopyTextToBuffer(FSettings.ProductString, static_cast<char*>(Ptr), kVstMaxProductStrLen);
      return Ptr ? 1 : 0;
    case amGetVendorVersion: return FSettings.VendorVersion;
    // Text is handed back to Answer, so that the record shows which ability was asked about.
    case amCanDo: Text = ReadBoundedText(Ptr, kHostTextLimit); return FSettings.CanDos.count(Text) ? 1 : 0;
    case amGetLanguage: return kLanguageEnglish;
    // The pointer leads into FDirectory itself and holds only as long as that string is unchanged.
    case amGetDirectory: return reinterpret_cast<TVstIntPtr>(FDirectory.c_str());
    case amUpdateDisplay: return 1;
    case amBeginEdit:
    case amEndEdit: return 1;
    default: return 0;
  }
}

TVstIntPtr THostCallback::TimeInfo(TVstIntPtr Filter) {
  (void)Filter;  // everything is always valid here
  const double position = FSamplePosition;
  const double rate = FSettings.SampleRate;
  // Seconds times beats per second: sample 96000 at 48000 Hz is 2 s, which at 120 BPM makes 4
  // quarters.
  const double quarters = position / rate * FSettings.Tempo / 60.0;
  FTimeInfo = TVstTimeInfo{};
  FTimeInfo.SamplePos = position;
  FTimeInfo.SampleRate = rate;
  FTimeInfo.NanoSeconds = position / rate * 1e9;
  FTimeInfo.PpqPos = quarters;
  FTimeInfo.Tempo = FSettings.Tempo;
  // Start of the current bar, with 4 quarters to a bar: position 5.5 gives 4.
  FTimeInfo.BarStartPos = std::floor(quarters / 4.0) * 4.0;
  FTimeInfo.TimeSigNumerator = 4;
  FTimeInfo.TimeSigDenominator = 4;
  FTimeInfo.Flags = static_cast<std::int32_t>(KIV_VST_BIT(vtiTransportPlaying) | KIV_VST_BIT(vtiNanosValid) |
                                              KIV_VST_BIT(vtiPpqPosValid) | KIV_VST_BIT(vtiTempoValid) |
                                              KIV_VST_BIT(vtiBarsValid) | KIV_VST_BIT(vtiTimeSigValid));
  // The plug-in reads the result after this returns, so it lives in a member; the next amGetTime
  // overwrites it.
  return reinterpret_cast<TVstIntPtr>(&FTimeInfo);
}

// Copies the events out of the plug-in's memory, so the log does not depend on it afterwards. With
// recording off they are dropped, though Respond still answers 1.
void THostCallback::ReceiveEvents(const void* Ptr) {
  if (!Ptr || !FRecording) return;
  const auto* list = static_cast<const TVstEvents*>(Ptr);
  // Clamped so that a negative or oversized count cannot lead the loop outside the list.
  const std::int32_t count = std::clamp<std::int32_t>(list->NumEvents, 0, kVstEventsCapacity);
  std::lock_guard<std::mutex> guard(FLock);
  for (std::int32_t i = 0; i < count && FReceived.size() < kMaxReceivedEvents; ++i) {
    const TVstEvent* event = list->Events[i];
    if (!event) continue;
    TReceivedEvent received;
    received.EventType = event->EventType;
    received.DeltaFrames = event->DeltaFrames;
    if (event->EventType == etMidi) {
      // EventType decides which struct the pointer really leads to, so it is checked before each
      // cast. Events of other types keep just their type and offset.
      std::memcpy(received.MidiData, reinterpret_cast<const TVstMidiEvent*>(event)->MidiData, 4);
    } else if (event->EventType == etSysEx) {
      const auto* sysEx = reinterpret_cast<const TVstMidiSysExEvent*>(event);
      // A negative size becomes 0, and a dump of 5000 bytes is cut to 4096.
      const std::int32_t bytes = std::clamp<std::int32_t>(sysEx->DumpBytes, 0, kSysExLogLimit);
      if (sysEx->SysExDump) received.SysEx.assign(sysEx->SysExDump, sysEx->SysExDump + bytes);
    }
    FReceived.push_back(std::move(received));
  }
}

std::vector<THostCallRecord> THostCallback::Calls() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FCalls;
}

std::size_t THostCallback::CountCalls(std::int32_t Opcode) const {
  // The same range test as in Answer, so an opcode that was not counted gives 0.
  if (Opcode < 0 || static_cast<std::size_t>(Opcode) >= FCounts.size()) return 0;
  return FCounts[Opcode];
}

// Starts the log afresh: calls, received events and counts are cleared together.
void THostCallback::ClearCalls() {
  std::lock_guard<std::mutex> guard(FLock);
  FCalls.clear();
  FReceived.clear();
  for (auto& count : FCounts) count = 0;
}

std::vector<TReceivedEvent> THostCallback::ReceivedEvents() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FReceived;
}

}  // namespace kiv
