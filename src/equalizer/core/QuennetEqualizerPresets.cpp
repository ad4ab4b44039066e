#include "equalizer/core/QuennetEqualizerPresets.h"

#include <algorithm>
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
    Program(60, 350, 1800, 6000, 12000), Program(63, 400, 1600, 5000, 12500), Program(100, 400, 1000, 4000, 10000)};

constexpr std::size_t kMarkerOffset = 9;
constexpr std::size_t kCountOffset = 24;
constexpr std::size_t kNameOffset = 28;
constexpr std::size_t kNameSize = 28;
constexpr std::size_t kHeaderSize = 56;

constexpr std::uint32_t FourCharCode(const char (&code)[5]) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(code[0])) << 24 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(code[1])) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(code[2])) << 8 | static_cast<std::uint8_t>(code[3]);
}

}  // namespace

const TEqProgramValues& EqStartValues() { return kStart; }

const std::array<TEqProgramValues, kEqProgramCount - 1>& EqFactoryPrograms() { return kFactory; }

std::optional<TFxpProgram> ReadFxpProgram(std::span<const std::uint8_t> bytes, int maxParameters) {
  if (bytes.size() <= kMarkerOffset || bytes[kMarkerOffset] != 'x') return std::nullopt;
  if (bytes.size() < kHeaderSize) throw Exception("Stream read error");
  auto count = static_cast<std::int32_t>(ReadBigEndian32(bytes.data() + kCountOffset));
  KIV_ASSERT(maxParameters >= count);
  if (count > 0 && (bytes.size() - kHeaderSize) / 4 < static_cast<std::size_t>(count))
    throw Exception("Stream read error");

  TFxpProgram program;
  const char* name = reinterpret_cast<const char*>(bytes.data() + kNameOffset);
  program.Name.assign(name, strnlen(name, kNameSize));
  for (std::int32_t i = 0; i < count; ++i) {
    std::uint32_t bits = ReadBigEndian32(bytes.data() + kHeaderSize + 4 * static_cast<std::size_t>(i));
    float value;
    std::memcpy(&value, &bits, 4);
    program.Values.push_back(value);
  }
  return program;
}

std::vector<std::uint8_t> WriteFxpProgram(const TFxpProgram& program, std::uint32_t pluginId) {
  std::vector<std::uint8_t> bytes(kHeaderSize + 4 * program.Values.size(), 0);
  auto put = [&](std::size_t offset, std::uint32_t value) { WriteBigEndian32(bytes.data() + offset, value); };
  put(0, FourCharCode("CcnK"));
  put(4, static_cast<std::uint32_t>(bytes.size() - 8));
  put(8, FourCharCode("FxCk"));
  put(12, 1);
  put(16, pluginId);
  put(20, 1);
  put(kCountOffset, static_cast<std::uint32_t>(program.Values.size()));
  std::memcpy(bytes.data() + kNameOffset, program.Name.data(), std::min(program.Name.size(), kNameSize - 1));
  for (std::size_t i = 0; i < program.Values.size(); ++i) {
    std::uint32_t bits;
    std::memcpy(&bits, &program.Values[i], 4);
    put(kHeaderSize + 4 * i, bits);
  }
  return bytes;
}

int ProgramCountForPresets(std::span<const std::optional<int>> ids, int programCount) {
  int maximum = programCount - 1;
  for (const std::optional<int>& id : ids)
    if (id && *id > maximum) maximum = *id;
  return maximum + 1 > programCount ? maximum + 1 : programCount;
}

}  // namespace kiv
