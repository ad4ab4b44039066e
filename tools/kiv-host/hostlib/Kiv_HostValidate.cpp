/*
 * Runs a table of checks on a plug-in, each in a child with a time limit, and turns the reported
 * lines into verdicts. A check writes tagged lines through TCheckReport, TChildOutcome::Receive
 * splits such lines again, and Judge derives the status from them. RunValidateCommand first probes
 * whether the plug-in loads, then walks the table, prints each result as it comes and ends with a
 * summary, an optional JSON file and the exit code. The helpers in between open plug-ins, measure
 * the texts they return and run noise through them.
 */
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

const char* CheckStatusName(TCheckStatus Status) {
  switch (Status) {
    case TCheckStatus::Pass: return "pass";
    case TCheckStatus::Fail: return "FAIL";
    case TCheckStatus::Skip: return "skip";
  }
  return "";
}

void TCheckReport::Send(TReportKind Kind, const std::string& Text) {
  // One write per line: lines of grandchildren sharing the pipe stay whole.
  std::string line(1, static_cast<char>(Kind));
  // A line break inside the text would end the record early and leave the rest to be read as a new
  // line with a wrong kind, so it becomes a space.
  for (char c : Text) line += (c == '\n' || c == '\r') ? ' ' : c;
  line += '\n';
  WriteReportLine(FFd, line);
}

void TCheckReport::Fail(const std::string& Message) {
  ++FFailures;
  Send(TReportKind::Fail, Message);
}
void TCheckReport::Skip(const std::string& Reason) { Send(TReportKind::Skip, Reason); }
void TCheckReport::Note(const std::string& Text) { Send(TReportKind::Note, Text); }
void TCheckReport::Step(const std::string& What) { Send(TReportKind::Step, What); }
// Passes on a line that already has its kind. A failure counts here just as if it had been
// reported through Fail.
void TCheckReport::Forward(TReportKind Kind, const std::string& Text) {
  if (Kind == TReportKind::Fail) ++FFailures;
  Send(Kind, Text);
}

// An exception from Body becomes a failure line in Report instead of leaving the function;
// whatever Body reported before it stays valid.
void RunReported(const std::function<void(TCheckReport&)>& Body, TCheckReport& Report) {
  try {
    Body(Report);
  } catch (const std::exception& error) {
    Report.Fail(std::string("stopped by an error: ") + error.what());
  } catch (...) {
    Report.Fail("stopped by an error");
  }
}

// Draws from FRandom, which UniformInt shares, so an added or removed draw changes all later
// values of the same check.
double TCheckContext::Uniform(double Low, double High) {
  return std::uniform_real_distribution<double>(Low, High)(FRandom);
}

int TCheckContext::UniformInt(int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(FRandom); }

// Strictness 5 gives Base itself: a Base of 20 becomes 4 at strictness 1 and 40 at 10. Multiplying
// first keeps the precision, and the floor of 1 matters for small values, as 3 * 1 / 5 would be 0.
int TCheckContext::Scaled(int Base) const { return std::max(1, Base * FOptions.Strictness / 5); }

// Opens under the host names a default THostSettings carries; OpenAs is for checks that pose as
// another host.
std::unique_ptr<TPlugin> TCheckContext::Open(double Rate, int Block) const {
  const THostSettings defaults;
  return OpenAs(defaults.VendorString, defaults.ProductString, Rate, Block);
}

// Returns a plug-in that is loaded and opened but not yet prepared for a stream; the caller owns
// it. Errors from loading are not caught here.
std::unique_ptr<TPlugin> TCheckContext::OpenAs(const std::string& Vendor, const std::string& Product, double Rate,
                                               int Block) const {
  THostSettings settings;
  settings.VendorString = Vendor;
  settings.ProductString = Product;
  settings.SampleRate = Rate;
  settings.BlockSize = Block;
  auto plugin = TPlugin::Load(FOptions.PluginPath, settings);
  plugin->Host().SetRecording(false);  // a long check must not log every callback
  plugin->Open();
  return plugin;
}

// The order of a table is the order of the run and also fixes each check's seed, so inserting an
// entry changes the random values of those after it. The names are what --only and --skip accept.
const std::vector<TCheck>& ValidatorChecks(bool Clap) {
  // The README's table says what each one runs (docs/clap.md for CLAP's).
  static const std::vector<TCheck> kChecks = {
      {"loading", CheckLoading},   {"dispatcher", CheckDispatcher}, {"parameters", CheckParameters},
      {"programs", CheckPrograms}, {"processing", CheckProcessing}, {"threads", CheckThreads},
      {"editor", CheckEditor},     {"gestures", CheckGestures},     {"allocation", CheckAllocation},
  };
  static const std::vector<TCheck> kClapChecks = {
      {"loading", CheckClapLoading}, {"parameters", CheckClapParameters}, {"processing", CheckClapProcessing},
      {"state", CheckClapState},     {"threads", CheckClapThreads},
  };
  return Clap ? kClapChecks : kChecks;
}

// Bytes arrive in pieces of any length, so Pending carries an unfinished line over to the next
// call and must be the same string each time. With "ab" in one call and "c" plus a line feed in
// the next, one line "abc" results: kind 'a', text "bc".
void TChildOutcome::Receive(std::string& Pending, const char* Bytes, std::size_t Count) {
  Pending.append(Bytes, Count);
  for (std::size_t end; (end = Pending.find('\n')) != std::string::npos; Pending.erase(0, end + 1)) {
    // An empty line has no kind character to read. The loop's own step still erases it.
    if (end == 0) continue;
    TReportLine line{static_cast<TReportKind>(Pending[0]), Pending.substr(1, end - 1)};
    // Steps only replace LastStep, so it names what the child was doing last; the other kinds are
    // kept in order.
    if (line.Kind == TReportKind::Step)
      LastStep = line.Text;
    else
      Lines.push_back(std::move(line));
  }
}

// Gives the size, closing zero included, that a text may take. From strictness 8 on, names and
// displays are held to the SDK's short limits; below that they may use 64 bytes. The vendor,
// product and shell limits do not depend on strictness.
std::size_t TextLimit(std::int32_t Opcode, int Strictness) {
  const bool strict = Strictness >= 8;
  switch (Opcode) {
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

TGuardedText QueryGuardedText(TPlugin& Plugin, std::int32_t Opcode, std::int32_t Index, TVstIntPtr Value,
                              std::size_t Limit) {
  // Bytes that still hold the pattern after the call count as not written, which is how the length
  // is found without help from the plug-in.
  std::vector<char> buffer(kGuardedBuffer, kGuardPattern);
  // A plug-in that ignores the opcode thus yields an empty, terminated text instead of a run of
  // pattern bytes.
  buffer[0] = '\0';
  TGuardedText answer;
  answer.Result = Plugin.Dispatch(Opcode, Index, Value, buffer.data());
  // Scans back from the end to the last changed byte. For "Gain" and its zero, written is 5 and
  // zero below is 4, so a limit of 8 is met.
  std::size_t written = buffer.size();
  while (written > 0 && buffer[written - 1] == kGuardPattern) --written;
  answer.Written = written;
  // Without any zero this is the buffer's size, which makes Terminated false for a limit up to
  // that size.
  const std::size_t zero = static_cast<std::size_t>(std::find(buffer.begin(), buffer.end(), '\0') - buffer.begin());
  answer.Terminated = zero < Limit;
  // Stops at the zero, at the last written byte or after 256 bytes, whichever comes first, so a
  // runaway text stays short in messages.
  answer.Text.assign(buffer.data(), std::min({zero, written, std::size_t{256}}));
  return answer;
}

// Returns an empty string when nothing is wrong, otherwise the first fault found. Eight characters
// and a zero against a limit of 8 fail the first test, as the zero sits at index 8; a short text
// with more bytes written behind it fails the second.
std::string TextFault(const TGuardedText& Answer, std::size_t Limit) {
  if (!Answer.Terminated)
    return Format("expected a text ending with a zero within %zu bytes, saw %zu bytes without one", Limit,
                  Answer.Written);
  if (Answer.Written > Limit)
    return Format("expected at most %zu bytes written, saw %zu (the text is '%s')", Limit, Answer.Written,
                  Answer.Text.c_str());
  // The unsigned char keeps bytes from 128 up positive, so accented letters pass and only control
  // characters are refused.
  for (unsigned char c : Answer.Text)
    if (c < 32 || c == 127)
      return Format("expected printable characters, saw byte 0x%02X in '%s'", c, Answer.Text.c_str());
  return {};
}

// Starts a new stream at position 0 and returns one vector per output. The noise depends only on
// Seed, Amplitude and the total length, so two calls with the same arguments feed identical input.
// The plug-in is left suspended, by the processor's destructor.
std::vector<std::vector<double>> ProcessNoise(TPlugin& Plugin, int Blocks, int Frames, std::uint32_t Seed,
                                              double Amplitude) {
  TBlockProcessor processor(Plugin, TProcessEntry::Auto, 44100.0, Frames);
  const auto total = static_cast<std::size_t>(Blocks) * static_cast<std::size_t>(Frames);
  const std::vector<double> noise = GenerateNoise(total, Amplitude, Seed);
  std::vector<std::vector<double>> outputs(static_cast<std::size_t>(Plugin.NumOutputs()), std::vector<double>(total));
  std::vector<const double*> in(static_cast<std::size_t>(Plugin.NumInputs()));
  std::vector<double*> out(outputs.size());
  for (std::size_t start = 0; start < total; start += static_cast<std::size_t>(Frames)) {
    // Every input gets the same noise, so no channel matching is needed.
    std::fill(in.begin(), in.end(), noise.data() + start);
    for (std::size_t c = 0; c < out.size(); ++c) out[c] = outputs[c].data() + start;
    processor.Process(in.data(), out.data(), Frames);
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

// Accepts repeated options as well as comma lists: "loading,,editor" gives two names, as empty
// parts are passed over. An unknown name throws here, before any check has run, and the message
// lists the valid ones.
std::vector<std::string> SplitNames(const std::vector<std::string>& Values, bool Clap) {
  std::vector<std::string> names;
  for (const std::string& value : Values) {
    std::string rest = value;
    for (std::size_t comma; !rest.empty(); rest = comma == std::string::npos ? "" : rest.substr(comma + 1)) {
      comma = rest.find(',');
      const std::string name = rest.substr(0, comma);
      if (name.empty()) continue;
      const auto& checks = ValidatorChecks(Clap);
      if (std::none_of(checks.begin(), checks.end(), [&](const TCheck& C) { return name == C.Name; })) {
        std::string valid;
        for (const TCheck& c : checks) valid += std::string(valid.empty() ? "" : ", ") + c.Name;
        throw EUsageError(Format("unknown check '%s' (the checks: %s)", name.c_str(), valid.c_str()));
      }
      names.push_back(name);
    }
  }
  return names;
}

bool Contains(const std::vector<std::string>& Names, const char* Name) {
  return std::find(Names.begin(), Names.end(), Name) != Names.end();
}

// One failure line outweighs everything, then one skip line; with notes alone, or no lines at all,
// the check passes. Trouble with the child itself is added as a failure, so a check that died
// without reporting one still fails.
TCheckResult Judge(const std::string& Name, TChildOutcome Outcome, double Seconds) {
  TCheckResult result;
  result.Name = Name;
  result.Seconds = Seconds;
  result.Lines = std::move(Outcome.Lines);
  if (const std::string trouble = Outcome.Trouble(); !trouble.empty())
    result.Lines.push_back({TReportKind::Fail, trouble});
  const auto has = [&result](TReportKind Kind) {
    return std::any_of(result.Lines.begin(), result.Lines.end(),
                       [Kind](const TReportLine& L) { return L.Kind == Kind; });
  };
  result.Status = has(TReportKind::Fail)   ? TCheckStatus::Fail
                  : has(TReportKind::Skip) ? TCheckStatus::Skip
                                           : TCheckStatus::Pass;
  return result;
}

// Lines printed per check; the JSON file keeps all.
constexpr std::size_t kPrintedFailures = 12;

void PrintResult(const TCheckResult& Result, std::ostream& Out) {
  Out << Format("%-11s %s  %.2f s\n", Result.Name.c_str(), CheckStatusName(Result.Status), Result.Seconds);
  std::size_t failures = 0, hidden = 0;
  for (const TReportLine& line : Result.Lines) {
    // The counter moves only for failure lines, because && stops before it for others. With 15
    // failures 12 are printed and 3 hidden, while skips and notes are all shown.
    if (line.Kind == TReportKind::Fail && ++failures > kPrintedFailures) {
      ++hidden;
      continue;
    }
    const char* kind = line.Kind == TReportKind::Fail ? "FAIL" : line.Kind == TReportKind::Skip ? "skip" : "note";
    Out << "  " << Result.Name << ": " << kind << ": " << line.Text << '\n';
  }
  if (hidden > 0) Out << Format("  %s: %zu more failures (see --json)\n", Result.Name.c_str(), hidden);
  // Shows the result at once, though the next check may run for minutes.
  Out.flush();
}

std::string JsonText(const std::string& Text) {
  std::string json = "\"";
  for (unsigned char c : Text) {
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
void CheckWritable(const std::string& Path) {
  // Has to be asked before the open, which creates a missing file.
  const bool existed = std::filesystem::exists(Path);
  // Append mode leaves an earlier report intact, should the run stop before WriteJson replaces it.
  std::ofstream file(Path, std::ios::app);
  if (!file) throw EHostError(Format("cannot write '%s': %s", Path.c_str(), std::strerror(errno)));
  file.close();
  if (!existed) std::filesystem::remove(Path);
}

void WriteJson(const std::string& Path, const TValidateOptions& Options, const std::vector<TCheckResult>& Results) {
  std::ofstream file(Path);
  if (!file) throw EHostError(Format("cannot write '%s': %s", Path.c_str(), std::strerror(errno)));
  file << "{\n  \"plugin\": " << JsonText(Options.PluginPath) << ",\n  \"strictness\": " << Options.Strictness
       << ",\n  \"seed\": " << Options.Seed << ",\n  \"checks\": [";
  for (std::size_t i = 0; i < Results.size(); ++i) {
    const TCheckResult& r = Results[i];
    file << (i ? ",\n" : "\n") << "    {\"name\": " << JsonText(r.Name) << ", \"result\": \""
         << (r.Status == TCheckStatus::Pass   ? "pass"
             : r.Status == TCheckStatus::Fail ? "fail"
                                              : "skip")
         << "\", \"seconds\": " << Format("%.3f", r.Seconds);
    // Each check gets all three arrays, empty ones included, so a reader of the file need not test
    // for missing keys.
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
  if (!file) throw EHostError(Format("cannot write '%s': %s", Path.c_str(), std::strerror(errno)));
}

// Loads the plug-in once, in a child: a library that cannot load fails the
// run at once, and the others are skipped instead of failing the same way.
TChildOutcome Probe(const TValidateOptions& Options) {
  if (IsClapPath(Options.PluginPath))
    return RunInChild(
        [&Options](TCheckReport& Report) {
          // Sent before the work it names, so that if the child dies there, the last step received
          // tells where.
          Report.Step("loading the library and its factory");
          try {
            for (const TClapDescriptor& d : TClapLibrary(Options.PluginPath).Plugins())
              Report.Note(Format("'%s' (%s) by '%s', version %s", d.Name.c_str(), d.Id.c_str(), d.Vendor.c_str(),
                                 d.Version.c_str()));
          } catch (const EHostError& error) {
            Report.Fail(error.what());
          }
        },
        Options.TimeoutSeconds);
  return RunInChild(
      [&Options](TCheckReport& Report) {
        Report.Step("loading the library and calling its entry");
        std::unique_ptr<TPlugin> plugin;
        try {
          plugin = TPlugin::Load(Options.PluginPath);
        } catch (const EHostError& error) {
          // Leaves the lambda here, as plugin is still null and the steps below use it.
          return Report.Fail(error.what());
        }
        Report.Step("effOpen");
        plugin->Open();
        Report.Step("reading the names");
        Report.Note(Format("'%s' by '%s', unique ID '%s': %d in, %d out, %d parameters, %d programs, flags %s",
                           plugin->EffectName().c_str(), plugin->VendorString().c_str(), plugin->UniqueIdText().c_str(),
                           plugin->NumInputs(), plugin->NumOutputs(), plugin->NumParams(), plugin->NumPrograms(),
                           EffectFlagNames(plugin->Effect().EffectFlags).c_str()));
      },
      Options.TimeoutSeconds);
}

}  // namespace

// Option errors are thrown before any child starts. Selected checks then run one after another,
// and each adds one entry to results, whether it ran or was skipped.
int RunValidateCommand(const std::vector<std::string>& Words, std::ostream& Out) {
  const TArguments arguments(Words, TOptionTable{{"strictness", "seed", "json", "only", "skip", "timeout"}, {}});
  arguments.ExpectPositional(1, 1);
  TValidateOptions options;
  options.PluginPath = ResolvePluginPath(arguments.Required(0, "PLUGIN"));
  // Needed before the names are split, because the two plug-in kinds have different check tables.
  const bool clap = IsClapPath(options.PluginPath);
  options.Strictness = static_cast<int>(arguments.Integer("strictness", 5, 1, 10));
  options.Seed = static_cast<std::uint32_t>(arguments.Integer("seed", 1, 0, 0xFFFFFFFFLL));
  options.TimeoutSeconds = arguments.Number("timeout", 120.0, 1.0, 86400.0);
  options.Only = SplitNames(arguments.Values("only"), clap);
  options.Skip = SplitNames(arguments.Values("skip"), clap);
  options.JsonPath = arguments.Value("json");
  if (!options.JsonPath.empty()) CheckWritable(options.JsonPath);

  Out << Format("validating %s at strictness %d, seed %u\n", options.PluginPath.c_str(), options.Strictness,
                options.Seed);
  std::vector<TCheckResult> results;
  const auto start = std::chrono::steady_clock::now();
  const TChildOutcome probe = Probe(options);
  // The probe counts as loaded only if the child had no trouble and also reported no failure.
  const bool loads =
      probe.Trouble().empty() && std::none_of(probe.Lines.begin(), probe.Lines.end(),
                                              [](const TReportLine& L) { return L.Kind == TReportKind::Fail; });
  for (const TReportLine& line : probe.Lines)
    if (line.Kind == TReportKind::Note) Out << line.Text << '\n';
  Out << '\n';

  if (!loads) {
    // Every check depends on loading: its failure is reported once, whatever was selected.
    TCheckResult load = Judge("loading", probe, 0.0);
    PrintResult(load, Out);
    results.push_back(std::move(load));
  }
  std::uint32_t checkSeed = options.Seed;
  for (const TCheck& check : ValidatorChecks(clap)) {
    // Counted before any continue, so a check keeps its seed whatever is selected: with --seed 1
    // the first check has 2, the second 3. Unsigned arithmetic wraps, so the highest seed is fine
    // too.
    ++checkSeed;  // each check its own repeatable stream, whichever are selected
    if (!options.Only.empty() && !Contains(options.Only, check.Name)) continue;
    // The failed probe has already been entered under this name.
    if (!loads && std::string(check.Name) == "loading") continue;
    TCheckResult result;
    result.Name = check.Name;
    // Tested before loads, so a check left out by the user gives that as its reason. A name in
    // both --only and --skip is skipped.
    if (Contains(options.Skip, check.Name)) {
      result.Status = TCheckStatus::Skip;
      result.Lines.push_back({TReportKind::Skip, "left out by --skip"});
    } else if (!loads) {
      result.Status = TCheckStatus::Skip;
      result.Lines.push_back({TReportKind::Skip, "the plug-in does not load (see loading)"});
    } else {
      const auto begin = std::chrono::steady_clock::now();
      TChildOutcome outcome = RunInChild(
          [&](TCheckReport& Report) {
            // The context is built inside the child's body, so every check starts with its own
            // random stream from checkSeed.
            TCheckContext context(options, Report, checkSeed);
            check.Run(context);
          },
          options.TimeoutSeconds);
      result = Judge(check.Name, std::move(outcome),
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    }
    PrintResult(result, Out);
    results.push_back(std::move(result));
  }

  int passed = 0, failed = 0, skipped = 0;
  Out << "\ncheck       result  seconds\n";
  for (const TCheckResult& r : results) {
    Out << Format("%-11s %-7s %7.2f\n", r.Name.c_str(), CheckStatusName(r.Status), r.Seconds);
    (r.Status == TCheckStatus::Pass ? passed : r.Status == TCheckStatus::Fail ? failed : skipped)++;
  }
  Out << Format("validate: %d passed, %d failed, %d skipped in %.1f s\n", passed, failed, skipped,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  if (!options.JsonPath.empty()) WriteJson(options.JsonPath, options, results);
  // Skipped checks do not affect the exit code; a plug-in that does not load does, through its
  // failed "loading" entry.
  return failed == 0 ? kExitOk : kExitFailure;
}

}  // namespace kiv
