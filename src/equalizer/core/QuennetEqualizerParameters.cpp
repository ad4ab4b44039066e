#include "equalizer/core/QuennetEqualizerParameters.h"

#include <cmath>

namespace kiv {
namespace {

using namespace eq_flags;

constexpr std::array<std::string_view, kEqCategoryCount> kCategories = {
    "Band 1", "Band 2", "Band 3", "Band 4", "Band 5", "Band 6", "Band 7", "Band 8", "I/O"};

// Framework defaults for fields the table leaves open.
constexpr std::int32_t kDefMinInt = 0, kDefMaxInt = 100, kDefStepInt = 1, kDefLargeStepInt = 10;

constexpr std::uint8_t kBandFloatFlags = kUsesFloatStep | kSupportsDisplayIndex | kSupportsDisplayCategory;

// Band parameter names carry the band's number first: hosts key saved
// settings and automation by name, and a host that cuts names to the old
// 8-byte limit still keeps them apart.
constexpr std::string_view kBandNames[kEqBandCount][kEqParametersPerBand] = {
    {"1 Enabled", "1 Frequency", "1 Bandwidth", "1 Gain", "1 Type"},
    {"2 Enabled", "2 Frequency", "2 Bandwidth", "2 Gain", "2 Type"},
    {"3 Enabled", "3 Frequency", "3 Bandwidth", "3 Gain", "3 Type"},
    {"4 Enabled", "4 Frequency", "4 Bandwidth", "4 Gain", "4 Type"},
    {"5 Enabled", "5 Frequency", "5 Bandwidth", "5 Gain", "5 Type"}};

// The band rows with band 2..5 values; band 1's Enabled row keeps the
// framework's step defaults, but its integer maximum is the switch's 1.
// clang-format off
constexpr TEqParameterRow BandRow(TEqParameterKind Kind, int Band) {
  const auto b = static_cast<std::size_t>(Band);
  std::string_view category = kCategories[b];
  std::string_view name = kBandNames[b][static_cast<std::size_t>(EqBandParameterIndex(0, Kind) - 1)];
  switch (Kind) {
    case TEqParameterKind::Enabled:
      if (Band == 0)
        return {Kind, Band, category, name, "Enabled", "", 0.0f, 1.0f, kDefMinInt, 1, 1.0f, 0.5f, 2.0f,
                kDefStepInt, kDefLargeStepInt, kIsSwitch | kUsesIntegerMinMax | kUsesIntStep | kSupportsDisplayIndex,
                true, false, 1.0f};
      return {Kind, Band, category, name, "Enabled", "", 0.0f, 1.0f, kDefMinInt, 1, 1.0f, 1.0f, 1.0f,
              kDefStepInt, 1, kIsSwitch | kUsesIntegerMinMax | kUsesIntStep | kSupportsDisplayIndex, true, false,
              1.0f};
    case TEqParameterKind::Frequency:
      return {Kind, Band, category, name, "Freq", "Hz", 20.0f, 20000.0f, 20, 20000, 1.0f, 0.5f, 2.0f,
              kDefStepInt, kDefLargeStepInt, kBandFloatFlags, true, true, 1.0f};
    case TEqParameterKind::Bandwidth:
      return {Kind, Band, category, name, "BW", "", 0.1f, 10.0f, kDefMinInt, kDefMaxInt, 1.0f, 0.5f,
              2.0f, kDefStepInt, kDefLargeStepInt, kBandFloatFlags, true, true, 1.0f};
    case TEqParameterKind::Gain:
      return {Kind, Band, category, name, "Gain", "dB", -15.0f, 15.0f, -15, 15, 1.0f, 0.5f, 2.0f, kDefStepInt,
              kDefLargeStepInt, kBandFloatFlags, true, true, 1.0f};
    default:  // Type
      return {TEqParameterKind::Type, Band, category, name, "Type", "", 0.0f, 14.0f, kDefMinInt, 14, 1.0f,
              1.0f, 1.0f, kDefStepInt, 1,
              kUsesIntegerMinMax | kUsesIntStep | kSupportsDisplayIndex | kSupportsDisplayCategory, true, false, 1.0f};
  }
}

constexpr std::array<TEqParameterRow, kEqParameterCount> BuildRows() {
  std::array<TEqParameterRow, kEqParameterCount> rows{};
  // The input row, unlike the output row, has no display index and does not
  // report VST 2 properties.
  rows[kEqInputIndex] = {TEqParameterKind::Input, -1, "I/O", "Input", "Input", "dB", -15.0f, 15.0f, -15, 15,
                         1.0f, 0.5f, 2.0f, kDefStepInt, kDefLargeStepInt,
                         kUsesFloatStep | kSupportsDisplayCategory, false, true, 1.0f};
  constexpr TEqParameterKind kBandKinds[] = {TEqParameterKind::Enabled, TEqParameterKind::Frequency,
                                             TEqParameterKind::Bandwidth, TEqParameterKind::Gain,
                                             TEqParameterKind::Type};
  for (int band = 0; band < kEqBandCount; ++band)
    for (TEqParameterKind kind : kBandKinds)
      rows[static_cast<std::size_t>(EqBandParameterIndex(band, kind))] = BandRow(kind, band);
  rows[kEqOutputIndex] = {TEqParameterKind::Output, -1, "I/O", "Output", "Output", "dB", -15.0f, 15.0f, -15, 15,
                          1.0f, 0.5f, 2.0f, kDefStepInt, kDefLargeStepInt, kBandFloatFlags, true, true, 1.0f};
  return rows;
}
// clang-format on

constexpr std::array<TEqParameterRow, kEqParameterCount> kRows = BuildRows();

constexpr std::array<std::string_view, 14> kTypeTexts = {"Bypass",  "Lopass", "Hipass",  "LoShelf", "HiShelf",
                                                         "Peak",    "Peak*",  "LoShlf>", "LoShlf<", "HiShlf>",
                                                         "HiShlf<", "Bandp.", "Notch",   "Allpass"};

}  // namespace

const std::array<TEqParameterRow, kEqParameterCount>& EqParameterRows() { return kRows; }

const std::array<std::string_view, kEqCategoryCount>& EqCategoryNames() { return kCategories; }

TEqBandType EqBandTypeOf(float Value) {
  // nearbyint rounds ties to even in the default rounding mode.
  if (!(Value > 0.5f && Value < 13.5f)) return TEqBandType::Gain;
  return static_cast<TEqBandType>(static_cast<int>(std::nearbyint(Value)));
}

std::string_view EqBandTypeText(TEqBandType Type) { return kTypeTexts[static_cast<std::size_t>(Type)]; }

}  // namespace kiv
