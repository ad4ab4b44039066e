// The processing check: every entry the plug-in offers, in place and not,
// with the block sizes and sample rates hosts really use, suspended and
// resumed between blocks; what it writes, where, and how fast it stays.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "kiv-host/hostlib/Kiv_HostAnalysis.h"
#include "kiv-host/hostlib/Kiv_HostProcessor.h"
#include "kiv-host/hostlib/Kiv_HostSignals.h"
#include "kiv-host/hostlib/Kiv_HostValidate.h"

namespace kiv {

namespace {

// The block size announced; blocks up to twice as long are sent too, as
// hosts that split at loop ends or freeze tracks do.
constexpr int kAnnouncedBlock = 4096;
constexpr int kLongestBlock = 2 * kAnnouncedBlock;
// Samples around each channel that the plug-in must leave alone.
constexpr std::size_t kGuardFrames = 64;

// Quiet NaNs with payloads of our own: one marks samples the plug-in must
// write, the other the guards around them.
template <typename T>
T Marker(bool guard);
template <>
float Marker<float>(bool guard) {
  return std::bit_cast<float>(guard ? 0x7FC0BEEFu : 0x7FC0DEADu);
}
template <>
double Marker<double>(bool guard) {
  return std::bit_cast<double>(guard ? 0x7FF800000000BEEFull : 0x7FF800000000DEADull);
}
// ", beyond the 4096 announced" for a block longer than announced, else "".
std::string Beyond(std::size_t frames) {
  return frames > static_cast<std::size_t>(kAnnouncedBlock) ? Format(", beyond the %d announced", kAnnouncedBlock)
                                                            : std::string();
}

template <typename T>
bool IsMarker(T sample, bool guard) {
  const T marker = Marker<T>(guard);
  return std::memcmp(&sample, &marker, sizeof(T)) == 0;
}

struct TEntry {
  TProcessEntry Entry;
  bool InPlace;
};

std::string Describe(const TEntry& entry) {
  return std::string(ProcessEntryName(entry.Entry)) + (entry.InPlace ? " in place" : "");
}

// The entries the record offers, each in place too where that is possible.
std::vector<TEntry> OfferedEntries(TPlugin& plugin, TCheckReport& report) {
  std::vector<TEntry> entries;
  const TVSTEffect& effect = plugin.Effect();
  if (plugin.HasFlag(effFlagsCanReplacing) && !effect.Process32Replacing)
    report.Fail("expected a 32-bit replacing entry as the flags promise (effFlagsCanReplacing), saw none");
  if (plugin.HasFlag(effFlagsCanDoubleReplacing) && !effect.Process64Replacing)
    report.Fail("expected a 64-bit replacing entry as the flags promise (effFlagsCanDoubleReplacing), saw none");
  if (effect.Process32Replacing && plugin.HasFlag(effFlagsCanReplacing)) {
    entries.push_back({TProcessEntry::Replacing32, false});
    entries.push_back({TProcessEntry::Replacing32, true});
  }
  if (effect.Process64Replacing && plugin.HasFlag(effFlagsCanDoubleReplacing)) {
    entries.push_back({TProcessEntry::Replacing64, false});
    entries.push_back({TProcessEntry::Replacing64, true});
  }
  if (effect.Process) entries.push_back({TProcessEntry::Accumulating, false});
  return entries;
}

// One stream through one entry with buffers guarded on both sides of every
// channel; stops at the first fault it reports.
template <typename T>
class TGuardedStream {
 public:
  TGuardedStream(TPlugin& plugin, const TEntry& entry, double rate, TCheckReport& report)
      : FPlugin(plugin), FEntry(entry), FReport(report), FRate(rate) {
    const std::size_t size = kGuardFrames + kLongestBlock + kGuardFrames;
    FIn.assign(static_cast<std::size_t>(plugin.NumInputs()), std::vector<T>(size));
    FOut.assign(static_cast<std::size_t>(plugin.NumOutputs()), std::vector<T>(size));
    plugin.Suspend();
    plugin.SetSampleRate(rate);
    plugin.SetBlockSize(kAnnouncedBlock);
    plugin.Dispatch(effSetProcessPrecision, 0, entry.Entry == TProcessEntry::Replacing64 ? pp64 : pp32);
    plugin.Resume();
  }

  // False after a fault.
  bool Block(int frames, std::uint32_t seed) {
    const auto n = static_cast<std::size_t>(frames);
    const bool accumulating = FEntry.Entry == TProcessEntry::Accumulating;
    for (auto& c : FOut) {
      std::fill(c.begin(), c.end(), Marker<T>(true));
      std::fill_n(c.begin() + kGuardFrames, n, accumulating ? T(0) : Marker<T>(false));
    }
    const std::vector<double> noise = GenerateNoise(n, 0.5, seed);
    std::vector<T*> in, out;
    for (std::size_t c = 0; c < FIn.size(); ++c) {
      // In place, the inputs are the outputs where both exist.
      std::vector<T>& target = FEntry.InPlace && c < FOut.size() ? FOut[c] : FIn[c];
      std::transform(noise.begin(), noise.end(), target.begin() + kGuardFrames, [](double s) { return T(s); });
      in.push_back(target.data() + kGuardFrames);
    }
    for (auto& c : FOut) out.push_back(c.data() + kGuardFrames);
    if (in.empty()) in.push_back(nullptr);
    if (out.empty()) out.push_back(nullptr);
    Call(in.data(), out.data(), frames);
    return Inspect(n);
  }

  void SuspendAndResume() {
    FPlugin.Suspend();
    FPlugin.Resume();
  }

 private:
  void Call(T** in, T** out, int frames) {
    if constexpr (std::is_same_v<T, double>) {
      FPlugin.Process64(in, out, frames);
    } else if (FEntry.Entry == TProcessEntry::Accumulating) {
      FPlugin.ProcessAccumulating(in, out, frames);
    } else {
      FPlugin.Process32(in, out, frames);
    }
  }

  bool Inspect(std::size_t n) {
    const std::string where =
        Format("%s at %g Hz, block of %zu%s", Describe(FEntry).c_str(), FRate, n, Beyond(n).c_str());
    for (std::size_t c = 0; c < FOut.size(); ++c) {
      const std::vector<T>& channel = FOut[c];
      for (std::size_t i = 0; i < channel.size(); ++i) {
        const bool inside = i >= kGuardFrames && i < kGuardFrames + n;
        const long frame = static_cast<long>(i) - static_cast<long>(kGuardFrames);
        if (!inside && !IsMarker(channel[i], true))
          return Fault(
              Format("%s: expected nothing written outside the %zu frames, saw frame %ld of output %zu "
                     "written",
                     where.c_str(), n, frame, c));
        if (inside && IsMarker(channel[i], false))
          return Fault(Format("%s: expected every frame written, saw frame %ld of output %zu left as it was",
                              where.c_str(), frame, c));
        if (inside && !std::isfinite(channel[i]))
          return Fault(Format("%s: expected finite output for finite input, saw %g at frame %ld of output %zu",
                              where.c_str(), static_cast<double>(channel[i]), frame, c));
      }
    }
    return true;
  }

  bool Fault(const std::string& message) {
    FReport.Fail(message);
    return false;
  }

  TPlugin& FPlugin;
  TEntry FEntry;
  TCheckReport& FReport;
  double FRate;
  std::vector<std::vector<T>> FIn, FOut;
};

template <typename T>
void RunStream(TCheckContext& context, TPlugin& plugin, const TEntry& entry, double rate,
               const std::vector<int>& sizes) {
  TGuardedStream<T> stream(plugin, entry, rate, context.Report());
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    context.Report().Step(Format("%s at %g Hz, block %zu of %d frames%s", Describe(entry).c_str(), rate, i, sizes[i],
                                 Beyond(static_cast<std::size_t>(sizes[i])).c_str()));
    if (!stream.Block(sizes[i], static_cast<std::uint32_t>(context.UniformInt(1, 1 << 30)))) return;
    if (i % 5 == 4) stream.SuspendAndResume();  // mains off and on, as hosts do on transport changes
  }
}

void RunEntryStream(TCheckContext& context, TPlugin& plugin, const TEntry& entry, double rate,
                    const std::vector<int>& sizes) {
  if (entry.Entry == TProcessEntry::Replacing64)
    RunStream<double>(context, plugin, entry, rate, sizes);
  else
    RunStream<float>(context, plugin, entry, rate, sizes);
}

std::vector<int> BlockSizes(TCheckContext& context) {
  std::vector<int> sizes = {1, 2, 3, 64, 511, 512, 4096};
  for (int i = 0; i < context.Scaled(8); ++i) sizes.push_back(context.UniformInt(1, kAnnouncedBlock));
  for (int i = 0; i < context.Scaled(2); ++i) sizes.push_back(context.UniformInt(kAnnouncedBlock + 1, kLongestBlock));
  return sizes;
}

std::vector<double> SampleRates(int strictness) {
  if (strictness <= 3) return {8000, 44100, 192000};
  if (strictness <= 6) return {8000, 22050, 44100, 48000, 96000, 192000, 384000};
  return {8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000};
}

// Mono Input through a fresh stream of Plugin (every input fed), in blocks of
// Frames; output 0. Seconds gets the time spent in the plug-in per block.
std::vector<double> RunMono(TPlugin& plugin, const std::vector<double>& input, int frames,
                            std::vector<double>* seconds = nullptr) {
  TBlockProcessor processor(plugin, TProcessEntry::Auto, 44100.0, frames);
  processor.SetTiming(seconds != nullptr);
  std::vector<std::vector<double>> outs(static_cast<std::size_t>(plugin.NumOutputs()), std::vector<double>(frames));
  std::vector<double*> out;
  for (auto& c : outs) out.push_back(c.data());
  std::vector<const double*> in(static_cast<std::size_t>(plugin.NumInputs()));
  std::vector<double> output;
  for (std::size_t start = 0; start + static_cast<std::size_t>(frames) <= input.size(); start += frames) {
    std::fill(in.begin(), in.end(), input.data() + start);
    processor.ResetPluginSeconds();
    processor.Process(in.data(), out.data(), frames);
    if (seconds) seconds->push_back(processor.PluginSeconds());
    if (!outs.empty()) output.insert(output.end(), outs[0].begin(), outs[0].end());
  }
  return output;
}

void CheckSilence(TCheckContext& context) {
  context.Report().Step("silence through a fresh instance");
  auto plugin = context.Open();
  if (plugin->HasFlag(effFlagsIsSynth)) return context.Report().Note("an instrument: silence in need not stay silent");
  const std::vector<double> output = RunMono(*plugin, std::vector<double>(44100, 0.0), 512);
  const double peak = PeakAbs(output);
  constexpr double kNearSilence = 1e-4;  // -80 dBFS
  if (!(peak < kNearSilence))
    context.Report().Fail(Format("silence in: expected output below -80 dBFS, saw a peak of %g (%.1f dBFS)", peak,
                                 20.0 * std::log10(peak)));
}

// Silence after a loud phase must cost no more than plain silence or the
// loud phase itself: decaying filter states that turn denormal make a
// plug-in many times slower, while a tail that rings (a reverb's) costs what
// noise costs, however cheap a plug-in makes plain silence.
void CheckDenormals(TCheckContext& context) {
  constexpr int kChunk = 8192;
  constexpr int kLoudChunks = 2;  // the second one is timed: the first pays for first calls
  constexpr int kChunks = 11;     // two seconds of silence at 44.1 kHz
  constexpr int kRounds = 3;      // per chunk the fastest round counts: the machine's noise goes
  constexpr std::size_t kTotal = static_cast<std::size_t>(kChunk) * (kLoudChunks + kChunks);
  const std::vector<double> loud = GenerateNoise(static_cast<std::size_t>(kChunk) * kLoudChunks, 1.0, 3);
  std::vector<double> plain(kChunks, 1e9), decaying(kChunks, 1e9);
  double noise = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    context.Report().Step(Format("silence after noise against plain silence, round %d", round + 1));
    std::vector<double> input(kTotal, 0.0);
    std::vector<double> times;
    auto quiet = context.Open();
    RunMono(*quiet, input, kChunk, &times);
    for (int i = 0; i < kChunks; ++i) plain[i] = std::min(plain[i], times[i + kLoudChunks]);
    std::copy(loud.begin(), loud.end(), input.begin());
    times.clear();
    auto noisy = context.Open();
    RunMono(*noisy, input, kChunk, &times);
    noise = std::min(noise, times[kLoudChunks - 1]);
    for (int i = 0; i < kChunks; ++i) decaying[i] = std::min(decaying[i], times[i + kLoudChunks]);
  }
  std::sort(plain.begin(), plain.end());
  const double baseline = std::max(plain[kChunks / 2], noise);
  const auto worst = std::max_element(decaying.begin(), decaying.end());
  constexpr double kSlowDown = 4.0, kMargin = 50e-6;
  if (*worst > kSlowDown * baseline + kMargin)
    context.Report().Fail(Format(
        "silence after noise: expected it to cost no more than plain silence or noise (%.3f "
        "ms per %d frames), saw %.3f ms %.1f s after the noise (denormal numbers?)",
        baseline * 1e3, kChunk, *worst * 1e3, static_cast<double>((worst - decaying.begin()) + 1) * kChunk / 44100.0));
}

// An impulse through a plug-in that is linear at rest peaks where its
// reported delay says.
void CheckLatency(TCheckContext& context) {
  context.Report().Step("impulse responses for the latency");
  auto first = context.Open();
  if (first->NumInputs() == 0 || first->NumOutputs() == 0) return;
  constexpr int kFrames = 512, kLength = 16 * kFrames;
  constexpr double kSmall = 0.01;
  std::vector<double> impulse(kLength, 0.0);
  impulse[0] = kSmall;
  const std::vector<double> a = RunMono(*first, impulse, kFrames);
  impulse[0] = 2 * kSmall;
  auto second = context.Open();
  const std::vector<double> b = RunMono(*second, impulse, kFrames);
  // Read once the stream ran: plug-ins may settle their delay on resuming.
  const int reported = second->Effect().InitialDelay;
  const double peak = PeakAbs(b);
  if (!(peak > 1e-3 * kSmall)) return context.Report().Note("an impulse gives no output: the latency is not measured");
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::fabs(b[i] - 2 * a[i]) > 1e-2 * peak)
      return context.Report().Note(
          "not linear at rest (twice the impulse gives not twice the output): the latency "
          "is not measured");
  const auto at = static_cast<int>(
      std::max_element(b.begin(), b.end(), [](double x, double y) { return std::fabs(x) < std::fabs(y); }) - b.begin());
  for (int i = 0; i < static_cast<int>(b.size()); ++i)
    if (std::abs(i - at) > 2 && std::fabs(b[i]) > 0.5 * peak)
      return context.Report().Note("the impulse response has no single peak: the latency is not measured");
  constexpr int kLatencyTolerance = 2;
  if (std::abs(at - reported) > kLatencyTolerance)
    context.Report().Fail(
        Format("expected the impulse response to peak at the reported initial delay of %d frames, "
               "saw its peak at frame %d",
               reported, at));
}

}  // namespace

void CheckProcessing(TCheckContext& context) {
  TCheckReport& report = context.Report();
  auto plugin = context.Open(44100.0, kAnnouncedBlock);
  const std::vector<TEntry> entries = OfferedEntries(*plugin, report);
  if (entries.empty()) return report.Fail("expected a processing entry, saw none");
  for (const TEntry& entry : entries) RunEntryStream(context, *plugin, entry, 44100.0, BlockSizes(context));
  for (double rate : SampleRates(context.Options().Strictness)) {
    const int blocks = std::max(4, static_cast<int>(rate * 0.1 / 512));
    RunEntryStream(context, *plugin, entries.front(), rate, std::vector<int>(static_cast<std::size_t>(blocks), 512));
  }
  plugin.reset();
  CheckSilence(context);
  CheckDenormals(context);
  CheckLatency(context);
}

}  // namespace kiv
