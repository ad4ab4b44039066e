#pragma once
// The equalizer's parameter set as data: the 27 parameter rows, the nine
// categories, the program names, and the band type table. The module turns
// these rows into the framework's parameter descriptions; nothing here knows
// the framework.

#include <array>
#include <cstdint>
#include <string_view>

namespace kiv {

// What a parameter controls; the module binds one change handler per kind.
enum class TEqParameterKind : std::uint8_t { Input, Enabled, Frequency, Bandwidth, Gain, Type, Output };

// Bits of the VST 2.4 parameter-properties flags (low byte of the record field).
namespace eq_flags {
constexpr std::uint8_t kIsSwitch = 1u << 0;
constexpr std::uint8_t kUsesIntegerMinMax = 1u << 1;
constexpr std::uint8_t kUsesFloatStep = 1u << 2;
constexpr std::uint8_t kUsesIntStep = 1u << 3;
constexpr std::uint8_t kSupportsDisplayIndex = 1u << 4;
constexpr std::uint8_t kSupportsDisplayCategory = 1u << 5;
}  // namespace eq_flags

// One parameter description. Fields the table leaves at the framework's
// default carry that default value, so every row is complete.
struct TEqParameterRow {
  TEqParameterKind Kind;
  int Band;  // 0..4 for band parameters, -1 for the I/O gains
  std::string_view Category;
  std::string_view DisplayName;  // the name hosts show; no two are alike
  std::string_view ShortLabel;
  std::string_view Units;
  float Min;
  float Max;
  std::int32_t MinInteger;
  std::int32_t MaxInteger;
  float StepFloat;
  float SmallStepFloat;
  float LargeStepFloat;
  std::int32_t StepInteger;
  std::int32_t LargeStepInteger;
  std::uint8_t Flags;
  bool ReportVST2Properties;
  bool UseDefaultString2ParameterHandler;
  float CurveFactor;
};

constexpr int kEqBandCount = 5;
constexpr int kEqParametersPerBand = 5;
constexpr int kEqParameterCount = 27;
constexpr int kEqInputIndex = 0;
constexpr int kEqOutputIndex = 26;
constexpr int kEqProgramCount = 4;
constexpr int kEqCategoryCount = 9;

// Index of a band parameter: band 0..4, kind Enabled..Type.
constexpr int EqBandParameterIndex(int Band, TEqParameterKind Kind) {
  return Band * kEqParametersPerBand + 1 + (static_cast<int>(Kind) - static_cast<int>(TEqParameterKind::Enabled));
}
// Band of a parameter index (1..25 give 0..4).
constexpr int EqBandOfIndex(int Index) { return (Index - 1) / kEqParametersPerBand; }
// Each band parameter by name, band 0..4.
constexpr int EqEnabledIndex(int Band) { return EqBandParameterIndex(Band, TEqParameterKind::Enabled); }
constexpr int EqFrequencyIndex(int Band) { return EqBandParameterIndex(Band, TEqParameterKind::Frequency); }
constexpr int EqBandwidthIndex(int Band) { return EqBandParameterIndex(Band, TEqParameterKind::Bandwidth); }
constexpr int EqGainIndex(int Band) { return EqBandParameterIndex(Band, TEqParameterKind::Gain); }
constexpr int EqTypeIndex(int Band) { return EqBandParameterIndex(Band, TEqParameterKind::Type); }

// The 27 rows in parameter order.
const std::array<TEqParameterRow, kEqParameterCount>& EqParameterRows();
// "Band 1" ... "Band 8", "I/O".
const std::array<std::string_view, kEqCategoryCount>& EqCategoryNames();
// Every program starts named "Default".
constexpr std::string_view kEqProgramName = "Default";

// Band types: the rounded Type value selects the design.
enum class TEqBandType : std::uint8_t {
  Gain = 0,
  Lowpass,
  Highpass,
  LowShelf,
  HighShelf,
  Peak,
  PeakA,
  LowShelfA,
  LowShelfB,
  HighShelfA,
  HighShelfB,
  Bandpass,
  Notch,
  Allpass,
};

// The type of a Type parameter value: rounded to the nearest integer (ties
// to even); 0, 14 and anything outside 1..13 (NaN included) give Gain.
TEqBandType EqBandTypeOf(float Value);
// Display text of a band type ("Bypass" for Gain).
std::string_view EqBandTypeText(TEqBandType Type);

}  // namespace kiv
