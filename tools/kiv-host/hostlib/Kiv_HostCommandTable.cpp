// The tool's commands in one table beside their usage text, and the
// dispatch: help, exit statuses and the usage line after a wrong command line.
#include <algorithm>
#include <ostream>

#include "kiv-host/hostlib/Kiv_HostCommands.h"
#include "kiv-host/hostlib/Kiv_HostValidate.h"

namespace kiv {

namespace {

// This text is shown for commands whose CommonOptions flag is set and in the general help. Nothing
// parses it: the names really accepted are those in StreamOptions and in each command's own sets,
// so a new option needs an entry in both places.
constexpr const char* kCommonOptions =
    "  --rate HZ  --block FRAMES  --entry auto|32|64|acc  --in-place  --program N\n"
    "  --midi FRAME:HEX (1 to 4 bytes)  --sysex FRAME:HEX (a whole dump, F0 ... F7)\n"
    "  --set INDEX=VALUE         parameter INDEX to a normalised value 0..1\n"
    "  --set \"[CATEGORY/]NAME=VALUE\"\n"
    "                            by name, in the parameter's own units (\"Band 2/Gain=6\"); a stepped\n"
    "                            parameter also takes the texts it shows, in any letter case\n"
    "                            (\"Band 3/Type=Notch\"; Sorvel Lite's types: Bypass, Lopass, Hipass,\n"
    "                            LoShelf, HiShelf, Peak, Peak*, LoShlf>, LoShlf<, HiShlf>, HiShlf<,\n"
    "                            Bandp., Notch, Allpass). A value outside the range is clamped, with\n"
    "                            a warning; a value the plug-in does not take fails.\n"
    "  --host-vendor TEXT  --host-product TEXT\n"
    "                            what the host calls itself (\"--host-product Ardour\" takes the\n"
    "                            editor's gestures from the process calls, as Ardour needs)\n"
    "  --clap-id ID              info, process and edit of a .clap library: the plug-in to use (info:\n"
    "                            all, else the one whose channels match the input)\n";

// HostCommandHelp ends every help text with this. The exit statuses it promises are produced in
// RunHostCommand, by which exception reaches which handler, so the two must agree.
constexpr const char* kPluginText =
    "PLUGIN is a path to a VST 2.x plug-in (a .clap library for info, process, edit and validate),\n"
    "or its file name (with or without .so) looked for in\n"
    "$VST_PATH, ~/.vst, /usr/local/lib/vst and /usr/lib/vst (and their subfolders).\n"
    "Exit status: 0 success, 1 a run-time failure, 2 a wrong command line.\n";

// A row gives the name, the arguments, the summary, the command's own options, whether the common
// options are shown too, and the call. The lambdas bring commands with different parameters to one
// signature: process also takes Errors for its progress, and demo takes the Context. The order of
// the rows is the order in the help and in error messages. The table is const, so pointers to its
// rows stay valid while the program runs.
const std::vector<THostCommand> kCommands = {
    {"info", "PLUGIN [options]", "the record, names, parameters and programs", "", true,
     [](const TCommandCall& C) { return RunInfoCommand(C.Words, C.Out); }},
    {"run", "PLUGIN [options]", "a generated block stream through the plug-in",
     "  --signal noise|sine|sweep|square|impulse|silence  --seconds S | --frames N\n"
     "  --amplitude A  --frequency HZ  --out FILE.wav  --format 16|24|32|float\n"
     "  --automate INDEX ... (swept from a second thread while the audio runs)\n"
     "  --announce FRAMES (the block size the plug-in is told, below --block to test it)\n"
     "  --poison (outputs hold NaN before each call: untouched samples show)\n"
     "  --vary (block lengths vary between 1 and --block)\n",
     true, [](const TCommandCall& C) { return RunStreamCommand(C.Words, C.Out); }},
    {"process", "PLUGIN IN OUT [options]", "an audio file (WAV, FLAC, AIFF) through the plug-in into a new file",
     "  --format 16|24|32|float (default: the input's)  --tail SECONDS (silence after the input)\n"
     "  --quiet (no summary, no progress)\n",
     true, [](const TCommandCall& C) { return RunProcessCommand(C.Words, C.Out, C.Errors); }},
    {"compare", "A B [--tolerance T]", "two audio files sample by sample, or two PNG pictures pixel by pixel",
     "  audio: exit 0 when no sample differs by more than T (default 0: equal)\n"
     "  pictures: exit 0 when at most the share T of the pixels differs by more than 10 % in a channel\n",
     false, [](const TCommandCall& C) { return RunCompareCommand(C.Words, C.Out); }},
    {"bench", "PLUGIN [--vs OTHER] [--seconds S] [--rounds N] [--vs-set SETTING ...]",
     "ns per channel-sample and real-time factor, both plug-ins alternating in one run",
     "  --rate HZ  --block FRAMES  --entry auto|32|64|acc  --program N  --set SETTING (see info)\n", false,
     [](const TCommandCall& C) { return RunBenchCommand(C.Words, C.Out); }},
    {"demo", "[--plugin PLUGIN] [--out FOLDER]",
     "noise and a sweep through every factory program and one custom setting, with measured gains", "", false,
     [](const TCommandCall& C) { return RunDemoCommand(C.Words, C.Out, C.Context); }},
    {"edit", "PLUGIN [options]", "the plug-in's editor in a window, audio running in real time",
     "  --input FILE (looped) | --signal KIND  --amplitude A  --frequency HZ  --seconds S\n"
     "  --screenshot OUT.png [--after MS] (the window's picture, then exit)\n"
     "  --scale F (the host's content scale, sent before the editor's size is asked)\n"
     "  --clap-idle timers|fds|both (a CLAP editor: what the host offers for its idle; default timers)\n"
     "  needs a display: without a screen, run it under \"xvfb-run -a\"\n",
     true, [](const TCommandCall& C) { return RunEditCommand(C.Words, C.Out); }},
    {"validate",
     "PLUGIN [--strictness 1..10] [--seed N] [--json FILE] [--only NAME,...] [--skip NAME,...] [--timeout S]",
     "named checks, each in a process of its own; exit 0 when none fails",
     "  checks: loading, dispatcher, parameters, programs, processing, threads, editor, gestures,\n"
     "          allocation\n"
     "  a .clap library: loading, parameters, processing, state, threads (over every plug-in of its\n"
     "  factory)\n"
     "  the editor check needs a display: without a screen, run it under \"xvfb-run -a\"\n",
     false, [](const TCommandCall& C) { return RunValidateCommand(C.Words, C.Out); }},
};

// Serves as the head of a command's help and as the reminder after a wrong command line, so both
// show the same text, such as "usage: kiv-host process PLUGIN IN OUT [options]".
std::string UsageLine(const THostCommand& Command) {
  return std::string("usage: kiv-host ") + Command.Name + " " + Command.Usage + "\n";
}

// Asks for help: "--help" or "-h" anywhere before "--".
bool AsksForHelp(const std::vector<std::string>& Words) {
  for (const std::string& word : Words) {
    // This test must come first: in "info -- --help" the last word is an argument, not a request
    // for help.
    if (word == "--") return false;
    if (word == "--help" || word == "-h") return true;
  }
  return false;
}

// Built from the table on each call, so an "unknown command" message names a new row without
// further work.
std::string CommandNames() {
  std::string names;
  for (const THostCommand& command : kCommands) names += std::string(names.empty() ? "" : ", ") + command.Name;
  return names;
}

}  // namespace

// Hands out the table itself, not a copy.
const std::vector<THostCommand>& HostCommands() { return kCommands; }

// The match is exact, letter case included, so "Info" finds nothing and gives null. The pointer
// leads into kCommands and is not the caller's to delete.
const THostCommand* FindHostCommand(const std::string& Name) {
  const auto it = std::find_if(kCommands.begin(), kCommands.end(),
                               [&Name](const THostCommand& Command) { return Name == Command.Name; });
  return it == kCommands.end() ? nullptr : &*it;
}

// With null it gives the overview of all commands, otherwise the help of one. RunHostCommand uses
// the null form for a bare "help" and for an empty command line.
std::string HostCommandHelp(const THostCommand* Command) {
  if (Command) {
    // Options texts end in their own line break, and an empty one adds nothing, so no separator is
    // needed here.
    std::string text = UsageLine(*Command) + "  " + Command->Summary + "\n" + Command->Options;
    if (Command->CommonOptions) text += std::string("common options:\n") + kCommonOptions;
    return text + kPluginText;
  }
  std::string text = "usage: kiv-host COMMAND ...   (kiv-host help COMMAND, or COMMAND --help, for its options)\n";
  for (const THostCommand& c : kCommands) {
    // Two spaces, a field of nine and one more space put the usage in column 12, which is the
    // indent of the summary line below. The longest name, "validate", has eight letters and still
    // fits; one of more than nine would push its usage to the right.
    text += Format("  %-9s %s\n", c.Name, c.Usage);
    text += Format("            %s\n", c.Summary);
  }
  // The four names are written out by hand and must match the rows whose common options flag is
  // true.
  return text + "common options (info, run, process, edit):\n" + kCommonOptions + kPluginText;
}

int RunHostCommand(const std::vector<std::string>& Words, std::ostream& Out, std::ostream& Errors,
                   const THostToolContext& Context) {
  // Declared outside the try so that the handlers can tell how far the parsing came: null means no
  // command was recognised yet.
  const THostCommand* command = nullptr;
  try {
    if (Words.empty()) {
      // Help that nobody asked for goes to Errors with the usage status; help that was asked for
      // goes to Out and counts as success.
      Errors << HostCommandHelp(nullptr);
      return kExitUsage;
    }
    if (Words[0] == "help" || Words[0] == "--help" || Words[0] == "-h") {
      // A bare "help" leaves topic null and prints the overview, "help edit" prints that command's
      // text, and an unknown topic throws instead of falling back to the overview.
      const THostCommand* topic = Words.size() > 1 ? FindHostCommand(Words[1]) : nullptr;
      if (Words.size() > 1 && !topic)
        throw EUsageError(Format("unknown command '%s' (the commands: %s)", Words[1].c_str(), CommandNames().c_str()));
      Out << HostCommandHelp(topic);
      return kExitOk;
    }
    command = FindHostCommand(Words[0]);
    if (!command)
      throw EUsageError(Format("unknown command '%s' (the commands: %s)", Words[0].c_str(), CommandNames().c_str()));
    // The command's own name is dropped, so that position 0 in its arguments is PLUGIN.
    const std::vector<std::string> rest(Words.begin() + 1, Words.end());
    // Asked before the command runs, because its own parser would reject a line like "process
    // --help" for its lack of files.
    if (AsksForHelp(rest)) {
      Out << HostCommandHelp(command);
      return kExitOk;
    }
    return command->Run(TCommandCall{rest, Out, Errors, Context});
  } catch (const EUsageError& error) {
    // This handler stands ahead of the general one, so a wrong command line gets a usage line and
    // kExitUsage instead of kExitFailure.
    Errors << "kiv-host: " << error.what() << '\n';
    // Once the command is known its own usage is shown, else the general one.
    Errors << (command ? UsageLine(*command) : std::string("usage: kiv-host COMMAND ... (see kiv-host help)\n"));
    return kExitUsage;
  } catch (const std::exception& error) {
    // No usage line here: the command line was understood, and the work itself failed.
    Errors << "kiv-host: " << error.what() << '\n';
    return kExitFailure;
  } catch (...) {
    // Catches what does not derive from std::exception, so that such a throw also ends in an exit
    // status.
    Errors << "kiv-host: unexpected failure\n";
    return kExitFailure;
  }
}

}  // namespace kiv
