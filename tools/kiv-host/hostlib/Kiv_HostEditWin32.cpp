// kiv-host edit in the Windows build: the host window there is not built
// yet, so the command says so instead of opening an editor it cannot show.
#include "kiv-host/hostlib/Kiv_HostCommands.h"
#include "kiv-host/hostlib/Kiv_HostPlugin.h"

namespace kiv {

int RunEditCommand(const std::vector<std::string>&, std::ostream&) {
  throw EHostError("edit is not available in the Windows build yet (use info, run, process, validate)");
}

}  // namespace kiv
