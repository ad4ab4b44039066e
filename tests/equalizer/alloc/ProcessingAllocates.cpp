// Once Sorvel Lite is open and resumed, no processing call and no parameter
// write allocates, on any thread: global operator new is counted on the
// threads that process, write parameters and switch programs, in both
// builds, for blocks of every size (longer than the announced size too)
// through all three entries, with parameter writes of every kind, program
// switches and chunk restores between the blocks and, from another thread,
// during them. A restore keeps the host's bytes in the programs' chunks:
// only the first one, which sizes them, is not counted. Unknown opcodes,
// which hosts may send from the audio thread, are answered without
// allocating too. The editor's gestures are counted as well, with the host
// that takes them from its process calls: queued (more of them than the
// queue holds, too) and sent from there.
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "common/CountedAllocations.h"
#include "equalizer/QuennetEqualizerDM.h"
#include "framework/Kiv_VSTEffect.h"

namespace {

using kiv::test::gAllocations;
using kiv::test::TCounted;
using kiv::test::tCounting;

// The host's vendor text; empty answers nothing.
const char* gVendor = "";
std::atomic<long> gEdits{0};

kiv::TVstIntPtr KIV_VSTCALL HostCallback(kiv::PVSTEffect, std::int32_t Opcode, std::int32_t, kiv::TVstIntPtr, void* Ptr,
                                         float) {
  if (Opcode == kiv::amGetVendorString && *gVendor && Ptr) {
    std::strcpy(static_cast<char*>(Ptr), gVendor);
    return 1;
  }
  if (Opcode == kiv::amBeginEdit || Opcode == kiv::amAutomate || Opcode == kiv::amEndEdit) ++gEdits;
  return Opcode == kiv::amVersion ? 2400 : 0;
}

struct TPlugin {
  kiv::PVSTEffect Effect;
  std::vector<std::uint8_t> Bank;
  kiv::TQuennetEqualizerDataModule* Module = nullptr;

  kiv::TVstIntPtr Dispatch(std::int32_t Opcode, std::int32_t Index = 0, kiv::TVstIntPtr Value = 0,
                           void* Ptr = nullptr) {
    return Effect->Dispatcher(Effect, Opcode, Index, Value, Ptr, 0.0f);
  }
  // Every parameter to a value that changes with Step, Type among them.
  void WriteParameters(int Step) {
    TCounted counted;
    for (int i = 0; i < kiv::kEqParameterCount; ++i)
      Effect->SetParameter(Effect, i, static_cast<float>((Step * 7 + i * 13) % 15) / 14.0f);
  }
  void SwitchProgram(int Step) {
    TCounted counted;
    Dispatch(kiv::effSetProgram, 0, Step % 4);
  }
  // Gestures as the editor makes them, through its controller.
  void Gestures(int Step, int Count) {
    TCounted counted;
    for (int g = 0; g < Count; ++g) {
      const int index = (Step + g) % kiv::kEqParameterCount;
      Module->Controller().BeginGesture(index);
      for (int v = 0; v < 3; ++v) Module->Controller().Edit(index, Module->Controller().ParameterValue(index));
      Module->Controller().EndGesture(index);
    }
    Module->Controller().ViewIdle();
  }
  void RestoreChunk(bool Counted = true) {
    tCounting = Counted;
    Dispatch(kiv::effSetChunk, 0, static_cast<kiv::TVstIntPtr>(Bank.size()), Bank.data());
    tCounting = false;
  }
};

bool Run(int Channels) {
  TPlugin plugin{kiv::CreateSorvelLiteEffect(HostCallback, Channels), {}};
  kiv::PVSTEffect effect = plugin.Effect;
  if (!effect) return false;
  plugin.Module = dynamic_cast<kiv::TQuennetEqualizerDataModule*>(kiv::TBasicVSTModule::FromEffect(effect));
  plugin.Dispatch(kiv::effOpen);
  plugin.Dispatch(kiv::effSetBlockSize, 0, 512);
  plugin.Dispatch(kiv::effMainsChanged, 0, 1);
  void* data = nullptr;
  const kiv::TVstIntPtr size = plugin.Dispatch(kiv::effGetChunk, 0, 0, &data);
  plugin.Bank.assign(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size);
  plugin.RestoreChunk(false);

  std::vector<float> in32(5000), out32(5000);
  std::vector<double> in64(5000), out64(5000);
  for (std::size_t i = 0; i < in32.size(); ++i)
    in32[i] = static_cast<float>(in64[i] = std::sin(0.05 * static_cast<double>(i)));
  float* ins32[2] = {in32.data(), in32.data()};
  float* outs32[2] = {out32.data(), out32.data()};
  double* ins64[2] = {in64.data(), in64.data()};
  double* outs64[2] = {out64.data(), out64.data()};
  auto process = [&](int Block) {
    TCounted counted;
    for (std::int32_t unknown : {80, -1, 0x7FFFFFFF}) plugin.Dispatch(unknown);
    effect->Process32Replacing(effect, ins32, outs32, Block);
    effect->Process64Replacing(effect, ins64, outs64, Block);
    effect->Process(effect, ins32, outs32, Block);
  };

  int step = 0;
  for (int block : {1, 16, 63, 64, 257, 512, 1024, 5000}) {
    for (int round = 0; round < 3; ++round, ++step) {
      plugin.WriteParameters(step);
      plugin.Gestures(step, round == 2 ? 1000 : 2);
      process(block);
      plugin.SwitchProgram(step);
      process(block);
      plugin.RestoreChunk();
      process(block);
    }
  }

  std::atomic<bool> stop{false};
  std::thread host([&] {
    for (int s = 0; !stop; ++s) {
      plugin.WriteParameters(s);
      if (s % 3 == 0) plugin.SwitchProgram(s);
      if (s % 5 == 0) plugin.RestoreChunk();
    }
  });
  std::thread editor([&] {
    for (int s = 0; !stop; ++s) plugin.Gestures(s, 3);
  });
  for (int b = 0; b < 200; ++b) process(1 + (b * 97) % 1100);
  stop = true;
  host.join();
  editor.join();

  plugin.Dispatch(kiv::effMainsChanged, 0, 0);
  plugin.Dispatch(kiv::effClose);
  return true;
}

}  // namespace

int main() {
  if (!Run(1) || !Run(2)) {
    std::puts("the plug-in could not be created");
    return 1;
  }
  const long direct = gEdits.exchange(0);
  gVendor = "Linux Audio Systems";
  if (!Run(1) || !Run(2)) {
    std::puts("the plug-in could not be created");
    return 1;
  }
  if (direct == 0 || gEdits == 0) {
    std::puts("the gestures never reached the host");
    return 1;
  }
  if (gAllocations != 0) {
    std::printf("processing or parameter calls allocated %ld times\n", gAllocations.load());
    return 1;
  }
  return 0;
}
