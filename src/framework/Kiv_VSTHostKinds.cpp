/*
 * Recognises hosts by their vendor and product texts, matching products by prefix so that anything
 * after the name is ignored.
 */
#include "framework/Kiv_VSTHostKinds.h"

#include <algorithm>
#include <cctype>

namespace kiv {
namespace {

bool StartsWithIgnoringCase(std::string_view Text, std::string_view Prefix) {
  // The size test must come first: std::equal reads Prefix.size() characters of Text unchecked.
  return Text.size() >= Prefix.size() &&
         std::equal(Prefix.begin(), Prefix.end(), Text.begin(),
                    [](unsigned char A, unsigned char B) { return std::tolower(A) == std::tolower(B); });
}

}  // namespace

bool IsArdourHost(std::string_view Vendor, std::string_view Product) {
  // Either text suffices: the vendor must match exactly, case included, while a product "ardour 8"
  // passes.
  return Vendor == "Linux Audio Systems" || StartsWithIgnoringCase(Product, "Ardour");
}

bool IsQtractorHost(std::string_view, std::string_view Product) { return StartsWithIgnoringCase(Product, "Qtractor"); }

bool HostTakesIntegerRangeAsValueRange(std::string_view Vendor, std::string_view Product) {
  return IsArdourHost(Vendor, Product) || IsQtractorHost(Vendor, Product);
}

}  // namespace kiv
