// The allocation check: once a plug-in has seen its largest block, its
// processing calls take nothing from the heap, and neither do parameter
// writes between blocks (hosts play automation on the audio thread).
#include "kiv-host/hostlib/Kiv_HostAllocations.h"
#include "kiv-host/hostlib/Kiv_HostProcessor.h"
#include "kiv-host/hostlib/Kiv_HostSignals.h"
#include "kiv-host/hostlib/Kiv_HostValidate.h"

namespace kiv {

namespace {

constexpr int kLargestBlock = 4096;

struct TTally {
  long Allocations = 0;
  long Calls = 0;
  std::string First;  // the call that allocated first
};

void Count(TTally& tally, long allocations, const std::string& call) {
  ++tally.Calls;
  if (allocations > 0 && tally.Allocations == 0) tally.First = call;
  tally.Allocations += allocations;
}

void CheckEntry(TCheckContext& context, TPlugin& plugin, TProcessEntry entry, TTally& writes) {
  TCheckReport& report = context.Report();
  TBlockProcessor processor(plugin, entry, 44100.0, kLargestBlock);
  const std::vector<double> noise = GenerateNoise(kLargestBlock, 0.5, context.Options().Seed);
  std::vector<std::vector<double>> outs(static_cast<std::size_t>(plugin.NumOutputs()),
                                        std::vector<double>(kLargestBlock));
  std::vector<double*> out;
  for (auto& c : outs) out.push_back(c.data());
  std::vector<const double*> in(static_cast<std::size_t>(plugin.NumInputs()), noise.data());
  const char* name = ProcessEntryName(processor.Entry());

  report.Step(Format("%s: the largest block and every parameter once", name));
  for (int frames : {kLargestBlock, 1, 2, 3, 511, 512}) processor.Process(in.data(), out.data(), frames);
  for (int i = 0; i < plugin.NumParams(); ++i) plugin.SetParameter(i, plugin.GetParameter(i));

  TTally blocks;
  const int count = context.Scaled(100);
  for (int i = 0; i < count; ++i) {
    const int frames = context.UniformInt(1, kLargestBlock);
    report.Step(Format("%s: counted block %d of %d frames", name, i, frames));
    if (plugin.NumParams() > 0) {
      const int index = context.UniformInt(0, plugin.NumParams() - 1);
      const auto value = static_cast<float>(context.Uniform());
      long allocations = 0;
      {
        TAllocationCount counter;
        plugin.SetParameter(index, value);
        allocations = counter.Count();
      }
      Count(writes, allocations, Format("parameter %d set to %g", index, value));
    }
    long allocations = 0;
    {
      TAllocationCount counter;
      processor.Process(in.data(), out.data(), frames);
      allocations = counter.Count();
    }
    Count(blocks, allocations, Format("a block of %d frames", frames));
  }
  if (blocks.Allocations > 0)
    report.Fail(
        Format("%s: expected no heap allocation in processing calls once the largest block was seen, saw %ld "
               "in %ld calls (the first in %s)",
               name, blocks.Allocations, blocks.Calls, blocks.First.c_str()));
}

}  // namespace

void CheckAllocation(TCheckContext& context) {
  TCheckReport& report = context.Report();
  if (!CountsEveryAllocation()) report.Note("under a sanitizer only operator new is counted");
  auto plugin = context.Open(44100.0, kLargestBlock);
  const TVSTEffect& effect = plugin->Effect();
  TTally writes;
  if (effect.Process32Replacing) CheckEntry(context, *plugin, TProcessEntry::Replacing32, writes);
  if (effect.Process64Replacing && plugin->HasFlag(effFlagsCanDoubleReplacing))
    CheckEntry(context, *plugin, TProcessEntry::Replacing64, writes);
  if (effect.Process) CheckEntry(context, *plugin, TProcessEntry::Accumulating, writes);
  if (writes.Allocations > 0)
    report.Fail(
        Format("expected no heap allocation in parameter writes between blocks, saw %ld in %ld writes (the "
               "first when %s)",
               writes.Allocations, writes.Calls, writes.First.c_str()));
}

}  // namespace kiv
