// What the tool asks of the system, on POSIX systems.
#include <sys/resource.h>
#include <unistd.h>

#include "kiv-host/hostlib/Kiv_HostCommands.h"

namespace kiv {

bool ErrorsGoToTerminal() { return isatty(STDERR_FILENO) != 0; }

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

}  // namespace kiv
