/*
 * Runs a plug-in over generated or file audio or prints its details, and turns the shared options
 * into a loaded plug-in, events and a block size. The commands parse their words and check the
 * positionals before loading anything. info and process hand a CLAP path on to the CLAP commands;
 * other paths go through LoadConfiguredPlugin, which opens the plug-in, selects the program and
 * then applies the settings. run holds its whole signal in memory, while process streams the file
 * block by block, appends the tail and commits the output last. Errors leave as exceptions for the
 * caller to turn into a message and an exit status.
 */
#include "kiv-host/hostlib/Kiv_HostCommands.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>

#include "kiv-host/hostlib/Kiv_HostAnalysis.h"
#include "kiv-host/hostlib/Kiv_HostAudioFile.h"
#include "kiv-host/hostlib/Kiv_HostClap.h"
#include "kiv-host/hostlib/Kiv_HostClapCommands.h"
#include "kiv-host/hostlib/Kiv_HostInfo.h"
#include "kiv-host/hostlib/Kiv_HostParameters.h"
#include "kiv-host/hostlib/Kiv_HostProcessor.h"
#include "kiv-host/hostlib/Kiv_HostSignals.h"
#include "kiv-host/hostlib/Kiv_HostValidate.h"

namespace kiv {

namespace {

double Rms(const std::vector<double>& Signal) {
  double sum = 0.0;
  for (double s : Signal) sum += s * s;
  // An empty signal gives 0 instead of a division by zero. For 3 and 4 the sum is 25, the mean
  // 12.5 and the result about 3.54.
  return Signal.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(Signal.size()));
}

// Progress on a terminal, redrawn when the percentage changes.
class TProgress {
 public:
  // With Enabled false every Update returns at once, so the processing loop can call it without a
  // test of its own. The stream is kept by reference and must outlive this object.
  TProgress(std::ostream& Out, bool Enabled) : FOut(Out), FEnabled(Enabled) {}
  ~TProgress() {
    // Ends the redrawn line, also while an exception unwinds, so the error message starts on a
    // line of its own. Nothing is written if no percentage was ever shown.
    if (FShown) FOut << '\n' << std::flush;
  }
  void Update(std::size_t Done, std::size_t Total) {
    if (!FEnabled || Total == 0) return;
    // The fraction is cut off, so 999 of 1000 shows 99% and 100% appears only when Done reaches
    // Total.
    const int percent = static_cast<int>(100.0 * static_cast<double>(Done) / static_cast<double>(Total));
    if (percent == FLast) return;
    FLast = percent;
    FShown = true;
    FOut << "\rprocessing " << percent << "%" << std::flush;
  }

 private:
  std::ostream& FOut;
  bool FEnabled;
  bool FShown = false;
  // No real percentage is -1, so the first update is drawn even at 0%.
  int FLast = -1;
};

}  // namespace

// Options every processing command accepts.
TOptionTable StreamOptions(std::set<std::string> Valued, std::set<std::string> Switches) {
  // The sets arrive by value, so the shared names can be added to the command's own without
  // touching the caller's.
  Valued.insert({"rate", "block", "entry", "program", "set", "midi", "sysex", "host-vendor", "host-product"});
  Switches.insert("in-place");
  return TOptionTable{std::move(Valued), std::move(Switches)};
}

// The --midi and --sysex events; one at or past the end of a stream of Frames
// would never be sent, so it is refused.
std::vector<TMidiMessage> EventOptions(const TArguments& Arguments, std::size_t Frames) {
  std::vector<TMidiMessage> events;
  const auto add = [&](const std::string& Text, TMidiMessage Message) {
    // With 1000 frames the last frame accepted is 999, and a stream of 0 frames accepts no event.
    // A negative frame becomes a huge number in the cast and is refused as well.
    if (static_cast<std::uint64_t>(Message.Frame) >= Frames)
      throw EUsageError(Format("event '%s' lies beyond the end of the stream (%zu frames)", Text.c_str(), Frames));
    events.push_back(std::move(Message));
  };
  // The sysex events follow all the MIDI events in the list; nothing here sorts them by frame.
  for (const std::string& text : Arguments.Values("midi")) add(text, ParseMidiMessage(text));
  for (const std::string& text : Arguments.Values("sysex")) add(text, ParseSysExMessage(text));
  return events;
}

int BlockOption(const TArguments& Arguments, int Fallback) {
  // The lower limit of 1 matters: with a block of 0 the tail loop in RunProcessCommand would take
  // 0 frames each time and never end.
  return static_cast<int>(Arguments.Integer("block", Fallback, 1, 1 << 20));
}

// The generated input of "run".
std::vector<double> MakeSignal(const std::string& Kind, std::size_t Frames, double Rate, double Amplitude,
                               double Frequency) {
  if (Kind == "noise") return GenerateNoise(Frames, Amplitude);
  if (Kind == "sine") return GenerateSine(Frames, Rate, Frequency, Amplitude);
  if (Kind == "square") return GenerateSquare(Frames, Rate, Frequency, Amplitude);
  // The sweep stops below half the sample rate: at 44100 Hz it ends at 0.45 * 44100 = 19845 Hz, at
  // 96000 Hz at the full 20000.
  if (Kind == "sweep") return GenerateLogSweep(Frames, Rate, 20.0, std::min(20000.0, 0.45 * Rate), Amplitude);
  if (Kind == "silence") return std::vector<double>(Frames, 0.0);
  if (Kind == "impulse") {
    std::vector<double> signal(Frames, 0.0);
    // A length of 0 frames is allowed, and then there is no first sample to set.
    if (!signal.empty()) signal[0] = Amplitude;
    return signal;
  }
  throw EUsageError(Format("unknown signal '%s'", Kind.c_str()));
}

std::unique_ptr<TPlugin> LoadConfiguredPlugin(const std::string& Path, double Rate, int Block,
                                              const TArguments& Arguments, const std::string& SetOption) {
  THostSettings settings;
  settings.SampleRate = Rate;
  settings.BlockSize = Block;
  // The struct's own default is passed as the fallback, so an absent option leaves it as it was.
  settings.VendorString = Arguments.Value("host-vendor", settings.VendorString);
  settings.ProductString = Arguments.Value("host-product", settings.ProductString);
  auto plugin = TPlugin::Load(ResolvePluginPath(Path), settings);
  plugin->Open();
  // Without --program nothing is selected, and the plug-in keeps the program it opened with.
  if (Arguments.Has("program")) {
    const auto program = Arguments.Integer("program", 0, 0, 1 << 30);
    // The number of programs is known only after loading, so the upper limit is checked here and
    // not by Integer. With 8 programs, 0 to 7 pass.
    if (program >= plugin->NumPrograms())
      throw EHostError(Format("unknown program %lld (the plug-in has %d)", program, plugin->NumPrograms()));
    plugin->SetProgram(static_cast<int>(program));
  }
  // The settings come after the program, because selecting a program replaces parameter values and
  // would undo them. SetOption names the option to read, so a caller can configure a second
  // plug-in from another one.
  for (const std::string& text : Arguments.Values(SetOption))
    if (const std::string warning = ApplyParameterAssignment(*plugin, ParseParameterAssignment(text)); !warning.empty())
      std::clog << "kiv-host: warning: " << warning << std::endl;
  return plugin;
}

int RunInfoCommand(const std::vector<std::string>& Words, std::ostream& Out) {
  const TArguments arguments(Words, StreamOptions({"clap-id"}));
  arguments.ExpectPositional(1, 1);
  if (IsClapPath(arguments.Required(0, "PLUGIN")))
    return RunClapInfoCommand(arguments.Required(0, "PLUGIN"), arguments, Out);
  auto plugin = LoadConfiguredPlugin(arguments.Required(0, "PLUGIN"), arguments.Number("rate", 44100, 1, 1e6),
                                     BlockOption(arguments), arguments);
  PrintPluginInfo(*plugin, Out);
  return kExitOk;
}

int RunStreamCommand(const std::vector<std::string>& Words, std::ostream& Out) {
  const TArguments arguments(Words, StreamOptions({"signal", "seconds", "frames", "amplitude", "frequency", "out",
                                                   "format", "automate", "announce"},
                                                  {"poison", "vary"}));
  arguments.ExpectPositional(1, 1);
  const double rate = arguments.Number("rate", 44100, 1, 1e6);
  const int block = BlockOption(arguments);
  TProcessEntry entry = ParseProcessEntry(arguments.Value("entry", "auto"));
  auto frames = static_cast<std::size_t>(arguments.Number("seconds", 1.0, 0, 3600) * rate);
  // --seconds only supplies the default for --frames, so --frames wins when both are given. Half a
  // second at 44100 Hz gives 22050 frames.
  frames = static_cast<std::size_t>(arguments.Integer("frames", static_cast<long long>(frames), 0, 1LL << 31));
  // The events are checked against the final length, and before the plug-in is loaded, so a wrong
  // one costs no load.
  std::vector<TMidiMessage> events = EventOptions(arguments, frames);
  auto plugin = LoadConfiguredPlugin(arguments.Required(0, "PLUGIN"), rate, block, arguments);
  // Resolved here so that the processing and the summary line below use the same concrete entry.
  if (entry == TProcessEntry::Auto) entry = PreferredProcessEntry(*plugin);

  TAudioData input;
  // TAudioData takes a whole rate, so 44100.6 becomes 44101 here, while the plug-in was loaded
  // with the unrounded one.
  input.SampleRate = static_cast<int>(std::lround(rate));
  input.Channels.assign(
      static_cast<std::size_t>(std::max(plugin->NumInputs(), 1)),
      MakeSignal(arguments.Value("signal", "noise"), frames, rate, arguments.Number("amplitude", 0.5, 0, 1e6),
                 arguments.Number("frequency", 1000, 0.001, rate / 2)));
  if (plugin->NumInputs() == 0) input.Channels.clear();
  TStreamOptions options;
  options.Entry = entry;
  options.BlockSize = block;
  options.InPlace = arguments.Switch("in-place");
  options.Poison = arguments.Switch("poison");
  options.VaryBlocks = arguments.Switch("vary");
  // The fallback 0 lies outside the accepted range, so in the options it can only mean that
  // --announce was not given.
  options.AnnouncedBlockSize = static_cast<int>(arguments.Integer("announce", 0, 1, 1 << 20));
  for (const std::string& text : arguments.Values("automate"))
    options.Automate.push_back(ParseIndex(text, "--automate"));
  options.Midi = std::move(events);
  const TAudioData output = input.Channels.empty() ? TAudioData{} : ProcessAudio(*plugin, input, options);

  Out << Format("processed %zu frames in blocks of %s%d through the %s entry\n", frames,
                options.VaryBlocks ? "1 to " : "", block, ProcessEntryName(entry));
  for (int c = 0; c < output.ChannelCount(); ++c) {
    const auto& channel = output.Channels[static_cast<std::size_t>(c)];
    Out << Format("output %d: peak %.6g rms %.6g %s\n", c, PeakAbs(channel), Rms(channel),
                  AllFinite(channel) ? "finite" : "NOT FINITE");
  }
  for (const TReceivedEvent& event : plugin->Host().ReceivedEvents()) {
    Out << Format("event from plug-in: type %d at %d, ", event.EventType, event.DeltaFrames);
    // A sysex dump has a length of its own and is printed whole; the other events show their three
    // data bytes.
    if (event.EventType == etSysEx) {
      Out << "sysex";
      for (std::uint8_t byte : event.SysEx) Out << Format(" %02X", byte);
      Out << '\n';
    } else {
      Out << Format("data %02X %02X %02X\n", event.MidiData[0], event.MidiData[1], event.MidiData[2]);
    }
  }
  if (arguments.Has("out") && output.ChannelCount() > 0)
    WriteAudioFile(arguments.Value("out"), output, ParseSampleEncoding(arguments.Value("format", "float")));
  return kExitOk;
}

int RunProcessCommand(const std::vector<std::string>& Words, std::ostream& Out, std::ostream& Errors) {
  const TArguments arguments(Words, StreamOptions({"format", "tail", "clap-id"}, {"quiet"}));
  arguments.ExpectPositional(3, 3);
  const std::string& inputPath = arguments.Required(1, "IN");
  const std::string& outputPath = arguments.Required(2, "OUT");
  std::error_code sameError;
  // Compares the files themselves, so a link or another spelling of the path is caught too. The
  // form with an error code does not throw when OUT does not exist yet. It stands before the CLAP
  // branch to cover both kinds of plug-in, and before any writer could overwrite the input while
  // it is being read.
  if (std::filesystem::equivalent(inputPath, outputPath, sameError))
    throw EUsageError(Format("OUT '%s' is the input file; give the output another name", outputPath.c_str()));
  if (IsClapPath(arguments.Required(0, "PLUGIN")))
    return RunClapProcessCommand(arguments.Required(0, "PLUGIN"), arguments, Out);
  const TSampleEncoding encoding =
      arguments.Has("format") ? ParseSampleEncoding(arguments.Value("format")) : TSampleEncoding::Same;
  const TProcessEntry entry = ParseProcessEntry(arguments.Value("entry", "auto"));
  const int block = BlockOption(arguments);

  TAudioFileReader reader(inputPath);
  // The plug-in's tail (a reverb's decay, a filter's ring) after the input ends.
  auto tail = static_cast<std::size_t>(arguments.Number("tail", 0, 0, 3600) * reader.SampleRate());
  // An event may also fall into the tail: with 1000 frames and a tail of 500, frames up to 1499
  // are accepted.
  std::vector<TMidiMessage> events = EventOptions(arguments, reader.Frames() + tail);
  auto plugin = LoadConfiguredPlugin(arguments.Required(0, "PLUGIN"), reader.SampleRate(), block, arguments);
  const std::vector<int> map = MatchChannels(reader.Channels(), plugin->NumInputs());
  if (plugin->NumOutputs() <= 0) throw EHostError("the plug-in has no outputs");

  plugin->Host().SetRecording(false);  // nobody reads the log of a file run
  TBlockProcessor processor(*plugin, entry, reader.SampleRate(), block);
  processor.SetMidi(std::move(events));
  processor.SetInPlace(arguments.Switch("in-place"));
  // Created after the plug-in and its channels have been checked, so a failure there comes before
  // OUT is opened.
  TAudioFileWriter writer(outputPath, plugin->NumOutputs(), reader.SampleRate(), encoding, reader.FileFormat());

  const auto frames = static_cast<std::size_t>(block);
  std::vector<std::vector<double>> fileBlock(static_cast<std::size_t>(reader.Channels()), std::vector<double>(frames));
  std::vector<std::vector<double>> outBlock(static_cast<std::size_t>(plugin->NumOutputs()),
                                            std::vector<double>(frames));
  std::vector<double*> filePointers, outPointers;
  std::vector<const double*> inPointers;
  for (auto& c : fileBlock) filePointers.push_back(c.data());
  for (auto& c : outBlock) outPointers.push_back(c.data());
  for (int source : map) inPointers.push_back(fileBlock[static_cast<std::size_t>(source)].data());

  // Long files show progress when a person is watching.
  const bool watched = !arguments.Switch("quiet") && ErrorsGoToTerminal() &&
                       reader.Frames() > static_cast<std::size_t>(reader.SampleRate()) * 30;
  // Progress goes to Errors, which keeps Out for the summary.
  TProgress progress(Errors, watched);
  std::size_t done = 0;
  for (;;) {
    const std::size_t got = reader.Read(filePointers.data(), frames);
    if (got == 0) break;
    // The last block is usually shorter, so the count is what was read, not the block size: 1000
    // frames in blocks of 512 run as 512 and 488.
    processor.Process(inPointers.data(), outPointers.data(), static_cast<int>(got));
    writer.Write(outPointers.data(), got);
    done += got;
    progress.Update(done, reader.Frames());
  }
  // Without this the tail would repeat the last input block instead of feeding silence.
  for (auto& c : fileBlock) std::fill(c.begin(), c.end(), 0.0);
  while (tail > 0) {
    const std::size_t count = std::min(tail, frames);
    processor.Process(inPointers.data(), outPointers.data(), static_cast<int>(count));
    writer.Write(outPointers.data(), count);
    // done includes the tail, so the summary gives the length of the output and not of the input.
    done += count;
    tail -= count;
  }
  writer.Commit();
  // entry may still be Auto, so the summary asks the processor which one it used.
  if (!arguments.Switch("quiet"))
    Out << Format("wrote '%s': %zu frames, %d channel(s) at %d Hz, %s entry\n", outputPath.c_str(), done,
                  plugin->NumOutputs(), reader.SampleRate(), ProcessEntryName(processor.Entry()));
  return kExitOk;
}

// The editor's size: the answer of effEditGetRect, if it gives one.
bool EditorSize(TPlugin& Plugin, int& Width, int& Height) {
  // The plug-in sets this pointer to a rectangle of its own, which is read here and not freed.
  ERect* rect = nullptr;
  if (Plugin.Dispatch(effEditGetRect, 0, 0, &rect) == 0 || !rect) return false;
  const int w = rect->Right - rect->Left, h = rect->Bottom - rect->Top;
  // A side of 1 or less counts as no answer. Width and Height are written only on success, so a
  // caller's defaults survive a false.
  if (w <= 1 || h <= 1) return false;
  Width = w;
  Height = h;
  return true;
}

}  // namespace kiv
