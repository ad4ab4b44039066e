#pragma once
// Command-line arguments of the host tool: positional words and --options,
// checked against the options a command accepts.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/Kiv_Exception.h"

namespace kiv {

// A wrong command line; main prints the message and exits with status 2.
class EUsageError : public Exception {
 public:
  using Exception::Exception;
};

// The options one command accepts: those taking a value (may repeat) and plain switches.
struct TOptionTable {
  std::set<std::string> Valued;
  std::set<std::string> Switches;
};

class TArguments {
 public:
  // Parses Words ("--name value", "--name=value", "--switch", positional words;
  // "--" ends the options). Unknown options and missing values are EUsageError.
  TArguments(const std::vector<std::string>& Words, const TOptionTable& Table);

  const std::vector<std::string>& Positional() const { return FPositional; }
  // The positional word at Index, or EUsageError naming What when it is missing.
  const std::string& Required(std::size_t Index, const char* What) const;
  void ExpectPositional(std::size_t Minimum, std::size_t Maximum) const;

  bool Has(const std::string& Name) const;
  bool Switch(const std::string& Name) const { return FSwitches.count(Name) != 0; }
  // The last value given for Name, or Fallback.
  std::string Value(const std::string& Name, const std::string& Fallback = "") const;
  std::vector<std::string> Values(const std::string& Name) const;
  long long Integer(const std::string& Name, long long Fallback, long long Minimum, long long Maximum) const;
  double Number(const std::string& Name, double Fallback, double Minimum, double Maximum) const;

 private:
  std::vector<std::string> FPositional;
  std::multimap<std::string, std::string> FValues;
  std::set<std::string> FSwitches;
};

// Whole-text number parsing for option values; EUsageError names the option.
long long ParseInteger(const std::string& Text, const std::string& What);
// An index (of a parameter, a program, ...): ParseInteger, and EUsageError
// when it lies outside the int range, before anything narrows it.
int ParseIndex(const std::string& Text, const std::string& What);
double ParseNumber(const std::string& Text, const std::string& What);
// The finite number that is the whole of Text (either case of exponent).
bool TryParseNumber(const std::string& Text, double& Value);

}  // namespace kiv
