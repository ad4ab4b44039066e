#pragma once
// Loads a built plug-in through dlopen and its exported entry only, as a host
// does, and answers the host callback with a recording test host.

#include <dlfcn.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/Kiv_VSTEffect.h"

namespace kiv::test {

// One host-callback call as the plug-in made it.
struct THostCall {
  int32_t Opcode;
  int32_t Index;
  TVstIntPtr Value;
  void* Ptr;
  float Opt;
};

// A host that answers like a DAW and records every call. One at a time: the
// callback finds it through a process-wide pointer.
class TTestHost {
 public:
  TTestHost();
  ~TTestHost();

  // Answer for an opcode; the default answers version 2400, product
  // "KivTestHost", vendor "Kiv Project" and 0 for the rest.
  std::function<TVstIntPtr(const THostCall&)> Answer;
  std::string Product = "KivTestHost";
  std::string Vendor = "Kiv Project";
  TVstIntPtr VersionAnswer = 2400;

  std::vector<THostCall> Calls;
  int Count(int32_t opcode) const;
  static TAudioMasterCallbackFunc Callback();

 private:
  static TVstIntPtr KIV_VSTCALL OnCall(PVSTEffect, int32_t, int32_t, TVstIntPtr, void*, float);
};

class TPluginLibrary {
 public:
  explicit TPluginLibrary(const std::string& path);
  ~TPluginLibrary();
  TPluginLibrary(const TPluginLibrary&) = delete;
  TPluginLibrary& operator=(const TPluginLibrary&) = delete;

  TVstPluginMainFunc Entry(const char* name = "VSTPluginMain") const;

 private:
  void* FHandle = nullptr;
};

}  // namespace kiv::test
