#pragma once
// The MIDI layer: incoming events (effProcessEvents) and the outgoing list.

#include "framework/Kiv_CustomVSTModule.h"

namespace kiv {

class TVSTModuleWithMidi : public TCustomVSTModule {
 public:
  TVSTModuleWithMidi();
  ~TVSTModuleWithMidi() override;

  TVstIntPtr HostCallProcessEvents(KIV_VST_HANDLER_PARAMS) override;
  TVstIntPtr HostCallGetCurrentMidiProgram(KIV_VST_HANDLER_PARAMS) override;
};

}  // namespace kiv
