#pragma once
// Loads a built plug-in through dlopen and its exported entry only, as a host
// does, and answers the host callback with a recording test host that tests
// can make answer as they need.

#include <functional>
#include <string>
#include <vector>

#include "framework/Kiv_VSTEffect.h"
#include "kiv-host/hostlib/Kiv_HostPlugin.h"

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
  int Count(int32_t Opcode) const;
  static TAudioMasterCallbackFunc Callback();

 private:
  static TVstIntPtr KIV_VSTCALL OnCall(PVSTEffect, int32_t, int32_t, TVstIntPtr, void*, float);
};

// Libraries are opened as the host tool opens them.
using kiv::TPluginLibrary;

}  // namespace kiv::test
