// Putting the editor's full picture (854 x 357) on an X display, with and
// without shared memory, until the server has drawn it. Needs $DISPLAY
// (e.g. Xvfb :99 & DISPLAY=:99); skipped otherwise.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/x11/Kiv_X11WindowSystem.h"

namespace kiv {
namespace {

class TIgnoringSink : public TWindowEventSink {
 public:
  void HandleWindowEvent(const TWindowEvent&) override {}
};

void PresentFullPicture(benchmark::State& State, bool Shared) {
  auto system = TX11WindowSystem::Open();
  if (!system) {
    State.SkipWithError("no X display ($DISPLAY)");
    return;
  }
  system->SetSharedMemory(Shared);
  if (Shared && !system->GetSharedMemory()) {
    State.SkipWithError("the display offers no shared memory");
    return;
  }
  constexpr int width = 854, height = 357;
  TGuiPixelMapMemory picture;
  picture.SetSize(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      *picture.PixelPointer(x, y) =
          TPixel32::FromARGB(255, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 0x40);
  TIgnoringSink sink;
  auto window = system->CreatePopupWindow(0, 0, width, height, sink);
  for (auto _ : State) {
    window->Present(picture, picture.ClientRect());
    system->Sync();
  }
  State.SetBytesProcessed(State.iterations() * width * height * 4);
}

void BM_PresentSharedMemory(benchmark::State& State) { PresentFullPicture(State, true); }
void BM_PresentPutImage(benchmark::State& State) { PresentFullPicture(State, false); }
// The X server shares the machine: the fastest repetition shows the path's
// own cost best.
double Fastest(const std::vector<double>& Values) { return *std::min_element(Values.begin(), Values.end()); }

BENCHMARK(BM_PresentSharedMemory)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_PresentPutImage)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);

}  // namespace
}  // namespace kiv
