// info and process for CLAP libraries: the same options as for VST 2.x
// where they apply; --clap-id picks the plug-in (else the one whose channels
// match, or the first).
#include <algorithm>
#include <cmath>
#include <iostream>
#include <ostream>

#include "kiv-host/hostlib/Kiv_HostAudioFile.h"
#include "kiv-host/hostlib/Kiv_HostClap.h"
#include "kiv-host/hostlib/Kiv_HostClapCommands.h"
#include "kiv-host/hostlib/Kiv_HostParameters.h"
#include "kiv-host/hostlib/Kiv_HostProcessor.h"

namespace kiv {

namespace {

// The space goes in before a word, and only once text holds something, so an empty list gives an
// empty string and no space trails.
std::string Joined(const std::vector<std::string>& Words) {
  std::string text;
  for (const std::string& word : Words) text += (text.empty() ? "" : " ") + word;
  return text;
}

// The plug-in --clap-id names, else the first with Channels (0: any).
std::string ChooseId(const TClapLibrary& Library, const TArguments& Arguments, int Channels) {
  const std::vector<TClapDescriptor> plugins = Library.Plugins();
  // An empty list has to stop here, because the fallback at the end calls front(), which needs at
  // least one element.
  if (plugins.empty()) throw EHostError(Format("'%s' holds no plug-in", Library.Path().c_str()));
  // The id is returned as given, without a look at the list.
  if (Arguments.Has("clap-id")) return Arguments.Value("clap-id");
  for (const TClapDescriptor& d : plugins) {
    // With Channels 0 the loop ends before the first probe, so no plug-in is created just to be
    // measured.
    if (Channels == 0) break;
    // The channel count comes from a live instance, so each candidate is created and dropped again
    // at the end of its pass. The probes get no --set. With plug-ins of 1 and 2 inputs and a
    // stereo file, the first is passed over and the second is returned.
    TClapPlugin probe(std::make_shared<TClapLibrary>(Library.Path()), d.Id);
    if (probe.Channels(true) == Channels) return d.Id;
  }
  // Finding no match is no error: the first plug-in is taken, and RunClapProcessCommand then fits
  // the file's channels to it with MatchChannels.
  return plugins.front().Id;
}

// One --set: "[MODULE/]NAME=VALUE" in the parameter's units (a stepped one
// also by its texts), or "INDEX=VALUE" normalised over the range.
void ApplySetting(TClapPlugin& Plugin, const std::string& Text) {
  const TParameterAssignment assignment = ParseParameterAssignment(Text);
  // found will point into this vector, so it must stay alive and unchanged until the last use of
  // found below.
  const std::vector<TClapParameter> parameters = Plugin.Parameters();
  const TClapParameter* found = nullptr;
  // An index of 0 or more marks the INDEX=VALUE form. It is a position in the list, not a CLAP
  // parameter id; the id is read from the entry found.
  if (assignment.Index >= 0) {
    // An index past the end leaves found null and so ends in the same error as an unknown name.
    if (static_cast<std::size_t>(assignment.Index) < parameters.size())
      found = &parameters[static_cast<std::size_t>(assignment.Index)];
  } else {
    for (const TClapParameter& p : parameters)
      if (ParameterAnswersTo(p.Name, assignment.Name) &&
          (assignment.Category.empty() || ParameterAnswersTo(p.Module, assignment.Category))) {
        // The first match wins. When two modules hold a parameter of the same name, only the
        // MODULE/ prefix reaches the later one.
        found = &p;
        break;
      }
  }
  if (!found) throw EUsageError(Format("no parameter answers to '%s'", Text.c_str()));
  double value = 0.0;
  const bool number = TryParseNumber(assignment.Value, value);
  if (assignment.Index >= 0) {
    if (!number) throw EUsageError(Format("'%s' is no number", assignment.Value.c_str()));
    // With a range of -20..20, 0.75 gives -20 + 0.75 * 40 = 10. A number outside 0..1 is clamped
    // here without a warning, so 1.5 acts as 1.
    value = found->Min + std::clamp(value, 0.0, 1.0) * (found->Max - found->Min);
  } else if (!number) {
    // The plug-in is asked to read the text only if it did not parse as a number.
    const std::optional<double> read = Plugin.TextValue(found->Id, assignment.Value);
    if (!read)
      throw EUsageError(Format("parameter '%s' does not take '%s'", found->Name.c_str(), assignment.Value.c_str()));
    value = *read;
  }
  // This catches values given by name in the parameter's own units: 30 for a range of -20..20
  // warns and becomes 20.
  if (value < found->Min || value > found->Max) {
    std::clog << "kiv-host: warning: "
              << Format("'%s' clamped to the range %g..%g", Text.c_str(), found->Min, found->Max) << std::endl;
    value = std::clamp(value, found->Min, found->Max);
  }
  Plugin.SetValue(found->Id, value);
}

void PrintClapPlugin(TClapPlugin& Plugin, const TClapDescriptor& Descriptor, std::ostream& Out) {
  Out << "plug-in:      " << Descriptor.Id << '\n'
      << "name:         " << Descriptor.Name << '\n'
      << "vendor:       " << Descriptor.Vendor << '\n'
      << "version:      " << Descriptor.Version << '\n'
      << "features:     " << Joined(Descriptor.Features) << '\n'
      << Format("inputs:       %d\n", Plugin.Channels(true)) << Format("outputs:      %d\n", Plugin.Channels(false))
      << Format("latency:      %u samples\n", Plugin.Latency());
  const std::vector<TClapParameter> parameters = Plugin.Parameters();
  Out << Format("parameters:   %zu\n", parameters.size());
  // The column widths here and in the row format below must be changed together, or the table
  // loses its alignment.
  if (!parameters.empty())
    Out << Format("  %4s  %-20s %-12s %-14s %-10s %-10s %s\n", "id", "name", "module", "display", "min", "max",
                  "value");
  for (const TClapParameter& p : parameters) {
    // One reading serves both the display text and the last column, so the two describe the same
    // value.
    const double value = Plugin.Value(p.Id);
    Out << Format("  %4u  %-20s %-12s %-14s %-10g %-10g %.6f%s\n", p.Id, p.Name.c_str(), p.Module.c_str(),
                  Plugin.Text(p.Id, value).c_str(), p.Min, p.Max, value, p.Stepped() ? " stepped" : "");
  }
}

}  // namespace

void RefuseVstOptions(const TArguments& Arguments) {
  // StreamOptions accepts these names for both plug-in formats, so the parser lets them through
  // and the refusal has to happen here, before a command acts on them.
  for (const char* name : {"program", "midi", "sysex", "host-vendor", "host-product"})
    if (Arguments.Has(name)) throw EUsageError(Format("--%s does not apply to a CLAP plug-in", name));
  if (Arguments.Switch("in-place")) throw EUsageError("--in-place does not apply to a CLAP plug-in");
}

std::unique_ptr<TClapPlugin> LoadConfiguredClap(const std::string& Path, const TArguments& Arguments, int Channels,
                                                const TClapHostOffer& Offer) {
  // The library opened for the choice is a temporary; only the id string outlives this line, and
  // the plug-in gets a library object of its own.
  const std::string id = ChooseId(TClapLibrary(Path), Arguments, Channels);
  auto plugin = std::make_unique<TClapPlugin>(std::make_shared<TClapLibrary>(Path), id, Offer);
  // The settings go in before the plug-in is returned, hence before the caller's Activate.
  for (const std::string& text : Arguments.Values("set")) ApplySetting(*plugin, text);
  return plugin;
}

int RunClapInfoCommand(const std::string& Path, const TArguments& Arguments, std::ostream& Out) {
  RefuseVstOptions(Arguments);
  const auto library = std::make_shared<TClapLibrary>(Path);
  const std::vector<TClapDescriptor> plugins = library->Plugins();
  Out << "file:         " << Path << '\n' << Format("plug-ins:     %zu\n", plugins.size());
  for (const TClapDescriptor& descriptor : plugins) {
    // The plug-ins that were not asked for are skipped before they are created, while the count
    // printed above covers the whole library.
    if (Arguments.Has("clap-id") && descriptor.Id != Arguments.Value("clap-id")) continue;
    TClapPlugin plugin(library, descriptor.Id);
    // Every --set goes to each plug-in printed, so a name that one of them lacks ends the command
    // with an EUsageError.
    for (const std::string& text : Arguments.Values("set")) ApplySetting(plugin, text);
    Out << '\n';
    PrintClapPlugin(plugin, descriptor, Out);
  }
  return 0;
}

int RunClapProcessCommand(const std::string& Path, const TArguments& Arguments, std::ostream& Out) {
  RefuseVstOptions(Arguments);
  const std::string& inputPath = Arguments.Required(1, "IN");
  const std::string& outputPath = Arguments.Required(2, "OUT");
  const TSampleEncoding encoding =
      Arguments.Has("format") ? ParseSampleEncoding(Arguments.Value("format")) : TSampleEncoding::Same;
  const auto block = static_cast<std::uint32_t>(Arguments.Integer("block", 512, 1, 1 << 20));
  const std::string entry = Arguments.Value("entry", "auto");
  if (entry != "auto" && entry != "32" && entry != "64")
    throw EUsageError(Format("a CLAP plug-in processes in 32 or 64 bits, not '%s'", entry.c_str()));

  TAudioFileReader reader(inputPath);
  // Seconds become whole frames: 0.5 at 44100 Hz gives 22050, and a fraction of a frame is
  // dropped.
  auto tail = static_cast<std::size_t>(Arguments.Number("tail", 0, 0, 3600) * reader.SampleRate());
  // The reader has to be open by now, since its channel count guides the choice of plug-in.
  auto plugin = LoadConfiguredClap(Path, Arguments, reader.Channels(), {});
  const int inputs = plugin->Channels(true), outputs = plugin->Channels(false);
  if (outputs <= 0) throw EHostError("the plug-in has no outputs");
  const std::vector<int> map = MatchChannels(reader.Channels(), inputs);
  // block is the largest count either loop below passes to process, so it is the limit announced
  // here.
  plugin->Activate(reader.SampleRate(), block);
  // OUT is opened only after the plug-in is loaded, matched and activated, so a failure in those
  // steps comes before the writer exists.
  TAudioFileWriter writer(outputPath, outputs, reader.SampleRate(), encoding, reader.FileFormat());

  // "auto" takes the 64-bit path; only an explicit "32" converts.
  const bool floats = entry == "32";
  // The pointer lists below refer to these buffers, so the inner vectors must not be resized once
  // the pointers are taken.
  std::vector<std::vector<double>> fileBlock(static_cast<std::size_t>(reader.Channels()), std::vector<double>(block));
  std::vector<std::vector<double>> outBlock(static_cast<std::size_t>(outputs), std::vector<double>(block));
  std::vector<std::vector<float>> in32(static_cast<std::size_t>(inputs), std::vector<float>(block));
  std::vector<std::vector<float>> out32(static_cast<std::size_t>(outputs), std::vector<float>(block));
  std::vector<double*> filePointers, outPointers;
  std::vector<const double*> inPointers;
  std::vector<const float*> in32Pointers;
  std::vector<float*> out32Pointers;
  for (auto& c : fileBlock) filePointers.push_back(c.data());
  for (auto& c : outBlock) outPointers.push_back(c.data());
  // Each plug-in input reads straight from the file channel its map entry names; a map of {0, 0}
  // would feed both inputs from channel 0 without a copy.
  for (int source : map) inPointers.push_back(fileBlock[static_cast<std::size_t>(source)].data());
  for (auto& c : in32) in32Pointers.push_back(c.data());
  for (auto& c : out32) out32Pointers.push_back(c.data());

  const auto process = [&](std::size_t Count) {
    const auto frames = static_cast<std::uint32_t>(Count);
    if (!floats) {
      plugin->Process(inPointers.data(), outPointers.data(), frames);
    } else {
      for (std::size_t c = 0; c < in32.size(); ++c)
        std::transform(inPointers[c], inPointers[c] + Count, in32[c].begin(),
                       [](double S) { return static_cast<float>(S); });
      plugin->Process32(in32Pointers.data(), out32Pointers.data(), frames);
      // The result is widened back into outBlock so that both paths end in the same Write.
      for (std::size_t c = 0; c < out32.size(); ++c) std::copy_n(out32[c].begin(), Count, outBlock[c].begin());
    }
    writer.Write(outPointers.data(), Count);
  };
  std::size_t done = 0;
  for (std::size_t got; (got = reader.Read(filePointers.data(), block)) > 0; done += got) process(got);
  // The buffers still hold the last input block, which would otherwise be heard again in every
  // block of the tail.
  for (auto& c : fileBlock) std::fill(c.begin(), c.end(), 0.0);
  while (tail > 0) {
    // A tail of 1200 frames with blocks of 512 runs as 512, 512 and 176.
    const std::size_t count = std::min<std::size_t>(tail, block);
    process(count);
    done += count;
    tail -= count;
  }
  // Commit is reached only when every read, process and write before it returned without throwing.
  writer.Commit();
  if (!Arguments.Switch("quiet"))
    Out << Format("wrote '%s': %zu frames, %d channel(s) at %d Hz, %s-bit, plug-in %s\n", outputPath.c_str(), done,
                  outputs, reader.SampleRate(), floats ? "32" : "64", plugin->Id().c_str());
  return 0;
}

}  // namespace kiv
