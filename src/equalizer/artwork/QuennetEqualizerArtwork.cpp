/*
 * Finds embedded PNG files by scale and name and hands them out as registered resources, single
 * pictures or ready-made strip lists. Every path ends in EmbeddedPng, which picks the table
 * through ScaleIndex and throws std::logic_error when the scale or name has no match. The four 1x
 * images enter the resource registry once, while the strips for all scales are collected on first
 * request and kept.
 */
#include "equalizer/artwork/QuennetEqualizerArtwork.h"

#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <string>

#include "common/Kiv_EmbeddedFile.h"

namespace kiv {

namespace artwork_data {
// Written by the build from the generator's PNG files (cmake/KivEmbed.cmake).
extern const TEmbeddedFile kPngFiles100[], kPngFiles125[], kPngFiles150[], kPngFiles175[], kPngFiles200[],
    kPngFiles250[], kPngFiles300[];
extern const std::size_t kPngFiles100Count, kPngFiles125Count, kPngFiles150Count, kPngFiles175Count, kPngFiles200Count,
    kPngFiles250Count, kPngFiles300Count;
}  // namespace artwork_data

namespace {

struct TTable {
  const TEmbeddedFile* Files;
  std::size_t Count;
};

// In the order of kQuennetEqualizerScales.
const TTable kTables[] = {{artwork_data::kPngFiles100, artwork_data::kPngFiles100Count},
                          {artwork_data::kPngFiles125, artwork_data::kPngFiles125Count},
                          {artwork_data::kPngFiles150, artwork_data::kPngFiles150Count},
                          {artwork_data::kPngFiles175, artwork_data::kPngFiles175Count},
                          {artwork_data::kPngFiles200, artwork_data::kPngFiles200Count},
                          {artwork_data::kPngFiles250, artwork_data::kPngFiles250Count},
                          {artwork_data::kPngFiles300, artwork_data::kPngFiles300Count}};
// Only the lengths are compared: a reordered table would still compile and serve pictures of the
// wrong scale.
static_assert(std::size(kTables) == kQuennetEqualizerScales.size());

// The position of Scale in kQuennetEqualizerScales; throws for another.
std::size_t ScaleIndex(double Scale) {
  // Exact comparison works because every listed scale is a binary fraction; a computed 1.2500001
  // matches nothing and throws.
  for (std::size_t i = 0; i < kQuennetEqualizerScales.size(); ++i)
    if (kQuennetEqualizerScales[i] == Scale) return i;
  throw std::logic_error("no artwork at " + std::to_string(Scale) + "x");
}

TResourceBytes EmbeddedPng(std::string_view FileName, double Scale = 1.0) {
  const TTable& table = kTables[ScaleIndex(Scale)];
  for (std::size_t i = 0; i < table.Count; ++i)
    if (FileName == table.Files[i].Name) return table.Files[i].Bytes;
  // The build embeds every file named here; a miss is a build fault.
  throw std::logic_error("the artwork " + std::string(FileName) + " is not embedded at " + std::to_string(Scale) + "x");
}

std::array<TQuennetEqualizerStrip, 5> Strips(double Scale) {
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
  // The static's initializer runs once even with concurrent callers. If a lookup throws, it stays
  // uninitialized and the next call tries again.
  static const bool kRegistered = [] {
    for (std::string_view name : kQuennetEqualizerImageNames)
      RegisterResource(kQuennetEqualizerResourceType, std::string(name), EmbeddedPng(name));
    return true;
  }();
  (void)kRegistered;
  (void)kArtworkRegistered;
}

TResourceBytes QuennetEqualizerPng(std::string_view Name, double Scale) { return EmbeddedPng(Name, Scale); }

const std::array<TQuennetEqualizerStrip, 5>& QuennetEqualizerStrips(double Scale) {
  // The first call makes all 35 lookups (7 scales of 5 strips), so one missing strip file throws
  // whatever Scale was asked for. The returned reference stays valid because the array is static.
  static const auto kStrips = [] {
    std::array<std::array<TQuennetEqualizerStrip, 5>, kQuennetEqualizerScales.size()> all{};
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = Strips(kQuennetEqualizerScales[i]);
    return all;
  }();
  // A Scale of 2.0 gives index 4; an unlisted one throws here, after the table is built.
  return kStrips[ScaleIndex(Scale)];
}

}  // namespace kiv
