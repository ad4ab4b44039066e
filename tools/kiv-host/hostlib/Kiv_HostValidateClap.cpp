// The checks of a CLAP library, each over every plug-in of its factory:
// loading (descriptors, creation, ports), parameters (infos, values, texts
// both ways), processing (random blocks and events in both precisions),
// state (round trips, foreign bytes) and threads (the audio thread beside the
// main thread's calls). Random settings may gain a lot, so the output only
// has to stay finite.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <set>
#include <thread>

#include "kiv-host/hostlib/Kiv_HostClap.h"
#include "kiv-host/hostlib/Kiv_HostValidate.h"

namespace kiv {

namespace {

// Opens the library once and hands the shared pointer to each call, so all instances come from one
// load. The Step names the plug-in a crash belongs to. A return inside ABody ends the work on that
// plug-in and the loop goes on to the next, while an exception leaves the whole check.
template <typename Body>
void ForEachPlugin(TCheckContext& Context, Body ABody) {
  const auto library = std::make_shared<TClapLibrary>(Context.Options().PluginPath);
  const std::vector<TClapDescriptor> plugins = library->Plugins();
  if (plugins.empty()) return Context.Report().Fail("the factory holds no plug-in");
  for (const TClapDescriptor& descriptor : plugins) {
    Context.Report().Step("plug-in " + descriptor.Id);
    ABody(library, descriptor);
  }
}

// A value the check sets: an end, the default, or anywhere in the range
// (a whole number for a stepped parameter).
double SomeValue(TCheckContext& Context, const TClapParameter& P) {
  const double value = Context.Uniform(P.Min, P.Max);
  // Rounding turns a draw of 2.6 into 3; with whole-number ends the result stays within the range.
  return P.Stepped() ? std::round(value) : value;
}

}  // namespace

void CheckClapLoading(TCheckContext& Context) {
  TCheckReport& report = Context.Report();
  // Kept outside the body, so an id is compared with those of all earlier plug-ins in the factory.
  std::set<std::string> ids;
  ForEachPlugin(Context, [&](const std::shared_ptr<TClapLibrary>& Library, const TClapDescriptor& D) {
    if (!ids.insert(D.Id).second) report.Fail("two plug-ins have the id " + D.Id);
    if (D.Name.empty()) report.Fail(D.Id + " has no name");
    if (D.Features.empty()) report.Fail(D.Id + " lists no features");
    for (int round = 0; round < Context.Scaled(2); ++round) {
      TClapPlugin plugin(Library, D.Id);
      if (plugin.Channels(true) <= 0 || plugin.Channels(false) <= 0)
        report.Fail(Format("%s: ports of %d in and %d out channels", D.Id.c_str(), plugin.Channels(true),
                           plugin.Channels(false)));
      // The same instance goes from 44.1 kHz with 512 frames to 96 kHz with 64. CLAP allows
      // activation only of an inactive plug-in, hence the Deactivate between the two.
      plugin.Activate(44100.0, 512);
      plugin.Deactivate();
      plugin.Activate(96000.0, 64);
    }
  });
  try {
    // A refusal arrives as EHostError and is the wanted result, so the handler below is empty;
    // getting past this line is the failure.
    TClapPlugin(std::make_shared<TClapLibrary>(Context.Options().PluginPath), "kiv-host.no-such-plugin");
    report.Fail("the factory made a plug-in of an unknown id");
  } catch (const EHostError&) {
  }
}

void CheckClapParameters(TCheckContext& Context) {
  TCheckReport& report = Context.Report();
  ForEachPlugin(Context, [&](const std::shared_ptr<TClapLibrary>& Library, const TClapDescriptor& D) {
    TClapPlugin plugin(Library, D.Id);
    const std::vector<TClapParameter> parameters = plugin.Parameters();
    std::set<std::uint32_t> ids;
    std::set<std::pair<std::string, std::string>> names;
    for (const TClapParameter& p : parameters) {
      const std::string what = Format("%s parameter %u '%s'", D.Id.c_str(), p.Id, p.Name.c_str());
      if (!ids.insert(p.Id).second) report.Fail(what + ": the id is taken");
      // A name has to be unique within its module: "Gain" may appear once in each of two modules.
      // An empty name fails before it reaches the set.
      if (p.Name.empty() || !names.insert({p.Module, p.Name}).second) report.Fail(what + ": no name of its own");
      // Written as a negated less-than so that equal ends fail, and so does a range with a NaN
      // end, for which every comparison is false.
      if (!(p.Min < p.Max) || p.Default < p.Min || p.Default > p.Max)
        report.Fail(Format("%s: range %g..%g, default %g", what.c_str(), p.Min, p.Max, p.Default));
      // Read before this parameter is set but after those ahead of it in the list were, so setting
      // them must leave this one at its default.
      if (plugin.Value(p.Id) != p.Default)
        report.Fail(Format("%s: starts at %g, not its default %g", what.c_str(), plugin.Value(p.Id), p.Default));
      std::vector<double> values = {p.Min, p.Max, p.Default};
      for (int i = 0; i < Context.Scaled(4); ++i) values.push_back(SomeValue(Context, p));
      for (double value : values) {
        const std::string text = plugin.Text(p.Id, value);
        if (text.empty()) {
          report.Fail(Format("%s: no text for %g", what.c_str(), value));
          continue;
        }
        const std::optional<double> back = plugin.TextValue(p.Id, text);
        // The text rounds, and several values may share one: it must read
        // back near the value or to one that shows the same.
        if (!back || (std::fabs(*back - value) > 1e-3 * (p.Max - p.Min) + 1e-3 * std::fabs(value) &&
                      plugin.Text(p.Id, *back) != text))
          report.Fail(Format("%s: %g shows '%s', which reads back as %s", what.c_str(), value, text.c_str(),
                             back ? Format("%g", *back).c_str() : "nothing"));
        plugin.SetValue(p.Id, value);
        // The slack is a ten-thousandth of the range, 0.01 for 0 to 100, so a value stored with
        // less precision than a double still passes.
        if (std::fabs(plugin.Value(p.Id) - value) > 1e-4 * (p.Max - p.Min))
          report.Fail(Format("%s: set to %g, holds %g", what.c_str(), value, plugin.Value(p.Id)));
      }
    }
  });
}

// One activated instance takes all the blocks, so settings and internal state carry over from
// block to block and between the two precisions.
void CheckClapProcessing(TCheckContext& Context) {
  TCheckReport& report = Context.Report();
  ForEachPlugin(Context, [&](const std::shared_ptr<TClapLibrary>& Library, const TClapDescriptor& D) {
    TClapPlugin plugin(Library, D.Id);
    const std::vector<TClapParameter> parameters = plugin.Parameters();
    // The wider side sizes both sets of buffers: with 1 input and 2 outputs there are two of each,
    // and every port channel has a valid pointer.
    const auto channels = static_cast<std::size_t>(std::max(plugin.Channels(true), plugin.Channels(false)));
    constexpr std::uint32_t kMax = 2048;
    plugin.Activate(48000.0, kMax);
    std::vector<std::vector<double>> in(channels, std::vector<double>(kMax)), out(channels, std::vector<double>(kMax));
    std::vector<std::vector<float>> in32(channels, std::vector<float>(kMax)), out32(channels, std::vector<float>(kMax));
    std::vector<const double*> inP;
    std::vector<double*> outP;
    std::vector<const float*> in32P;
    std::vector<float*> out32P;
    // The pointers are taken once, after the buffers have their full size; resizing a buffer later
    // would leave them dangling.
    for (std::size_t c = 0; c < channels; ++c) {
      inP.push_back(in[c].data());
      outP.push_back(out[c].data());
      in32P.push_back(in32[c].data());
      out32P.push_back(out32[c].data());
    }
    for (int block = 0; block < Context.Scaled(200); ++block) {
      const auto frames = static_cast<std::uint32_t>(Context.UniformInt(1, kMax));
      // Both precisions get the same sample. Just the first frames samples are refreshed, and the
      // test below reads no further either.
      for (std::size_t c = 0; c < channels; ++c)
        for (std::uint32_t i = 0; i < frames; ++i) in32[c][i] = static_cast<float>(in[c][i] = Context.Uniform(-1, 1));
      std::vector<TClapParameterEvent> events;
      // With no parameters the count must be zero, or the pick below would index an empty list.
      const int count = parameters.empty() ? 0 : Context.UniformInt(0, 6);
      for (int e = 0; e < count; ++e) {
        const TClapParameter& p =
            parameters[static_cast<std::size_t>(Context.UniformInt(0, static_cast<int>(parameters.size()) - 1))];
        // The offset stays inside this block: a block of one frame puts all its events at frame 0.
        events.push_back({static_cast<std::uint32_t>(Context.UniformInt(0, static_cast<int>(frames) - 1)), p.Id,
                          SomeValue(Context, p)});
      }
      // Even blocks go through the 64-bit call and odd ones through the 32-bit call, and the
      // output test reads the buffers of the call just made.
      const bool doubles = block % 2 == 0;
      if (doubles)
        plugin.Process(inP.data(), outP.data(), frames, events);
      else
        plugin.Process32(in32P.data(), out32P.data(), frames, events);
      // The first bad sample ends the check for this plug-in, so a NaN that lingers in its state
      // is reported once and not for every later block.
      for (std::size_t c = 0; c < channels; ++c)
        for (std::uint32_t i = 0; i < frames; ++i)
          if (!std::isfinite(doubles ? out[c][i] : out32[c][i]))
            return report.Fail(Format("%s: block %d (%u frames, %s bits): channel %zu sample %u is %g", D.Id.c_str(),
                                      block, frames, doubles ? "64" : "32", c, i, doubles ? out[c][i] : out32[c][i]));
    }
  });
}

// Each round builds two new instances: the first gets random settings and saves, the second loads
// them. Foreign bytes go to the second at the end of the round, so whatever they do to it cannot
// reach the next round's comparison.
void CheckClapState(TCheckContext& Context) {
  TCheckReport& report = Context.Report();
  ForEachPlugin(Context, [&](const std::shared_ptr<TClapLibrary>& Library, const TClapDescriptor& D) {
    for (int round = 0; round < Context.Scaled(5); ++round) {
      TClapPlugin first(Library, D.Id);
      for (const TClapParameter& p : first.Parameters()) first.SetValue(p.Id, SomeValue(Context, p));
      const std::vector<std::uint8_t> state = first.SaveState();
      TClapPlugin second(Library, D.Id);
      second.LoadState(state);
      for (const TClapParameter& p : first.Parameters())
        if (second.Value(p.Id) != first.Value(p.Id))
          report.Fail(Format("%s parameter %u: saved %g, loaded %g", D.Id.c_str(), p.Id, first.Value(p.Id),
                             second.Value(p.Id)));
      // Saving must depend on the settings alone; a counter or a time stamp in the state would
      // fail here.
      if (second.SaveState() != state) report.Fail(D.Id + ": a loaded state saves other bytes");
      // Foreign bytes: refused or taken, never a crash.
      std::vector<std::uint8_t> foreign(static_cast<std::size_t>(Context.UniformInt(0, 600)));
      // The length may be 0, so an empty state is tried as well.
      for (std::uint8_t& byte : foreign) byte = static_cast<std::uint8_t>(Context.UniformInt(0, 255));
      try {
        // A refusal by EHostError is fine. A crash kills the child process, and the parent reports
        // it.
        second.LoadState(foreign);
      } catch (const EHostError&) {
      }
    }
  });
}

// An audio thread processes blocks with parameter events and resets now and
// then, as a host's does, while the main thread reads values and texts,
// saves the state and loads it back (its own value changes). Under
// ThreadSanitizer (the tsan build) any data race ends the run.
void CheckClapThreads(TCheckContext& Context) {
  TCheckReport& report = Context.Report();
  ForEachPlugin(Context, [&](const std::shared_ptr<TClapLibrary>& Library, const TClapDescriptor& D) {
    constexpr std::uint32_t kFrames = 256;
    TClapPlugin plugin(Library, D.Id);
    const std::vector<TClapParameter> parameters = plugin.Parameters();
    if (parameters.empty()) return report.Skip(D.Id + " has no parameters to change");
    const auto channels = static_cast<std::size_t>(std::max(plugin.Channels(true), plugin.Channels(false)));
    // The events, drawn before the threads start (the context is this thread's).
    std::vector<std::vector<TClapParameterEvent>> blocks(64);
    for (auto& events : blocks)
      for (int e = 0; e < 3; ++e) {
        const TClapParameter& p =
            parameters[static_cast<std::size_t>(Context.UniformInt(0, static_cast<int>(parameters.size()) - 1))];
        events.push_back({static_cast<std::uint32_t>(Context.UniformInt(0, kFrames - 1)), p.Id, SomeValue(Context, p)});
      }
    for (auto& events : blocks)
      std::sort(events.begin(), events.end(), [](const auto& A, const auto& B) { return A.Frame < B.Frame; });
    plugin.Activate(44100.0, kFrames);
    // These atomics are what the two threads share besides the plug-in; the event lists are only
    // read once the audio thread runs.
    std::atomic<bool> stop{false}, finite{true};
    std::atomic<long> processed{0};
    std::thread audio([&] {
      std::vector<std::vector<double>> buffers(channels, std::vector<double>(kFrames));
      std::vector<const double*> in;
      std::vector<double*> out;
      // Input and output are the same buffers, so the plug-in works in place and the sine has to
      // be written anew before each block.
      for (auto& b : buffers) {
        in.push_back(b.data());
        out.push_back(b.data());
      }
      for (std::size_t block = 0; !stop.load(std::memory_order_relaxed); ++block) {
        for (auto& b : buffers)
          for (std::uint32_t i = 0; i < kFrames; ++i) b[i] = 0.5 * std::sin(0.03 * (block * kFrames + i));
        // The 64 event lists are used in turn; block 64 takes list 0 again.
        plugin.Process(in.data(), out.data(), kFrames, blocks[block % blocks.size()]);
        for (const auto& b : buffers)
          if (!std::all_of(b.begin(), b.end(), [](double V) { return std::isfinite(V); })) finite = false;
        // Resets follow blocks 39, 79 and so on, from the audio thread, where CLAP places this
        // call.
        if (block % 40 == 39) plugin.Reset();
        ++processed;
      }
    });
    // Half a second at strictness 5, in proportion at others.
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(0.1 * Context.Scaled(5));
    long rounds = 0;
    try {
      // Goes on past the time until 8 blocks are done, so a slow plug-in still has its calls
      // overlap with processing.
      while (std::chrono::steady_clock::now() < until || processed < 8) {
        for (const TClapParameter& p : parameters) plugin.Text(p.Id, plugin.Value(p.Id));
        plugin.LoadState(plugin.SaveState());
        ++rounds;
      }
    } catch (const EHostError& error) {
      // The error is caught here so that the stop and join below still run: destroying a
      // std::thread that was not joined terminates the process.
      report.Fail(D.Id + ": " + error.what());
    }
    stop = true;
    // The join comes before Deactivate because no block may be in progress then, and it makes the
    // flags and counts read below final.
    audio.join();
    plugin.Deactivate();
    if (!finite) report.Fail(D.Id + ": the output was not finite");
    if (plugin.WrongThreadRequests() > 0)
      report.Fail(
          Format("%s: %d main-thread requests came from another thread", D.Id.c_str(), plugin.WrongThreadRequests()));
    report.Note(
        Format("%s: %ld blocks beside %ld rounds of reads, saves and loads", D.Id.c_str(), processed.load(), rounds));
  });
}

}  // namespace kiv
