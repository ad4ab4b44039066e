#include "kiv-host/hostlib/Kiv_HostParameters.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>
#include <vector>

#include "kiv-host/hostlib/Kiv_HostArguments.h"

namespace kiv {

namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

std::string Describe(const TParameterAssignment& assignment) {
  return assignment.Category.empty() ? assignment.Name : assignment.Category + "/" + assignment.Name;
}

// The setting's value as a number; a text that is none is EUsageError.
double NumberOf(const TParameterAssignment& assignment) {
  return ParseNumber(assignment.Value, "parameter '" + Describe(assignment) + "'");
}

// Value within Low..High; a value outside is clamped, with a warning (Note
// says more about the range).
double Clamped(double value, double low, double high, const TParameterAssignment& assignment, const char* note,
               std::string& warning) {
  if (value >= low && value <= high) return value;
  const double clamped = value < low ? low : high;
  warning = Format("%s=%s lies outside %g..%g%s; set to %g", Describe(assignment).c_str(), assignment.Value.c_str(),
                   low, high, note, clamped);
  return clamped;
}

}  // namespace

TParameterAssignment ParseParameterAssignment(const std::string& text) {
  const auto equals = text.rfind('=');
  if (equals == std::string::npos || equals == 0 || equals + 1 == text.size())
    throw EUsageError(Format("parameter setting '%s' is not NAME=VALUE or INDEX=VALUE", text.c_str()));
  TParameterAssignment assignment;
  const std::string target = text.substr(0, equals);
  assignment.Value = text.substr(equals + 1);
  if (std::all_of(target.begin(), target.end(), [](unsigned char c) { return std::isdigit(c); })) {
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
  if (assignment.Name.empty()) throw EUsageError(Format("parameter setting '%s' names no parameter", text.c_str()));
  return assignment;
}

std::string ParameterCategory(TPlugin& plugin, int index) {
  TVstParameterPropertiesRecord properties{};
  if (!plugin.ParameterProperties(index, properties)) return {};
  if (!(properties.Flags & KIV_VST_BIT(ppfParameterSupportsDisplayCategory))) return {};
  return properties.CategoryLabel;
}

std::string WithoutGroupNumber(const std::string& name) {
  auto digits = [](std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
  };
  const auto first = name.find(' '), last = name.rfind(' ');
  if (first != std::string::npos && digits(std::string_view(name).substr(0, first))) return name.substr(first + 1);
  if (last != std::string::npos && digits(std::string_view(name).substr(last + 1))) return name.substr(0, last);
  return {};
}

bool ParameterAnswersTo(const std::string& name, const std::string& wanted) {
  return SameIgnoringCase(name, wanted) || SameIgnoringCase(WithoutGroupNumber(name), wanted);
}

namespace {

// Indexes of the parameters named Name within the category Categories give
// (any category when Category is empty): exact matches, else letter case
// ignored, else names that answer to it without their group's number.
std::vector<int> Matches(const std::vector<std::string>& names, const std::vector<std::string>& categories,
                         const TParameterAssignment& assignment) {
  std::vector<int> exact, loose, numbered;
  for (int i = 0; i < static_cast<int>(names.size()); ++i) {
    const std::string& name = names[static_cast<std::size_t>(i)];
    const std::string& category = categories[static_cast<std::size_t>(i)];
    if (!ParameterAnswersTo(name, assignment.Name)) continue;
    if (!assignment.Category.empty() && !SameIgnoringCase(category, assignment.Category)) continue;
    const bool same = name == assignment.Name && (assignment.Category.empty() || category == assignment.Category);
    (same ? exact : SameIgnoringCase(name, assignment.Name) ? loose : numbered).push_back(i);
  }
  return !exact.empty() ? exact : !loose.empty() ? loose : numbered;
}

}  // namespace

int FindParameter(TPlugin& plugin, const TParameterAssignment& assignment) {
  if (assignment.Index >= 0) {
    if (assignment.Index >= plugin.NumParams())
      throw EHostError(Format("unknown parameter %d (the plug-in has %d)", assignment.Index, plugin.NumParams()));
    return assignment.Index;
  }
  const auto count = static_cast<std::size_t>(plugin.NumParams());
  std::vector<std::string> names(count), reported(count);
  for (std::size_t i = 0; i < count; ++i) {
    names[i] = plugin.ParameterName(static_cast<int>(i));
    if (!assignment.Category.empty()) reported[i] = ParameterCategory(plugin, static_cast<int>(i));
  }
  std::vector<int> found = Matches(names, reported, assignment);
  if (found.empty() && !assignment.Category.empty()) {
    // Plug-ins often report no category for a group's switch: such a
    // parameter counts in the category of the next one that reports one.
    std::vector<std::string> inferred(reported);
    for (std::size_t i = count; i-- > 1;)
      if (inferred[i - 1].empty()) inferred[i - 1] = inferred[i];
    found = Matches(names, inferred, assignment);
  }
  if (found.empty()) throw EHostError(Format("unknown parameter '%s'", Describe(assignment).c_str()));
  if (found.size() > 1)
    throw EHostError(Format("parameter name '%s' is ambiguous (%zu parameters; give CATEGORY/NAME or the index)",
                            Describe(assignment).c_str(), found.size()));
  return found.front();
}

namespace {

// The states of a stepped parameter or a switch as normalised values; none
// for a continuous one.
std::vector<float> States(TPlugin& plugin, int index) {
  TVstParameterPropertiesRecord properties{};
  if (!plugin.ParameterProperties(index, properties)) return {};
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

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Sets the state whose display is Text (letter case ignored); the texts of
// every state, to name them when none matches.
bool SetByText(TPlugin& plugin, int index, const std::string& text, std::vector<std::string>& texts) {
  const float before = plugin.GetParameter(index);
  for (float state : States(plugin, index)) {
    plugin.SetParameter(index, state);
    const std::string shown = Trimmed(plugin.ParameterDisplay(index));
    if (SameIgnoringCase(shown, Trimmed(text))) return true;
    if (std::find(texts.begin(), texts.end(), shown) == texts.end()) texts.push_back(shown);
  }
  plugin.SetParameter(index, before);
  return false;
}

// What a display shows as a number in the parameter's units: the label's
// "k" or "M" (kHz, MHz) scales it. Step: one unit of its last digit.
bool ShownNumber(TPlugin& plugin, int index, double& value, double& step) {
  const std::string display = Trimmed(plugin.ParameterDisplay(index));
  if (!TryParseNumber(display, value)) return false;
  const std::string label = Trimmed(plugin.ParameterLabel(index));
  double scale = 1.0;
  if (label.size() > 1 && std::isalpha(static_cast<unsigned char>(label[1]))) {
    if (label[0] == 'k') scale = 1e3;
    if (label[0] == 'M') scale = 1e6;
  }
  const auto point = display.find('.');
  const auto digits = point == std::string::npos ? 0 : static_cast<int>(display.size() - point - 1);
  value *= scale;
  step = std::pow(10.0, -digits) * scale;
  return true;
}

// The number as the plug-in's text parser reads it: no lower-case exponent.
std::string PluginNumberText(double value) {
  std::string text = Format("%.9g", value);
  for (char& c : text)
    if (c == 'e') c = 'E';
  return text;
}

}  // namespace

std::string ApplyParameterAssignment(TPlugin& plugin, const TParameterAssignment& assignment) {
  const int index = FindParameter(plugin, assignment);
  std::string warning;
  if (assignment.Index >= 0) {
    plugin.SetParameter(index, static_cast<float>(Clamped(NumberOf(assignment), 0.0, 1.0, assignment, "", warning)));
    return warning;
  }
  double value = 0.0;
  if (!TryParseNumber(assignment.Value, value)) {
    std::vector<std::string> texts;
    if (SetByText(plugin, index, assignment.Value, texts)) return warning;
    std::string list;
    for (const std::string& text : texts) list += (list.empty() ? "" : ", ") + text;
    throw EUsageError(Format("parameter '%s' takes a number%s, not '%s'", Describe(assignment).c_str(),
                             list.empty() ? "" : (" or one of: " + list).c_str(), assignment.Value.c_str()));
  }
  // A stepped parameter that reports its integer range takes a value in that range.
  TVstParameterPropertiesRecord properties{};
  const bool stepped = plugin.ParameterProperties(index, properties) &&
                       (properties.Flags & KIV_VST_BIT(ppfParameterUsesIntegerMinMax)) &&
                       !(properties.Flags & KIV_VST_BIT(ppfParameterIsSwitch)) &&
                       properties.MaxInteger > properties.MinInteger;
  if (stepped) {
    value = Clamped(value, properties.MinInteger, properties.MaxInteger, assignment, "", warning);
    plugin.SetParameter(
        index, static_cast<float>((value - properties.MinInteger) / (properties.MaxInteger - properties.MinInteger)));
    return warning;
  }
  if (!plugin.StringToParameter(index, PluginNumberText(value))) {
    // The plug-in reads no text for it: the value is normalised.
    plugin.SetParameter(index, static_cast<float>(Clamped(value, 0.0, 1.0, assignment,
                                                          " (normalised: the plug-in reads no text for it)", warning)));
    return warning;
  }
  // Read back: the display must show the value (to half its last digit),
  // or an end of the range when the value lies beyond it.
  double shown = 0.0, step = 0.0;
  if (!ShownNumber(plugin, index, shown, step)) return warning;
  const double error = std::fabs(shown - value);
  const std::string display = Trimmed(Trimmed(plugin.ParameterDisplay(index)) + " " + plugin.ParameterLabel(index));
  const float normalised = plugin.GetParameter(index);
  if ((normalised <= 0.0f || normalised >= 1.0f) && error > 1e-6 * std::fabs(value))
    return Format("%s=%s lies outside the parameter's range; set to %s", Describe(assignment).c_str(),
                  assignment.Value.c_str(), display.c_str());
  if (error <= 0.5 * step + 1e-6 * std::fabs(value)) return warning;
  throw EHostError(Format("parameter '%s' did not take %s: it shows %s", Describe(assignment).c_str(),
                          assignment.Value.c_str(), display.c_str()));
}

}  // namespace kiv
