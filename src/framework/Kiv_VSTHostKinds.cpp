#include "framework/Kiv_VSTHostKinds.h"

#include <algorithm>
#include <cctype>

namespace kiv {
namespace {

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(),
                    [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
}

}  // namespace

bool IsArdourHost(std::string_view Vendor, std::string_view Product) {
  return Vendor == "Linux Audio Systems" || StartsWithIgnoringCase(Product, "Ardour");
}

bool IsQtractorHost(std::string_view, std::string_view Product) { return StartsWithIgnoringCase(Product, "Qtractor"); }

bool HostTakesIntegerRangeAsValueRange(std::string_view Vendor, std::string_view Product) {
  return IsArdourHost(Vendor, Product) || IsQtractorHost(Vendor, Product);
}

}  // namespace kiv
