// Built with ThreadSanitizer: a CLAP plug-in (stereo) as a host runs it, its
// editor open on a headless screen. An audio thread processes blocks with
// parameter events inside them and takes the events the plug-in sends; the
// main thread idles the editor through its timer, drags and turns dials,
// reads values and texts, saves the state and loads it back (values set on
// the main thread while the audio runs). The host answers thread checks, so
// the plug-in's own checks run too. Any data race fails the run.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <clap/entry.h>
#include <clap/ext/gui.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/thread-check.h>
#include <clap/ext/timer-support.h>
#include <clap/plugin-factory.h>

#include "ClapEventList.h"
#include "PrivateConfig.h"
#include "platform/headless/Kiv_HeadlessWindowSystem.h"

extern "C" const clap_plugin_entry clap_entry;

namespace {

using namespace kiv;

constexpr std::uint32_t kFrames = 256;

// Set by the audio thread for itself, so each thread reads its own copy and the flag can't cause a
// race.
thread_local bool tAudio = false;
// Written before the plug-in exists and only read after that, so it needs no lock. The timer id is
// written and read on the main thread.
std::thread::id gMain;
clap_id gTimer = CLAP_INVALID_ID;
// Atomic because gestures are counted inside process, on the audio thread, while the main thread
// reads the totals at the end.
std::atomic<int> gFlushRequests{0};
std::atomic<int> gGestures{0};

// Answers for timers, thread checks and parameters, and with null for the rest. The tables are
// static, so pointers the plug-in keeps stay valid after the call.
const void* HostExtension(const clap_host*, const char* Id) {
  // Registering only hands out an id. No timer runs here: the main loop calls on_timer itself,
  // which fixes when the editor works relative to the pointer moves.
  static const clap_host_timer_support kTimers{[](const clap_host*, std::uint32_t, clap_id* Timer) {
                                                 *Timer = gTimer = 1;
                                                 return true;
                                               },
                                               [](const clap_host*, clap_id) { return true; }};
  // The main thread is known by its id, the audio thread by its own flag, so a call from a third
  // thread gets a no to both questions.
  static const clap_host_thread_check kThreads{[](const clap_host*) { return std::this_thread::get_id() == gMain; },
                                               [](const clap_host*) { return tAudio; }};
  // A request for a flush is only counted. None has to follow, since the audio thread keeps
  // calling process and the plug-in can send its events there.
  static const clap_host_params kParams{[](const clap_host*, clap_param_rescan_flags) {},
                                        [](const clap_host*, clap_id, clap_param_clear_flags) {},
                                        [](const clap_host*) { ++gFlushRequests; }};
  if (std::strcmp(Id, CLAP_EXT_TIMER_SUPPORT) == 0) return &kTimers;
  if (std::strcmp(Id, CLAP_EXT_THREAD_CHECK) == 0) return &kThreads;
  if (std::strcmp(Id, CLAP_EXT_PARAMS) == 0) return &kParams;
  return nullptr;
}

const clap_host kHost{CLAP_VERSION_INIT,
                      nullptr,
                      "tsan test",
                      "",
                      "",
                      "1",
                      &HostExtension,
                      [](const clap_host*) {},
                      [](const clap_host*) {},
                      [](const clap_host*) {}};

// Counts the beginnings of gestures only, one for each drag or wheel turn that reports one.
// Returning true tells the plug-in that the event was taken.
clap_output_events gOut{nullptr, [](const clap_output_events*, const clap_event_header* Event) {
                          if (Event->type == CLAP_EVENT_PARAM_GESTURE_BEGIN) ++gGestures;
                          return true;
                        }};

bool Run() {
  gMain = std::this_thread::get_id();
  THeadlessScreen screen;
  // Must be in place before the editor is created. The factory holds a reference to the local
  // screen, which is why it is cleared again before this function returns normally.
  SetWindowSystemFactory([&] { return std::make_unique<THeadlessWindowSystem>(screen); });
  const std::uintptr_t parent = screen.CreateHostWindow(0, 0, 854, 357);

  clap_entry.init("");
  const auto* factory = static_cast<const clap_plugin_factory*>(clap_entry.get_factory(CLAP_PLUGIN_FACTORY_ID));
  const clap_plugin* plugin = factory->create_plugin(factory, &kHost, "com.kiv-project.sorvel-lite.stereo");
  if (!plugin || !plugin->init(plugin) || !plugin->activate(plugin, 48000.0, 1, kFrames)) return false;
  const auto* params = static_cast<const clap_plugin_params*>(plugin->get_extension(plugin, CLAP_EXT_PARAMS));
  const auto* state = static_cast<const clap_plugin_state*>(plugin->get_extension(plugin, CLAP_EXT_STATE));
  const auto* gui = static_cast<const clap_plugin_gui*>(plugin->get_extension(plugin, CLAP_EXT_GUI));
  const auto* timer =
      static_cast<const clap_plugin_timer_support*>(plugin->get_extension(plugin, CLAP_EXT_TIMER_SUPPORT));
  // The plug-in is told X11, but the handle is that of a host window on the headless screen, so no
  // display is needed.
  clap_window window{CLAP_WINDOW_API_X11, {}};
  window.x11 = parent;
  if (!gui->create(plugin, CLAP_WINDOW_API_X11, false) || !gui->set_parent(plugin, &window) || !gui->show(plugin))
    return false;

  std::atomic<bool> stop{false};
  std::thread audio([&] {
    // Comes before the first plug-in call, which may ask the host whether it is on the audio
    // thread.
    tAudio = true;
    plugin->start_processing(plugin);
    std::vector<float> left(kFrames), right(kFrames);
    float* channels[2] = {left.data(), right.data()};
    clap_audio_buffer in{}, out{};
    in.data32 = out.data32 = channels;
    in.channel_count = out.channel_count = 2;
    kiv::test::TClapEventList events;
    for (std::uint32_t step = 0; !stop; ++step) {
      // Refilled for each block because input and output share the buffers; otherwise the last
      // output would be processed again.
      for (std::uint32_t i = 0; i < kFrames; ++i) left[i] = right[i] = static_cast<float>(0.5 * std::sin(0.02 * i));
      events.Events.clear();
      // Values run from -3.00 to 6.99 and ids through all 27 parameters as the steps go on, so the
      // audio thread writes the same values the main thread reads and loads.
      for (std::uint32_t k = 0; k < 3; ++k)
        events.Add((step * 37 + k * 90) % kFrames, (step * 3 + k) % 27,
                   static_cast<double>((step * 7919 + k) % 1000) / 100.0 - 3.0);
      // CLAP wants events in time order, and the modulo breaks it: step 3 gives the times 111, 201
      // and 35.
      std::sort(events.Events.begin(), events.Events.end(),
                [](const auto& A, const auto& B) { return A.header.time < B.header.time; });
      clap_process process = kiv::test::ProcessCall(kFrames, &in, &out, events, &gOut);
      plugin->process(plugin, &process);
      // Adds a reset on the audio thread after each 50 blocks, while the editor and the state
      // calls carry on.
      if (step % 50 == 49) plugin->reset(plugin);
    }
    plugin->stop_processing(plugin);
  });

  std::vector<std::uint8_t> saved;
  // Appends whatever it is given and reports all of it as written, so the vector must be emptied
  // before each save.
  clap_ostream writer{&saved, [](const clap_ostream* S, const void* Data, std::uint64_t Size) -> std::int64_t {
                        auto* bytes = static_cast<std::vector<std::uint8_t>*>(S->ctx);
                        bytes->insert(bytes->end(), static_cast<const std::uint8_t*>(Data),
                                      static_cast<const std::uint8_t*>(Data) + Size);
                        return static_cast<std::int64_t>(Size);
                      }};
  for (int step = 0; step < 60; ++step) {
    // Stays within x 100 to 499 and y 60 to 309, inside the 854 x 357 window.
    screen.MovePointer(100 + (step * 13) % 400, 60 + (step * 7) % 250);
    if (step % 5 == 2) {  // a drag on band 2's gain, then a wheel turn
      screen.MovePointer(198, 255);
      screen.PressButton(1);
      // The editor gets a turn after the press and another after the move, so it sees the drag in
      // stages. The release and the wheel turn wait for the call after this block.
      timer->on_timer(plugin, gTimer);
      screen.MovePointer(198, 235);
      timer->on_timer(plugin, gTimer);
      screen.ReleaseButton(1);
      screen.Wheel(120);
    }
    timer->on_timer(plugin, gTimer);
    double value = 0;
    char text[64];
    // Reads each value and its text while the audio thread may be changing that parameter, one of
    // the overlaps this run is meant to exercise.
    for (clap_id id = 0; id < 27; ++id) {
      params->get_value(plugin, id, &value);
      params->value_to_text(plugin, id, value, text, sizeof text);
    }
    saved.clear();
    if (!state->save(plugin, &writer)) return false;
    std::size_t at = 0;
    // The stream's context is a single pointer, so the bytes and the read position travel together
    // in a pair.
    std::pair<std::vector<std::uint8_t>*, std::size_t*> source{&saved, &at};
    clap_istream reader{&source, [](const clap_istream* S, void* Data, std::uint64_t Size) -> std::int64_t {
                          auto& [bytes, position] = *static_cast<decltype(source)*>(S->ctx);
                          // Hands over at most what is left, and 0 at the end, which tells the
                          // plug-in that the stream is finished.
                          const std::size_t count = std::min<std::size_t>(Size, bytes->size() - *position);
                          std::memcpy(Data, bytes->data() + *position, count);
                          *position += count;
                          return static_cast<std::int64_t>(count);
                        }};
    if (!state->load(plugin, &reader)) return false;
  }
  stop = true;
  // The audio thread uses the plug-in and this function's locals by reference, so it has to end
  // before the editor and the plug-in are torn down.
  audio.join();
  gui->destroy(plugin);
  plugin->deactivate(plugin);
  plugin->destroy(plugin);
  clap_entry.deinit();
  SetWindowSystemFactory({});
  if (gFlushRequests == 0) std::puts("the editor's gestures asked for no flush");
  if (gGestures == 0) std::puts("no gesture reached the host");
  // A run without races proves little if the editor never touched a parameter, so both counts must
  // be above zero.
  return gFlushRequests > 0 && gGestures > 0;
}

}  // namespace

int main() {
  // Lives until Run has returned, so it is in place for the whole life of the plug-in.
  const kiv::test::TPrivateConfig config;
  return Run() ? 0 : 1;
}
