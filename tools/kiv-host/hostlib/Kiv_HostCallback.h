#pragma once
// The host side of the VST 2.x host callback: the answers a DAW gives to a
// plug-in's requests, and a log of every request for tests and diagnostics.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "framework/Kiv_VSTEffect.h"

namespace kiv {

// What the host tells a plug-in about itself and its stream.
struct THostSettings {
  double SampleRate = 44100.0;
  int BlockSize = 1024;
  std::string VendorString = "Kiv Project";
  std::string ProductString = "kiv-host";
  std::int32_t VendorVersion = 1000;
  double Tempo = 120.0;
  // Capability texts answered with 1 for amCanDo; all others get 0.
  std::set<std::string> CanDos = {"sendVstEvents",    "sendVstMidiEvent",    "sendVstTimeInfo",
                                  "receiveVstEvents", "receiveVstMidiEvent", "acceptIOChanges",
                                  "startStopProcess", "sizeWindow",          "supplyIdle"};
};

// One request of the plug-in, with the host's answer. Text holds the text a
// request carried at Ptr (amCanDo), bounded.
struct THostCallRecord {
  std::int32_t Opcode = 0;
  std::int32_t Index = 0;
  TVstIntPtr Value = 0;
  float Opt = 0.0f;
  TVstIntPtr Answer = 0;
  std::string Text;
};

// An event the plug-in sent to the host (amProcessEvents).
struct TReceivedEvent {
  std::int32_t EventType = 0;
  std::int32_t DeltaFrames = 0;
  std::uint8_t MidiData[4] = {0, 0, 0, 0};
  std::vector<std::uint8_t> SysEx;  // the dump of a SysEx event, bounded
};

// Longest capability text read from a plug-in; longer texts are cut.
constexpr std::size_t kHostTextLimit = 256;
// The logs stop growing here (the counts go on): a long stream must not eat memory.
constexpr std::size_t kMaxRecordedCalls = std::size_t{1} << 20;
constexpr std::size_t kMaxReceivedEvents = std::size_t{1} << 16;

class THostCallback {
 public:
  explicit THostCallback(THostSettings Settings = {});

  // Answers one request. Any thread; the plug-in calls it from inside its
  // entries, processing included, so it never throws.
  TVstIntPtr Answer(std::int32_t Opcode, std::int32_t Index, TVstIntPtr Value, void* Ptr, float Opt);

  THostSettings& Settings() { return FSettings; }
  const THostSettings& Settings() const { return FSettings; }

  // The counts the host reports for pins (amPinConnected) and the plug-in's
  // directory (amGetDirectory); set by the plug-in loader.
  void SetPinCounts(int Inputs, int Outputs);
  void SetDirectory(const std::string& Directory) { FDirectory = Directory; }

  // Transport position of the block about to be processed (amGetTime).
  void SetSamplePosition(double Frames) { FSamplePosition = Frames; }
  // While set, amGetCurrentProcessLevel answers "real-time" (2), else "user" (1).
  void SetProcessing(bool Processing) { FProcessing = Processing; }

  // Logging costs a lock and a copy per request; the benchmark turns it off.
  void SetRecording(bool Recording) { FRecording = Recording; }
  // Sees every request after it was answered, on the thread that made it.
  // Set it before the plug-in runs; it must not throw.
  using TObserver = std::function<void(const THostCallRecord& Call)>;
  void SetObserver(TObserver Observer) { FObserver = std::move(Observer); }

  std::vector<THostCallRecord> Calls() const;
  std::size_t CountCalls(std::int32_t Opcode) const;
  void ClearCalls();
  std::vector<TReceivedEvent> ReceivedEvents() const;
  bool WantsMidi() const { return FWantsMidi; }

 private:
  TVstIntPtr Respond(std::int32_t Opcode, std::int32_t Index, TVstIntPtr Value, void* Ptr, float Opt,
                     std::string& Text);
  TVstIntPtr TimeInfo(TVstIntPtr Filter);
  void ReceiveEvents(const void* Ptr);

  THostSettings FSettings;
  TObserver FObserver;
  int FInputs = 0;
  int FOutputs = 0;
  std::string FDirectory;
  std::atomic<double> FSamplePosition{0.0};
  std::atomic<bool> FProcessing{false};
  std::atomic<bool> FRecording{true};
  std::atomic<bool> FWantsMidi{false};
  TVstTimeInfo FTimeInfo{};
  std::array<std::atomic<std::size_t>, 64> FCounts{};  // per opcode, always kept

  mutable std::mutex FLock;  // guards the logs below
  std::vector<THostCallRecord> FCalls;
  std::vector<TReceivedEvent> FReceived;
};

// Copies Text with a terminating zero into a host-provided buffer of Capacity bytes.
void CopyTextToBuffer(const std::string& Text, char* Buffer, std::size_t Capacity);
// The zero-terminated text at Ptr, read up to Limit bytes (nil gives "").
std::string ReadBoundedText(const void* Ptr, std::size_t Limit);

}  // namespace kiv
