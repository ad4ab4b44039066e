/*
 * Carries a requested size from any thread to the window's thread, and runs the editor loop and
 * measures it. A request waits in one atomic word until a window's ProcessEvents takes it through
 * ApplyResizeRequest, which resizes first and calls OnResized after. RunEditorWindow alternates
 * ProcessEvents and Idle until the window closes or a limit of the run is met, and returns the
 * times PrintEditorRunTimes takes.
 */
#include "kiv-host/hostlib/Kiv_HostWindow.h"

#include <thread>

#include "kiv-host/hostlib/Kiv_HostCommands.h"

namespace kiv {

void THostWindow::RequestResize(int Width, int Height) {
  if (Width < 1 || Height < 1 || Width > kMaxRequestedSize || Height > kMaxRequestedSize) return;
  // One 64-bit store keeps the pair together, so a reader never mixes two requests. 854 by 357 is
  // kept as 854 << 32 | 357; with both at least 1, it cannot be 0, which means none.
  FRequestedSize = static_cast<std::uint64_t>(Width) << 32 | static_cast<std::uint32_t>(Height);
}

void THostWindow::ApplyResizeRequest() {
  // Takes and clears in one step: a request stored later waits for the next call.
  const std::uint64_t size = FRequestedSize.exchange(0);
  if (size == 0) return;
  const int width = static_cast<int>(size >> 32), height = static_cast<int>(size & 0xFFFFFFFFu);
  Resize(width, height);
  if (OnResized) OnResized(width, height);
}

TEditorRun EditorRunOptions(const TArguments& Arguments) {
  TEditorRun run;
  run.Seconds = Arguments.Number("seconds", 0, 0, 1e6);
  run.Screenshot = Arguments.Value("screenshot");
  run.After = std::chrono::milliseconds(Arguments.Integer("after", 500, 0, 3600000));
  return run;
}

TEditorRunTimes RunEditorWindow(THostWindow& Window, const TEditorRun& Run, std::chrono::milliseconds Interval,
                                const std::function<void()>& Idle, TPlugin* KeysTo) {
  using TClock = std::chrono::steady_clock;
  const double cpuStart = ProcessCpuSeconds();
  const auto start = TClock::now();
  auto next = start;
  while (Window.ProcessEvents(KeysTo)) {
    Idle();
    const auto elapsed = TClock::now() - start;
    // Tested before Seconds, so the picture is still taken when both fall due in the same pass.
    if (!Run.Screenshot.empty() && elapsed >= Run.After) {
      Window.SaveScreenshot(Run.Screenshot);
      break;
    }
    if (Run.Seconds > 0 && elapsed >= std::chrono::duration<double>(Run.Seconds)) break;
    // Paced to the clock, so that a slow idle does not stretch the interval.
    next += Interval;
    // After an idle longer than Interval, next is already past and this returns at once until the
    // loop has caught up.
    std::this_thread::sleep_until(next);
  }
  return {std::chrono::duration<double>(TClock::now() - start).count(), ProcessCpuSeconds() - cpuStart};
}

void PrintEditorRunTimes(std::ostream& Out, const TEditorRunTimes& Times, double PluginSeconds) {
  // Keeps the shares from dividing by 0. 0.5 CPU seconds in 2 wall seconds print as 25 %; several
  // busy threads can pass 100 %.
  const double wall = Times.WallSeconds > 0 ? Times.WallSeconds : 1e-9;
  Out << "editor closed after " << Times.WallSeconds << " s; cpu " << 100.0 * Times.CpuSeconds / wall
      << " % of one core, of which audio " << 100.0 * PluginSeconds / wall << " %" << std::endl;
}

}  // namespace kiv
