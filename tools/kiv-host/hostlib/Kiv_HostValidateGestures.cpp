// The gestures check: a user's pointer over the editor (drags, wheel turns,
// clicks) while audio runs on a thread of its own, once with the host as
// itself and once posing as Ardour. Every begin-edit needs its end-edit,
// none nests, and no automation arrives outside a gesture. Posing as Ardour,
// whose editor thread has no tempo map and crashes on these calls when an
// automation list is written, they must come from inside the process calls.
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "kiv-host/hostlib/Kiv_HostCommands.h"
#include "kiv-host/hostlib/Kiv_HostProcessor.h"
#include "kiv-host/hostlib/Kiv_HostSignals.h"
#include "kiv-host/hostlib/Kiv_HostValidate.h"
#include "kiv-host/hostlib/Kiv_HostWindow.h"

namespace kiv {

namespace {

struct TPose {
  const char* Name;
  const char* Vendor;
  const char* Product;
  bool EditsInProcess;  // the host needs the calls from its process thread
};

constexpr TPose kPoses[] = {
    {"as itself", "Kiv Project", "kiv-host", false},
    {"posing as Ardour", "Linux Audio Systems", "Ardour", true},
};

struct TGestureCall {
  std::int32_t Opcode;
  std::int32_t Index;
  bool FromAudio;
};

// Empty when the calls are bracketed, else what is wrong; counts the gestures.
std::string GestureFault(const std::vector<TGestureCall>& Calls, bool NeedAudio, int& Gestures) {
  std::vector<int> open;
  int elsewhere = 0;
  for (const TGestureCall& call : Calls) {
    if (call.Index < 0 || call.Index > 1 << 20) return Format("a call for parameter %d", call.Index);
    if (static_cast<std::size_t>(call.Index) >= open.size()) open.resize(static_cast<std::size_t>(call.Index) + 1);
    int& state = open[static_cast<std::size_t>(call.Index)];
    if (NeedAudio && !call.FromAudio) ++elsewhere;
    if (call.Opcode == amBeginEdit) {
      if (state) return Format("a second begin-edit for parameter %d inside its gesture", call.Index);
      state = 1;
      ++Gestures;
    } else if (call.Opcode == amEndEdit) {
      if (!state) return Format("an end-edit for parameter %d without its begin-edit", call.Index);
      state = 0;
    } else if (!state) {
      return Format("automation of parameter %d outside a gesture (no begin-edit before it)", call.Index);
    }
  }
  for (std::size_t index = 0; index < open.size(); ++index)
    if (open[index]) return Format("a begin-edit for parameter %zu that never ended", index);
  if (elsewhere)
    return Format("%d of the calls from another thread than the audio thread, where this host crashes", elsewhere);
  return {};
}

// One random pointer gesture over the editor of Width x Height, with idle calls.
void PointerGesture(TCheckContext& Context, TPlugin& Plugin, THostWindow& Window, int Width, int Height) {
  const auto idle = [&] {
    Plugin.Dispatch(effEditIdle);
    Window.ProcessEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  };
  const int x = Context.UniformInt(0, Width - 1), y = Context.UniformInt(0, Height - 1);
  Window.MovePointer(x, y);
  idle();
  switch (Context.UniformInt(0, 3)) {
    case 0:  // a drag
    case 1:
      Window.PointerButton(1, true);
      idle();
      for (int step = 1; step <= 6; ++step) {
        Window.MovePointer(x, y - step * Context.UniformInt(-8, 8));
        idle();
      }
      Window.PointerButton(1, false);
      break;
    case 2:  // a wheel turn
      for (int step = 0; step < 3; ++step) {
        const int button = Context.UniformInt(4, 5);
        Window.PointerButton(button, true);
        Window.PointerButton(button, false);
        idle();
      }
      break;
    default:  // a click
      Window.PointerButton(1, true);
      idle();
      Window.PointerButton(1, false);
      break;
  }
  idle();
}

void RunPose(TCheckContext& Context, const TPose& Pose) {
  TCheckReport& report = Context.Report();
  constexpr int kFrames = 256;
  auto plugin = Context.OpenAs(Pose.Vendor, Pose.Product, 44100.0, kFrames);
  std::mutex lock;
  std::vector<TGestureCall> calls;
  std::atomic<bool> recording{false};
  std::atomic<std::thread::id> audioThread{};
  plugin->Host().SetObserver([&](const THostCallRecord& Call) {
    if (Call.Opcode != amAutomate && Call.Opcode != amBeginEdit && Call.Opcode != amEndEdit) return;
    if (!recording) return;
    std::lock_guard<std::mutex> guard(lock);
    calls.push_back({Call.Opcode, Call.Index, std::this_thread::get_id() == audioThread.load()});
  });
  int width = 0, height = 0;
  if (!EditorSize(*plugin, width, height) || width <= 0 || height <= 0) width = 320, height = 200;

  TBlockProcessor processor(*plugin, TProcessEntry::Auto, 44100.0, kFrames);
  const std::vector<double> noise = GenerateNoise(kFrames, 0.25, Context.Options().Seed);
  std::vector<std::vector<double>> outs(static_cast<std::size_t>(std::max(plugin->NumOutputs(), 1)),
                                        std::vector<double>(kFrames));
  std::vector<double*> out;
  for (auto& c : outs) out.push_back(c.data());
  std::vector<const double*> in(static_cast<std::size_t>(plugin->NumInputs()), noise.data());
  std::unique_ptr<THostWindow> window = OpenHostWindow(width, height, "kiv-host");
  if (const std::string why = window->PointerUnavailable(); !why.empty()) return report.Skip(why);
  // Joined on every way out, errors included; what the audio thread raised
  // is reported after the join.
  std::string audioError;
  std::jthread audio([&](std::stop_token Stop) {
    audioThread = std::this_thread::get_id();
    try {
      while (!Stop.stop_requested()) {
        processor.Process(in.data(), out.data(), kFrames);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    } catch (const std::exception& error) {
      audioError = error.what();
    }
  });
  report.Step(Format("%s: effEditOpen", Pose.Name));
  recording = true;
  plugin->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(window->Handle()));
  window->ProcessEvents();
  const int count = Context.Scaled(30);
  report.Step(Format("%s: %d pointer gestures over the editor while the audio runs", Pose.Name, count));
  for (int i = 0; i < count; ++i) PointerGesture(Context, *plugin, *window, width, height);
  // Wheel turns end after a pause; the editor's timer needs idle calls to see it.
  for (int i = 0; i < 50; ++i) {
    plugin->Dispatch(effEditIdle);
    window->ProcessEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  report.Step(Format("%s: effEditClose", Pose.Name));
  plugin->Dispatch(effEditClose);
  window->ProcessEvents();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // a few more blocks: queued ends go out
  audio.request_stop();
  audio.join();
  recording = false;
  if (!audioError.empty()) return report.Fail(Format("%s: processing failed: %s", Pose.Name, audioError.c_str()));
  window.reset();

  std::vector<TGestureCall> seen;
  {
    std::lock_guard<std::mutex> guard(lock);
    seen = calls;
  }
  int gestures = 0;
  if (const std::string fault = GestureFault(seen, Pose.EditsInProcess, gestures); !fault.empty())
    return report.Fail(
        Format("%s: expected every begin-edit to end, none nested and no automation outside a "
               "gesture%s; saw %s (%zu calls)",
               Pose.Name, Pose.EditsInProcess ? ", all from inside process calls" : "", fault.c_str(), seen.size()));
  if (gestures == 0)
    report.Note(Format("%s: the editor sent no begin-edit for %d pointer gestures", Pose.Name, count));
  else
    report.Note(Format("%s: %d gestures, %zu calls, each bracketed", Pose.Name, gestures, seen.size()));
}

}  // namespace

void CheckGestures(TCheckContext& Context) {
  TCheckReport& report = Context.Report();
  if (const std::string why = WhyNoEditor(*Context.Open()); !why.empty()) return report.Skip(why);
  for (const TPose& pose : kPoses) RunPose(Context, pose);
  if (const std::string note = HostWindowErrorNote(); !note.empty()) report.Note(note);
}

}  // namespace kiv
