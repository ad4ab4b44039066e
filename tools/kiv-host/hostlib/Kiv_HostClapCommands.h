#pragma once
// info and process for a CLAP library (the commands hand a ".clap" path here).

#include <iosfwd>
#include <string>

#include "kiv-host/hostlib/Kiv_HostArguments.h"

namespace kiv {

int RunClapInfoCommand(const std::string& Path, const TArguments& Arguments, std::ostream& Out);
// Positional: PLUGIN IN OUT.
int RunClapProcessCommand(const std::string& Path, const TArguments& Arguments, std::ostream& Out);

}  // namespace kiv
