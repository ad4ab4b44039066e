#pragma once
// A test plug-in for the processing layer, MIDI and editor hosting: doubling
// handlers for every entry, MIDI echo, a tripling queue component and a
// headless editor. Tests in this process drive it directly; a host tool
// drives it through effVendorSpecific commands.

#include <cstdint>
#include <string>

#include "framework/Kiv_HeadlessEditorForm.h"
#include "framework/Kiv_VSTModule.h"

namespace kiv::test {

// Triples every sample it gets through the queue and swallows MIDI clock.
class TTripleComponent : public TKivProcessingComponent {
 public:
  TTripleComponent();
  int GetTrailingSamplesQueue() const override { return 0; }
  void Init() override {}
  void Reset() override {}
  void ResetQueue() override {}
  void NoteOff() override {}
  void NoteOffQueue() override {}
  void ProcessMidiEvent(const TKivMidiEvent&, bool&) override {}
  void ProcessMidiEventQueue(const TKivMidiEvent& MidiEvent, bool& FilterEvent) override;
  int SeenMidiEvents = 0;
};

class TDspTestModule : public TVSTModule {
 public:
  // effVendorSpecific commands (Index); the answer is 1 when understood.
  enum : std::int32_t {
    kCmdProcessingMode = 0x4B760001,  // Value: a TProcessingMode
    kCmdBlockMode = 0x4B760002,       // Value: block size, Opt: overlap
    kCmdHandlers = 0x4B760003,        // Value: a set of hs... bits
    kCmdQueueComponent = 0x4B760004,  // Value 1: register as the direct item, 0: unregister
    kCmdEditorLog = 0x4B760005,       // Ptr: Value bytes receiving the editor's log lines
    kCmdEditorControl = 0x4B760006,   // Value 1: the form gets an active control
  };
  // Handlers the module installs: doubling (accumulating: adds the double).
  enum : std::int32_t {
    hsAccumulating = 1,  // TDspVSTModule::OnProcess
    hs32 = 2,            // TDspVSTModule::OnProcess32Replacing
    hs64 = 4,            // TDspVSTModule::OnProcess64Replacing
    hsDirect = 8,        // the three on TCustomVSTModule instead, bypassing the modes
  };

  TDspTestModule();
  static const TVSTModuleDescription<TDspTestModule>& Description();

  void InstallHandlers(std::int32_t Set);
  // The editor's requests and key messages, one per line, then "idle N".
  std::string EditorLog() const;

  TTripleComponent Component;
  THeadlessControl Control;
  int IdleCount = 0;

 private:
  TVstIntPtr VendorSpecific(std::int32_t Index, TVstIntPtr Value, void* Ptr, float Opt);
  void EchoMidi(const TVstMidiEvent& Event);
};

}  // namespace kiv::test
