#pragma once
// Parameter settings from the command line: "INDEX=VALUE" with a normalised
// value, or "[CATEGORY/]NAME=VALUE" in the parameter's own units.

#include <string>

#include "kiv-host/hostlib/Kiv_HostPlugin.h"

namespace kiv {

struct TParameterAssignment {
  int Index = -1;        // >= 0 when given by index
  std::string Category;  // empty when not given
  std::string Name;
  std::string Value;
};

// Splits at the last '=' and the last '/' before it; EUsageError when malformed.
TParameterAssignment ParseParameterAssignment(const std::string& Text);

// The name without the number that tells its group apart ("1 Gain" and
// "Gain 1" give "Gain"); empty when it carries none.
std::string WithoutGroupNumber(const std::string& Name);
// Whether a parameter named Name answers to Wanted: the same name, letter
// case ignored, or the same without its group's number.
bool ParameterAnswersTo(const std::string& Name, const std::string& Wanted);

// The category a plug-in reports for a parameter (empty when it reports none).
std::string ParameterCategory(TPlugin& Plugin, int Index);

// The parameter named by Assignment: by index, else by name (exact, then
// ignoring letter case, then without a group number, so "Band 2/Gain" finds
// "2 Gain") within the category when one is given; a parameter
// that reports no category counts in that of the next one that does. An
// unknown or ambiguous name is EHostError.
int FindParameter(TPlugin& Plugin, const TParameterAssignment& Assignment);

// Sets the parameter: by index as a normalised 0..1 value; by name, a text
// that is no number as the state of a stepped parameter or switch that shows
// it (letter case ignored), a number within the integer range a stepped
// parameter reports, else through the plug-in's text-to-value opcode (read
// back from the display, which must show it), else as a normalised value.
// A value outside the range is clamped: the warning says so (empty when
// none). A text that is no number nor a state is EUsageError; a value the
// plug-in does not take is EHostError.
std::string ApplyParameterAssignment(TPlugin& Plugin, const TParameterAssignment& Assignment);

}  // namespace kiv
