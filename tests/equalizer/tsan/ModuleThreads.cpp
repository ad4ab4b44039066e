// Built with ThreadSanitizer: Sorvel Lite through its record, in both builds,
// as a demanding host drives it. The audio thread runs blocks through all
// three entries; an automation thread writes every parameter; a
// user-interface thread reads values and display texts, switches programs,
// takes and restores chunks, changes the sample rate and reads the meter and
// the band snapshots. Any data race makes the sanitizer fail the run.
#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "TsanPlugin.h"

namespace {

using namespace kiv;

bool Run(int Channels) {
  const tsan::TPluginUnderTest plugin = tsan::OpenSorvelLite(Channels, 512);
  if (!plugin.Effect) return false;
  PVSTEffect effect = plugin.Effect;
  TQuennetEqualizerDataModule* module = plugin.Module;

  std::atomic<bool> stop{false};
  std::atomic<bool> finite{true};
  std::thread audio([&] {
    std::vector<float> left(512), right(512);
    std::vector<double> left64(512), right64(512);
    for (int block = 0; block < 300; ++block) {
      const int frames = 1 + (block * 37) % 512;
      for (int i = 0; i < frames; ++i) {
        auto at = static_cast<std::size_t>(i);
        left[at] = right[at] = static_cast<float>(0.5 * std::sin(0.01 * (i + block * 512)));
        left64[at] = right64[at] = left[at];
      }
      float* io[2] = {left.data(), right.data()};
      double* io64[2] = {left64.data(), right64.data()};
      effect->Process32Replacing(effect, io, io, frames);
      effect->Process64Replacing(effect, io64, io64, frames);
      effect->Process(effect, io, io, frames);
      for (int i = 0; i < frames; ++i)
        if (!std::isfinite(left[static_cast<std::size_t>(i)]) || !std::isfinite(left64[static_cast<std::size_t>(i)]))
          finite = false;
    }
    stop = true;
  });
  std::thread automation([&] {
    for (int step = 0; !stop; ++step)
      effect->SetParameter(effect, step % kEqParameterCount, static_cast<float>((step * 7919) % 1000) / 999.0f);
  });
  std::thread ui([&] {
    float sink = 0.0f;
    char text[256];
    std::vector<std::uint8_t> bank;
    for (int step = 0; !stop; ++step) {
      const int index = step % kEqParameterCount;
      sink += effect->GetParameter(effect, index) + module->GetParameter(index);
      plugin.Dispatch(effGetParamDisplay, index, 0, text);
      plugin.Dispatch(effGetParamLabel, index, 0, text);
      if (step % 5 == 0) plugin.Dispatch(effSetProgram, 0, step % 4);
      sink += static_cast<float>(plugin.Dispatch(effGetProgram));
      if (step % 7 == 0) {
        void* data = nullptr;
        const TVstIntPtr size = plugin.Dispatch(effGetChunk, 0, 0, &data);
        bank.assign(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size);
        plugin.Dispatch(effSetChunk, 0, static_cast<TVstIntPtr>(bank.size()), bank.data());
      }
      if (step % 11 == 0) plugin.Dispatch(effSetSampleRate, 0, 0, nullptr, step % 22 == 0 ? 48000.0f : 44100.0f);
      const TBandSnapshots bands = module->Controller().BandSnapshots();
      for (const TBandSnapshot& band : bands) sink += static_cast<float>(band.MagnitudeSquared(500.0));
      sink += module->Controller().InputPeakLevel() + module->Controller().OutputPeakLevel();
    }
    std::printf("read %d\n", sink != 0.0f);
  });
  audio.join();
  automation.join();
  ui.join();
  plugin.Close();
  if (!finite) std::puts("non-finite output");
  return finite;
}

}  // namespace

int main() { return Run(1) && Run(2) ? 0 : 1; }
