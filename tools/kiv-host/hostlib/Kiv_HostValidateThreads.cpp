// The threads check: a host's automation and program changes arrive on
// another thread while the audio thread processes.
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "kiv-host/hostlib/Kiv_HostAnalysis.h"
#include "kiv-host/hostlib/Kiv_HostProcessor.h"
#include "kiv-host/hostlib/Kiv_HostSignals.h"
#include "kiv-host/hostlib/Kiv_HostValidate.h"

namespace kiv {

namespace {

// The control thread, as a host's user interface and automation: parameter
// writes, a display read now and then, and a program switch now and then.
void Control(TPlugin& Plugin, std::uint32_t Seed, const std::atomic<bool>& Stop, std::atomic<long>& Writes,
             std::atomic<long>& Switches) {
  // A generator local to this thread, seeded by the caller, repeats the same indexes and values
  // for the same seed; how they interleave with the audio blocks still varies from run to run.
  std::mt19937 random(Seed);
  const int params = Plugin.NumParams(), programs = Plugin.NumPrograms();
  std::uniform_real_distribution<float> value(0.0f, 1.0f);
  // Relaxed order is enough because the flag publishes no other data; the join in CheckThreads
  // does the synchronizing.
  for (long i = 0; !Stop.load(std::memory_order_relaxed); ++i) {
    if (params > 0) {
      const auto index = static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(params));
      Plugin.SetParameter(index, value(random));
      ++Writes;
      if (i % 16 == 0) Plugin.ParameterDisplay(index);
    }
    // The first switch comes at i = 63, after 64 parameter writes if there are parameters, then at
    // 127 and so on. Display reads fall on 0, 16, 32, so the two never share a pass.
    if (programs > 0 && i % 64 == 63) {
      Plugin.SetProgram(static_cast<int>(random() % static_cast<std::uint32_t>(programs)));
      ++Switches;
    }
    if (params == 0 && programs == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace

// Runs Control on a second thread against one instance while this thread processes blocks until
// the time is up or an output is not finite. Only finiteness is judged, since changing settings
// leave no fixed output to compare with.
void CheckThreads(TCheckContext& Context) {
  TCheckReport& report = Context.Report();
  constexpr int kFrames = 256;
  auto plugin = Context.Open(44100.0, kFrames);
  if (plugin->NumParams() == 0 && plugin->NumPrograms() == 0)
    return report.Skip("the plug-in has no parameters or programs to change");
  const double seconds = 0.4 * Context.Scaled(5);
  // Built before the control thread starts, so its construction never overlaps with parameter
  // writes.
  TBlockProcessor processor(*plugin, TProcessEntry::Auto, 44100.0, kFrames);
  const std::vector<double> noise = GenerateNoise(kFrames, 0.5, Context.Options().Seed);
  std::vector<std::vector<double>> outs(static_cast<std::size_t>(plugin->NumOutputs()), std::vector<double>(kFrames));
  std::vector<double*> out;
  for (auto& c : outs) out.push_back(c.data());
  // Every input points at the same noise block, which is sent again for each call.
  std::vector<const double*> in(static_cast<std::size_t>(plugin->NumInputs()), noise.data());

  report.Step(Format("processing while a second thread writes parameters and switches programs for %.1f s", seconds));
  std::atomic<bool> stop{false};
  std::atomic<long> writes{0}, switches{0};
  // std::thread copies its arguments, and atomics cannot be copied, hence the reference wrappers.
  // The locals behind them must outlive the thread.
  std::thread control(Control, std::ref(*plugin), Context.Options().Seed + 1, std::cref(stop), std::ref(writes),
                      std::ref(switches));
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  long blocks = 0;
  std::string fault;
  while (fault.empty() && std::chrono::steady_clock::now() < end) {
    processor.Process(in.data(), out.data(), kFrames);
    // Counted before the outputs are inspected, so a fault in the first block is reported as block
    // 1.
    ++blocks;
    std::this_thread::yield();  // a host's audio thread waits between blocks; the writer gets its turn
    for (std::size_t c = 0; c < outs.size() && fault.empty(); ++c)
      if (!AllFinite(outs[c]))
        fault = Format(
            "expected finite output while another thread changes the settings, saw NaN or infinity in "
            "block %ld of output %zu (after %ld parameter writes and %ld program switches)",
            blocks, c, writes.load(), switches.load());
  }
  // Stop and join come before either report: destroying a joinable thread ends the process, and
  // the counts are final only after the join.
  stop = true;
  control.join();
  if (!fault.empty()) return report.Fail(fault);
  report.Note(Format("%ld blocks processed during %ld parameter writes and %ld program switches", blocks, writes.load(),
                     switches.load()));
}

}  // namespace kiv
