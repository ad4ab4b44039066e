#pragma once
// kiv-host validate: named checks a VST 2.x plug-in must pass to be trusted
// in a DAW. Every check runs in a child process of its own, so a plug-in that
// crashes or hangs fails that check and the run goes on with the next one.
//
// A check reports through TCheckReport, which writes each line straight to
// the parent through a pipe: what the child said before it died is kept.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kiv-host/hostlib/Kiv_HostPlugin.h"

namespace kiv {

struct TValidateOptions {
  std::string PluginPath;
  int Strictness = 5;  // 1..10: more repetitions, block sizes and longer random phases
  std::uint32_t Seed = 1;
  double TimeoutSeconds = 120.0;  // per check
  std::vector<std::string> Only, Skip;
  std::string JsonPath;  // empty: no JSON file
};

enum class TCheckStatus { Pass, Fail, Skip };

// The kinds of a check's report lines (see TCheckReport); the values are the
// bytes that mark them in the pipe from a child.
enum class TReportKind : char { Fail = 'F', Skip = 'S', Note = 'N', Step = 'P' };
const char* CheckStatusName(TCheckStatus Status);

// The lines of one check. Fail: what was expected and what was seen. Skip:
// why the check (or the rest of it) cannot run. Note: worth knowing, not a
// failure. Step: what the check does now, named when the process dies there.
class TCheckReport {
 public:
  explicit TCheckReport(int Fd) : FFd(Fd) {}
  void Fail(const std::string& Message);
  void Skip(const std::string& Reason);
  void Note(const std::string& Text);
  void Step(const std::string& What);
  int Failures() const { return FFailures; }
  // Sends a line received from a grandchild on to the parent.
  void Forward(TReportKind Kind, const std::string& Text);

 private:
  void Send(TReportKind Kind, const std::string& Text);
  int FFd;
  int FFailures = 0;
};

// What a check is given.
class TCheckContext {
 public:
  TCheckContext(const TValidateOptions& Options, TCheckReport& Report, std::uint32_t Seed)
      : FOptions(Options), FReport(Report), FRandom(Seed) {}
  const TValidateOptions& Options() const { return FOptions; }
  TCheckReport& Report() { return FReport; }
  std::mt19937& Random() { return FRandom; }
  double Uniform(double Low = 0.0, double High = 1.0);
  int UniformInt(int Low, int High);

  // Base at strictness 5, proportionally more or less, at least 1.
  int Scaled(int Base) const;
  // A fresh instance, opened at Rate with Block frames announced; OpenAs
  // with the host's vendor and product texts given.
  std::unique_ptr<TPlugin> Open(double Rate = 44100.0, int Block = 512) const;
  std::unique_ptr<TPlugin> OpenAs(const std::string& Vendor, const std::string& Product, double Rate = 44100.0,
                                  int Block = 512) const;

 private:
  const TValidateOptions& FOptions;
  TCheckReport& FReport;
  std::mt19937 FRandom;
};

struct TCheck {
  const char* Name;
  void (*Run)(TCheckContext&);
};

// The checks, in the order they run: those of VST 2.x plug-ins, or of a CLAP library.
const std::vector<TCheck>& ValidatorChecks(bool Clap = false);

// Why the editor checks cannot run (no editor, no window system); empty when they can.
std::string WhyNoEditor(TPlugin& Plugin);

// The checks (one per unit).
void CheckLoading(TCheckContext& Context);
void CheckDispatcher(TCheckContext& Context);
void CheckParameters(TCheckContext& Context);
void CheckPrograms(TCheckContext& Context);
void CheckProcessing(TCheckContext& Context);
void CheckThreads(TCheckContext& Context);
void CheckEditor(TCheckContext& Context);
void CheckGestures(TCheckContext& Context);
void CheckAllocation(TCheckContext& Context);
// A CLAP library's (Kiv_HostValidateClap.cpp).
void CheckClapLoading(TCheckContext& Context);
void CheckClapParameters(TCheckContext& Context);
void CheckClapProcessing(TCheckContext& Context);
void CheckClapState(TCheckContext& Context);
void CheckClapThreads(TCheckContext& Context);

// A line a child sent; its kind travels as the line's first byte.
struct TReportLine {
  TReportKind Kind = TReportKind::Note;
  std::string Text;
};

// How a child process ended.
struct TChildOutcome {
  bool Exited = false;  // by itself, with ExitCode
  int ExitCode = 0;
  int Signal = 0;  // the signal that killed it, 0 when none
  bool TimedOut = false;
  std::vector<TReportLine> Lines;
  std::string LastStep;  // the last Step line
  // One line when the child did not end normally: "crashed (signal 11, ...)".
  std::string Trouble() const;
  // Takes Count bytes of the child's report: whole lines into Lines or
  // LastStep, the rest kept in Pending.
  void Receive(std::string& Pending, const char* Bytes, std::size_t Count);
};

// Writes a report line to the pipe FD in one write where the system allows
// (the child runners' units, one per platform).
void WriteReportLine(int Fd, const std::string& Line);

// Runs Body in a forked child that reports through its own TCheckReport;
// the child is killed after Timeout seconds.
// Runs a check's body into report; an error it throws ends it as a failure.
void RunReported(const std::function<void(TCheckReport&)>& Body, TCheckReport& Report);
TChildOutcome RunInChild(const std::function<void(TCheckReport&)>& Body, double TimeoutSeconds);

// Text limits of the answers hosts ask for. Hosts conventionally give more
// than the interface names, so the strict limits apply from strictness 8 on.
std::size_t TextLimit(std::int32_t Opcode, int Strictness);

// A text written by the plug-in into a guarded buffer.
struct TGuardedText {
  TVstIntPtr Result = 0;
  std::string Text;         // up to the zero, or all the plug-in wrote
  bool Terminated = false;  // a zero within the limit
  std::size_t Written = 0;  // bytes changed from the start
};
TGuardedText QueryGuardedText(TPlugin& Plugin, std::int32_t Opcode, std::int32_t Index, TVstIntPtr Value,
                              std::size_t Limit);
// Empty when Answer is a good text within Limit, else what is wrong with it.
std::string TextFault(const TGuardedText& Answer, std::size_t Limit);

// Noise from Seed through Plugin (resumed for it, as one stream at 44.1 kHz)
// in Blocks blocks of Frames, through its preferred entry; the planar output.
std::vector<std::vector<double>> ProcessNoise(TPlugin& Plugin, int Blocks, int Frames, std::uint32_t Seed,
                                              double Amplitude = 0.5);

// "validate PLUGIN [options]".
int RunValidateCommand(const std::vector<std::string>& Words, std::ostream& Out);

}  // namespace kiv
