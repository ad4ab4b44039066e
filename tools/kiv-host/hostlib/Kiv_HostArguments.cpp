#include "kiv-host/hostlib/Kiv_HostArguments.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace kiv {

TArguments::TArguments(const std::vector<std::string>& words, const TOptionTable& table) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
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
    const auto equals = name.find('=');
    const bool inlineValue = equals != std::string::npos;
    if (inlineValue) {
      value = name.substr(equals + 1);
      name.resize(equals);
    }
    if (table.Switches.count(name)) {
      if (inlineValue) throw EUsageError(Format("option '--%s' takes no value", name.c_str()));
      FSwitches.insert(name);
    } else if (table.Valued.count(name)) {
      if (!inlineValue) {
        if (i + 1 >= words.size()) throw EUsageError(Format("option '--%s' needs a value", name.c_str()));
        value = words[++i];
      }
      FValues.emplace(name, value);
    } else {
      throw EUsageError(Format("unknown option '--%s'", name.c_str()));
    }
  }
}

const std::string& TArguments::Required(std::size_t index, const char* what) const {
  if (index >= FPositional.size()) throw EUsageError(Format("missing %s", what));
  return FPositional[index];
}

void TArguments::ExpectPositional(std::size_t minimum, std::size_t maximum) const {
  if (FPositional.size() < minimum) throw EUsageError("missing arguments");
  if (FPositional.size() > maximum) throw EUsageError(Format("unexpected argument '%s'", FPositional[maximum].c_str()));
}

bool TArguments::Has(const std::string& name) const { return FValues.count(name) != 0 || Switch(name); }

std::string TArguments::Value(const std::string& name, const std::string& fallback) const {
  const auto range = FValues.equal_range(name);
  if (range.first == range.second) return fallback;
  return std::prev(range.second)->second;
}

std::vector<std::string> TArguments::Values(const std::string& name) const {
  std::vector<std::string> result;
  const auto range = FValues.equal_range(name);
  for (auto it = range.first; it != range.second; ++it) result.push_back(it->second);
  return result;
}

long long TArguments::Integer(const std::string& name, long long fallback, long long minimum, long long maximum) const {
  if (!FValues.count(name)) return fallback;
  const long long value = ParseInteger(Value(name), "--" + name);
  if (value < minimum || value > maximum)
    throw EUsageError(Format("--%s must be between %lld and %lld", name.c_str(), minimum, maximum));
  return value;
}

double TArguments::Number(const std::string& name, double fallback, double minimum, double maximum) const {
  if (!FValues.count(name)) return fallback;
  const double value = ParseNumber(Value(name), "--" + name);
  if (!(value >= minimum && value <= maximum))
    throw EUsageError(Format("--%s must be between %g and %g", name.c_str(), minimum, maximum));
  return value;
}

long long ParseInteger(const std::string& text, const std::string& what) {
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno == ERANGE)
    throw EUsageError(Format("invalid integer for %s: '%s'", what.c_str(), text.c_str()));
  return value;
}

int ParseIndex(const std::string& text, const std::string& what) {
  const long long value = ParseInteger(text, what);
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
    throw EUsageError(Format("%s out of range: '%s'", what.c_str(), text.c_str()));
  return static_cast<int>(value);
}

bool TryParseNumber(const std::string& text, double& value) {
  char* end = nullptr;
  const double parsed = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

double ParseNumber(const std::string& text, const std::string& what) {
  double value = 0.0;
  if (!TryParseNumber(text, value))
    throw EUsageError(Format("invalid number for %s: '%s'", what.c_str(), text.c_str()));
  return value;
}

}  // namespace kiv
