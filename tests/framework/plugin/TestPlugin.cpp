// The framework's test plug-in: a minimal record until the module layers exist.
#include <cstring>

#include "framework/Kiv_VSTPluginEntry.h"

namespace {

kiv::TVstIntPtr KIV_VSTCALL Dispatch(kiv::PVSTEffect, int32_t opcode, int32_t, kiv::TVstIntPtr,
                                     void*, float) {
  if (opcode == kiv::effIdentify) return kiv::kEffectIdentify;
  if (opcode == kiv::effGetVstVersion) return kiv::kVstVersion;
  return 0;
}

}  // namespace

KIV_VST_PLUGIN_MAIN(audioMaster) {
  static kiv::TVSTEffect effect;
  if (!audioMaster || audioMaster(&effect, kiv::amVersion, 0, 0, nullptr, 0.0f) == 0)
    return nullptr;
  std::memset(&effect, 0, sizeof(effect));
  effect.Magic = kiv::kEffectMagic;
  effect.Dispatcher = Dispatch;
  effect.UniqueID = kiv::kNoEffectUniqueID;
  effect.numInputs = effect.numOutputs = 2;
  return &effect;
}
