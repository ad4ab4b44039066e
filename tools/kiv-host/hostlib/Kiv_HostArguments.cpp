/*
 * Sorts a command line into positional words, valued options and switches, and turns option text
 * into range-checked numbers. The constructor does all the sorting against the option table, and
 * the other methods look up what it stored. Integer and Number take the last value given, parse it
 * through ParseInteger or ParseNumber and then check the limits. Bad text ends in EUsageError,
 * except in TryParseNumber, which returns false.
 */
#include "kiv-host/hostlib/Kiv_HostArguments.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace kiv {

TArguments::TArguments(const std::vector<std::string>& Words, const TOptionTable& Table) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < Words.size(); ++i) {
    const std::string& word = Words[i];
    // A word without a leading -- is positional, so -6 and a lone - pass through. The first -- is
    // swallowed as the end marker; a later one is kept as a positional word.
    if (optionsEnded || word.size() < 3 || word.compare(0, 2, "--") != 0) {
      if (word == "--" && !optionsEnded) {
        optionsEnded = true;
        continue;
      }
      FPositional.push_back(word);
      continue;
    }
    std::string name = word.substr(2);
    std::string value;
    // Split at the first equals sign, so --name=a=b gives the value a=b, and --name= gives an
    // empty value.
    const auto equals = name.find('=');
    const bool inlineValue = equals != std::string::npos;
    if (inlineValue) {
      value = name.substr(equals + 1);
      name.resize(equals);
    }
    if (Table.Switches.count(name)) {
      if (inlineValue) throw EUsageError(Format("option '--%s' takes no value", name.c_str()));
      FSwitches.insert(name);
    } else if (Table.Valued.count(name)) {
      if (!inlineValue) {
        if (i + 1 >= Words.size()) throw EUsageError(Format("option '--%s' needs a value", name.c_str()));
        // The next word is taken whatever it looks like, even if it starts with --. Advancing i
        // keeps it from being sorted again as a word of its own.
        value = Words[++i];
      }
      // A multimap keeps equal keys in insertion order, so repeated options stay in command-line
      // order; Value relies on that to find the last one.
      FValues.emplace(name, value);
    } else {
      throw EUsageError(Format("unknown option '--%s'", name.c_str()));
    }
  }
}

const std::string& TArguments::Required(std::size_t Index, const char* What) const {
  if (Index >= FPositional.size()) throw EUsageError(Format("missing %s", What));
  return FPositional[Index];
}

void TArguments::ExpectPositional(std::size_t Minimum, std::size_t Maximum) const {
  if (FPositional.size() < Minimum) throw EUsageError("missing arguments");
  // Both limits are inclusive, so the word at index Maximum is the first one too many.
  if (FPositional.size() > Maximum) throw EUsageError(Format("unexpected argument '%s'", FPositional[Maximum].c_str()));
}

bool TArguments::Has(const std::string& Name) const { return FValues.count(Name) != 0 || Switch(Name); }

std::string TArguments::Value(const std::string& Name, const std::string& Fallback) const {
  const auto range = FValues.equal_range(Name);
  if (range.first == range.second) return Fallback;
  // The range is not empty here, so stepping back from its end reaches the last value.
  return std::prev(range.second)->second;
}

std::vector<std::string> TArguments::Values(const std::string& Name) const {
  std::vector<std::string> result;
  const auto range = FValues.equal_range(Name);
  for (auto it = range.first; it != range.second; ++it) result.push_back(it->second);
  return result;
}

long long TArguments::Integer(const std::string& Name, long long Fallback, long long Minimum, long long Maximum) const {
  // The fallback is returned without a range check, so it may lie outside the limits.
  if (!FValues.count(Name)) return Fallback;
  const long long value = ParseInteger(Value(Name), "--" + Name);
  if (value < Minimum || value > Maximum)
    throw EUsageError(Format("--%s must be between %lld and %lld", Name.c_str(), Minimum, Maximum));
  return value;
}

double TArguments::Number(const std::string& Name, double Fallback, double Minimum, double Maximum) const {
  if (!FValues.count(Name)) return Fallback;
  const double value = ParseNumber(Value(Name), "--" + Name);
  if (!(value >= Minimum && value <= Maximum))
    throw EUsageError(Format("--%s must be between %g and %g", Name.c_str(), Minimum, Maximum));
  return value;
}

long long ParseInteger(const std::string& Text, const std::string& What) {
  char* end = nullptr;
  // strtoll signals overflow through errno but does not clear it on success, so a stale ERANGE
  // would reject a good number.
  errno = 0;
  const long long value = std::strtoll(Text.c_str(), &end, 10);
  // Anything left after the digits, as in 12x, is refused. Empty text stops at the terminator too
  // and needs its own test.
  if (Text.empty() || *end != '\0' || errno == ERANGE)
    throw EUsageError(Format("invalid integer for %s: '%s'", What.c_str(), Text.c_str()));
  return value;
}

int ParseIndex(const std::string& Text, const std::string& What) {
  const long long value = ParseInteger(Text, What);
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
    throw EUsageError(Format("%s out of range: '%s'", What.c_str(), Text.c_str()));
  return static_cast<int>(value);
}

bool TryParseNumber(const std::string& Text, double& Value) {
  char* end = nullptr;
  const double parsed = std::strtod(Text.c_str(), &end);
  // The finite test refuses inf and nan, and also 1e999, which overflows to infinity. Value is not
  // written on failure.
  if (Text.empty() || *end != '\0' || !std::isfinite(parsed)) return false;
  Value = parsed;
  return true;
}

double ParseNumber(const std::string& Text, const std::string& What) {
  double value = 0.0;
  if (!TryParseNumber(Text, value))
    throw EUsageError(Format("invalid number for %s: '%s'", What.c_str(), Text.c_str()));
  return value;
}

}  // namespace kiv
