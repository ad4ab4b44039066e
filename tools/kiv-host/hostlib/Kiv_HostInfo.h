#pragma once
// The text report of "kiv-host info": the record, names, parameters, programs.

#include <iosfwd>

#include "kiv-host/hostlib/Kiv_HostPlugin.h"

namespace kiv {

// The names of the flags set in a record's EffectFlags, separated by blanks.
std::string EffectFlagNames(std::int32_t Flags);

// Writes the report of an opened plug-in.
void PrintPluginInfo(TPlugin& Plugin, std::ostream& Out);

}  // namespace kiv
