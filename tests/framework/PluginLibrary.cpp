/*
 * Connects plug-ins to the recording test host. Constructing a host publishes it through gHost,
 * and OnCall, a plain function without an object, finds it there, records the call and then
 * answers it. A test's own Answer replaces the built-in answers completely. With no host alive, a
 * call gets 0 and is not recorded.
 */
#include "PluginLibrary.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace kiv::test {

namespace {
TTestHost* gHost = nullptr;

void CopyText(void* Ptr, const std::string& Text) {
  // The + 1 takes the terminator along, so "KivTestHost" copies 12 bytes.
  if (Ptr) std::memcpy(Ptr, Text.c_str(), std::min<std::size_t>(Text.size() + 1, 64));
}
}  // namespace

TTestHost::TTestHost() { gHost = this; }
TTestHost::~TTestHost() {
  if (gHost == this) gHost = nullptr;
}

int TTestHost::Count(int32_t Opcode) const {
  return static_cast<int>(
      std::count_if(Calls.begin(), Calls.end(), [&](const THostCall& C) { return C.Opcode == Opcode; }));
}

TAudioMasterCallbackFunc TTestHost::Callback() { return &TTestHost::OnCall; }

TVstIntPtr KIV_VSTCALL TTestHost::OnCall(PVSTEffect, int32_t Opcode, int32_t Index, TVstIntPtr Value, void* Ptr,
                                         float Opt) {
  if (!gHost) return 0;
  THostCall call{Opcode, Index, Value, Ptr, Opt};
  gHost->Calls.push_back(call);
  if (gHost->Answer) return gHost->Answer(call);
  switch (Opcode) {
    case amVersion: return gHost->VersionAnswer;
    case amGetProductString: CopyText(Ptr, gHost->Product); return 1;
    case amGetVendorString: CopyText(Ptr, gHost->Vendor); return 1;
    default: return 0;
  }
}

}  // namespace kiv::test
