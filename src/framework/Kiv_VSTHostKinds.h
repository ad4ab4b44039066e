#pragma once
// Hosts known by the vendor and product texts they answer, for the few
// places where a host reads the interface differently from the others.

#include <string_view>

namespace kiv {

// Ardour and the hosts built on it (vendor "Linux Audio Systems").
bool IsArdourHost(std::string_view Vendor, std::string_view Product);
bool IsQtractorHost(std::string_view Vendor, std::string_view Product);

// Hosts that take a parameter's reported integer minimum and maximum for the
// range of its normalised value, and round that value where an integer step
// is reported (Qtractor, Ardour): for them only a 0..1 integer range reads
// right.
bool HostTakesIntegerRangeAsValueRange(std::string_view Vendor, std::string_view Product);

}  // namespace kiv
