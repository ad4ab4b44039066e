// What the tool asks of the system, on Windows.
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "kiv-host/hostlib/Kiv_HostCommands.h"

namespace kiv {

// Asks the C runtime whether standard error is a terminal, and Windows for the processor time
// used.
bool ErrorsGoToTerminal() { return _isatty(_fileno(stderr)) != 0; }

double ProcessCpuSeconds() {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0.0;
  // FILETIME counts units of 100 ns in two 32-bit halves, hence the shift and the 1e-7.
  const auto seconds = [](const FILETIME& Time) {
    return static_cast<double>((static_cast<unsigned long long>(Time.dwHighDateTime) << 32) | Time.dwLowDateTime) *
           1e-7;
  };
  return seconds(kernel) + seconds(user);
}

}  // namespace kiv
