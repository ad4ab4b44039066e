#include "equalizer/artwork/QuennetEqualizerArtwork.h"

#include <cstddef>
#include <stdexcept>
#include <string>

#include "common/Kiv_EmbeddedFile.h"

namespace kiv {

namespace artwork_data {
// Written by the build from the generator's PNG files (cmake/KivEmbed.cmake).
extern const TEmbeddedFile CPngFiles[];
extern const std::size_t CPngFilesCount;
}  // namespace artwork_data

namespace {

TResourceBytes EmbeddedPng(std::string_view fileName) {
  for (std::size_t i = 0; i < artwork_data::CPngFilesCount; ++i)
    if (fileName == artwork_data::CPngFiles[i].Name) return artwork_data::CPngFiles[i].Bytes;
  // The build embeds every file named here; a miss is a build fault.
  throw std::logic_error("the artwork " + std::string(fileName) + " is not embedded");
}

// Joins the registry when the library loads.
const bool CArtworkRegistered = (RegisterQuennetEqualizerArtwork(), true);

}  // namespace

void RegisterQuennetEqualizerArtwork() {
  static const bool registered = [] {
    for (std::string_view name : CQuennetEqualizerImageNames)
      RegisterResource(CQuennetEqualizerResourceType, std::string(name), EmbeddedPng(name));
    return true;
  }();
  (void)registered;
  (void)CArtworkRegistered;
}

const std::array<TQuennetEqualizerStrip, 5>& QuennetEqualizerStrips() {
  static const std::array<TQuennetEqualizerStrip, 5> strips = {{
      {"DialRelative", 64, EmbeddedPng("DialRelative")},
      {"DialAbsolute", 64, EmbeddedPng("DialAbsolute")},
      {"Switch", 2, EmbeddedPng("Switch")},
      {"Large Button", 2, EmbeddedPng("LargeButton")},
      {"Button", 2, EmbeddedPng("Button")},
  }};
  return strips;
}

}  // namespace kiv
