#pragma once
// The commands of kiv-image; each answers the process exit code and prints
// a failure as one line on the error stream.

#include <iosfwd>
#include <string>
#include <vector>

namespace kiv::image {

// kiv-image decode IN.png OUT.bmp | encode IN.bmp OUT.png [--level N] | info IN.png
// | blur IN.png OUT.png --radius R | saturate IN.png OUT.png --value V | text "TEXT" OUT.png [options]
int Run(const std::vector<std::string>& Arguments, std::ostream& Out, std::ostream& Err);

}  // namespace kiv::image
