// The replacing entries of Sorvel Lite allocate nothing: global operator new
// is counted while blocks of every size run through the record, in both
// precisions and both builds, with settings changed between blocks.
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "equalizer/QuennetEqualizerDM.h"
#include "framework/Kiv_VSTEffect.h"

namespace {

std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};

kiv::TVstIntPtr KIV_VSTCALL HostCallback(kiv::PVSTEffect, std::int32_t opcode, std::int32_t, kiv::TVstIntPtr, void*,
                                         float) {
  return opcode == kiv::amVersion ? 2400 : 0;
}

bool Run(int channels) {
  kiv::PVSTEffect effect = kiv::CreateSorvelLiteEffect(HostCallback, channels);
  if (!effect) return false;
  effect->Dispatcher(effect, kiv::effOpen, 0, 0, nullptr, 0.0f);
  effect->Dispatcher(effect, kiv::effSetBlockSize, 0, 64, nullptr, 0.0f);
  std::vector<float> in32(5000), out32(5000);
  std::vector<double> in64(5000), out64(5000);
  for (std::size_t i = 0; i < in32.size(); ++i) in32[i] = static_cast<float>(in64[i] = std::sin(0.05 * static_cast<double>(i)));
  float* ins32[2] = {in32.data(), in32.data()};
  float* outs32[2] = {out32.data(), out32.data()};
  double* ins64[2] = {in64.data(), in64.data()};
  double* outs64[2] = {out64.data(), out64.data()};
  for (int block : {1, 63, 64, 257, 1024, 5000}) {
    for (int type = 0; type < 15; type += 7) {
      effect->SetParameter(effect, 5, static_cast<float>(type) / 14.0f);  // band 1's type, between blocks
      gCounting = true;
      effect->Process32Replacing(effect, ins32, outs32, block);
      effect->Process64Replacing(effect, ins64, outs64, block);
      gCounting = false;
    }
  }
  effect->Dispatcher(effect, kiv::effClose, 0, 0, nullptr, 0.0f);
  return true;
}

}  // namespace

void* operator new(std::size_t size) {
  if (gCounting) ++gAllocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

int main() {
  if (!Run(1) || !Run(2)) {
    std::puts("the plug-in could not be created");
    return 1;
  }
  if (gAllocations != 0) {
    std::printf("processing allocated %ld times\n", gAllocations.load());
    return 1;
  }
  return 0;
}
