#pragma once
// info and process for a CLAP library (the commands hand a ".clap" path here).

#include <iosfwd>
#include <memory>
#include <string>

#include "kiv-host/hostlib/Kiv_HostArguments.h"

namespace kiv {

// Options that have no meaning for a CLAP plug-in are refused (EUsageError), not ignored.
void RefuseVstOptions(const TArguments& Arguments);

class TClapPlugin;
struct TClapHostOffer;

// The plug-in of Path that --clap-id names, else the first whose input has
// Channels (0: the first), made with Offer and given every --set.
std::unique_ptr<TClapPlugin> LoadConfiguredClap(const std::string& Path, const TArguments& Arguments, int Channels,
                                                const TClapHostOffer& Offer);

int RunClapInfoCommand(const std::string& Path, const TArguments& Arguments, std::ostream& Out);
// Positional: PLUGIN IN OUT.
int RunClapProcessCommand(const std::string& Path, const TArguments& Arguments, std::ostream& Out);
// Positional: PLUGIN; the edit command's options, and --clap-idle.
int RunClapEditCommand(const std::string& Path, const TArguments& Arguments, std::ostream& Out);

}  // namespace kiv
