// "kiv-host bench": generated audio in blocks through one or two plug-ins,
// alternating round by round so both see the same machine state.
#include <algorithm>
#include <cmath>
#include <ostream>

#include "kiv-host/hostlib/Kiv_HostCommands.h"
#include "kiv-host/hostlib/Kiv_HostProcessor.h"
#include "kiv-host/hostlib/Kiv_HostSignals.h"

namespace kiv {

namespace {

// The benchmark signal: noise, a loud square wave, then silence (where a
// plug-in that lets its state decay into denormals slows down).
struct TBenchSignal {
  std::vector<double> Samples;
  // Index of the first silent sample, which RunRound uses to split the time.
  std::size_t SilenceStart = 0;
};

// Two fifths noise, one fifth square wave and the rest silence: 480000 frames split into 192000,
// 96000 and 192000. Rounding goes to the silence, so 7 frames split into 2, 1 and 4.
TBenchSignal MakeBenchSignal(std::size_t Frames, double Rate) {
  TBenchSignal signal;
  const std::size_t noise = Frames * 2 / 5, square = Frames / 5;
  signal.Samples = GenerateNoise(noise, 0.5);
  const auto loud = GenerateSquare(square, Rate, 110.0, 1.0);
  signal.Samples.insert(signal.Samples.end(), loud.begin(), loud.end());
  signal.SilenceStart = signal.Samples.size();
  signal.Samples.resize(Frames, 0.0);
  return signal;
}

// One plug-in under test with its timings. Members are destroyed in reverse order, so Processor
// goes before the Plugin it was built on; keep them in this order.
struct TBenchSubject {
  std::string Name;
  std::unique_ptr<TPlugin> Plugin;
  std::unique_ptr<TBlockProcessor> Processor;
  int Channels = 1;
  // Infinity lets the first round win the minimum without a special case.
  double BestSeconds = INFINITY;         // whole signal, best round
  double BestSilenceSeconds = INFINITY;  // its silent part, best round
  std::vector<double> RoundSeconds;      // whole signal, every counted round
};

// Takes a copy because sorting reorders it. {1, 3, 10} gives 3, {1, 3} gives the mean 2, and an
// empty list 0.
double Median(std::vector<double> Values) {
  std::sort(Values.begin(), Values.end());
  const std::size_t n = Values.size();
  return n == 0 ? 0.0 : n % 2 ? Values[n / 2] : 0.5 * (Values[n / 2 - 1] + Values[n / 2]);
}

// Sends the whole signal through one plug-in and adds one entry to its timings. Buffers are set up
// before the clock is reset.
void RunRound(TBenchSubject& Subject, const TBenchSignal& Signal, int Block) {
  const std::size_t total = Signal.Samples.size();
  std::vector<const double*> ins(static_cast<std::size_t>(Subject.Plugin->NumInputs()));
  std::vector<std::vector<double>> outBuffers(static_cast<std::size_t>(Subject.Plugin->NumOutputs()),
                                              std::vector<double>(static_cast<std::size_t>(Block)));
  std::vector<double*> outs;
  for (auto& c : outBuffers) outs.push_back(c.data());
  double loud = 0.0;
  Subject.Processor->ResetPluginSeconds();
  for (std::size_t start = 0; start < total; start += static_cast<std::size_t>(Block)) {
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(Block), total - start);
    // True for the one block that holds the first silent sample, at its start or further in. The
    // time so far is noted before that block runs, so all of it counts as silence: with silence
    // from 288000 and blocks of 512, the block at 287744 is included.
    if (start == Signal.SilenceStart || (start < Signal.SilenceStart && start + count > Signal.SilenceStart))
      loud = Subject.Processor->PluginSeconds();
    // Every input gets the same mono signal.
    for (auto& in : ins) in = Signal.Samples.data() + start;
    Subject.Processor->Process(ins.data(), outs.data(), static_cast<int>(count));
  }
  const double seconds = Subject.Processor->PluginSeconds();
  Subject.RoundSeconds.push_back(seconds);
  Subject.BestSeconds = std::min(Subject.BestSeconds, seconds);
  // Subtracting the time noted at the boundary leaves the silent part.
  Subject.BestSilenceSeconds = std::min(Subject.BestSilenceSeconds, seconds - loud);
}

}  // namespace

int RunBenchCommand(const std::vector<std::string>& Words, std::ostream& Out) {
  const TArguments arguments(
      Words, TOptionTable{{"vs", "rate", "block", "entry", "program", "set", "vs-set", "seconds", "rounds"}, {}});
  arguments.ExpectPositional(1, 1);
  const double rate = arguments.Number("rate", 48000, 1, 1e6);
  const int block = static_cast<int>(arguments.Integer("block", 512, 1, 1 << 20));
  const int rounds = static_cast<int>(arguments.Integer("rounds", 5, 1, 1000));
  const TProcessEntry entry = ParseProcessEntry(arguments.Value("entry", "auto"));
  const auto frames = static_cast<std::size_t>(arguments.Number("seconds", 10, 0.01, 3600) * rate);
  const TBenchSignal signal = MakeBenchSignal(frames, rate);

  std::vector<TBenchSubject> subjects;
  // Loads a plug-in and readies it for timing. Both subjects share the rate, block size and entry,
  // while SetOption names the option each takes its own settings from.
  const auto add = [&](const std::string& Path, const std::string& SetOption) {
    TBenchSubject subject;
    subject.Plugin = LoadConfiguredPlugin(Path, rate, block, arguments, SetOption);
    // Results are divided by the channel count, so at least one input is needed.
    if (subject.Plugin->NumInputs() <= 0 || subject.Plugin->NumOutputs() <= 0)
      throw EHostError(Format("'%s' has no audio inputs or outputs to measure", Path.c_str()));
    subject.Name = subject.Plugin->EffectName();
    // Without a slash, rfind gives npos, and adding 1 wraps to 0, which keeps the whole path.
    if (subject.Name.empty()) subject.Name = Path.substr(Path.rfind('/') + 1);
    subject.Channels = subject.Plugin->NumInputs();
    // Recording would store the plug-in's calls to the host under a lock, and that cost would end
    // up in the measurement.
    subject.Plugin->Host().SetRecording(false);
    subject.Processor = std::make_unique<TBlockProcessor>(*subject.Plugin, entry, rate, block);
    subject.Processor->SetTiming(true);
    subjects.push_back(std::move(subject));
  };
  add(arguments.Required(0, "PLUGIN"), "set");
  if (arguments.Has("vs")) add(arguments.Value("vs"), "vs-set");

  for (auto& subject : subjects) {  // warm-up, not counted
    // The first pass pays for cold caches and first-time setup, so its results are thrown away.
    RunRound(subject, signal, block);
    subject.BestSeconds = subject.BestSilenceSeconds = INFINITY;
    subject.RoundSeconds.clear();
  }
  for (int round = 0; round < rounds; ++round)
    for (auto& subject : subjects) RunRound(subject, signal, block);

  const double audioSeconds = static_cast<double>(frames) / rate;
  const auto silentFrames = static_cast<double>(frames - signal.SilenceStart);
  Out << Format("%.2f s of audio at %.0f Hz in blocks of %d, best of %d rounds\n", audioSeconds, rate, block, rounds);
  Out << Format("%-32s %8s %14s %12s %16s  %s\n", "plug-in", "channels", "ns/ch-sample", "RT factor", "silence ns/ch-s",
                "entry");
  std::vector<double> perSample;
  for (const auto& subject : subjects) {
    // Per sample and channel, so plug-ins of different width compare: 0.048 s for 480000 frames in
    // stereo is 50 ns. The RT factor is audio time over processing time, here 10 / 0.048, or 208x.
    const double ns = subject.BestSeconds * 1e9 / (static_cast<double>(frames) * subject.Channels);
    const double silence = subject.BestSilenceSeconds * 1e9 / (silentFrames * subject.Channels);
    perSample.push_back(ns);
    Out << Format("%-32s %8d %14.2f %11.0fx %16.2f  %s\n", subject.Name.c_str(), subject.Channels, ns,
                  audioSeconds / subject.BestSeconds, silence, ProcessEntryName(subject.Processor->Entry()));
  }
  if (subjects.size() == 2) {
    // Both ran in every round under the same load: the median of the
    // rounds' ratios holds up better than the ratio of the best rounds.
    std::vector<double> ratios;
    // Both subjects have one entry per counted round, so index r pairs runs made back to back. A
    // ratio below 1 means the first plug-in was faster.
    for (std::size_t r = 0; r < subjects[0].RoundSeconds.size(); ++r)
      ratios.push_back(subjects[0].RoundSeconds[r] / subjects[0].Channels /
                       (subjects[1].RoundSeconds[r] / subjects[1].Channels));
    Out << Format("ratio %s / %s: %.3f (median of the rounds; best against best %.3f)\n", subjects[0].Name.c_str(),
                  subjects[1].Name.c_str(), Median(ratios), perSample[0] / perSample[1]);
  }
  return kExitOk;
}

}  // namespace kiv
