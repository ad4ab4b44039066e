#pragma once
// Factory presets and the reader of program files (fxProgram, big-endian)
// that preset resources carry. The reader takes the file's bytes, so any
// format's adapter hands them over from wherever it keeps them.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "equalizer/core/QuennetEqualizerParameters.h"

namespace kiv {

using TEqProgramValues = std::array<float, kEqParameterCount>;

// The values the engine writes when it opens (program 0).
const TEqProgramValues& EqStartValues();
// Programs 1 to 3, in program order.
const std::array<TEqProgramValues, kEqProgramCount - 1>& EqFactoryPrograms();

struct TFxpProgram {
  std::string Name;
  std::vector<float> Values;
};

// Reads one program from a file's bytes. Answers nothing when the byte at
// offset 9 is not "x" (or there is none). Raises EAssertionFailed when the
// file declares more than MaxParameters values, and kiv::Exception "Stream
// read error" when it ends early. A negative count reads no values.
std::optional<TFxpProgram> ReadFxpProgram(std::span<const std::uint8_t> Bytes, int MaxParameters);

// The image ReadFxpProgram reads: "CcnK", the byte size, "FxCk", version 1,
// PluginID, plug-in version 1, the count, the name (up to 27 bytes, then
// zeros) and the values, all big-endian.
std::vector<std::uint8_t> WriteFxpProgram(const TFxpProgram& Program, std::uint32_t PluginId);

// The program count that makes every preset's program number valid,
// starting from the existing count; presets without a number (nullopt) are
// skipped.
int ProgramCountForPresets(std::span<const std::optional<int>> Ids, int ProgramCount);

}  // namespace kiv
