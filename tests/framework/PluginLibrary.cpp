#include "PluginLibrary.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace kiv::test {

namespace {
TTestHost* gHost = nullptr;

void CopyText(void* ptr, const std::string& text) {
  if (ptr) std::memcpy(ptr, text.c_str(), std::min<std::size_t>(text.size() + 1, 64));
}
}  // namespace

TTestHost::TTestHost() { gHost = this; }
TTestHost::~TTestHost() {
  if (gHost == this) gHost = nullptr;
}

int TTestHost::Count(int32_t opcode) const {
  return static_cast<int>(
      std::count_if(Calls.begin(), Calls.end(), [&](const THostCall& c) { return c.Opcode == opcode; }));
}

TAudioMasterCallbackFunc TTestHost::Callback() { return &TTestHost::OnCall; }

TVstIntPtr KIV_VSTCALL TTestHost::OnCall(PVSTEffect, int32_t opcode, int32_t index, TVstIntPtr value, void* ptr,
                                         float opt) {
  if (!gHost) return 0;
  THostCall call{opcode, index, value, ptr, opt};
  gHost->Calls.push_back(call);
  if (gHost->Answer) return gHost->Answer(call);
  switch (opcode) {
    case amVersion: return gHost->VersionAnswer;
    case amGetProductString: CopyText(ptr, gHost->Product); return 1;
    case amGetVendorString: CopyText(ptr, gHost->Vendor); return 1;
    default: return 0;
  }
}

}  // namespace kiv::test
