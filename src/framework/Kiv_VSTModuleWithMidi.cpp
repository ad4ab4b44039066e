#include "framework/Kiv_VSTModuleWithMidi.h"

namespace kiv {

TVSTModuleWithMidi::TVSTModuleWithMidi() = default;
TVSTModuleWithMidi::~TVSTModuleWithMidi() = default;

TVstIntPtr TVSTModuleWithMidi::HostCallProcessEvents(std::int32_t, TVstIntPtr, void*, float) {
  return 1;
}

TVstIntPtr TVSTModuleWithMidi::HostCallGetCurrentMidiProgram(std::int32_t, TVstIntPtr, void*,
                                                             float) {
  return -1;
}

}  // namespace kiv
