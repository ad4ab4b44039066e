#include "kiv-host/hostlib/Kiv_HostParameters.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>
#include <vector>

#include "kiv-host/hostlib/Kiv_HostArguments.h"

namespace kiv {

namespace {

bool SameIgnoringCase(const std::string& A, const std::string& B) {
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](unsigned char X, unsigned char Y) {
           return std::tolower(X) == std::tolower(Y);
         });
}

std::string Describe(const TParameterAssignment& Assignment) {
  return Assignment.Category.empty() ? Assignment.Name : Assignment.Category + "/" + Assignment.Name;
}

// The setting's value as a number; a text that is none is EUsageError.
double NumberOf(const TParameterAssignment& Assignment) {
  return ParseNumber(Assignment.Value, "parameter '" + Describe(Assignment) + "'");
}

// Value within Low..High; a value outside is clamped, with a warning (Note
// says more about the range).
double Clamped(double Value, double Low, double High, const TParameterAssignment& Assignment, const char* Note,
               std::string& Warning) {
  if (Value >= Low && Value <= High) return Value;
  const double clamped = Value < Low ? Low : High;
  Warning = Format("%s=%s lies outside %g..%g%s; set to %g", Describe(Assignment).c_str(), Assignment.Value.c_str(),
                   Low, High, Note, clamped);
  return clamped;
}

}  // namespace

TParameterAssignment ParseParameterAssignment(const std::string& Text) {
  const auto equals = Text.rfind('=');
  if (equals == std::string::npos || equals == 0 || equals + 1 == Text.size())
    throw EUsageError(Format("parameter setting '%s' is not NAME=VALUE or INDEX=VALUE", Text.c_str()));
  TParameterAssignment assignment;
  const std::string target = Text.substr(0, equals);
  assignment.Value = Text.substr(equals + 1);
  if (std::all_of(target.begin(), target.end(), [](unsigned char C) { return std::isdigit(C); })) {
    assignment.Index = ParseIndex(target, "a parameter index");
    assignment.Name = target;
    return assignment;
  }
  const auto slash = target.rfind('/');
  if (slash != std::string::npos) {
    assignment.Category = target.substr(0, slash);
    assignment.Name = target.substr(slash + 1);
  } else {
    assignment.Name = target;
  }
  if (assignment.Name.empty()) throw EUsageError(Format("parameter setting '%s' names no parameter", Text.c_str()));
  return assignment;
}

std::string ParameterCategory(TPlugin& Plugin, int Index) {
  TVstParameterPropertiesRecord properties{};
  if (!Plugin.ParameterProperties(Index, properties)) return {};
  if (!(properties.Flags & KIV_VST_BIT(ppfParameterSupportsDisplayCategory))) return {};
  return properties.CategoryLabel;
}

std::string WithoutGroupNumber(const std::string& Name) {
  auto digits = [](std::string_view Text) {
    return !Text.empty() && std::all_of(Text.begin(), Text.end(), [](unsigned char C) { return std::isdigit(C); });
  };
  const auto first = Name.find(' '), last = Name.rfind(' ');
  if (first != std::string::npos && digits(std::string_view(Name).substr(0, first))) return Name.substr(first + 1);
  if (last != std::string::npos && digits(std::string_view(Name).substr(last + 1))) return Name.substr(0, last);
  return {};
}

bool ParameterAnswersTo(const std::string& Name, const std::string& Wanted) {
  return SameIgnoringCase(Name, Wanted) || SameIgnoringCase(WithoutGroupNumber(Name), Wanted);
}

namespace {

// Indexes of the parameters named Name within the category Categories give
// (any category when Category is empty): exact matches, else letter case
// ignored, else names that answer to it without their group's number.
std::vector<int> Matches(const std::vector<std::string>& Names, const std::vector<std::string>& Categories,
                         const TParameterAssignment& Assignment) {
  std::vector<int> exact, loose, numbered;
  for (int i = 0; i < static_cast<int>(Names.size()); ++i) {
    const std::string& name = Names[static_cast<std::size_t>(i)];
    const std::string& category = Categories[static_cast<std::size_t>(i)];
    if (!ParameterAnswersTo(name, Assignment.Name)) continue;
    if (!Assignment.Category.empty() && !SameIgnoringCase(category, Assignment.Category)) continue;
    const bool same = name == Assignment.Name && (Assignment.Category.empty() || category == Assignment.Category);
    (same ? exact : SameIgnoringCase(name, Assignment.Name) ? loose : numbered).push_back(i);
  }
  return !exact.empty() ? exact : !loose.empty() ? loose : numbered;
}

}  // namespace

int FindParameter(TPlugin& Plugin, const TParameterAssignment& Assignment) {
  if (Assignment.Index >= 0) {
    if (Assignment.Index >= Plugin.NumParams())
      throw EHostError(Format("unknown parameter %d (the plug-in has %d)", Assignment.Index, Plugin.NumParams()));
    return Assignment.Index;
  }
  const auto count = static_cast<std::size_t>(Plugin.NumParams());
  std::vector<std::string> names(count), reported(count);
  for (std::size_t i = 0; i < count; ++i) {
    names[i] = Plugin.ParameterName(static_cast<int>(i));
    if (!Assignment.Category.empty()) reported[i] = ParameterCategory(Plugin, static_cast<int>(i));
  }
  std::vector<int> found = Matches(names, reported, Assignment);
  if (found.empty() && !Assignment.Category.empty()) {
    // Plug-ins often report no category for a group's switch: such a
    // parameter counts in the category of the next one that reports one.
    std::vector<std::string> inferred(reported);
    for (std::size_t i = count; i-- > 1;)
      if (inferred[i - 1].empty()) inferred[i - 1] = inferred[i];
    found = Matches(names, inferred, Assignment);
  }
  if (found.empty()) throw EHostError(Format("unknown parameter '%s'", Describe(Assignment).c_str()));
  if (found.size() > 1)
    throw EHostError(Format("parameter name '%s' is ambiguous (%zu parameters; give CATEGORY/NAME or the index)",
                            Describe(Assignment).c_str(), found.size()));
  return found.front();
}

namespace {

// The states of a stepped parameter or a switch as normalised values; none
// for a continuous one.
std::vector<float> States(TPlugin& Plugin, int Index) {
  TVstParameterPropertiesRecord properties{};
  if (!Plugin.ParameterProperties(Index, properties)) return {};
  if (properties.Flags & KIV_VST_BIT(ppfParameterIsSwitch)) return {0.0f, 1.0f};
  const bool stepped = (properties.Flags & KIV_VST_BIT(ppfParameterUsesIntegerMinMax)) &&
                       properties.MaxInteger > properties.MinInteger &&
                       properties.MaxInteger - properties.MinInteger <= 1000;
  if (!stepped) return {};
  std::vector<float> states;
  const int span = properties.MaxInteger - properties.MinInteger;
  for (int k = 0; k <= span; ++k) states.push_back(static_cast<float>(k) / static_cast<float>(span));
  return states;
}

std::string Trimmed(const std::string& Text) {
  const auto first = Text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return Text.substr(first, Text.find_last_not_of(' ') - first + 1);
}

// Sets the state whose display is Text (letter case ignored); the texts of
// every state, to name them when none matches.
bool SetByText(TPlugin& Plugin, int Index, const std::string& Text, std::vector<std::string>& Texts) {
  const float before = Plugin.GetParameter(Index);
  for (float state : States(Plugin, Index)) {
    Plugin.SetParameter(Index, state);
    const std::string shown = Trimmed(Plugin.ParameterDisplay(Index));
    if (SameIgnoringCase(shown, Trimmed(Text))) return true;
    if (std::find(Texts.begin(), Texts.end(), shown) == Texts.end()) Texts.push_back(shown);
  }
  Plugin.SetParameter(Index, before);
  return false;
}

// What a display shows as a number in the parameter's units: the label's
// "k" or "M" (kHz, MHz) scales it. Step: one unit of its last digit.
bool ShownNumber(TPlugin& Plugin, int Index, double& Value, double& Step) {
  const std::string display = Trimmed(Plugin.ParameterDisplay(Index));
  if (!TryParseNumber(display, Value)) return false;
  const std::string label = Trimmed(Plugin.ParameterLabel(Index));
  double scale = 1.0;
  if (label.size() > 1 && std::isalpha(static_cast<unsigned char>(label[1]))) {
    if (label[0] == 'k') scale = 1e3;
    if (label[0] == 'M') scale = 1e6;
  }
  const auto point = display.find('.');
  const auto digits = point == std::string::npos ? 0 : static_cast<int>(display.size() - point - 1);
  Value *= scale;
  Step = std::pow(10.0, -digits) * scale;
  return true;
}

// The number as the plug-in's text parser reads it: no lower-case exponent.
std::string PluginNumberText(double Value) {
  std::string text = Format("%.9g", Value);
  for (char& c : text)
    if (c == 'e') c = 'E';
  return text;
}

}  // namespace

std::string ApplyParameterAssignment(TPlugin& Plugin, const TParameterAssignment& Assignment) {
  const int index = FindParameter(Plugin, Assignment);
  std::string warning;
  if (Assignment.Index >= 0) {
    Plugin.SetParameter(index, static_cast<float>(Clamped(NumberOf(Assignment), 0.0, 1.0, Assignment, "", warning)));
    return warning;
  }
  double value = 0.0;
  if (!TryParseNumber(Assignment.Value, value)) {
    std::vector<std::string> texts;
    if (SetByText(Plugin, index, Assignment.Value, texts)) return warning;
    std::string list;
    for (const std::string& text : texts) list += (list.empty() ? "" : ", ") + text;
    throw EUsageError(Format("parameter '%s' takes a number%s, not '%s'", Describe(Assignment).c_str(),
                             list.empty() ? "" : (" or one of: " + list).c_str(), Assignment.Value.c_str()));
  }
  // A stepped parameter that reports its integer range takes a value in that range.
  TVstParameterPropertiesRecord properties{};
  const bool stepped = Plugin.ParameterProperties(index, properties) &&
                       (properties.Flags & KIV_VST_BIT(ppfParameterUsesIntegerMinMax)) &&
                       !(properties.Flags & KIV_VST_BIT(ppfParameterIsSwitch)) &&
                       properties.MaxInteger > properties.MinInteger;
  if (stepped) {
    value = Clamped(value, properties.MinInteger, properties.MaxInteger, Assignment, "", warning);
    Plugin.SetParameter(
        index, static_cast<float>((value - properties.MinInteger) / (properties.MaxInteger - properties.MinInteger)));
    return warning;
  }
  if (!Plugin.StringToParameter(index, PluginNumberText(value))) {
    // The plug-in reads no text for it: the value is normalised.
    Plugin.SetParameter(index, static_cast<float>(Clamped(value, 0.0, 1.0, Assignment,
                                                          " (normalised: the plug-in reads no text for it)", warning)));
    return warning;
  }
  // Read back: the display must show the value (to half its last digit),
  // or an end of the range when the value lies beyond it.
  double shown = 0.0, step = 0.0;
  if (!ShownNumber(Plugin, index, shown, step)) return warning;
  const double error = std::fabs(shown - value);
  const std::string display = Trimmed(Trimmed(Plugin.ParameterDisplay(index)) + " " + Plugin.ParameterLabel(index));
  const float normalised = Plugin.GetParameter(index);
  if ((normalised <= 0.0f || normalised >= 1.0f) && error > 1e-6 * std::fabs(value))
    return Format("%s=%s lies outside the parameter's range; set to %s", Describe(Assignment).c_str(),
                  Assignment.Value.c_str(), display.c_str());
  if (error <= 0.5 * step + 1e-6 * std::fabs(value)) return warning;
  throw EHostError(Format("parameter '%s' did not take %s: it shows %s", Describe(Assignment).c_str(),
                          Assignment.Value.c_str(), display.c_str()));
}

}  // namespace kiv
