// libFuzzer target: a host that sends whatever the input says through the
// record of the processing test plug-in: mode and block changes, channel
// counts, event lists with any counts, types and SysEx sizes, processing
// calls of any length in any entry, in place or not, and editor opcodes.
// Any crash, leak or out-of-bounds access is a finding.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "DspTestModule.h"
#include "PluginLibrary.h"

namespace {

using namespace kiv;
using namespace kiv::test;

class TInput {
 public:
  TInput(const std::uint8_t* data, std::size_t size) : FData(data), FSize(size) {}
  bool More() const { return FAt < FSize; }
  std::uint32_t Byte() { return FAt < FSize ? FData[FAt++] : 0; }
  std::int32_t Int(std::int32_t low, std::int32_t high) {
    std::uint32_t v = Byte() | Byte() << 8;
    return low + static_cast<std::int32_t>(v % static_cast<std::uint32_t>(high - low + 1));
  }

 private:
  const std::uint8_t* FData;
  std::size_t FSize, FAt = 0;
};

template <typename T>
struct TBuffers {
  TBuffers(int channels, int frames) : Samples(static_cast<std::size_t>(channels) * frames, T(0.25)) {
    for (int c = 0; c < channels; ++c) Pointers.push_back(Samples.data() + static_cast<std::size_t>(c) * frames);
  }
  std::vector<T> Samples;
  std::vector<T*> Pointers;
};

void SendEvents(PVSTEffect effect, TInput& in) {
  auto list = std::make_unique<TVstEvents>();
  std::vector<TVstMidiSysExEvent> events(16);
  std::vector<char> dump(64, '\x42');
  int count = in.Int(0, 16);
  for (int i = 0; i < count; ++i) {
    TVstMidiSysExEvent& e = events[i];
    e.EventType = static_cast<std::int32_t>(in.Byte() % 8);
    e.DeltaFrames = in.Int(-4, 4096);
    // Only the SysEx fields can lie about memory; keep them within the dump.
    e.DumpBytes = in.Int(-2, 64);
    e.SysExDump = in.Byte() & 1 ? dump.data() : nullptr;
    if (e.EventType == etSysEx && e.SysExDump == nullptr && e.DumpBytes > 0)
      e.DumpBytes = in.Byte() & 1 ? 0 : e.DumpBytes;
    list->Events[i] = in.Byte() % 8 ? reinterpret_cast<TVstEvent*>(&e) : nullptr;
  }
  list->NumEvents = in.Byte() % 4 ? count : in.Int(-3, 3000);
  if (list->NumEvents > count && list->NumEvents <= kVstEventsCapacity) list->NumEvents = count;
  effect->Dispatcher(effect, effProcessEvents, 0, 0, list.get(), 0.0f);
}

void ProcessBlock(PVSTEffect effect, TInput& in) {
  const int frames = in.Int(0, 4096);
  const int channels = std::max(effect->numInputs, effect->numOutputs);
  const bool inPlace = in.Byte() & 1;
  switch (in.Byte() % 3) {
    case 0:
    case 1: {
      TBuffers<float> input(channels, frames), output(channels, frames);
      float** out = inPlace ? input.Pointers.data() : output.Pointers.data();
      auto entry = in.Byte() & 1 ? effect->Process : effect->Process32Replacing;
      entry(effect, input.Pointers.data(), out, frames);
      break;
    }
    default: {
      TBuffers<double> input(channels, frames), output(channels, frames);
      double** out = inPlace ? input.Pointers.data() : output.Pointers.data();
      effect->Process64Replacing(effect, input.Pointers.data(), out, frames);
    }
  }
}

void Step(PVSTEffect effect, TDspTestModule& module, TInput& in) {
  auto dispatch = [&](std::int32_t opcode, std::int32_t index, TVstIntPtr value, void* ptr, float opt) {
    return effect->Dispatcher(effect, opcode, index, value, ptr, opt);
  };
  switch (in.Byte() % 10) {
    case 0: dispatch(effVendorSpecific, TDspTestModule::kCmdProcessingMode, in.Int(-1, 5), nullptr, 0.0f); break;
    case 1:
      dispatch(effVendorSpecific, TDspTestModule::kCmdBlockMode, in.Int(-2, 2048), nullptr,
               static_cast<float>(in.Int(-2, 2048)));
      break;
    case 2: dispatch(effVendorSpecific, TDspTestModule::kCmdHandlers, in.Int(0, 15), nullptr, 0.0f); break;
    case 3: dispatch(effVendorSpecific, TDspTestModule::kCmdQueueComponent, in.Byte() & 1, nullptr, 0.0f); break;
    case 4:
      module.SetNumInputs(in.Int(0, 4));
      module.SetNumOutputs(in.Int(0, 4));
      break;
    case 5: SendEvents(effect, in); break;
    case 6:
    case 7: ProcessBlock(effect, in); break;
    case 8: {
      static const std::int32_t editor[] = {effEditOpen, effEditClose, effEditIdle, effEditKeyDown, effEditKeyUp};
      std::int32_t opcode = editor[in.Byte() % 5];
      void* ptr = in.Byte() & 1 ? reinterpret_cast<void*>(std::uintptr_t{0x77}) : nullptr;
      dispatch(opcode, in.Int(-2, 300), in.Int(-2, 300), ptr, static_cast<float>(in.Int(-3, 300)) / 2);
      break;
    }
    default: {
      ERect* rect = nullptr;
      dispatch(effEditGetRect, 0, 0, &rect, 0.0f);
      dispatch(effSetBlockSize, 0, in.Int(-1, 4096), nullptr, 0.0f);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TTestHost host;
  PVSTEffect effect = CreateVstPluginEffect<TDspTestModule>(TTestHost::Callback());
  if (!effect) return 0;
  auto* module = dynamic_cast<TDspTestModule*>(TBasicVSTModule::FromEffect(effect));
  TInput in(data, size);
  effect->Dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
  for (int steps = 0; in.More() && steps < 64; ++steps) Step(effect, *module, in);
  effect->Dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
  return 0;
}
