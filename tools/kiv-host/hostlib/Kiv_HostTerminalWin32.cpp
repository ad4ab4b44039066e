// Whether a person watches standard error, on Windows.
#include <io.h>

#include <cstdio>

#include "kiv-host/hostlib/Kiv_HostCommands.h"

namespace kiv {

bool ErrorsGoToTerminal() { return _isatty(_fileno(stderr)) != 0; }

}  // namespace kiv
