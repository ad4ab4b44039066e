// Whether a person watches standard error, on POSIX systems.
#include <unistd.h>

#include "kiv-host/hostlib/Kiv_HostCommands.h"

namespace kiv {

bool ErrorsGoToTerminal() { return isatty(STDERR_FILENO) != 0; }

}  // namespace kiv
