// kiv-host edit for a CLAP plug-in: its editor in a host window
// (Kiv_HostWindow), opened as a CLAP host does (gui create, set_scale,
// get_size, set_parent, show) and idled from this thread through the timers
// and watched descriptors it registers (--clap-idle says which the host
// offers), with audio running through it in real time; the gestures and
// values it sends from the process calls are printed as they come, and at
// the end its CPU share.
//
// Threads: the window, the gui calls and the idle run on this thread; the
// audio and the events it takes on a second one.

#include <chrono>
#include <mutex>
#include <ostream>

#include "kiv-host/hostlib/Kiv_HostClap.h"
#include "kiv-host/hostlib/Kiv_HostClapCommands.h"
#include "kiv-host/hostlib/Kiv_HostCommands.h"
#include "kiv-host/hostlib/Kiv_HostRealTimeAudio.h"
#include "kiv-host/hostlib/Kiv_HostWindow.h"

namespace kiv {

namespace {

using TClock = std::chrono::steady_clock;

// Often enough for the editor's 33 ms timer and its display connection.
constexpr auto kIdleInterval = std::chrono::milliseconds(10);

TClapHostOffer IdleOffer(const std::string& Idle) {
  TClapHostOffer offer;
  if (Idle == "timers") return offer;
  offer.Fds = true;
  if (Idle == "fds")
    offer.Timers = false;
  else if (Idle != "both")
    throw EUsageError(Format("--clap-idle takes timers, fds or both, not '%s'", Idle.c_str()));
  return offer;
}

const char* EventName(TClapOutputEvent::TKind Kind) {
  switch (Kind) {
    case TClapOutputEvent::TKind::Begin: return "begin gesture";
    case TClapOutputEvent::TKind::End: return "end gesture";
    default: return "value";
  }
}

}  // namespace

int RunClapEditCommand(const std::string& Path, const TArguments& Arguments, std::ostream& Out) {
  RefuseVstOptions(Arguments);
  const std::string entry = Arguments.Value("entry", "auto");
  if (entry != "auto" && entry != "64")
    throw EUsageError(Format("edit runs a CLAP plug-in in 64 bits, not '%s'", entry.c_str()));
  double rate = Arguments.Number("rate", 44100, 1, 1e6);
  std::vector<std::vector<double>> input = LoadEditInput(Arguments, rate);
  const int block = BlockOption(Arguments, 256);
  const TEditorRun run = EditorRunOptions(Arguments);

  auto plugin = LoadConfiguredClap(Path, Arguments, static_cast<int>(input.size()),
                                   IdleOffer(Arguments.Value("clap-idle", "timers")));
  std::vector<std::string> names;
  for (const TClapParameter& p : plugin->Parameters()) names.push_back(p.Module + "/" + p.Name);
  plugin->Activate(rate, static_cast<std::uint32_t>(block));

  std::mutex printing;
  plugin->CreateEditor();
  if (Arguments.Has("scale") && !plugin->SetEditorScale(Arguments.Number("scale", 1, 0.5, 8))) {
    std::lock_guard<std::mutex> guard(printing);
    Out << "the editor ignored the scale" << std::endl;
  }
  std::uint32_t width = 640, height = 480;
  plugin->EditorSize(width, height);
  std::unique_ptr<THostWindow> window = OpenHostWindow(static_cast<int>(width), static_cast<int>(height), plugin->Id());
  plugin->EmbedEditor(window->Handle());
  Out << "editor open: " << width << " x " << height << std::endl;

  double pluginSeconds = 0;
  TEditorRunTimes times;
  {
    TRealTimeAudio audio(
        [&](const double* const* In, double* const* Outputs, int Frames) {
          const auto begin = TClock::now();
          plugin->Process(In, Outputs, static_cast<std::uint32_t>(Frames));
          pluginSeconds += std::chrono::duration<double>(TClock::now() - begin).count();
          const std::vector<TClapOutputEvent> events = plugin->TakeOutputEvents();
          if (events.empty()) return;
          std::lock_guard<std::mutex> guard(printing);
          for (const TClapOutputEvent& e : events) {
            Out << EventName(e.Kind) << " " << e.Id << " " << (e.Id < names.size() ? names[e.Id] : "?");
            if (e.Kind == TClapOutputEvent::TKind::Value) Out << " " << e.Value;
            Out << std::endl;
          }
        },
        plugin->Channels(true), plugin->Channels(false), std::move(input), rate, block);
    times = RunEditorWindow(*window, run, kIdleInterval, [&] {
      plugin->RunTimers(true);
      if (const auto size = plugin->TakeResizeRequest()) {
        window->Resize(static_cast<int>(size->first), static_cast<int>(size->second));
        std::lock_guard<std::mutex> guard(printing);
        Out << "editor resized: " << size->first << " x " << size->second << std::endl;
      }
    });
  }
  plugin->CloseEditor();
  PrintEditorRunTimes(Out, times, pluginSeconds);
  if (const int wrong = plugin->WrongThreadRequests())
    Out << "warning: " << wrong << " main-thread requests came from another thread" << std::endl;
  return kExitOk;
}

}  // namespace kiv
