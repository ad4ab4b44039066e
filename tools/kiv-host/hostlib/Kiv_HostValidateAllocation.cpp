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

// One running tally: the blocks get a fresh one for each entry, while parameter writes share one
// across the entries and are judged once at the end.
struct TTally {
  long Allocations = 0;
  long Calls = 0;
  std::string First;  // the call that allocated first
};

// Every counted call raises Calls, whether it allocated or not, so the reports give a total of
// calls. Counts of 0, 2 and 3 leave Calls 3, Allocations 5 and First naming the second call.
void Count(TTally& Tally, long Allocations, const std::string& Call) {
  ++Tally.Calls;
  // This test has to come before the sum below, since a total of zero is what marks the first
  // allocating call.
  if (Allocations > 0 && Tally.Allocations == 0) Tally.First = Call;
  Tally.Allocations += Allocations;
}

void CheckEntry(TCheckContext& Context, TPlugin& Plugin, TProcessEntry Entry, TTally& Writes) {
  TCheckReport& report = Context.Report();
  TBlockProcessor processor(Plugin, Entry, 44100.0, kLargestBlock);
  const std::vector<double> noise = GenerateNoise(kLargestBlock, 0.5, Context.Options().Seed);
  std::vector<std::vector<double>> outs(static_cast<std::size_t>(Plugin.NumOutputs()),
                                        std::vector<double>(kLargestBlock));
  std::vector<double*> out;
  for (auto& c : outs) out.push_back(c.data());
  // Every input channel reads the same noise, so one buffer serves any number of inputs.
  std::vector<const double*> in(static_cast<std::size_t>(Plugin.NumInputs()), noise.data());
  const char* name = ProcessEntryName(processor.Entry());

  report.Step(Format("%s: the largest block and every parameter once", name));
  // These calls go uncounted: a plug-in may size its buffers here, starting with the largest
  // block, and is measured from then on.
  for (int frames : {kLargestBlock, 1, 2, 3, 511, 512}) processor.Process(in.data(), out.data(), frames);
  // Writing back the value just read gives each parameter an uncounted first write.
  for (int i = 0; i < Plugin.NumParams(); ++i) Plugin.SetParameter(i, Plugin.GetParameter(i));

  TTally blocks;
  const int count = Context.Scaled(100);
  for (int i = 0; i < count; ++i) {
    const int frames = Context.UniformInt(1, kLargestBlock);
    report.Step(Format("%s: counted block %d of %d frames", name, i, frames));
    // Without parameters the index range would be 0 to -1, so the write is left out and only the
    // block is counted.
    if (Plugin.NumParams() > 0) {
      const int index = Context.UniformInt(0, Plugin.NumParams() - 1);
      const auto value = static_cast<float>(Context.Uniform());
      long allocations = 0;
      {
        TAllocationCount counter;
        Plugin.SetParameter(index, value);
        // The count is read before Format builds the text below, so the host's own strings stay
        // out of it.
        allocations = counter.Count();
      }
      Count(Writes, allocations, Format("parameter %d set to %g", index, value));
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

void CheckAllocation(TCheckContext& Context) {
  TCheckReport& report = Context.Report();
  if (!CountsEveryAllocation()) report.Note("under a sanitizer only operator new is counted");
  auto plugin = Context.Open(44100.0, kLargestBlock);
  const TVSTEffect& effect = plugin->Effect();
  TTally writes;
  if (effect.Process32Replacing) CheckEntry(Context, *plugin, TProcessEntry::Replacing32, writes);
  // The 64-bit entry needs both its pointer and the flag that announces it; with one missing it is
  // not run.
  if (effect.Process64Replacing && plugin->HasFlag(effFlagsCanDoubleReplacing))
    CheckEntry(Context, *plugin, TProcessEntry::Replacing64, writes);
  if (effect.Process) CheckEntry(Context, *plugin, TProcessEntry::Accumulating, writes);
  if (writes.Allocations > 0)
    report.Fail(
        Format("expected no heap allocation in parameter writes between blocks, saw %ld in %ld writes (the "
               "first when %s)",
               writes.Allocations, writes.Calls, writes.First.c_str()));
}

}  // namespace kiv
