#include "kiv-host/hostlib/Kiv_HostParameters.h"

#include <algorithm>
#include <cctype>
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

// Hint names why a value had to be normalised.
float NormalisedValue(const TParameterAssignment& assignment, const char* hint = "") {
  const double value = ParseNumber(assignment.Value, "parameter '" + Describe(assignment) + "'" + hint);
  if (value < 0.0 || value > 1.0)
    throw EUsageError(Format("normalised value of parameter '%s' must be between 0 and 1%s",
                             Describe(assignment).c_str(), hint));
  return static_cast<float>(value);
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
  if (assignment.Name.empty())
    throw EUsageError(Format("parameter setting '%s' names no parameter", text.c_str()));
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

void ApplyParameterAssignment(TPlugin& plugin, const TParameterAssignment& assignment) {
  const int index = FindParameter(plugin, assignment);
  if (assignment.Index >= 0) {
    plugin.SetParameter(index, NormalisedValue(assignment));
    return;
  }
  if (plugin.StringToParameter(index, assignment.Value)) return;
  // A stepped parameter that reports its integer range takes a value in that range.
  TVstParameterPropertiesRecord properties{};
  const bool stepped = plugin.ParameterProperties(index, properties) &&
                       (properties.Flags & KIV_VST_BIT(ppfParameterUsesIntegerMinMax)) &&
                       !(properties.Flags & KIV_VST_BIT(ppfParameterIsSwitch)) &&
                       properties.MaxInteger > properties.MinInteger;
  if (stepped) {
    const double value = ParseNumber(assignment.Value, "parameter '" + Describe(assignment) + "'");
    if (value < properties.MinInteger || value > properties.MaxInteger)
      throw EUsageError(Format("parameter '%s' must be between %d and %d", Describe(assignment).c_str(),
                               properties.MinInteger, properties.MaxInteger));
    plugin.SetParameter(index, static_cast<float>((value - properties.MinInteger) /
                                                  (properties.MaxInteger - properties.MinInteger)));
    return;
  }
  plugin.SetParameter(index, NormalisedValue(assignment, " (the plug-in reads no text for it)"));
}

}  // namespace kiv
