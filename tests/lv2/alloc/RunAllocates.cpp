// An LV2 run allocates nothing: global operator new is counted inside Run,
// in both builds, for blocks of several lengths (the engine's pass length
// and beyond), with every port moving between the blocks, out-of-range and
// NaN values among them, and after a state restore.
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/CountedAllocations.h"
#include "lv2/SorvelLv2Plugin.h"

namespace {

using kiv::test::gAllocations;
using kiv::test::TCounted;

void Run(const kiv::TLv2Variant& Variant) {
  kiv::TSorvelLv2Instance instance(Variant, 48000.0);
  std::vector<float> controls(kiv::kEqParameterCount), outputs(3);
  std::vector<std::vector<float>> in(2, std::vector<float>(5000, 0.25f)), out(2, std::vector<float>(5000));
  for (std::uint32_t i = 0; i < kiv::kEqParameterCount; ++i) instance.Connect(i, &controls[i]);
  for (std::uint32_t i = 0; i < 3; ++i) instance.Connect(kiv::kLv2LatencyPort + i, &outputs[i]);
  for (int c = 0; c < Variant.Channels; ++c) {
    instance.Connect(kiv::Lv2AudioInputPort(c), in[static_cast<std::size_t>(c)].data());
    instance.Connect(kiv::Lv2AudioOutputPort(Variant.Channels, c), out[static_cast<std::size_t>(c)].data());
  }
  const std::vector<std::uint8_t> image = instance.SaveState();
  const std::uint32_t frames[] = {1, 64, 1024, 1025, 5000, 333};
  for (int step = 0; step < 24; ++step) {
    for (int i = 0; i < kiv::kEqParameterCount; ++i)
      controls[static_cast<std::size_t>(i)] = step == 5 ? NAN : static_cast<float>((step * 7 + i * 13) % 40) - 20.0f;
    if (step == 12) instance.RestoreState(image);
    TCounted counted;
    instance.Run(frames[step % 6]);
  }
}

}  // namespace

int main() {
  Run(kiv::kLv2Mono);
  Run(kiv::kLv2Stereo);
  if (gAllocations != 0) {
    std::printf("an LV2 run allocated %ld times\n", gAllocations.load());
    return 1;
  }
  return 0;
}
