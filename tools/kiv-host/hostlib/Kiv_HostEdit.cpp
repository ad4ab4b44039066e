// kiv-host edit: a plug-in's editor in a host window (Kiv_HostWindow), opened
// and idled as a DAW does (effEditGetRect, effEditOpen, effEditIdle every
// 20 ms from the same thread), with audio running through the plug-in in real
// time (a file or a generated signal, looped) so that meters move; the
// automation and begin/end edits the plug-in sends are printed as they come,
// and at the end its CPU share; the window follows the editor's size requests
// (audioMasterSizeWindow). The same on every platform.
//
// Threads: the window, every editor opcode and the idle calls run on this
// thread; the audio runs on a second one, paced to the clock.

#include <atomic>
#include <chrono>
#include <mutex>
#include <ostream>

#include "kiv-host/hostlib/Kiv_HostClap.h"
#include "kiv-host/hostlib/Kiv_HostClapCommands.h"
#include "kiv-host/hostlib/Kiv_HostCommands.h"
#include "kiv-host/hostlib/Kiv_HostProcessor.h"
#include "kiv-host/hostlib/Kiv_HostRealTimeAudio.h"
#include "kiv-host/hostlib/Kiv_HostWindow.h"

namespace kiv {

namespace {

constexpr auto kIdleInterval = std::chrono::milliseconds(20);

}  // namespace

int RunEditCommand(const std::vector<std::string>& Words, std::ostream& Out) {
  const TArguments arguments(Words, StreamOptions({"input", "signal", "amplitude", "frequency", "seconds", "screenshot",
                                                   "after", "scale", "clap-id", "clap-idle"},
                                                  {}));
  arguments.ExpectPositional(1, 1);
  if (arguments.Has("input") && arguments.Has("signal")) throw EUsageError("give --input or --signal, not both");
  if (IsClapPath(arguments.Required(0, "PLUGIN")))
    return RunClapEditCommand(arguments.Required(0, "PLUGIN"), arguments, Out);
  double rate = arguments.Number("rate", 44100, 1, 1e6);
  std::vector<std::vector<double>> input = LoadEditInput(arguments, rate);
  const int block = BlockOption(arguments, 256);
  const TEditorRun run = EditorRunOptions(arguments);

  auto plugin = LoadConfiguredPlugin(arguments.Required(0, "PLUGIN"), rate, block, arguments);
  if (!plugin->HasFlag(effFlagsHasEditor)) throw EHostError("the plug-in has no editor");
  std::vector<std::string> names;
  for (int i = 0; i < plugin->NumParams(); ++i) names.push_back(plugin->ParameterName(i));

  // The plug-in's messages to the host, as they come (the audio thread may send some too).
  std::mutex printing;
  std::atomic<THostWindow*> sizing{nullptr};  // the window, once open, follows the editor's size requests
  plugin->Host().SetRecording(false);
  plugin->Host().SetObserver([&](const THostCallRecord& Call) {
    if (Call.Opcode == amSizeWindow) {
      if (THostWindow* window = sizing.load()) window->RequestResize(Call.Index, static_cast<int>(Call.Value));
      return;
    }
    if (Call.Opcode != amAutomate && Call.Opcode != amBeginEdit && Call.Opcode != amEndEdit) return;
    const std::string name = Call.Index >= 0 && static_cast<std::size_t>(Call.Index) < names.size()
                                 ? names[static_cast<std::size_t>(Call.Index)]
                                 : "?";
    std::lock_guard<std::mutex> guard(printing);
    if (Call.Opcode == amAutomate)
      Out << "automate " << Call.Index << " " << name << " " << Call.Opt << std::endl;
    else
      Out << (Call.Opcode == amBeginEdit ? "begin edit " : "end edit ") << Call.Index << " " << name << std::endl;
  });

  TBlockProcessor processor(*plugin, ParseProcessEntry(arguments.Value("entry", "auto")), rate, block);
  // The content scale, as Bitwig, Carla and JUCE hosts send it: before the editor's size is asked.
  if (arguments.Has("scale")) {
    plugin->Dispatch(effVendorSpecific, kVendorContentScaleIndex, kVendorContentScaleValue, nullptr,
                     static_cast<float>(arguments.Number("scale", 1, 0.5, 8)));
  }
  int width = 640, height = 480;
  EditorSize(*plugin, width, height);
  std::unique_ptr<THostWindow> window = OpenHostWindow(width, height, plugin->EffectName());
  if (plugin->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(window->Handle())) == 0)
    throw EHostError("the editor did not open");
  if (EditorSize(*plugin, width, height)) window->Resize(width, height);
  {
    std::lock_guard<std::mutex> guard(printing);
    Out << "editor open: " << width << " x " << height << std::endl;
  }
  window->OnResized = [&](int Width, int Height) {
    std::lock_guard<std::mutex> guard(printing);
    Out << "editor resized: " << Width << " x " << Height << std::endl;
  };
  sizing = window.get();

  processor.SetTiming(true);
  TEditorRunTimes times;
  {
    TRealTimeAudio audio(
        [&processor](const double* const* In, double* const* Out, int Frames) { processor.Process(In, Out, Frames); },
        plugin->NumInputs(), plugin->NumOutputs(), std::move(input), rate, block);
    times = RunEditorWindow(
        *window, run, kIdleInterval, [&] { plugin->Dispatch(effEditIdle); }, plugin.get());
  }
  sizing = nullptr;
  plugin->Dispatch(effEditClose);
  std::lock_guard<std::mutex> guard(printing);
  PrintEditorRunTimes(Out, times, processor.PluginSeconds());
  return kExitOk;
}

}  // namespace kiv
