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

void CheckSwitching(TCheckContext& Context, TPlugin& Plugin) {
  TCheckReport& report = Context.Report();
  const int strictness = Context.Options().Strictness;
  const int count = std::min(Plugin.NumPrograms(), Context.Scaled(128));
  const std::size_t limit = TextLimit(effGetProgramName, strictness);
  for (int program = 0; program < count; ++program) {
    report.Step(Format("program %d", program));
    Plugin.SetProgram(program);
    const auto current = Plugin.Dispatch(effGetProgram);
    if (current != program)
      return report.Fail(Format("program %d: expected effGetProgram to answer %d after switching, saw %lld", program,
                                program, static_cast<long long>(current)));
    const TGuardedText name = QueryGuardedText(Plugin, effGetProgramName, 0, 0, limit);
    if (const std::string fault = TextFault(name, limit); !fault.empty())
      return report.Fail(Format("program %d name: %s", program, fault.c_str()));
    const TGuardedText indexed = QueryGuardedText(Plugin, effGetProgramNameIndexed, program, 0, limit);
    if (indexed.Result != 1) continue;  // the query is optional
    if (const std::string fault = TextFault(indexed, limit); !fault.empty())
      return report.Fail(Format("program %d indexed name: %s", program, fault.c_str()));
    if (indexed.Text != name.Text)
      return report.Fail(Format("program %d: expected effGetProgramNameIndexed to give the current name '%s', saw '%s'",
                                program, name.Text.c_str(), indexed.Text.c_str()));
  }
  if (Plugin.NumPrograms() == 0) return;
  report.Step("renaming program 0");
  Plugin.SetProgram(0);
  std::string name = "Validated 1";
  Plugin.Dispatch(effSetProgramName, 0, 0, name.data());
  const TGuardedText renamed = QueryGuardedText(Plugin, effGetProgramName, 0, 0, limit);
  if (renamed.Text != name)
    report.Note(Format("renaming a program is ignored (the name stays '%s')", renamed.Text.c_str()));
}

std::vector<float> Values(TPlugin& Plugin) {
  std::vector<float> values;
  for (int i = 0; i < Plugin.NumParams(); ++i) values.push_back(Plugin.GetParameter(i));
  return values;
}

// The chunk of Kind (0 bank, 1 program), copied: the plug-in owns its memory.
std::vector<char> SaveChunk(TPlugin& Plugin, int Kind, TCheckReport& Report) {
  void* data = nullptr;
  const TVstIntPtr bytes = Plugin.Dispatch(effGetChunk, Kind, 0, &data);
  if (bytes <= 0 || bytes > kMaxChunkBytes || !data) {
    Report.Fail(Format("%s chunk: expected data and a size up to 64 MB, saw %lld bytes at %p",
                       Kind ? "program" : "bank", static_cast<long long>(bytes), data));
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
std::string OutputDifference(TCheckContext& Context, const TOutput& A, const TOutput& B, double& Largest) {
  const double tolerance = Context.Options().Strictness >= 8 ? 0.0 : kOutputTolerance;
  for (std::size_t c = 0; c < A.size(); ++c)
    for (std::size_t i = 0; i < A[c].size(); ++i) {
      const double difference = std::fabs(A[c][i] - B[c][i]);
      Largest = std::max(Largest, difference);
      if (!(difference <= tolerance) || std::isnan(A[c][i]) != std::isnan(B[c][i]))
        return Format(
            "expected the same output %s for the same input, saw %.9g instead of %.9g at frame %zu of "
            "channel %zu",
            tolerance == 0.0 ? "bit for bit" : "to -120 dB", B[c][i], A[c][i], i, c);
    }
  return {};
}

void CheckRestore(TCheckContext& Context, TPlugin& Original, int Kind, bool CompareOutput, TOutput& Reference) {
  TCheckReport& report = Context.Report();
  const bool chunks = Original.HasFlag(effFlagsProgramChunks);
  const char* what = !chunks ? "settings restored value by value" : Kind == 0 ? "bank chunk" : "program chunk";
  report.Step(Format("restoring the %s on a fresh instance", what));
  auto copy = Context.Open();
  const auto program = Original.NumPrograms() > 0 ? static_cast<int>(Original.Dispatch(effGetProgram)) : 0;
  if (copy->NumPrograms() > 0) copy->SetProgram(program);
  if (chunks) {
    std::vector<char> chunk = SaveChunk(Original, Kind, report);
    if (chunk.empty()) return;
    TVstPatchChunkInfo info{};
    info.Version = 1;
    info.PluginUniqueID = Original.Effect().UniqueID;
    info.PluginVersion = Original.Effect().Version;
    info.numElements = Kind == 0 ? Original.NumPrograms() : Original.NumParams();
    copy->Dispatch(Kind == 0 ? effBeginLoadBank : effBeginLoadProgram, 0, 0, &info);
    copy->Dispatch(effSetChunk, Kind, static_cast<TVstIntPtr>(chunk.size()), chunk.data());
  } else {
    for (int i = 0; i < Original.NumParams(); ++i) copy->SetParameter(i, Original.GetParameter(i));
  }
  if (Original.NumPrograms() > 0 && copy->Dispatch(effGetProgram) != program)
    return report.Fail(Format("%s: expected program %d current after restoring, saw %lld", what, program,
                              static_cast<long long>(copy->Dispatch(effGetProgram))));
  // A value that comes back other than it was stored must at least show as
  // it did: plug-ins keep settings in their own units (a switch as on or off).
  const std::vector<float> expected = Values(Original), seen = Values(*copy);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (std::fabs(expected[i] - seen[i]) <= kRestoreTolerance) continue;
    const auto index = static_cast<std::int32_t>(i);
    const std::string was = Original.ParameterDisplay(index), is = copy->ParameterDisplay(index);
    if (was != is)
      return report.Fail(Format("%s: expected parameter %zu restored as %g ('%s'), saw %g ('%s')", what, i, expected[i],
                                was.c_str(), seen[i], is.c_str()));
  }

  if (!CompareOutput) return;
  report.Step(Format("processing after restoring the %s", what));
  if (Reference.empty()) Reference = ProcessNoise(Original, 16, 512, Context.Options().Seed);
  double largest = 0.0;
  const std::string difference =
      OutputDifference(Context, Reference, ProcessNoise(*copy, 16, 512, Context.Options().Seed), largest);
  if (!difference.empty()) return report.Fail(Format("%s: %s", what, difference.c_str()));
  if (largest > 0.0)
    report.Note(Format("%s: the output differs from the original's by at most %.3g (%.0f dB)", what, largest,
                       20.0 * std::log10(largest)));
}

// Only a plug-in whose fresh instances agree, given Original's settings one
// by one, can be held to the output of a restored one (some settings, such
// as dither, are random by nature).
bool Repeatable(TCheckContext& Context, TPlugin& Original) {
  auto first = Context.Open(), second = Context.Open();
  for (TPlugin* instance : {first.get(), second.get()}) {
    if (Original.NumPrograms() > 0) instance->SetProgram(static_cast<int>(Original.Dispatch(effGetProgram)));
    for (int i = 0; i < Original.NumParams(); ++i) instance->SetParameter(i, Original.GetParameter(i));
  }
  double largest = 0.0;
  const TOutput a = ProcessNoise(*first, 16, 512, Context.Options().Seed);
  const std::string difference =
      OutputDifference(Context, a, ProcessNoise(*second, 16, 512, Context.Options().Seed), largest);
  if (difference.empty()) return true;
  Context.Report().Note("two fresh instances given the same settings: " + difference +
                        "; the output after restoring is not compared");
  return false;
}

}  // namespace

void CheckPrograms(TCheckContext& Context) {
  auto plugin = Context.Open();
  const bool chunks = plugin->HasFlag(effFlagsProgramChunks);
  if (plugin->NumPrograms() == 0 && !chunks && plugin->NumParams() == 0)
    return Context.Report().Skip("the plug-in has no programs, chunks or parameters to restore");
  CheckSwitching(Context, *plugin);

  // A session: the last program, with settings of its own.
  if (plugin->NumPrograms() > 0) plugin->SetProgram(plugin->NumPrograms() - 1);
  for (int i = 0; i < plugin->NumParams(); ++i) plugin->SetParameter(i, static_cast<float>(Context.Uniform()));
  const bool compareOutput = Repeatable(Context, *plugin);
  TOutput reference;
  CheckRestore(Context, *plugin, 0, compareOutput, reference);
  if (chunks) CheckRestore(Context, *plugin, 1, compareOutput, reference);
}

}  // namespace kiv
