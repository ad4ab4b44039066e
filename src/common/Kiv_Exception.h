#pragma once
// The library's exception base and its consistency assertions.

#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>

namespace kiv {

// A failure carrying the library's message text; units derive their own
// classes (EVstError, EPngError, ...) or throw this one for plain messages.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& Message) : std::runtime_error(Message) {}
};

// A broken internal consistency check; the message names the source unit and line.
class EAssertionFailed : public Exception {
 public:
  using Exception::Exception;
};

// printf-style formatting for messages such as "Index out of bounds (%d)".
template <typename... Args>
std::string Format(const char* Pattern, Args&&... AArgs) {
  int size = std::snprintf(nullptr, 0, Pattern, AArgs...);
  if (size <= 0) return Pattern;
  std::string text(static_cast<std::size_t>(size), '\0');
  std::snprintf(text.data(), text.size() + 1, Pattern, AArgs...);
  return text;
}

[[noreturn]] inline void AssertionFailed(const char* Condition, const char* File, int Line) {
  throw EAssertionFailed(Format("Assertion failed: %s (%s, line %d)", Condition, File, Line));
}

}  // namespace kiv

// Checked in every build: the checks guard states that would corrupt data.
#define KIV_ASSERT(condition) \
  ((condition) ? static_cast<void>(0) : ::kiv::AssertionFailed(#condition, __FILE__, __LINE__))
