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
int RunHostCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& errors,
                   const THostToolContext& context = {});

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
  int (*Run)(const TCommandCall& call);
};

// The commands, in the order the help lists them.
const std::vector<THostCommand>& HostCommands();
// The command named Name, or null.
const THostCommand* FindHostCommand(const std::string& name);
// The help of one command, or of all (Command null).
std::string HostCommandHelp(const THostCommand* command);

// Whether standard error is a terminal (progress is shown only there).
bool ErrorsGoToTerminal();
// The CPU time the process has used, user and system, in seconds.
double ProcessCpuSeconds();

// Loads Path and opens it at Rate and Block, then applies --program and every
// --set of Arguments (in that order). Shared by the commands.
std::unique_ptr<TPlugin> LoadConfiguredPlugin(const std::string& path, double rate, int block,
                                              const TArguments& arguments, const std::string& setOption = "set");

// The commands, each given its own words (after the command name).
int RunInfoCommand(const std::vector<std::string>& words, std::ostream& out);
int RunStreamCommand(const std::vector<std::string>& words, std::ostream& out);
int RunProcessCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& errors);
int RunBenchCommand(const std::vector<std::string>& words, std::ostream& out);
int RunCompareCommand(const std::vector<std::string>& words, std::ostream& out);
int RunDemoCommand(const std::vector<std::string>& words, std::ostream& out, const THostToolContext& context);
int RunEditCommand(const std::vector<std::string>& words, std::ostream& out);

// Shared by the commands: the options of every processing command plus
// Valued and Switches; --block (default Fallback); a generated signal of
// Kind (noise, sine, square, sweep, silence, impulse).
TOptionTable StreamOptions(std::set<std::string> valued, std::set<std::string> switches = {});
int BlockOption(const TArguments& arguments, int fallback = 512);
// The editor's size: the answer of effEditGetRect, if it gives one.
bool EditorSize(TPlugin& plugin, int& width, int& height);
std::vector<double> MakeSignal(const std::string& kind, std::size_t frames, double rate, double amplitude,
                               double frequency);

}  // namespace kiv
