#pragma once
// Factory presets and the reader of VST 2 program files (fxProgram,
// big-endian) that preset resources of type "FXP" carry.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "common/Kiv_Resources.h"
#include "equalizer/QuennetEqualizerParameters.h"

namespace kiv {

using TEqProgramValues = std::array<float, kEqParameterCount>;

// The values the engine writes when it opens (program 0).
const TEqProgramValues& EqStartValues();
// Programs 1 to 3, in program order.
const std::array<TEqProgramValues, kEqProgramCount - 1>& EqFactoryPrograms();

// Resource type of preset resources.
constexpr const char* kFxpResourceType = "FXP";

struct TFxpProgram {
  std::string Name;
  std::vector<float> Values;
};

// Reads one program from Stream. Answers nothing (and reads only the marker)
// when the byte at offset 9 is not "x". Raises EAssertionFailed when the file
// declares more than MaxParameters values, and kiv::Exception "Stream read
// error" when it ends early. A negative count reads no values.
std::optional<TFxpProgram> ReadFxpProgram(TResourceStream& stream, int maxParameters);

// Every "FXP" resource name, in enumeration order.
std::vector<TResourceName> CollectPresetResources();

// The program count that makes every integer ID a valid program number,
// starting from the existing count; names that are not integers are skipped.
int ProgramCountForPresets(const std::vector<TResourceName>& names, int programCount);

}  // namespace kiv
