#pragma once
// What the ThreadSanitizer scenarios share: Sorvel Lite made through its
// record and resumed, as a host has it before it starts its threads.
#include <atomic>
#include <cstdint>
#include <cstring>

#include "equalizer/QuennetEqualizerDM.h"
#include "framework/Kiv_VSTEffect.h"

namespace kiv::tsan {

// The host's vendor text; empty answers nothing. Set before the plug-in is made.
inline const char* gHostVendor = "";
// The editor's gestures the host has received.
inline std::atomic<int> gHostEdits{0};

inline TVstIntPtr KIV_VSTCALL HostCallback(PVSTEffect, std::int32_t Opcode, std::int32_t, TVstIntPtr, void* Ptr,
                                           float) {
  if (Opcode == amGetVendorString && *gHostVendor && Ptr) {
    std::strcpy(static_cast<char*>(Ptr), gHostVendor);
    return 1;
  }
  if (Opcode == amBeginEdit || Opcode == amEndEdit || Opcode == amAutomate) ++gHostEdits;
  return Opcode == amVersion ? 2400 : 0;
}

struct TPluginUnderTest {
  PVSTEffect Effect = nullptr;
  TQuennetEqualizerDataModule* Module = nullptr;

  TVstIntPtr Dispatch(std::int32_t Opcode, std::int32_t Index = 0, TVstIntPtr Value = 0, void* Ptr = nullptr,
                      float Opt = 0.0f) const {
    return Effect->Dispatcher(Effect, Opcode, Index, Value, Ptr, Opt);
  }
  void Close() const {
    Dispatch(effMainsChanged, 0, 0);
    Dispatch(effClose);
  }
};

// Opened and resumed at BlockSize; Effect stays null when it cannot be made.
inline TPluginUnderTest OpenSorvelLite(int Channels, int BlockSize) {
  TPluginUnderTest plugin;
  plugin.Effect = CreateSorvelLiteEffect(HostCallback, Channels);
  if (!plugin.Effect) return plugin;
  plugin.Module = dynamic_cast<TQuennetEqualizerDataModule*>(TBasicVSTModule::FromEffect(plugin.Effect));
  plugin.Dispatch(effOpen);
  plugin.Dispatch(effSetBlockSize, 0, BlockSize);
  plugin.Dispatch(effMainsChanged, 0, 1);
  return plugin;
}

}  // namespace kiv::tsan
