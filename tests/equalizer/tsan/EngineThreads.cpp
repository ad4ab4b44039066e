// Built with ThreadSanitizer: the audio thread processes while a host thread
// automates every parameter kind and changes the sample rate, and the meter
// reads the peak levels. Any data race makes the sanitizer fail the run.
#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "equalizer/core/QuennetEqualizerEngine.h"

// Runs one two-channel engine under three threads at once, with no lock on the caller's side. The
// audio thread sets the length of the run: after its 400 blocks it raises stop, which ends the
// host and meter loops. The engine is closed only once all three have joined, and a non-finite
// sample seen on the way turns into exit code 1.
int main() {
  using namespace kiv;
  TQuennetEqualizerEngine engine;
  engine.Open(2, 44100.0);
  for (int band = 0; band < kEqBandCount; ++band) engine.SetBandEnabled(band, true);

  std::atomic<bool> stop{false};
  std::atomic<bool> finite{true};
  std::thread audio([&] {
    std::vector<float> left(300), right(300);
    std::vector<double> left64(300), right64(300);
    for (int block = 0; block < 400; ++block) {
      for (std::size_t i = 0; i < left.size(); ++i) {
        // Refilled for each block, since processing in place overwrites the input.
        left[i] = right[i] = static_cast<float>(std::sin(0.01 * static_cast<double>(i + block * 300)));
        left64[i] = right64[i] = left[i];
      }
      float* io[2] = {left.data(), right.data()};
      double* io64[2] = {left64.data(), right64.data()};
      // 64 to 300 frames, so the length changes from block to block yet never exceeds the
      // 300-sample buffers.
      int frames = 64 + block % 237;
      engine.Process32(io, io, 2, frames);
      engine.Process64(io64, io64, 2, frames);
      for (int i = 0; i < frames; ++i)
        if (!std::isfinite(left[static_cast<std::size_t>(i)]) || !std::isfinite(left64[static_cast<std::size_t>(i)]))
          finite = false;
    }
    stop = true;
  });
  std::thread host([&] {
    for (int step = 0; !stop; ++step) {
      int band = step % kEqBandCount;
      engine.SetBandType(band, static_cast<float>(step % 15));
      // Stays within 20 to 19999: step 1 gives 1017, step 21 wraps to 977.
      engine.SetBandFrequency(band, static_cast<float>(20 + (step * 997) % 19980));
      engine.SetBandGain(band, static_cast<float>(step % 31 - 15));
      engine.SetBandBandwidth(band, 0.1f + static_cast<float>(step % 10));
      engine.SetBandEnabled(band, step % 7 != 0);
      engine.SetInputGain(static_cast<float>(step % 5));
      engine.SetOutputGain(-static_cast<float>(step % 5));
      // Steps 0, 100, 200 set 48000 and steps 50, 150 set 44100, so each call changes the rate.
      if (step % 50 == 0) engine.SetSampleRate(step % 100 == 0 ? 48000.0 : 44100.0);
    }
  });
  // A plain int will do: only the meter thread touches it.
  int reads = 0;
  auto step_band = [&reads] { return reads++ % kEqBandCount; };
  std::thread meter([&] {
    float sink = 0;
    while (!stop) {
      sink += engine.InputPeakLevel() + engine.OutputPeakLevel();
      sink += engine.BandEnabled(2) ? 1.0f : 0.0f;
      // What the editor's graph reads while the host switches band types.
      const double frequency = 1000.0;
      double decibels = 0.0;
      engine.BandResponseLog10(step_band(), &frequency, &decibels, 1);
      sink += static_cast<float>(decibels > -1000.0);
      std::this_thread::yield();
    }
    // Printing a result drawn from sink keeps the reads from being optimised away.
    std::printf("meter read %g\n", static_cast<double>(sink > 0 ? 1 : 0));
  });
  audio.join();
  host.join();
  meter.join();
  engine.Close();
  if (!finite) {
    std::puts("non-finite output");
    return 1;
  }
  return 0;
}
