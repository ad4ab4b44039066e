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

// Turns the input bytes into decisions. Once the bytes run out Byte gives 0 from then on, so a
// step begun on the last byte still finishes with defined choices. The data is borrowed, not
// copied, and must outlive the object.
class TInput {
 public:
  TInput(const std::uint8_t* Data, std::size_t Size) : FData(Data), FSize(Size) {}
  bool More() const { return FAt < FSize; }
  std::uint32_t Byte() { return FAt < FSize ? FData[FAt++] : 0; }
  // Takes two bytes whatever the range and folds them in by remainder: Int(-1, 5) has 7 values, so
  // a v of 6 gives 5 and a v of 7 gives -1 again. Two bytes reach 65535, so a span wider than
  // 65536 values would not be covered in full.
  std::int32_t Int(std::int32_t Low, std::int32_t High) {
    std::uint32_t v = Byte() | Byte() << 8;
    return Low + static_cast<std::int32_t>(v % static_cast<std::uint32_t>(High - Low + 1));
  }

 private:
  const std::uint8_t* FData;
  std::size_t FSize, FAt = 0;
};

// Lays the channels one after another in a single block: with 512 frames channel 1 starts at
// sample 512. Pointers refers into Samples, so a copy would still point at the original's memory.
template <typename T>
struct TBuffers {
  TBuffers(int Channels, int Frames) : Samples(static_cast<std::size_t>(Channels) * Frames, T(0.25)) {
    for (int c = 0; c < Channels; ++c) Pointers.push_back(Samples.data() + static_cast<std::size_t>(c) * Frames);
  }
  std::vector<T> Samples;
  std::vector<T*> Pointers;
};

void SendEvents(PVSTEffect Effect, TInput& In) {
  auto list = std::make_unique<TVstEvents>();
  std::vector<TVstMidiSysExEvent> events(16);
  std::vector<char> dump(64, '\x42');
  int count = In.Int(0, 16);
  for (int i = 0; i < count; ++i) {
    TVstMidiSysExEvent& e = events[i];
    e.EventType = static_cast<std::int32_t>(In.Byte() % 8);
    e.DeltaFrames = In.Int(-4, 4096);
    // Only the SysEx fields can lie about memory; keep them within the dump.
    e.DumpBytes = In.Int(-2, 64);
    e.SysExDump = In.Byte() & 1 ? dump.data() : nullptr;
    // A null dump with a positive size is a contradiction the plug-in has to face too: an odd byte
    // clears the size, an even one leaves it.
    if (e.EventType == etSysEx && e.SysExDump == nullptr && e.DumpBytes > 0)
      e.DumpBytes = In.Byte() & 1 ? 0 : e.DumpBytes;
    list->Events[i] = In.Byte() % 8 ? reinterpret_cast<TVstEvent*>(&e) : nullptr;
  }
  list->NumEvents = In.Byte() % 4 ? count : In.Int(-3, 3000);
  // A claim above the filled entries but within the capacity is lowered to count, so no unfilled
  // entry is announced. Negative claims and claims beyond the capacity go out unchanged.
  if (list->NumEvents > count && list->NumEvents <= kVstEventsCapacity) list->NumEvents = count;
  Effect->Dispatcher(Effect, effProcessEvents, 0, 0, list.get(), 0.0f);
}

void ProcessBlock(PVSTEffect Effect, TInput& In) {
  const int frames = In.Int(0, 4096);
  // Both pointer arrays get the larger channel count, because an in-place call hands the input's
  // array out as the output's as well.
  const int channels = std::max(Effect->numInputs, Effect->numOutputs);
  const bool inPlace = In.Byte() & 1;
  switch (In.Byte() % 3) {
    case 0:
    case 1: {
      TBuffers<float> input(channels, frames), output(channels, frames);
      float** out = inPlace ? input.Pointers.data() : output.Pointers.data();
      auto entry = In.Byte() & 1 ? Effect->Process : Effect->Process32Replacing;
      entry(Effect, input.Pointers.data(), out, frames);
      break;
    }
    default: {
      TBuffers<double> input(channels, frames), output(channels, frames);
      double** out = inPlace ? input.Pointers.data() : output.Pointers.data();
      Effect->Process64Replacing(Effect, input.Pointers.data(), out, frames);
    }
  }
}

void Step(PVSTEffect Effect, TDspTestModule& Module, TInput& In) {
  auto dispatch = [&](std::int32_t Opcode, std::int32_t Index, TVstIntPtr Value, void* Ptr, float Opt) {
    return Effect->Dispatcher(Effect, Opcode, Index, Value, Ptr, Opt);
  };
  // Processing owns two of the ten choices; 9 falls to the default.
  switch (In.Byte() % 10) {
    case 0: dispatch(effVendorSpecific, TDspTestModule::kCmdProcessingMode, In.Int(-1, 5), nullptr, 0.0f); break;
    case 1:
      dispatch(effVendorSpecific, TDspTestModule::kCmdBlockMode, In.Int(-2, 2048), nullptr,
               static_cast<float>(In.Int(-2, 2048)));
      break;
    case 2: dispatch(effVendorSpecific, TDspTestModule::kCmdHandlers, In.Int(0, 15), nullptr, 0.0f); break;
    case 3: dispatch(effVendorSpecific, TDspTestModule::kCmdQueueComponent, In.Byte() & 1, nullptr, 0.0f); break;
    case 4:
      Module.SetNumInputs(In.Int(0, 4));
      Module.SetNumOutputs(In.Int(0, 4));
      break;
    case 5: SendEvents(Effect, In); break;
    case 6:
    case 7: ProcessBlock(Effect, In); break;
    case 8: {
      static const std::int32_t editor[] = {effEditOpen, effEditClose, effEditIdle, effEditKeyDown, effEditKeyUp};
      std::int32_t opcode = editor[In.Byte() % 5];
      // Not the address of any object: a handler that followed it would crash, so the pointer can
      // only be passed along or compared.
      void* ptr = In.Byte() & 1 ? reinterpret_cast<void*>(std::uintptr_t{0x77}) : nullptr;
      dispatch(opcode, In.Int(-2, 300), In.Int(-2, 300), ptr, static_cast<float>(In.Int(-3, 300)) / 2);
      break;
    }
    default: {
      ERect* rect = nullptr;
      dispatch(effEditGetRect, 0, 0, &rect, 0.0f);
      dispatch(effSetBlockSize, 0, In.Int(-1, 4096), nullptr, 0.0f);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  TTestHost host;
  PVSTEffect effect = CreateVstPluginEffect<TDspTestModule>(TTestHost::Callback());
  if (!effect) return 0;
  auto* module = dynamic_cast<TDspTestModule*>(TBasicVSTModule::FromEffect(effect));
  TInput in(Data, Size);
  effect->Dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
  // Each step takes at least its selector byte, so the loop ends with the input, or after 64 steps
  // with the rest ignored.
  for (int steps = 0; in.More() && steps < 64; ++steps) Step(effect, *module, in);
  effect->Dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
  return 0;
}
