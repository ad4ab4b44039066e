// The loading check: the library loads and unloads again and again, the
// record reads the same each time, and instances at once stay apart.
#include <cmath>
#include <optional>

#include "kiv-host/hostlib/Kiv_HostAnalysis.h"
#include "kiv-host/hostlib/Kiv_HostValidate.h"

namespace kiv {

namespace {

// The record fields a host reads once and trusts afterwards.
struct TRecordImage {
  std::int32_t Magic, Inputs, Outputs, Params, Programs, Flags, UniqueID, Version;
};

// Copies the values out of the record, so an image can still be compared after the instance it
// came from is gone; CheckCycles keeps the first one across all its loads.
TRecordImage ImageOf(const TVSTEffect& Effect) {
  return {Effect.Magic,       Effect.numInputs,   Effect.numOutputs, Effect.numParams,
          Effect.numPrograms, Effect.EffectFlags, Effect.UniqueID,   Effect.Version};
}

// Empty when equal, else the first field that changed.
std::string Difference(const TRecordImage& First, const TRecordImage& Now) {
  // The order of this table decides which change is reported: if both numInputs and version
  // differ, only numInputs is named. Values print as unsigned hex, so -1 reads 0xFFFFFFFF.
  const struct {
    const char* Name;
    std::int32_t TRecordImage::*Field;
  } fields[] = {{"magic", &TRecordImage::Magic},          {"numInputs", &TRecordImage::Inputs},
                {"numOutputs", &TRecordImage::Outputs},   {"numParams", &TRecordImage::Params},
                {"numPrograms", &TRecordImage::Programs}, {"flags", &TRecordImage::Flags},
                {"unique ID", &TRecordImage::UniqueID},   {"version", &TRecordImage::Version}};
  for (const auto& field : fields)
    if (First.*field.Field != Now.*field.Field)
      return Format("expected %s 0x%08X as first read, saw 0x%08X", field.Name,
                    static_cast<std::uint32_t>(First.*field.Field), static_cast<std::uint32_t>(Now.*field.Field));
  return {};
}

// Each cycle compares the record twice with the image from the first load: as the entry returned
// it, and again after effOpen. A plug-in that alters a field while opening therefore fails in
// cycle 1 already.
void CheckCycles(TCheckContext& Context) {
  TCheckReport& report = Context.Report();
  const int cycles = Context.Scaled(50);
  std::optional<TRecordImage> first;
  for (int cycle = 1; cycle <= cycles; ++cycle) {
    report.Step(Format("load cycle %d of %d: entry", cycle, cycles));
    auto plugin = TPlugin::Load(Context.Options().PluginPath);
    const TRecordImage loaded = ImageOf(plugin->Effect());
    // In cycle 1 the image is compared with itself, so the first comparison can only find
    // something from cycle 2 on.
    if (!first) first = loaded;
    std::string difference = Difference(*first, loaded);
    if (difference.empty()) {
      report.Step(Format("load cycle %d of %d: effOpen", cycle, cycles));
      plugin->Open();
      difference = Difference(*first, ImageOf(plugin->Effect()));
      if (!difference.empty()) difference += " after effOpen";
    }
    if (!difference.empty()) {
      report.Fail(Format("load cycle %d: %s", cycle, difference.c_str()));
      return;  // every later cycle would say the same
    }
    // Set last because the instance is destroyed at the closing brace, so trouble there is put
    // down to this step. It also means that no instance outlives its cycle.
    report.Step(Format("load cycle %d of %d: effClose and unloading", cycle, cycles));
  }
}

// Instances open together, each processing, each with its own parameters.
void CheckInstances(TCheckContext& Context, int Count) {
  TCheckReport& report = Context.Report();
  report.Step(Format("%d instances at once: opening", Count));
  std::vector<std::unique_ptr<TPlugin>> instances;
  for (int i = 0; i < Count; ++i) instances.push_back(Context.Open());
  // Compares addresses, not contents: instances of one plug-in normally hold equal values, but
  // each needs a record of its own.
  for (int i = 1; i < Count; ++i)
    if (&instances[i]->Effect() == &instances[0]->Effect())
      return report.Fail(Format("%d instances at once: expected a record of its own for each, saw one shared", Count));

  report.Step(Format("%d instances at once: processing", Count));
  // The instances process one after another while all stay open, each with a different last
  // argument: 7 for the first, 14 for the eighth.
  for (int i = 0; i < Count; ++i)
    for (const auto& channel : ProcessNoise(*instances[i], 2, 512, 7 + i))
      if (!AllFinite(channel))
        return report.Fail(
            Format("%d instances at once: expected finite output of instance %d, saw NaN or infinity", Count, i + 1));

  if (instances[0]->NumParams() == 0) return;
  report.Step(Format("%d instances at once: parameter 0 of the first instance", Count));
  // All values are read before the write, so each instance is held to its own earlier value and
  // need not match the others.
  std::vector<float> before;
  for (auto& plugin : instances) before.push_back(plugin->GetParameter(0));
  // Picks the end farther from the current value, so within 0 to 1 the write moves it by at least
  // half the range: 0.3 goes to 1, 0.5 goes to 0.
  const float other = before[0] < 0.5f ? 1.0f : 0.0f;
  instances[0]->SetParameter(0, other);
  // Starts at 1 because the first instance is the one written. The comparison is exact, as nothing
  // has set the others in between.
  for (int i = 1; i < Count; ++i) {
    const float now = instances[i]->GetParameter(0);
    if (now != before[i])
      return report.Fail(
          Format("%d instances at once: expected parameter 0 of instance %d to stay %g when the first "
                 "instance's was set to %g, saw %g",
                 Count, i + 1, before[i], other, now));
  }
}

}  // namespace

// A failure returns only from its own helper, so the instance checks run even when the load cycles
// failed, and eight instances are tried even when two already shared state.
void CheckLoading(TCheckContext& Context) {
  CheckCycles(Context);
  CheckInstances(Context, 2);
  CheckInstances(Context, 8);
}

}  // namespace kiv
