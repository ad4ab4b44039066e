#pragma once
// How an editor's gestures reach a VST 2.x host: begin-edit, the automated
// values and end-edit, each gesture balanced.
//
// Most hosts take these calls from the editor's thread as they happen.
// Ardour runs Linux editors on a thread of its own that has no tempo map,
// and crashes when an automation list is written from there; it records
// them cleanly from inside the process call. For such hosts the calls wait
// in an edit queue, and the next process call sends them in order before it
// processes. Either way the caller has already stored the value: audio and
// picture never wait for the host.
//
// Threads: Prepare and Close while processing is suspended (effOpen,
// effClose); Begin, Automate, End and Flush on the editor's thread;
// SendQueued on the audio thread.

#include <cstdint>
#include <string_view>
#include <vector>

#include "common/Kiv_EditQueue.h"

namespace kiv {

class TBasicVSTModule;

// True for the hosts that must get edits from their process call.
bool HostTakesEditsInProcess(std::string_view Vendor, std::string_view Product);

class TVSTEditRoute {
 public:
  explicit TVSTEditRoute(TBasicVSTModule& Module) : FModule(Module) {}

  // Parameters 0 .. Parameters - 1; Queued picks the process-call route.
  // Drops anything still queued (Close sends what must be sent first).
  void Prepare(int Parameters, bool Queued);
  bool Queued() const { return FQueued; }

  void Begin(std::int32_t Index);
  // Normalised (0 .. 1), as amAutomate carries it.
  void Automate(std::int32_t Index, float Value);
  void End(std::int32_t Index);
  // Queued edits waiting for room move on (the editor's idle calls it).
  void Flush();

  // The queued edits to the host, in order; nothing else. Allocation-free.
  void SendQueued();
  // The plug-in closes: every gesture the host saw begin gets its end; the
  // gestures it never saw are dropped whole, with their values.
  void Close();

 private:
  void Send(const TEdit& Edit);

  TBasicVSTModule& FModule;
  bool FQueued = false;
  TEditQueue FQueue;
  // The gestures the host has seen begin; the consumer's.
  std::vector<std::uint8_t> FHostOpen;
};

}  // namespace kiv
