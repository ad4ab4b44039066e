#include "kiv-host/hostlib/Kiv_HostParameters.h"

#include <algorithm>
#include <cctype>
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
    assignment.Index = static_cast<int>(ParseInteger(target, "a parameter index"));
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

int FindParameter(TPlugin& plugin, const TParameterAssignment& assignment) {
  if (assignment.Index >= 0) {
    if (assignment.Index >= plugin.NumParams())
      throw EHostError(Format("unknown parameter %d (the plug-in has %d)", assignment.Index, plugin.NumParams()));
    return assignment.Index;
  }
  std::vector<int> exact, loose;
  for (int i = 0; i < plugin.NumParams(); ++i) {
    const std::string name = plugin.ParameterName(i);
    if (!SameIgnoringCase(name, assignment.Name)) continue;
    if (!assignment.Category.empty()) {
      const std::string category = ParameterCategory(plugin, i);
      if (!SameIgnoringCase(category, assignment.Category)) continue;
      (category == assignment.Category && name == assignment.Name ? exact : loose).push_back(i);
    } else {
      (name == assignment.Name ? exact : loose).push_back(i);
    }
  }
  const std::vector<int>& found = exact.empty() ? loose : exact;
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
  plugin.SetParameter(index, NormalisedValue(assignment, " (the plug-in reads no text for it)"));
}

}  // namespace kiv
