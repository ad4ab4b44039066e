// Once the CLAP plug-ins are active, no process call and no flush allocates:
// global operator new is counted on the thread that runs them, in both
// plug-ins, for blocks of several sizes in both precisions, with parameter
// events of every kind (values out of range and unknown ids among them)
// inside the blocks and through flush.
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include <clap/entry.h>
#include <clap/ext/params.h>
#include <clap/plugin-factory.h>

#include "ClapEventList.h"

// The entry is linked into this program and called directly, so the plug-ins' allocations go
// through the operator new defined below.
extern "C" const clap_plugin_entry clap_entry;

namespace {

// The flag belongs to one thread, so allocations on other threads aren't counted.
thread_local bool tCounting = false;
std::atomic<long> gAllocations{0};

// Counts for the length of a scope. Scopes must not be nested, because the inner one's end would
// switch counting off for the outer one.
struct TCounted {
  TCounted() { tCounting = true; }
  ~TCounted() { tCounting = false; }
};

// Offers no extensions, so the plug-ins have to run without any help from the host.
const clap_host kHost{CLAP_VERSION_INIT,
                      nullptr,
                      "alloc test",
                      "",
                      "",
                      "1",
                      [](const clap_host*, const char*) -> const void* { return nullptr; },
                      [](const clap_host*) {},
                      [](const clap_host*) {},
                      [](const clap_host*) {}};

const clap_output_events kOut{nullptr, [](const clap_output_events*, const clap_event_header*) { return true; }};

bool Run(const char* Id, int Channels) {
  const auto* factory = static_cast<const clap_plugin_factory*>(clap_entry.get_factory(CLAP_PLUGIN_FACTORY_ID));
  const clap_plugin* plugin = factory ? factory->create_plugin(factory, &kHost, Id) : nullptr;
  if (!plugin || !plugin->init(plugin) || !plugin->activate(plugin, 48000.0, 1, 1024) ||
      !plugin->start_processing(plugin))
    return false;
  const auto* params = static_cast<const clap_plugin_params*>(plugin->get_extension(plugin, CLAP_EXT_PARAMS));
  static float f32[2][1024];
  static double f64[2][1024];
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < 1024; ++i) f32[c][i] = static_cast<float>(f64[c][i] = 0.25 * std::sin(0.01 * i));
  float* p32[2] = {f32[0], f32[1]};
  double* p64[2] = {f64[0], f64[1]};
  kiv::test::TClapEventList events;  // built before counting starts
  // Ids run from 0 to 29, of which 27 to 29 are unknown, with three events each at times 0 to 89.
  // Blocks of 100 and 1024 frames contain them all; in blocks of 1 and 64 the later ones lie past
  // the end.
  for (std::uint32_t i = 0; i < 30; ++i) {
    events.Add(i * 3, i, i % 2 ? 1e9 : -1e9);
    events.Add(i * 3 + 1, i, std::nan(""));
    events.Add(i * 3 + 2, i, (i % 14) + 0.5);
  }
  for (int round = 0; round < 3; ++round) {
    for (std::uint32_t frames : {1u, 64u, 100u, 1024u}) {
      for (bool doubles : {false, true}) {
        // Input and output share their buffers, so processing is in place and each result feeds
        // the next call of the same precision.
        clap_audio_buffer in{}, out{};
        in.channel_count = out.channel_count = static_cast<std::uint32_t>(Channels);
        if (doubles)
          in.data64 = out.data64 = p64;
        else
          in.data32 = out.data32 = p32;
        clap_process process = kiv::test::ProcessCall(frames, &in, &out, events, &kOut);
        // Declared last, so setting up the call isn't counted and counting ends first when the
        // scope closes.
        TCounted counted;
        plugin->process(plugin, &process);
      }
    }
    plugin->stop_processing(plugin);
    {
      // The inner scope ends the count before processing starts again: flush is measured alone, on
      // a plug-in that is active but not processing.
      TCounted counted;
      params->flush(plugin, &events.Record, &kOut);
    }
    plugin->start_processing(plugin);
  }
  plugin->stop_processing(plugin);
  plugin->deactivate(plugin);
  plugin->destroy(plugin);
  return true;
}

}  // namespace

// Replaces the global operator for the whole program; the standard array form calls it as well. A
// size of zero becomes 1 because malloc(0) may return null, which would be taken for exhausted
// memory.
void* operator new(std::size_t Size) {
  if (tCounting) ++gAllocations;
  if (void* p = std::malloc(Size ? Size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* P) noexcept { std::free(P); }
void operator delete(void* P, std::size_t) noexcept { std::free(P); }

int main() {
  if (!clap_entry.init("") || !Run("com.kiv-project.sorvel-lite.mono", 1) ||
      !Run("com.kiv-project.sorvel-lite.stereo", 2)) {
    std::puts("the plug-ins could not be created and activated");
    return 1;
  }
  clap_entry.deinit();
  const long allocations = gAllocations.load();
  std::printf("%ld allocations while processing and flushing\n", allocations);
  return allocations == 0 ? 0 : 1;
}
