/*
 * Supplies the equalizer's built-in parameter sets and turns a VST 2 program file into a name and
 * a list of floats. The built-in sets are compile-time constants handed out by reference.
 * ReadFxpProgram probes one byte, reads the header, then takes the values that follow it in stream
 * order.
 */
#include "equalizer/QuennetEqualizerPresets.h"

#include <cstdint>
#include <cstring>

#include "common/Kiv_ByteOrder.h"
#include "common/Kiv_Exception.h"

namespace kiv {
namespace {

// Input 0, then per band Enabled, Frequency, Bandwidth, Gain, Type, then Output 0.
constexpr TEqProgramValues Program(float f1, float f2, float f3, float f4, float f5) {
  return {0, 1, f1, 2, 0, 3, 1, f2, 2, 0, 6, 1, f3, 2, 0, 6, 1, f4, 2, 0, 6, 1, f5, 2, 0, 4, 0};
}

constexpr TEqProgramValues kStart = Program(60, 350, 1800, 6000, 12000);
constexpr std::array<TEqProgramValues, kEqProgramCount - 1> kFactory = {
    Program(60, 350, 1800, 6000, 12000), Program(63, 400, 1600, 5000, 12500),
    Program(100, 400, 1000, 4000, 10000)};

constexpr std::size_t kMarkerOffset = 9;
constexpr std::size_t kCountOffset = 24;
constexpr std::size_t kNameOffset = 28;
constexpr std::size_t kNameSize = 28;
// The name field ends at 28 + 28 = 56, where the values begin, so reading the header leaves the
// stream at the first value.
constexpr std::size_t kHeaderSize = 56;

}  // namespace

const TEqProgramValues& EqStartValues() { return kStart; }

const std::array<TEqProgramValues, kEqProgramCount - 1>& EqFactoryPrograms() { return kFactory; }

std::optional<TFxpProgram> ReadFxpProgram(TResourceStream& stream, int maxParameters) {
  std::uint8_t marker = 0;
  stream.Seek(kMarkerOffset);
  if (stream.Read(&marker, 1) != 1 || marker != 'x') return std::nullopt;

  std::uint8_t header[kHeaderSize];
  stream.Seek(0);
  stream.ReadBuffer(header, kHeaderSize);
  auto count = static_cast<std::int32_t>(ReadBigEndian32(header + kCountOffset));
  KIV_ASSERT(maxParameters >= count);

  TFxpProgram program;
  const char* name = reinterpret_cast<const char*>(header + kNameOffset);
  // A name that fills all 28 bytes has no terminating zero, so the field size bounds its length.
  program.Name.assign(name, strnlen(name, kNameSize));
  for (std::int32_t i = 0; i < count; ++i) {
    std::uint8_t bytes[4];
    stream.ReadBuffer(bytes, 4);
    std::uint32_t bits = ReadBigEndian32(bytes);
    float value;
    std::memcpy(&value, &bits, 4);
    program.Values.push_back(value);
  }
  return program;
}

std::vector<TResourceName> CollectPresetResources() { return EnumResourceNames(kFxpResourceType); }

int ProgramCountForPresets(const std::vector<TResourceName>& names, int programCount) {
  // Starting at the last existing number keeps the result from falling below programCount: with 4
  // programs, IDs 2 and 9 give 10, and no IDs give 4.
  int maximum = programCount - 1;
  for (const TResourceName& name : names) {
    std::optional<int> id = name.AsInteger();
    if (id && *id > maximum) maximum = *id;
  }
  return maximum + 1 > programCount ? maximum + 1 : programCount;
}

}  // namespace kiv
