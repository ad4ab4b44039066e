#include "equalizer/artwork/QuennetEqualizerArtwork.h"

#include <cstddef>
#include <stdexcept>
#include <string>

#include "common/Kiv_EmbeddedFile.h"

namespace kiv {

namespace artwork_data {
// Written by the build from the generator's PNG files (cmake/KivEmbed.cmake).
extern const TEmbeddedFile kPngFiles[];
extern const std::size_t kPngFilesCount;
extern const TEmbeddedFile kPngFiles2x[];
extern const std::size_t kPngFiles2xCount;
extern const TEmbeddedFile kPngFiles3x[];
extern const std::size_t kPngFiles3xCount;
}  // namespace artwork_data

namespace {

TResourceBytes EmbeddedPng(std::string_view FileName, int Scale = 1) {
  struct TTable {
    const TEmbeddedFile* Files;
    std::size_t Count;
  };
  const TTable tables[] = {{artwork_data::kPngFiles, artwork_data::kPngFilesCount},
                           {artwork_data::kPngFiles2x, artwork_data::kPngFiles2xCount},
                           {artwork_data::kPngFiles3x, artwork_data::kPngFiles3xCount}};
  if (Scale >= 1 && Scale <= 3)
    for (std::size_t i = 0; i < tables[Scale - 1].Count; ++i)
      if (FileName == tables[Scale - 1].Files[i].Name) return tables[Scale - 1].Files[i].Bytes;
  // The build embeds every file named here; a miss is a build fault.
  throw std::logic_error("the artwork " + std::string(FileName) + " is not embedded at " + std::to_string(Scale) + "x");
}

std::array<TQuennetEqualizerStrip, 5> Strips(int Scale) {
  return {{
      {"DialRelative", 64, EmbeddedPng("DialRelative", Scale)},
      {"DialAbsolute", 64, EmbeddedPng("DialAbsolute", Scale)},
      {"Switch", 2, EmbeddedPng("Switch", Scale)},
      {"Large Button", 2, EmbeddedPng("LargeButton", Scale)},
      {"Button", 2, EmbeddedPng("Button", Scale)},
  }};
}

// Joins the registry when the library loads.
const bool kArtworkRegistered = (RegisterQuennetEqualizerArtwork(), true);

}  // namespace

void RegisterQuennetEqualizerArtwork() {
  static const bool registered = [] {
    for (std::string_view name : kQuennetEqualizerImageNames)
      RegisterResource(kQuennetEqualizerResourceType, std::string(name), EmbeddedPng(name));
    return true;
  }();
  (void)registered;
  (void)kArtworkRegistered;
}

TResourceBytes QuennetEqualizerPng(std::string_view Name, int Scale) { return EmbeddedPng(Name, Scale); }

const std::array<TQuennetEqualizerStrip, 5>& QuennetEqualizerStrips(int Scale) {
  static const std::array<TQuennetEqualizerStrip, 5> strips[] = {Strips(1), Strips(2), Strips(3)};
  if (Scale < 1 || Scale > 3) throw std::logic_error("no artwork at " + std::to_string(Scale) + "x");
  return strips[Scale - 1];
}

}  // namespace kiv
