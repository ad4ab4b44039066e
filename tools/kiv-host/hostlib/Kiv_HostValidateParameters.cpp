// The parameters check: what a host's generic editor and its automation
// rely on, parameter by parameter.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>

#include "kiv-host/hostlib/Kiv_HostValidate.h"

namespace kiv {

namespace {

// Normalised values swept to see how many displays a parameter has.
constexpr int kSweepPoints = 101;
// A parameter with fewer distinct displays than this counts as stepped.
constexpr int kSteppedBelow = 50;
// Read-back tolerance of a continuous parameter.
constexpr double kContinuousStep = 1e-3;

struct TParameterFacts {
  bool HasProperties = false;
  TVstParameterPropertiesRecord Properties{};
  int Displays = 0;  // distinct display texts over the sweep
  double Step = kContinuousStep;
};

bool Flag(const TVstParameterPropertiesRecord& Properties, TVstParameterPropertiesFlag Flag) {
  return (Properties.Flags & KIV_VST_BIT(Flag)) != 0;
}

std::string Display(TPlugin& Plugin, int Index, int Strictness, TCheckReport& Report, bool& Reported) {
  const std::size_t limit = TextLimit(effGetParamDisplay, Strictness);
  const TGuardedText answer = QueryGuardedText(Plugin, effGetParamDisplay, Index, 0, limit);
  if (const std::string fault = TextFault(answer, limit); !fault.empty() && !Reported) {
    Report.Fail(Format("parameter %d display: %s", Index, fault.c_str()));
    Reported = true;
  }
  return answer.Text;
}

void CheckNameAndLabel(TPlugin& Plugin, int Index, int Strictness, TCheckReport& Report) {
  for (const std::int32_t opcode : {effGetParamName, effGetParamLabel}) {
    const std::size_t limit = TextLimit(opcode, Strictness);
    const TGuardedText answer = QueryGuardedText(Plugin, opcode, Index, 0, limit);
    if (const std::string fault = TextFault(answer, limit); !fault.empty())
      Report.Fail(Format("parameter %d %s: %s", Index, opcode == effGetParamName ? "name" : "label", fault.c_str()));
  }
}

// The properties record, where the plug-in answers it, must agree with itself.
void CheckProperties(TPlugin& Plugin, int Index, TParameterFacts& Facts, TCheckReport& Report) {
  Facts.HasProperties = Plugin.ParameterProperties(Index, Facts.Properties);
  if (!Facts.HasProperties) return;
  const TVstParameterPropertiesRecord& p = Facts.Properties;
  const auto fail = [&](const std::string& What) {
    Report.Fail(Format("parameter %d properties: %s", Index, What.c_str()));
  };
  if (Flag(p, ppfParameterUsesIntegerMinMax) && p.MaxInteger <= p.MinInteger)
    fail(Format("expected an integer range with its maximum above its minimum, saw %d to %d", p.MinInteger,
                p.MaxInteger));
  if (Flag(p, ppfParameterUsesIntStep) && (p.StepInteger <= 0 || p.LargeStepInteger < p.StepInteger))
    fail(Format("expected integer steps above 0 (large not below small), saw %d and %d", p.StepInteger,
                p.LargeStepInteger));
  if (Flag(p, ppfParameterUsesFloatStep) &&
      !(std::isfinite(p.StepFloat) && p.StepFloat > 0 && std::isfinite(p.SmallStepFloat) && p.SmallStepFloat > 0 &&
        std::isfinite(p.LargeStepFloat) && p.LargeStepFloat > 0))
    fail(Format("expected float steps above 0, saw %g, %g and %g", p.StepFloat, p.SmallStepFloat, p.LargeStepFloat));
  if (Flag(p, ppfParameterSupportsDisplayCategory) && (p.Category < 1 || p.NumParametersInCategory < 1))
    fail(Format("expected a category from 1 with at least one parameter, saw category %d with %d", p.Category,
                p.NumParametersInCategory));
}

// Categories: a category holds at least the parameters that name it (a
// group's switch often names none, so more is usual); strictly, exactly those.
void CheckCategoryCounts(const std::vector<TParameterFacts>& Facts, int Strictness, TCheckReport& Report) {
  std::map<int, int> counts;
  for (const TParameterFacts& f : Facts)
    if (f.HasProperties && Flag(f.Properties, ppfParameterSupportsDisplayCategory)) ++counts[f.Properties.Category];
  for (std::size_t i = 0; i < Facts.size(); ++i) {
    const TParameterFacts& f = Facts[i];
    if (!f.HasProperties || !Flag(f.Properties, ppfParameterSupportsDisplayCategory)) continue;
    const int seen = counts[f.Properties.Category], claimed = f.Properties.NumParametersInCategory;
    if (seen > claimed || (Strictness >= 8 && seen != claimed)) {
      Report.Fail(
          Format("parameter %zu properties: expected category %d to hold the %d parameters it says, saw %d "
                 "parameters naming it",
                 i, f.Properties.Category, claimed, seen));
      return;  // one line per plug-in tells enough
    }
  }
}

// Sweeps the value: the displays say how stepped the parameter is and must
// change with it. A switch shows two states; the steps of a declared integer
// range show mostly displays of their own (hosts that honour the range offer
// only those values; a range far wider than the states is a wrong range).
void Sweep(TPlugin& Plugin, int Index, int Strictness, TParameterFacts& Facts, TCheckReport& Report) {
  std::set<std::string> displays;
  bool reported = false;
  const auto show = [&](double Value) {
    Plugin.SetParameter(Index, static_cast<float>(Value));
    return Display(Plugin, Index, Strictness, Report, reported);
  };
  for (int i = 0; i < kSweepPoints; ++i) displays.insert(show(static_cast<double>(i) / (kSweepPoints - 1)));
  Facts.Displays = static_cast<int>(displays.size());
  if (Facts.Displays < 2)
    Report.Fail(Format("parameter %d display: expected it to change between 0 and 1, saw '%s' throughout", Index,
                       displays.begin()->c_str()));
  const TVstParameterPropertiesRecord& p = Facts.Properties;
  const bool isSwitch = Facts.HasProperties && Flag(p, ppfParameterIsSwitch);
  const bool ranged = Facts.HasProperties && Flag(p, ppfParameterUsesIntegerMinMax) && p.MaxInteger > p.MinInteger;
  constexpr int kLongestRange = 256;
  if (isSwitch && Facts.Displays >= 2 && show(0.0) == show(1.0))
    Report.Fail(Format("parameter %d: expected a switch to show different displays off and on, saw '%s' for both",
                       Index, show(0.0).c_str()));
  if (!isSwitch && ranged && p.MaxInteger - p.MinInteger <= kLongestRange) {
    const int span = p.MaxInteger - p.MinInteger;
    std::set<std::string> steps;
    for (int k = 0; k <= span; ++k) steps.insert(show(static_cast<double>(k) / span));
    if (2 * static_cast<int>(steps.size()) <= span + 1)
      Report.Fail(
          Format("parameter %d: expected most of the %d steps of its integer range %d to %d to show displays "
                 "of their own, saw %zu different displays",
                 Index, span + 1, p.MinInteger, p.MaxInteger, steps.size()));
  }
  if (isSwitch)
    Facts.Step = 1.0;
  else if (ranged)
    Facts.Step = 1.0 / (p.MaxInteger - p.MinInteger);
  else if (Facts.Displays < kSteppedBelow && Facts.Displays > 1)
    Facts.Step = 1.0 / (Facts.Displays - 1);
}

void CheckReadBack(TCheckContext& Context, TPlugin& Plugin, int Index, const TParameterFacts& Facts) {
  std::vector<double> values = {0.0, 1.0, 0.5};
  for (int i = 0; i < Context.Scaled(4); ++i) values.push_back(Context.Uniform());
  for (double value : values) {
    Plugin.SetParameter(Index, static_cast<float>(value));
    const double seen = Plugin.GetParameter(Index);
    if (!(seen >= 0.0 && seen <= 1.0) || std::fabs(seen - value) > Facts.Step + 1e-6) {
      Context.Report().Fail(
          Format("parameter %d: expected %g to read back within %g, saw %g", Index, value, Facts.Step, seen));
      return;
    }
  }
}

// A display text fed back through effString2Parameter shows the same text,
// where the text holds a number the plug-in can read; as a user types what
// the host shows, the text alone or followed by the label will do.
void CheckTextToValue(TCheckContext& Context, TPlugin& Plugin, int Index) {
  const int strictness = Context.Options().Strictness;
  bool reported = true;  // the sweep has reported bad displays already
  for (double value : {0.0, 1.0, 0.5, Context.Uniform(), Context.Uniform()}) {
    Plugin.SetParameter(Index, static_cast<float>(value));
    const std::string text = Display(Plugin, Index, strictness, Context.Report(), reported);
    if (std::none_of(text.begin(), text.end(), [](unsigned char C) { return std::isdigit(C); })) continue;
    const std::string label = Plugin.ParameterLabel(Index);
    std::string back;
    for (const std::string& typed : {text, text + " " + label}) {
      Plugin.SetParameter(Index, value < 0.5 ? 1.0f : 0.0f);
      if (!Plugin.StringToParameter(Index, typed)) return;  // the plug-in reads no texts
      back = Display(Plugin, Index, strictness, Context.Report(), reported);
      if (back == text || label.empty()) break;
    }
    if (back != text) {
      Context.Report().Fail(
          Format("parameter %d: expected effString2Parameter of its display '%s' (label '%s') to "
                 "show '%s' again, saw '%s'",
                 Index, text.c_str(), label.c_str(), text.c_str(), back.c_str()));
      return;
    }
  }
}

}  // namespace

void CheckParameters(TCheckContext& Context) {
  TCheckReport& report = Context.Report();
  auto plugin = Context.Open();
  const int count = plugin->NumParams();
  if (count == 0) return report.Skip("the plug-in has no parameters");
  const int strictness = Context.Options().Strictness;
  std::vector<TParameterFacts> facts(static_cast<std::size_t>(count));
  for (int index = 0; index < count; ++index) {
    report.Step(Format("parameter %d", index));
    TParameterFacts& f = facts[static_cast<std::size_t>(index)];
    const float initial = plugin->GetParameter(index);
    CheckNameAndLabel(*plugin, index, strictness, report);
    const TVstIntPtr automatable = plugin->Dispatch(effCanBeAutomated, index);
    if (automatable != 0 && automatable != 1)
      report.Fail(Format("parameter %d: expected effCanBeAutomated to answer 0 or 1, saw %lld", index,
                         static_cast<long long>(automatable)));
    CheckProperties(*plugin, index, f, report);
    Sweep(*plugin, index, strictness, f, report);
    CheckReadBack(Context, *plugin, index, f);
    CheckTextToValue(Context, *plugin, index);
    plugin->SetParameter(index, initial);
  }
  CheckCategoryCounts(facts, strictness, report);
}

}  // namespace kiv
