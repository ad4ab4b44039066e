#pragma once
// The kiv-host commands: info, run, process, bench, demo, validate.

#include <iosfwd>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kiv-host/hostlib/Kiv_HostArguments.h"
#include "kiv-host/hostlib/Kiv_HostPlugin.h"

namespace kiv {

// Exit statuses of the tool.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;  // the command failed (bad file, plug-in, parameter ...)
constexpr int kExitUsage = 2;    // the command line was wrong

// What the build tells the tool.
struct THostToolContext {
  std::string DemoPlugin;  // the plug-in the demo runs without --plugin; may be empty
};

// Runs the command named by Words[0] (see HostCommands); messages go to Out
// and Errors: a run-time error as one line (exit 1), a wrong command line as
// its line and the command's usage line (exit 2). Never throws.
int RunHostCommand(const std::vector<std::string>& Words, std::ostream& Out, std::ostream& Errors,
                   const THostToolContext& Context = {});

// What a command is given.
struct TCommandCall {
  const std::vector<std::string>& Words;  // after the command's name
  std::ostream& Out;
  std::ostream& Errors;
  const THostToolContext& Context;
};

// One command of the tool: its name, its usage after "kiv-host NAME", a
// line on what it does, its own options' help (lines, may be empty), whether
// it takes the common options, and its body.
struct THostCommand {
  const char* Name;
  const char* Usage;
  const char* Summary;
  const char* Options;
  bool CommonOptions;
  int (*Run)(const TCommandCall& Call);
};

// The commands, in the order the help lists them.
const std::vector<THostCommand>& HostCommands();
// The command named Name, or null.
const THostCommand* FindHostCommand(const std::string& Name);
// The help of one command, or of all (Command null).
std::string HostCommandHelp(const THostCommand* Command);

// Whether standard error is a terminal (progress is shown only there).
bool ErrorsGoToTerminal();
// The CPU time the process has used, user and system, in seconds.
double ProcessCpuSeconds();

// Loads Path and opens it at Rate and Block, then applies --program and every
// --set of Arguments (in that order). Shared by the commands.
std::unique_ptr<TPlugin> LoadConfiguredPlugin(const std::string& Path, double Rate, int Block,
                                              const TArguments& Arguments, const std::string& SetOption = "set");

// The commands, each given its own words (after the command name).
int RunInfoCommand(const std::vector<std::string>& Words, std::ostream& Out);
int RunStreamCommand(const std::vector<std::string>& Words, std::ostream& Out);
int RunProcessCommand(const std::vector<std::string>& Words, std::ostream& Out, std::ostream& Errors);
int RunBenchCommand(const std::vector<std::string>& Words, std::ostream& Out);
int RunCompareCommand(const std::vector<std::string>& Words, std::ostream& Out);
int RunDemoCommand(const std::vector<std::string>& Words, std::ostream& Out, const THostToolContext& Context);
int RunEditCommand(const std::vector<std::string>& Words, std::ostream& Out);

// Shared by the commands: the options of every processing command plus
// Valued and Switches; --block (default Fallback); a generated signal of
// Kind (noise, sine, square, sweep, silence, impulse).
TOptionTable StreamOptions(std::set<std::string> Valued, std::set<std::string> Switches = {});
int BlockOption(const TArguments& Arguments, int Fallback = 512);
// The editor's size: the answer of effEditGetRect, if it gives one.
bool EditorSize(TPlugin& Plugin, int& Width, int& Height);
std::vector<double> MakeSignal(const std::string& Kind, std::size_t Frames, double Rate, double Amplitude,
                               double Frequency);

}  // namespace kiv
