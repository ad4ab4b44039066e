#pragma once
// The exported entry of a plug-in library. A plug-in writes, in one source file:
//
//   KIV_VST_PLUGIN_MAIN(AudioMaster) {
//     return kiv::CreateVstPluginEffect<TMyModule>(AudioMaster);
//   }
//
// which defines VSTPluginMain and its alias main (both C linkage, default
// visibility; kiv_add_vst_plugin exports nothing else). The body runs on the
// host's thread that loads the plug-in and must not throw.

#include "framework/Kiv_VSTEffect.h"

#if !defined(_WIN32)
#define KIV_VST_EXPORT __attribute__((visibility("default")))
#endif

// C++ forbids a function ::main that does not return int, so the alias gets
// its symbol name from an assembler label; on ELF it is the same function.
// On Windows the build's module definition exports it as main.
#if defined(_WIN32)
#define KIV_VST_PLUGIN_MAIN(audioMasterName) \
  extern "C" ::kiv::PVSTEffect KIV_VSTCALL VSTPluginMain(::kiv::TAudioMasterCallbackFunc audioMasterName)
#elif defined(__ELF__)
#define KIV_VST_PLUGIN_MAIN(audioMasterName)                                                                        \
  extern "C" KIV_VST_EXPORT ::kiv::PVSTEffect KIV_VSTCALL VSTPluginMain(                                            \
      ::kiv::TAudioMasterCallbackFunc audioMasterName);                                                             \
  extern "C" KIV_VST_EXPORT ::kiv::PVSTEffect KIV_VSTCALL KivVstMainAlias(::kiv::TAudioMasterCallbackFunc) __asm__( \
      "main") __attribute__((alias("VSTPluginMain")));                                                              \
  extern "C" ::kiv::PVSTEffect KIV_VSTCALL VSTPluginMain(::kiv::TAudioMasterCallbackFunc audioMasterName)
#else
#if defined(__APPLE__)
#define KIV_VST_MAIN_SYMBOL "_main"
#else
#define KIV_VST_MAIN_SYMBOL "main"
#endif
#define KIV_VST_PLUGIN_MAIN(audioMasterName)                                                              \
  extern "C" KIV_VST_EXPORT ::kiv::PVSTEffect KIV_VSTCALL VSTPluginMain(                                  \
      ::kiv::TAudioMasterCallbackFunc audioMasterName);                                                   \
  extern "C" KIV_VST_EXPORT ::kiv::PVSTEffect KIV_VSTCALL KivVstMainAlias(                                \
      ::kiv::TAudioMasterCallbackFunc audioMaster) __asm__(KIV_VST_MAIN_SYMBOL);                          \
  extern "C" ::kiv::PVSTEffect KIV_VSTCALL KivVstMainAlias(::kiv::TAudioMasterCallbackFunc audioMaster) { \
    return VSTPluginMain(audioMaster);                                                                    \
  }                                                                                                       \
  extern "C" ::kiv::PVSTEffect KIV_VSTCALL VSTPluginMain(::kiv::TAudioMasterCallbackFunc audioMasterName)
#endif
