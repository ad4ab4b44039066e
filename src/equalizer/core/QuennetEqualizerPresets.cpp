/*
 * Holds the built-in programs as constant tables and converts programs to and from the fxProgram
 * byte layout. Reader and writer share the offsets below, so a change to one of them moves both
 * sides together. Values travel as the raw bits of 32-bit floats in big-endian order, which brings
 * them back exactly.
 */
#include "equalizer/core/QuennetEqualizerPresets.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/Kiv_ByteOrder.h"
#include "common/Kiv_Exception.h"

namespace kiv {
namespace {

// Input 0, then per band Enabled, Frequency, Bandwidth, Gain, Type, then Output 0.
constexpr TEqProgramValues Program(float F1, float F2, float F3, float F4, float F5) {
  // One input gain, five values for each of five bands and one output gain: 1 + 25 + 1 = 27. The
  // order must match the parameter indices.
  return {0, 1, F1, 2, 0, 3, 1, F2, 2, 0, 6, 1, F3, 2, 0, 6, 1, F4, 2, 0, 6, 1, F5, 2, 0, 4, 0};
}

constexpr TEqProgramValues kStart = Program(60, 350, 1800, 6000, 12000);
constexpr std::array<TEqProgramValues, kEqProgramCount - 1> kFactory = {
    Program(60, 350, 1800, 6000, 12000), Program(63, 400, 1600, 5000, 12500), Program(100, 400, 1000, 4000, 10000)};

// The second byte of the "FxCk" code that the writer puts at offset 8.
constexpr std::size_t kMarkerOffset = 9;
constexpr std::size_t kCountOffset = 24;
constexpr std::size_t kNameOffset = 28;
constexpr std::size_t kNameSize = 28;
constexpr std::size_t kHeaderSize = 56;

// The first character lands in the top byte, so "CcnK" gives 0x43636E4B. The casts through uint8_t
// keep a character above 127 from spreading its sign bit.
constexpr std::uint32_t FourCharCode(const char (&Code)[5]) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(Code[0])) << 24 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(Code[1])) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(Code[2])) << 8 | static_cast<std::uint8_t>(Code[3]);
}

}  // namespace

const TEqProgramValues& EqStartValues() { return kStart; }

const std::array<TEqProgramValues, kEqProgramCount - 1>& EqFactoryPrograms() { return kFactory; }

std::optional<TFxpProgram> ReadFxpProgram(std::span<const std::uint8_t> Bytes, int MaxParameters) {
  if (Bytes.size() <= kMarkerOffset || Bytes[kMarkerOffset] != 'x') return std::nullopt;
  if (Bytes.size() < kHeaderSize) throw Exception("Stream read error");
  auto count = static_cast<std::int32_t>(ReadBigEndian32(Bytes.data() + kCountOffset));
  KIV_ASSERT(MaxParameters >= count);
  // Dividing the bytes left avoids overflow from multiplying the count: a 164-byte file has room
  // for (164 - 56) / 4 = 27 values. The sign test comes first because a negative count would turn
  // huge as size_t.
  if (count > 0 && (Bytes.size() - kHeaderSize) / 4 < static_cast<std::size_t>(count))
    throw Exception("Stream read error");

  TFxpProgram program;
  const char* name = reinterpret_cast<const char*>(Bytes.data() + kNameOffset);
  // Stops at the first zero or after 28 bytes, so a name that fills the field needs no terminator.
  program.Name.assign(name, strnlen(name, kNameSize));
  for (std::int32_t i = 0; i < count; ++i) {
    std::uint32_t bits = ReadBigEndian32(Bytes.data() + kHeaderSize + 4 * static_cast<std::size_t>(i));
    float value;
    std::memcpy(&value, &bits, 4);
    program.Values.push_back(value);
  }
  return program;
}

std::vector<std::uint8_t> WriteFxpProgram(const TFxpProgram& Program, std::uint32_t PluginId) {
  std::vector<std::uint8_t> bytes(kHeaderSize + 4 * Program.Values.size(), 0);
  auto put = [&](std::size_t Offset, std::uint32_t Value) { WriteBigEndian32(bytes.data() + Offset, Value); };
  put(0, FourCharCode("CcnK"));
  // The size leaves out the first two fields: 27 values make 164 bytes and store 156.
  put(4, static_cast<std::uint32_t>(bytes.size() - 8));
  put(8, FourCharCode("FxCk"));
  put(12, 1);
  put(16, PluginId);
  put(20, 1);
  put(kCountOffset, static_cast<std::uint32_t>(Program.Values.size()));
  // At most 27 bytes are copied into the zeroed buffer, so the field ends in a zero even when the
  // name is cut.
  std::memcpy(bytes.data() + kNameOffset, Program.Name.data(), std::min(Program.Name.size(), kNameSize - 1));
  for (std::size_t i = 0; i < Program.Values.size(); ++i) {
    std::uint32_t bits;
    std::memcpy(&bits, &Program.Values[i], 4);
    put(kHeaderSize + 4 * i, bits);
  }
  return bytes;
}

int ProgramCountForPresets(std::span<const std::optional<int>> Ids, int ProgramCount) {
  // Works on the highest valid number, not the count: with 4 programs and ids 2 and 5 the maximum
  // goes from 3 to 5, and the answer is 6.
  int maximum = ProgramCount - 1;
  for (const std::optional<int>& id : Ids)
    if (id && *id > maximum) maximum = *id;
  return maximum + 1 > ProgramCount ? maximum + 1 : ProgramCount;
}

}  // namespace kiv
