#include "kiv-host/hostlib/Kiv_HostValidate.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <ostream>

#include "kiv-host/hostlib/Kiv_HostArguments.h"
#include "kiv-host/hostlib/Kiv_HostClap.h"
#include "kiv-host/hostlib/Kiv_HostCommands.h"
#include "kiv-host/hostlib/Kiv_HostInfo.h"
#include "kiv-host/hostlib/Kiv_HostProcessor.h"
#include "kiv-host/hostlib/Kiv_HostSignals.h"

namespace kiv {

const char* CheckStatusName(TCheckStatus status) {
  switch (status) {
    case TCheckStatus::Pass: return "pass";
    case TCheckStatus::Fail: return "FAIL";
    case TCheckStatus::Skip: return "skip";
  }
  return "";
}

void TCheckReport::Send(TReportKind kind, const std::string& text) {
  // One write per line: lines of grandchildren sharing the pipe stay whole.
  std::string line(1, static_cast<char>(kind));
  for (char c : text) line += (c == '\n' || c == '\r') ? ' ' : c;
  line += '\n';
  WriteReportLine(FFd, line);
}

void TCheckReport::Fail(const std::string& message) {
  ++FFailures;
  Send(TReportKind::Fail, message);
}
void TCheckReport::Skip(const std::string& reason) { Send(TReportKind::Skip, reason); }
void TCheckReport::Note(const std::string& text) { Send(TReportKind::Note, text); }
void TCheckReport::Step(const std::string& what) { Send(TReportKind::Step, what); }
void TCheckReport::Forward(TReportKind kind, const std::string& text) {
  if (kind == TReportKind::Fail) ++FFailures;
  Send(kind, text);
}

void RunReported(const std::function<void(TCheckReport&)>& body, TCheckReport& report) {
  try {
    body(report);
  } catch (const std::exception& error) {
    report.Fail(std::string("stopped by an error: ") + error.what());
  } catch (...) {
    report.Fail("stopped by an error");
  }
}

double TCheckContext::Uniform(double low, double high) {
  return std::uniform_real_distribution<double>(low, high)(FRandom);
}

int TCheckContext::UniformInt(int low, int high) { return std::uniform_int_distribution<int>(low, high)(FRandom); }

int TCheckContext::Scaled(int base) const { return std::max(1, base * FOptions.Strictness / 5); }

std::unique_ptr<TPlugin> TCheckContext::Open(double rate, int block) const {
  const THostSettings defaults;
  return OpenAs(defaults.VendorString, defaults.ProductString, rate, block);
}

std::unique_ptr<TPlugin> TCheckContext::OpenAs(const std::string& vendor, const std::string& product, double rate,
                                               int block) const {
  THostSettings settings;
  settings.VendorString = vendor;
  settings.ProductString = product;
  settings.SampleRate = rate;
  settings.BlockSize = block;
  auto plugin = TPlugin::Load(FOptions.PluginPath, settings);
  plugin->Host().SetRecording(false);  // a long check must not log every callback
  plugin->Open();
  return plugin;
}

const std::vector<TCheck>& ValidatorChecks(bool Clap) {
  // The README's table says what each one runs (docs/clap.md for CLAP's).
  static const std::vector<TCheck> checks = {
      {"loading", CheckLoading},   {"dispatcher", CheckDispatcher}, {"parameters", CheckParameters},
      {"programs", CheckPrograms}, {"processing", CheckProcessing}, {"threads", CheckThreads},
      {"editor", CheckEditor},     {"gestures", CheckGestures},     {"allocation", CheckAllocation},
  };
  static const std::vector<TCheck> clapChecks = {
      {"loading", CheckClapLoading}, {"parameters", CheckClapParameters}, {"processing", CheckClapProcessing},
      {"state", CheckClapState},     {"threads", CheckClapThreads},
  };
  return Clap ? clapChecks : checks;
}

void TChildOutcome::Receive(std::string& Pending, const char* Bytes, std::size_t Count) {
  Pending.append(Bytes, Count);
  for (std::size_t end; (end = Pending.find('\n')) != std::string::npos; Pending.erase(0, end + 1)) {
    if (end == 0) continue;
    TReportLine line{static_cast<TReportKind>(Pending[0]), Pending.substr(1, end - 1)};
    if (line.Kind == TReportKind::Step)
      LastStep = line.Text;
    else
      Lines.push_back(std::move(line));
  }
}

std::size_t TextLimit(std::int32_t opcode, int strictness) {
  const bool strict = strictness >= 8;
  switch (opcode) {
    case effGetParamName:
    case effGetParamLabel:
    case effGetParamDisplay: return strict ? kVstMaxParamStrLen : 64;
    case effGetProgramName:
    case effGetProgramNameIndexed: return strict ? kVstMaxProgNameLen : 64;
    case effGetEffectName: return strict ? kVstMaxEffectNameLen : 64;
    case effGetVendorString: return kVstMaxVendorStrLen;
    case effGetProductString: return kVstMaxProductStrLen;
    case effShellGetNextPlugin: return kVstMaxEffectNameLen;
    default: return 256;
  }
}

namespace {

// The plug-in gets a buffer far larger than the limit, so a text that runs
// over is seen (and measured) instead of corrupting the host's memory.
constexpr std::size_t kGuardedBuffer = 4096;
constexpr char kGuardPattern = static_cast<char>(0xA5);

}  // namespace

TGuardedText QueryGuardedText(TPlugin& plugin, std::int32_t opcode, std::int32_t index, TVstIntPtr value,
                              std::size_t limit) {
  std::vector<char> buffer(kGuardedBuffer, kGuardPattern);
  buffer[0] = '\0';
  TGuardedText answer;
  answer.Result = plugin.Dispatch(opcode, index, value, buffer.data());
  std::size_t written = buffer.size();
  while (written > 0 && buffer[written - 1] == kGuardPattern) --written;
  answer.Written = written;
  const std::size_t zero = static_cast<std::size_t>(std::find(buffer.begin(), buffer.end(), '\0') - buffer.begin());
  answer.Terminated = zero < limit;
  answer.Text.assign(buffer.data(), std::min({zero, written, std::size_t{256}}));
  return answer;
}

std::string TextFault(const TGuardedText& answer, std::size_t limit) {
  if (!answer.Terminated)
    return Format("expected a text ending with a zero within %zu bytes, saw %zu bytes without one", limit,
                  answer.Written);
  if (answer.Written > limit)
    return Format("expected at most %zu bytes written, saw %zu (the text is '%s')", limit, answer.Written,
                  answer.Text.c_str());
  for (unsigned char c : answer.Text)
    if (c < 32 || c == 127)
      return Format("expected printable characters, saw byte 0x%02X in '%s'", c, answer.Text.c_str());
  return {};
}

std::vector<std::vector<double>> ProcessNoise(TPlugin& plugin, int blocks, int frames, std::uint32_t seed,
                                              double amplitude) {
  TBlockProcessor processor(plugin, TProcessEntry::Auto, 44100.0, frames);
  const auto total = static_cast<std::size_t>(blocks) * static_cast<std::size_t>(frames);
  const std::vector<double> noise = GenerateNoise(total, amplitude, seed);
  std::vector<std::vector<double>> outputs(static_cast<std::size_t>(plugin.NumOutputs()), std::vector<double>(total));
  std::vector<const double*> in(static_cast<std::size_t>(plugin.NumInputs()));
  std::vector<double*> out(outputs.size());
  for (std::size_t start = 0; start < total; start += static_cast<std::size_t>(frames)) {
    std::fill(in.begin(), in.end(), noise.data() + start);
    for (std::size_t c = 0; c < out.size(); ++c) out[c] = outputs[c].data() + start;
    processor.Process(in.data(), out.data(), frames);
  }
  return outputs;
}

namespace {

struct TCheckResult {
  std::string Name;
  TCheckStatus Status = TCheckStatus::Pass;
  std::vector<TReportLine> Lines;
  double Seconds = 0.0;
};

std::vector<std::string> SplitNames(const std::vector<std::string>& values, bool clap) {
  std::vector<std::string> names;
  for (const std::string& value : values) {
    std::string rest = value;
    for (std::size_t comma; !rest.empty(); rest = comma == std::string::npos ? "" : rest.substr(comma + 1)) {
      comma = rest.find(',');
      const std::string name = rest.substr(0, comma);
      if (name.empty()) continue;
      const auto& checks = ValidatorChecks(clap);
      if (std::none_of(checks.begin(), checks.end(), [&](const TCheck& c) { return name == c.Name; })) {
        std::string valid;
        for (const TCheck& c : checks) valid += std::string(valid.empty() ? "" : ", ") + c.Name;
        throw EUsageError(Format("unknown check '%s' (the checks: %s)", name.c_str(), valid.c_str()));
      }
      names.push_back(name);
    }
  }
  return names;
}

bool Contains(const std::vector<std::string>& names, const char* name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

TCheckResult Judge(const std::string& name, TChildOutcome outcome, double seconds) {
  TCheckResult result;
  result.Name = name;
  result.Seconds = seconds;
  result.Lines = std::move(outcome.Lines);
  if (const std::string trouble = outcome.Trouble(); !trouble.empty())
    result.Lines.push_back({TReportKind::Fail, trouble});
  const auto has = [&result](TReportKind kind) {
    return std::any_of(result.Lines.begin(), result.Lines.end(),
                       [kind](const TReportLine& l) { return l.Kind == kind; });
  };
  result.Status = has(TReportKind::Fail)   ? TCheckStatus::Fail
                  : has(TReportKind::Skip) ? TCheckStatus::Skip
                                           : TCheckStatus::Pass;
  return result;
}

// Lines printed per check; the JSON file keeps all.
constexpr std::size_t kPrintedFailures = 12;

void PrintResult(const TCheckResult& result, std::ostream& out) {
  out << Format("%-11s %s  %.2f s\n", result.Name.c_str(), CheckStatusName(result.Status), result.Seconds);
  std::size_t failures = 0, hidden = 0;
  for (const TReportLine& line : result.Lines) {
    if (line.Kind == TReportKind::Fail && ++failures > kPrintedFailures) {
      ++hidden;
      continue;
    }
    const char* kind = line.Kind == TReportKind::Fail ? "FAIL" : line.Kind == TReportKind::Skip ? "skip" : "note";
    out << "  " << result.Name << ": " << kind << ": " << line.Text << '\n';
  }
  if (hidden > 0) out << Format("  %s: %zu more failures (see --json)\n", result.Name.c_str(), hidden);
  out.flush();
}

std::string JsonText(const std::string& text) {
  std::string json = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      json += '\\';
      json += static_cast<char>(c);
    } else if (c < 0x20) {
      json += Format("\\u%04x", c);
    } else {
      json += static_cast<char>(c);
    }
  }
  return json + "\"";
}

// A run can take minutes: a report file that cannot be written is found
// out before it starts. A file made for the test is removed again.
void CheckWritable(const std::string& path) {
  const bool existed = std::filesystem::exists(path);
  std::ofstream file(path, std::ios::app);
  if (!file) throw EHostError(Format("cannot write '%s': %s", path.c_str(), std::strerror(errno)));
  file.close();
  if (!existed) std::filesystem::remove(path);
}

void WriteJson(const std::string& path, const TValidateOptions& options, const std::vector<TCheckResult>& results) {
  std::ofstream file(path);
  if (!file) throw EHostError(Format("cannot write '%s': %s", path.c_str(), std::strerror(errno)));
  file << "{\n  \"plugin\": " << JsonText(options.PluginPath) << ",\n  \"strictness\": " << options.Strictness
       << ",\n  \"seed\": " << options.Seed << ",\n  \"checks\": [";
  for (std::size_t i = 0; i < results.size(); ++i) {
    const TCheckResult& r = results[i];
    file << (i ? ",\n" : "\n") << "    {\"name\": " << JsonText(r.Name) << ", \"result\": \""
         << (r.Status == TCheckStatus::Pass   ? "pass"
             : r.Status == TCheckStatus::Fail ? "fail"
                                              : "skip")
         << "\", \"seconds\": " << Format("%.3f", r.Seconds);
    for (const TReportKind kind : {TReportKind::Fail, TReportKind::Skip, TReportKind::Note}) {
      file << ", \""
           << (kind == TReportKind::Fail   ? "failures"
               : kind == TReportKind::Skip ? "skips"
                                           : "notes")
           << "\": [";
      bool first = true;
      for (const TReportLine& line : r.Lines) {
        if (line.Kind != kind) continue;
        file << (first ? "" : ", ") << JsonText(line.Text);
        first = false;
      }
      file << "]";
    }
    file << "}";
  }
  file << "\n  ]\n}\n";
  if (!file) throw EHostError(Format("cannot write '%s': %s", path.c_str(), std::strerror(errno)));
}

// Loads the plug-in once, in a child: a library that cannot load fails the
// run at once, and the others are skipped instead of failing the same way.
TChildOutcome Probe(const TValidateOptions& options) {
  if (IsClapPath(options.PluginPath))
    return RunInChild(
        [&options](TCheckReport& report) {
          report.Step("loading the library and its factory");
          try {
            for (const TClapDescriptor& d : TClapLibrary(options.PluginPath).Plugins())
              report.Note(Format("'%s' (%s) by '%s', version %s", d.Name.c_str(), d.Id.c_str(), d.Vendor.c_str(),
                                 d.Version.c_str()));
          } catch (const EHostError& error) {
            report.Fail(error.what());
          }
        },
        options.TimeoutSeconds);
  return RunInChild(
      [&options](TCheckReport& report) {
        report.Step("loading the library and calling its entry");
        std::unique_ptr<TPlugin> plugin;
        try {
          plugin = TPlugin::Load(options.PluginPath);
        } catch (const EHostError& error) {
          return report.Fail(error.what());
        }
        report.Step("effOpen");
        plugin->Open();
        report.Step("reading the names");
        report.Note(Format("'%s' by '%s', unique ID '%s': %d in, %d out, %d parameters, %d programs, flags %s",
                           plugin->EffectName().c_str(), plugin->VendorString().c_str(), plugin->UniqueIdText().c_str(),
                           plugin->NumInputs(), plugin->NumOutputs(), plugin->NumParams(), plugin->NumPrograms(),
                           EffectFlagNames(plugin->Effect().EffectFlags).c_str()));
      },
      options.TimeoutSeconds);
}

}  // namespace

int RunValidateCommand(const std::vector<std::string>& words, std::ostream& out) {
  const TArguments arguments(words, TOptionTable{{"strictness", "seed", "json", "only", "skip", "timeout"}, {}});
  arguments.ExpectPositional(1, 1);
  TValidateOptions options;
  options.PluginPath = ResolvePluginPath(arguments.Required(0, "PLUGIN"));
  const bool clap = IsClapPath(options.PluginPath);
  options.Strictness = static_cast<int>(arguments.Integer("strictness", 5, 1, 10));
  options.Seed = static_cast<std::uint32_t>(arguments.Integer("seed", 1, 0, 0xFFFFFFFFLL));
  options.TimeoutSeconds = arguments.Number("timeout", 120.0, 1.0, 86400.0);
  options.Only = SplitNames(arguments.Values("only"), clap);
  options.Skip = SplitNames(arguments.Values("skip"), clap);
  options.JsonPath = arguments.Value("json");
  if (!options.JsonPath.empty()) CheckWritable(options.JsonPath);

  out << Format("validating %s at strictness %d, seed %u\n", options.PluginPath.c_str(), options.Strictness,
                options.Seed);
  std::vector<TCheckResult> results;
  const auto start = std::chrono::steady_clock::now();
  const TChildOutcome probe = Probe(options);
  const bool loads =
      probe.Trouble().empty() && std::none_of(probe.Lines.begin(), probe.Lines.end(),
                                              [](const TReportLine& l) { return l.Kind == TReportKind::Fail; });
  for (const TReportLine& line : probe.Lines)
    if (line.Kind == TReportKind::Note) out << line.Text << '\n';
  out << '\n';

  if (!loads) {
    // Every check depends on loading: its failure is reported once, whatever was selected.
    TCheckResult load = Judge("loading", probe, 0.0);
    PrintResult(load, out);
    results.push_back(std::move(load));
  }
  std::uint32_t checkSeed = options.Seed;
  for (const TCheck& check : ValidatorChecks(clap)) {
    ++checkSeed;  // each check its own repeatable stream, whichever are selected
    if (!options.Only.empty() && !Contains(options.Only, check.Name)) continue;
    if (!loads && std::string(check.Name) == "loading") continue;
    TCheckResult result;
    result.Name = check.Name;
    if (Contains(options.Skip, check.Name)) {
      result.Status = TCheckStatus::Skip;
      result.Lines.push_back({TReportKind::Skip, "left out by --skip"});
    } else if (!loads) {
      result.Status = TCheckStatus::Skip;
      result.Lines.push_back({TReportKind::Skip, "the plug-in does not load (see loading)"});
    } else {
      const auto begin = std::chrono::steady_clock::now();
      TChildOutcome outcome = RunInChild(
          [&](TCheckReport& report) {
            TCheckContext context(options, report, checkSeed);
            check.Run(context);
          },
          options.TimeoutSeconds);
      result = Judge(check.Name, std::move(outcome),
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    }
    PrintResult(result, out);
    results.push_back(std::move(result));
  }

  int passed = 0, failed = 0, skipped = 0;
  out << "\ncheck       result  seconds\n";
  for (const TCheckResult& r : results) {
    out << Format("%-11s %-7s %7.2f\n", r.Name.c_str(), CheckStatusName(r.Status), r.Seconds);
    (r.Status == TCheckStatus::Pass ? passed : r.Status == TCheckStatus::Fail ? failed : skipped)++;
  }
  out << Format("validate: %d passed, %d failed, %d skipped in %.1f s\n", passed, failed, skipped,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  if (!options.JsonPath.empty()) WriteJson(options.JsonPath, options, results);
  return failed == 0 ? kExitOk : kExitFailure;
}

}  // namespace kiv
