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
T Marker(bool Guard);
template <>
float Marker<float>(bool Guard) {
  return std::bit_cast<float>(Guard ? 0x7FC0BEEFu : 0x7FC0DEADu);
}
template <>
double Marker<double>(bool Guard) {
  return std::bit_cast<double>(Guard ? 0x7FF800000000BEEFull : 0x7FF800000000DEADull);
}
// ", beyond the 4096 announced" for a block longer than announced, else "".
std::string Beyond(std::size_t Frames) {
  return Frames > static_cast<std::size_t>(kAnnouncedBlock) ? Format(", beyond the %d announced", kAnnouncedBlock)
                                                            : std::string();
}

template <typename T>
bool IsMarker(T Sample, bool Guard) {
  const T marker = Marker<T>(Guard);
  return std::memcmp(&Sample, &marker, sizeof(T)) == 0;
}

struct TEntry {
  TProcessEntry Entry;
  bool InPlace;
};

std::string Describe(const TEntry& Entry) {
  return std::string(ProcessEntryName(Entry.Entry)) + (Entry.InPlace ? " in place" : "");
}

// The entries the record offers, each in place too where that is possible.
std::vector<TEntry> OfferedEntries(TPlugin& Plugin, TCheckReport& Report) {
  std::vector<TEntry> entries;
  const TVSTEffect& effect = Plugin.Effect();
  if (Plugin.HasFlag(effFlagsCanReplacing) && !effect.Process32Replacing)
    Report.Fail("expected a 32-bit replacing entry as the flags promise (effFlagsCanReplacing), saw none");
  if (Plugin.HasFlag(effFlagsCanDoubleReplacing) && !effect.Process64Replacing)
    Report.Fail("expected a 64-bit replacing entry as the flags promise (effFlagsCanDoubleReplacing), saw none");
  if (effect.Process32Replacing && Plugin.HasFlag(effFlagsCanReplacing)) {
    entries.push_back({TProcessEntry::Replacing32, false});
    entries.push_back({TProcessEntry::Replacing32, true});
  }
  if (effect.Process64Replacing && Plugin.HasFlag(effFlagsCanDoubleReplacing)) {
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
  TGuardedStream(TPlugin& Plugin, const TEntry& Entry, double Rate, TCheckReport& Report)
      : FPlugin(Plugin), FEntry(Entry), FReport(Report), FRate(Rate) {
    const std::size_t size = kGuardFrames + kLongestBlock + kGuardFrames;
    FIn.assign(static_cast<std::size_t>(Plugin.NumInputs()), std::vector<T>(size));
    FOut.assign(static_cast<std::size_t>(Plugin.NumOutputs()), std::vector<T>(size));
    Plugin.Suspend();
    Plugin.SetSampleRate(Rate);
    Plugin.SetBlockSize(kAnnouncedBlock);
    Plugin.Dispatch(effSetProcessPrecision, 0, Entry.Entry == TProcessEntry::Replacing64 ? pp64 : pp32);
    Plugin.Resume();
  }

  // False after a fault.
  bool Block(int Frames, std::uint32_t Seed) {
    const auto n = static_cast<std::size_t>(Frames);
    const bool accumulating = FEntry.Entry == TProcessEntry::Accumulating;
    for (auto& c : FOut) {
      std::fill(c.begin(), c.end(), Marker<T>(true));
      std::fill_n(c.begin() + kGuardFrames, n, accumulating ? T(0) : Marker<T>(false));
    }
    const std::vector<double> noise = GenerateNoise(n, 0.5, Seed);
    std::vector<T*> in, out;
    for (std::size_t c = 0; c < FIn.size(); ++c) {
      // In place, the inputs are the outputs where both exist.
      std::vector<T>& target = FEntry.InPlace && c < FOut.size() ? FOut[c] : FIn[c];
      std::transform(noise.begin(), noise.end(), target.begin() + kGuardFrames, [](double S) { return T(S); });
      in.push_back(target.data() + kGuardFrames);
    }
    for (auto& c : FOut) out.push_back(c.data() + kGuardFrames);
    if (in.empty()) in.push_back(nullptr);
    if (out.empty()) out.push_back(nullptr);
    Call(in.data(), out.data(), Frames);
    return Inspect(n);
  }

  void SuspendAndResume() {
    FPlugin.Suspend();
    FPlugin.Resume();
  }

 private:
  void Call(T** In, T** Out, int Frames) {
    if constexpr (std::is_same_v<T, double>) {
      FPlugin.Process64(In, Out, Frames);
    } else if (FEntry.Entry == TProcessEntry::Accumulating) {
      FPlugin.ProcessAccumulating(In, Out, Frames);
    } else {
      FPlugin.Process32(In, Out, Frames);
    }
  }

  bool Inspect(std::size_t N) {
    const std::string where =
        Format("%s at %g Hz, block of %zu%s", Describe(FEntry).c_str(), FRate, N, Beyond(N).c_str());
    for (std::size_t c = 0; c < FOut.size(); ++c) {
      const std::vector<T>& channel = FOut[c];
      for (std::size_t i = 0; i < channel.size(); ++i) {
        const bool inside = i >= kGuardFrames && i < kGuardFrames + N;
        const long frame = static_cast<long>(i) - static_cast<long>(kGuardFrames);
        if (!inside && !IsMarker(channel[i], true))
          return Fault(
              Format("%s: expected nothing written outside the %zu frames, saw frame %ld of output %zu "
                     "written",
                     where.c_str(), N, frame, c));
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

  bool Fault(const std::string& Message) {
    FReport.Fail(Message);
    return false;
  }

  TPlugin& FPlugin;
  TEntry FEntry;
  TCheckReport& FReport;
  double FRate;
  std::vector<std::vector<T>> FIn, FOut;
};

template <typename T>
void RunStream(TCheckContext& Context, TPlugin& Plugin, const TEntry& Entry, double Rate,
               const std::vector<int>& Sizes) {
  TGuardedStream<T> stream(Plugin, Entry, Rate, Context.Report());
  for (std::size_t i = 0; i < Sizes.size(); ++i) {
    Context.Report().Step(Format("%s at %g Hz, block %zu of %d frames%s", Describe(Entry).c_str(), Rate, i, Sizes[i],
                                 Beyond(static_cast<std::size_t>(Sizes[i])).c_str()));
    if (!stream.Block(Sizes[i], static_cast<std::uint32_t>(Context.UniformInt(1, 1 << 30)))) return;
    if (i % 5 == 4) stream.SuspendAndResume();  // mains off and on, as hosts do on transport changes
  }
}

void RunEntryStream(TCheckContext& Context, TPlugin& Plugin, const TEntry& Entry, double Rate,
                    const std::vector<int>& Sizes) {
  if (Entry.Entry == TProcessEntry::Replacing64)
    RunStream<double>(Context, Plugin, Entry, Rate, Sizes);
  else
    RunStream<float>(Context, Plugin, Entry, Rate, Sizes);
}

std::vector<int> BlockSizes(TCheckContext& Context) {
  std::vector<int> sizes = {1, 2, 3, 64, 511, 512, 4096};
  for (int i = 0; i < Context.Scaled(8); ++i) sizes.push_back(Context.UniformInt(1, kAnnouncedBlock));
  for (int i = 0; i < Context.Scaled(2); ++i) sizes.push_back(Context.UniformInt(kAnnouncedBlock + 1, kLongestBlock));
  return sizes;
}

std::vector<double> SampleRates(int Strictness) {
  if (Strictness <= 3) return {8000, 44100, 192000};
  if (Strictness <= 6) return {8000, 22050, 44100, 48000, 96000, 192000, 384000};
  return {8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000};
}

// Mono Input through a fresh stream of Plugin (every input fed), in blocks of
// Frames; output 0. Seconds gets the time spent in the plug-in per block.
std::vector<double> RunMono(TPlugin& Plugin, const std::vector<double>& Input, int Frames,
                            std::vector<double>* Seconds = nullptr) {
  TBlockProcessor processor(Plugin, TProcessEntry::Auto, 44100.0, Frames);
  processor.SetTiming(Seconds != nullptr);
  std::vector<std::vector<double>> outs(static_cast<std::size_t>(Plugin.NumOutputs()), std::vector<double>(Frames));
  std::vector<double*> out;
  for (auto& c : outs) out.push_back(c.data());
  std::vector<const double*> in(static_cast<std::size_t>(Plugin.NumInputs()));
  std::vector<double> output;
  for (std::size_t start = 0; start + static_cast<std::size_t>(Frames) <= Input.size(); start += Frames) {
    std::fill(in.begin(), in.end(), Input.data() + start);
    processor.ResetPluginSeconds();
    processor.Process(in.data(), out.data(), Frames);
    if (Seconds) Seconds->push_back(processor.PluginSeconds());
    if (!outs.empty()) output.insert(output.end(), outs[0].begin(), outs[0].end());
  }
  return output;
}

void CheckSilence(TCheckContext& Context) {
  Context.Report().Step("silence through a fresh instance");
  auto plugin = Context.Open();
  if (plugin->HasFlag(effFlagsIsSynth)) return Context.Report().Note("an instrument: silence in need not stay silent");
  const std::vector<double> output = RunMono(*plugin, std::vector<double>(44100, 0.0), 512);
  const double peak = PeakAbs(output);
  constexpr double kNearSilence = 1e-4;  // -80 dBFS
  if (!(peak < kNearSilence))
    Context.Report().Fail(Format("silence in: expected output below -80 dBFS, saw a peak of %g (%.1f dBFS)", peak,
                                 20.0 * std::log10(peak)));
}

// Silence after a loud phase must cost no more than plain silence or the
// loud phase itself: decaying filter states that turn denormal make a
// plug-in many times slower, while a tail that rings (a reverb's) costs what
// noise costs, however cheap a plug-in makes plain silence.
void CheckDenormals(TCheckContext& Context) {
  constexpr int kChunk = 8192;
  constexpr int kLoudChunks = 2;  // the second one is timed: the first pays for first calls
  constexpr int kChunks = 11;     // two seconds of silence at 44.1 kHz
  constexpr int kRounds = 3;      // per chunk the fastest round counts: the machine's noise goes
  constexpr std::size_t kTotal = static_cast<std::size_t>(kChunk) * (kLoudChunks + kChunks);
  const std::vector<double> loud = GenerateNoise(static_cast<std::size_t>(kChunk) * kLoudChunks, 1.0, 3);
  std::vector<double> plain(kChunks, 1e9), decaying(kChunks, 1e9);
  double noise = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    Context.Report().Step(Format("silence after noise against plain silence, round %d", round + 1));
    std::vector<double> input(kTotal, 0.0);
    std::vector<double> times;
    auto quiet = Context.Open();
    RunMono(*quiet, input, kChunk, &times);
    for (int i = 0; i < kChunks; ++i) plain[i] = std::min(plain[i], times[i + kLoudChunks]);
    std::copy(loud.begin(), loud.end(), input.begin());
    times.clear();
    auto noisy = Context.Open();
    RunMono(*noisy, input, kChunk, &times);
    noise = std::min(noise, times[kLoudChunks - 1]);
    for (int i = 0; i < kChunks; ++i) decaying[i] = std::min(decaying[i], times[i + kLoudChunks]);
  }
  std::sort(plain.begin(), plain.end());
  const double baseline = std::max(plain[kChunks / 2], noise);
  const auto worst = std::max_element(decaying.begin(), decaying.end());
  constexpr double kSlowDown = 4.0, kMargin = 50e-6;
  if (*worst > kSlowDown * baseline + kMargin)
    Context.Report().Fail(Format(
        "silence after noise: expected it to cost no more than plain silence or noise (%.3f "
        "ms per %d frames), saw %.3f ms %.1f s after the noise (denormal numbers?)",
        baseline * 1e3, kChunk, *worst * 1e3, static_cast<double>((worst - decaying.begin()) + 1) * kChunk / 44100.0));
}

// An impulse through a plug-in that is linear at rest peaks where its
// reported delay says.
void CheckLatency(TCheckContext& Context) {
  Context.Report().Step("impulse responses for the latency");
  auto first = Context.Open();
  if (first->NumInputs() == 0 || first->NumOutputs() == 0) return;
  constexpr int kFrames = 512, kLength = 16 * kFrames;
  constexpr double kSmall = 0.01;
  std::vector<double> impulse(kLength, 0.0);
  impulse[0] = kSmall;
  const std::vector<double> a = RunMono(*first, impulse, kFrames);
  impulse[0] = 2 * kSmall;
  auto second = Context.Open();
  const std::vector<double> b = RunMono(*second, impulse, kFrames);
  // Read once the stream ran: plug-ins may settle their delay on resuming.
  const int reported = second->Effect().InitialDelay;
  const double peak = PeakAbs(b);
  if (!(peak > 1e-3 * kSmall)) return Context.Report().Note("an impulse gives no output: the latency is not measured");
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::fabs(b[i] - 2 * a[i]) > 1e-2 * peak)
      return Context.Report().Note(
          "not linear at rest (twice the impulse gives not twice the output): the latency "
          "is not measured");
  const auto at = static_cast<int>(
      std::max_element(b.begin(), b.end(), [](double X, double Y) { return std::fabs(X) < std::fabs(Y); }) - b.begin());
  for (int i = 0; i < static_cast<int>(b.size()); ++i)
    if (std::abs(i - at) > 2 && std::fabs(b[i]) > 0.5 * peak)
      return Context.Report().Note("the impulse response has no single peak: the latency is not measured");
  constexpr int kLatencyTolerance = 2;
  if (std::abs(at - reported) > kLatencyTolerance)
    Context.Report().Fail(
        Format("expected the impulse response to peak at the reported initial delay of %d frames, "
               "saw its peak at frame %d",
               reported, at));
}

}  // namespace

void CheckProcessing(TCheckContext& Context) {
  TCheckReport& report = Context.Report();
  auto plugin = Context.Open(44100.0, kAnnouncedBlock);
  const std::vector<TEntry> entries = OfferedEntries(*plugin, report);
  if (entries.empty()) return report.Fail("expected a processing entry, saw none");
  for (const TEntry& entry : entries) RunEntryStream(Context, *plugin, entry, 44100.0, BlockSizes(Context));
  for (double rate : SampleRates(Context.Options().Strictness)) {
    const int blocks = std::max(4, static_cast<int>(rate * 0.1 / 512));
    RunEntryStream(Context, *plugin, entries.front(), rate, std::vector<int>(static_cast<std::size_t>(blocks), 512));
  }
  plugin.reset();
  CheckSilence(Context);
  CheckDenormals(Context);
  CheckLatency(Context);
}

}  // namespace kiv
