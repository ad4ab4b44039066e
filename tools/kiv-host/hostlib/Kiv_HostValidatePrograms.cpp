// The programs check: switching and naming programs, and a session restored
// on a fresh instance (from chunks, or from the values where the plug-in has
// none) gives the same values and the same output.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "kiv-host/hostlib/Kiv_HostValidate.h"

namespace kiv {

namespace {

// Largest chunk believed; beyond it the size is taken as garbage.
constexpr TVstIntPtr kMaxChunkBytes = TVstIntPtr{64} << 20;
// Values restored from chunks may pass through text or another precision.
constexpr double kRestoreTolerance = 1e-5;
// Output differences allowed below the strict level (-120 dB).
constexpr double kOutputTolerance = 1e-6;

void CheckSwitching(TCheckContext& context, TPlugin& plugin) {
  TCheckReport& report = context.Report();
  const int strictness = context.Options().Strictness;
  const int count = std::min(plugin.NumPrograms(), context.Scaled(128));
  const std::size_t limit = TextLimit(effGetProgramName, strictness);
  for (int program = 0; program < count; ++program) {
    report.Step(Format("program %d", program));
    plugin.SetProgram(program);
    const auto current = plugin.Dispatch(effGetProgram);
    if (current != program)
      return report.Fail(Format("program %d: expected effGetProgram to answer %d after switching, saw %lld", program,
                                program, static_cast<long long>(current)));
    const TGuardedText name = QueryGuardedText(plugin, effGetProgramName, 0, 0, limit);
    if (const std::string fault = TextFault(name, limit); !fault.empty())
      return report.Fail(Format("program %d name: %s", program, fault.c_str()));
    const TGuardedText indexed = QueryGuardedText(plugin, effGetProgramNameIndexed, program, 0, limit);
    if (indexed.Result != 1) continue;  // the query is optional
    if (const std::string fault = TextFault(indexed, limit); !fault.empty())
      return report.Fail(Format("program %d indexed name: %s", program, fault.c_str()));
    if (indexed.Text != name.Text)
      return report.Fail(Format("program %d: expected effGetProgramNameIndexed to give the current name '%s', saw '%s'",
                                program, name.Text.c_str(), indexed.Text.c_str()));
  }
  if (plugin.NumPrograms() == 0) return;
  report.Step("renaming program 0");
  plugin.SetProgram(0);
  std::string name = "Validated 1";
  plugin.Dispatch(effSetProgramName, 0, 0, name.data());
  const TGuardedText renamed = QueryGuardedText(plugin, effGetProgramName, 0, 0, limit);
  if (renamed.Text != name)
    report.Note(Format("renaming a program is ignored (the name stays '%s')", renamed.Text.c_str()));
}

std::vector<float> Values(TPlugin& plugin) {
  std::vector<float> values;
  for (int i = 0; i < plugin.NumParams(); ++i) values.push_back(plugin.GetParameter(i));
  return values;
}

// The chunk of Kind (0 bank, 1 program), copied: the plug-in owns its memory.
std::vector<char> SaveChunk(TPlugin& plugin, int kind, TCheckReport& report) {
  void* data = nullptr;
  const TVstIntPtr bytes = plugin.Dispatch(effGetChunk, kind, 0, &data);
  if (bytes <= 0 || bytes > kMaxChunkBytes || !data) {
    report.Fail(Format("%s chunk: expected data and a size up to 64 MB, saw %lld bytes at %p",
                       kind ? "program" : "bank", static_cast<long long>(bytes), data));
    return {};
  }
  std::vector<char> chunk(static_cast<std::size_t>(bytes));
  std::memcpy(chunk.data(), data, chunk.size());
  return chunk;
}

// A fresh instance given Original's settings as a host restores a session.
// Reference is the original's output, made at the first call: processing
// changes an instance's state, so the original processes only once.
using TOutput = std::vector<std::vector<double>>;

// Empty when B matches A (bit for bit when strict; plug-ins that add a
// random noise floor against denormal numbers differ far below hearing).
std::string OutputDifference(TCheckContext& context, const TOutput& a, const TOutput& b, double& largest) {
  const double tolerance = context.Options().Strictness >= 8 ? 0.0 : kOutputTolerance;
  for (std::size_t c = 0; c < a.size(); ++c)
    for (std::size_t i = 0; i < a[c].size(); ++i) {
      const double difference = std::fabs(a[c][i] - b[c][i]);
      largest = std::max(largest, difference);
      if (!(difference <= tolerance) || std::isnan(a[c][i]) != std::isnan(b[c][i]))
        return Format(
            "expected the same output %s for the same input, saw %.9g instead of %.9g at frame %zu of "
            "channel %zu",
            tolerance == 0.0 ? "bit for bit" : "to -120 dB", b[c][i], a[c][i], i, c);
    }
  return {};
}

void CheckRestore(TCheckContext& context, TPlugin& original, int kind, bool compareOutput, TOutput& reference) {
  TCheckReport& report = context.Report();
  const bool chunks = original.HasFlag(effFlagsProgramChunks);
  const char* what = !chunks ? "settings restored value by value" : kind == 0 ? "bank chunk" : "program chunk";
  report.Step(Format("restoring the %s on a fresh instance", what));
  auto copy = context.Open();
  const auto program = original.NumPrograms() > 0 ? static_cast<int>(original.Dispatch(effGetProgram)) : 0;
  if (copy->NumPrograms() > 0) copy->SetProgram(program);
  if (chunks) {
    std::vector<char> chunk = SaveChunk(original, kind, report);
    if (chunk.empty()) return;
    TVstPatchChunkInfo info{};
    info.Version = 1;
    info.PluginUniqueID = original.Effect().UniqueID;
    info.PluginVersion = original.Effect().Version;
    info.numElements = kind == 0 ? original.NumPrograms() : original.NumParams();
    copy->Dispatch(kind == 0 ? effBeginLoadBank : effBeginLoadProgram, 0, 0, &info);
    copy->Dispatch(effSetChunk, kind, static_cast<TVstIntPtr>(chunk.size()), chunk.data());
  } else {
    for (int i = 0; i < original.NumParams(); ++i) copy->SetParameter(i, original.GetParameter(i));
  }
  if (original.NumPrograms() > 0 && copy->Dispatch(effGetProgram) != program)
    return report.Fail(Format("%s: expected program %d current after restoring, saw %lld", what, program,
                              static_cast<long long>(copy->Dispatch(effGetProgram))));
  // A value that comes back other than it was stored must at least show as
  // it did: plug-ins keep settings in their own units (a switch as on or off).
  const std::vector<float> expected = Values(original), seen = Values(*copy);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (std::fabs(expected[i] - seen[i]) <= kRestoreTolerance) continue;
    const auto index = static_cast<std::int32_t>(i);
    const std::string was = original.ParameterDisplay(index), is = copy->ParameterDisplay(index);
    if (was != is)
      return report.Fail(Format("%s: expected parameter %zu restored as %g ('%s'), saw %g ('%s')", what, i, expected[i],
                                was.c_str(), seen[i], is.c_str()));
  }

  if (!compareOutput) return;
  report.Step(Format("processing after restoring the %s", what));
  if (reference.empty()) reference = ProcessNoise(original, 16, 512, context.Options().Seed);
  double largest = 0.0;
  const std::string difference =
      OutputDifference(context, reference, ProcessNoise(*copy, 16, 512, context.Options().Seed), largest);
  if (!difference.empty()) return report.Fail(Format("%s: %s", what, difference.c_str()));
  if (largest > 0.0)
    report.Note(Format("%s: the output differs from the original's by at most %.3g (%.0f dB)", what, largest,
                       20.0 * std::log10(largest)));
}

// Only a plug-in whose fresh instances agree, given Original's settings one
// by one, can be held to the output of a restored one (some settings, such
// as dither, are random by nature).
bool Repeatable(TCheckContext& context, TPlugin& original) {
  auto first = context.Open(), second = context.Open();
  for (TPlugin* instance : {first.get(), second.get()}) {
    if (original.NumPrograms() > 0) instance->SetProgram(static_cast<int>(original.Dispatch(effGetProgram)));
    for (int i = 0; i < original.NumParams(); ++i) instance->SetParameter(i, original.GetParameter(i));
  }
  double largest = 0.0;
  const TOutput a = ProcessNoise(*first, 16, 512, context.Options().Seed);
  const std::string difference =
      OutputDifference(context, a, ProcessNoise(*second, 16, 512, context.Options().Seed), largest);
  if (difference.empty()) return true;
  context.Report().Note("two fresh instances given the same settings: " + difference +
                        "; the output after restoring is not compared");
  return false;
}

}  // namespace

void CheckPrograms(TCheckContext& context) {
  auto plugin = context.Open();
  const bool chunks = plugin->HasFlag(effFlagsProgramChunks);
  if (plugin->NumPrograms() == 0 && !chunks && plugin->NumParams() == 0)
    return context.Report().Skip("the plug-in has no programs, chunks or parameters to restore");
  CheckSwitching(context, *plugin);

  // A session: the last program, with settings of its own.
  if (plugin->NumPrograms() > 0) plugin->SetProgram(plugin->NumPrograms() - 1);
  for (int i = 0; i < plugin->NumParams(); ++i) plugin->SetParameter(i, static_cast<float>(context.Uniform()));
  const bool compareOutput = Repeatable(context, *plugin);
  TOutput reference;
  CheckRestore(context, *plugin, 0, compareOutput, reference);
  if (chunks) CheckRestore(context, *plugin, 1, compareOutput, reference);
}

}  // namespace kiv
