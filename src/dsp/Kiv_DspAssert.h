#pragma once
// Consistency checks of the DSP units: the failure names the check's message,
// the source unit and the line.

#include "common/Kiv_Exception.h"

namespace kiv {

[[noreturn]] inline void DspAssertionFailed(const char* Message, const char* Unit, int Line) {
  throw EAssertionFailed(Format("%s (%s, line %d)", Message, Unit, Line));
}

}  // namespace kiv

#define KIV_DSP_ASSERT(condition, message) \
  ((condition) ? static_cast<void>(0) : ::kiv::DspAssertionFailed((message), __FILE__, __LINE__))
