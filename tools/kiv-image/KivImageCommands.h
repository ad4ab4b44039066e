#pragma once
// What the commands of kiv-image share, and the image commands beyond the
// PNG codec's own (blur, saturate, text).

#include <cstdint>
#include <string>
#include <vector>

namespace kiv::image {

// A command line that does not fit its command: printed with the usage.
struct TUsageError {
  std::string Message;
};

// Writes the file only once its whole content exists, so a failure leaves none.
void WriteOutput(const std::string& FileName, const std::vector<std::uint8_t>& Bytes);

// blur IN.png OUT.png --radius R / saturate IN.png OUT.png --value V:
// the image's grey levels (luminance for colour) through the filter, as an
// 8-bit grey PNG.
void Blur(const std::vector<std::string>& Arguments);
void Saturate(const std::vector<std::string>& Arguments);
// text "TEXT" OUT.png [options]: TEXT (UTF-8) drawn into a PNG just large
// enough for it and its shadow.
void Text(const std::vector<std::string>& Arguments);

}  // namespace kiv::image
