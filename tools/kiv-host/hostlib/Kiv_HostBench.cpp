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
  std::size_t SilenceStart = 0;
};

TBenchSignal MakeBenchSignal(std::size_t frames, double rate) {
  TBenchSignal signal;
  const std::size_t noise = frames * 2 / 5, square = frames / 5;
  signal.Samples = GenerateNoise(noise, 0.5);
  const auto loud = GenerateSquare(square, rate, 110.0, 1.0);
  signal.Samples.insert(signal.Samples.end(), loud.begin(), loud.end());
  signal.SilenceStart = signal.Samples.size();
  signal.Samples.resize(frames, 0.0);
  return signal;
}

struct TBenchSubject {
  std::string Name;
  std::unique_ptr<TPlugin> Plugin;
  std::unique_ptr<TBlockProcessor> Processor;
  int Channels = 1;
  double BestSeconds = INFINITY;         // whole signal, best round
  double BestSilenceSeconds = INFINITY;  // its silent part, best round
  std::vector<double> RoundSeconds;      // whole signal, every counted round
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n == 0 ? 0.0 : n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

void RunRound(TBenchSubject& subject, const TBenchSignal& signal, int block) {
  const std::size_t total = signal.Samples.size();
  std::vector<const double*> ins(static_cast<std::size_t>(subject.Plugin->NumInputs()));
  std::vector<std::vector<double>> outBuffers(static_cast<std::size_t>(subject.Plugin->NumOutputs()),
                                              std::vector<double>(static_cast<std::size_t>(block)));
  std::vector<double*> outs;
  for (auto& c : outBuffers) outs.push_back(c.data());
  double loud = 0.0;
  subject.Processor->ResetPluginSeconds();
  for (std::size_t start = 0; start < total; start += static_cast<std::size_t>(block)) {
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(block), total - start);
    if (start == signal.SilenceStart || (start < signal.SilenceStart && start + count > signal.SilenceStart))
      loud = subject.Processor->PluginSeconds();
    for (auto& in : ins) in = signal.Samples.data() + start;
    subject.Processor->Process(ins.data(), outs.data(), static_cast<int>(count));
  }
  const double seconds = subject.Processor->PluginSeconds();
  subject.RoundSeconds.push_back(seconds);
  subject.BestSeconds = std::min(subject.BestSeconds, seconds);
  subject.BestSilenceSeconds = std::min(subject.BestSilenceSeconds, seconds - loud);
}

}  // namespace

int RunBenchCommand(const std::vector<std::string>& words, std::ostream& out) {
  const TArguments arguments(
      words, TOptionTable{{"vs", "rate", "block", "entry", "program", "set", "vs-set", "seconds", "rounds"}, {}});
  arguments.ExpectPositional(1, 1);
  const double rate = arguments.Number("rate", 48000, 1, 1e6);
  const int block = static_cast<int>(arguments.Integer("block", 512, 1, 1 << 20));
  const int rounds = static_cast<int>(arguments.Integer("rounds", 5, 1, 1000));
  const TProcessEntry entry = ParseProcessEntry(arguments.Value("entry", "auto"));
  const auto frames = static_cast<std::size_t>(arguments.Number("seconds", 10, 0.01, 3600) * rate);
  const TBenchSignal signal = MakeBenchSignal(frames, rate);

  std::vector<TBenchSubject> subjects;
  const auto add = [&](const std::string& path, const std::string& setOption) {
    TBenchSubject subject;
    subject.Plugin = LoadConfiguredPlugin(path, rate, block, arguments, setOption);
    if (subject.Plugin->NumInputs() <= 0 || subject.Plugin->NumOutputs() <= 0)
      throw EHostError(Format("'%s' has no audio inputs or outputs to measure", path.c_str()));
    subject.Name = subject.Plugin->EffectName();
    if (subject.Name.empty()) subject.Name = path.substr(path.rfind('/') + 1);
    subject.Channels = subject.Plugin->NumInputs();
    subject.Plugin->Host().SetRecording(false);
    subject.Processor = std::make_unique<TBlockProcessor>(*subject.Plugin, entry, rate, block);
    subject.Processor->SetTiming(true);
    subjects.push_back(std::move(subject));
  };
  add(arguments.Required(0, "PLUGIN"), "set");
  if (arguments.Has("vs")) add(arguments.Value("vs"), "vs-set");

  for (auto& subject : subjects) {  // warm-up, not counted
    RunRound(subject, signal, block);
    subject.BestSeconds = subject.BestSilenceSeconds = INFINITY;
    subject.RoundSeconds.clear();
  }
  for (int round = 0; round < rounds; ++round)
    for (auto& subject : subjects) RunRound(subject, signal, block);

  const double audioSeconds = static_cast<double>(frames) / rate;
  const auto silentFrames = static_cast<double>(frames - signal.SilenceStart);
  out << Format("%.2f s of audio at %.0f Hz in blocks of %d, best of %d rounds\n", audioSeconds, rate, block, rounds);
  out << Format("%-32s %8s %14s %12s %16s  %s\n", "plug-in", "channels", "ns/ch-sample", "RT factor", "silence ns/ch-s",
                "entry");
  std::vector<double> perSample;
  for (const auto& subject : subjects) {
    const double ns = subject.BestSeconds * 1e9 / (static_cast<double>(frames) * subject.Channels);
    const double silence = subject.BestSilenceSeconds * 1e9 / (silentFrames * subject.Channels);
    perSample.push_back(ns);
    out << Format("%-32s %8d %14.2f %11.0fx %16.2f  %s\n", subject.Name.c_str(), subject.Channels, ns,
                  audioSeconds / subject.BestSeconds, silence, ProcessEntryName(subject.Processor->Entry()));
  }
  if (subjects.size() == 2) {
    // Both ran in every round under the same load: the median of the
    // rounds' ratios holds up better than the ratio of the best rounds.
    std::vector<double> ratios;
    for (std::size_t r = 0; r < subjects[0].RoundSeconds.size(); ++r)
      ratios.push_back(subjects[0].RoundSeconds[r] / subjects[0].Channels /
                       (subjects[1].RoundSeconds[r] / subjects[1].Channels));
    out << Format("ratio %s / %s: %.3f (median of the rounds; best against best %.3f)\n", subjects[0].Name.c_str(),
                  subjects[1].Name.c_str(), Median(ratios), perSample[0] / perSample[1]);
  }
  return kExitOk;
}

}  // namespace kiv
