#pragma once
// Byte-order reversal for every reader and writer of big-endian data
// (program chunks, FXP presets, PNG chunks).

#include <cstdint>
#include <cstring>

namespace kiv {

constexpr std::uint16_t Swap16(std::uint16_t Value) { return static_cast<std::uint16_t>((Value >> 8) | (Value << 8)); }

constexpr std::uint32_t Swap32(std::uint32_t Value) {
  return (Value >> 24) | ((Value >> 8) & 0x0000FF00u) | ((Value << 8) & 0x00FF0000u) | (Value << 24);
}

// Reverses four bytes in place (a 32-bit float or integer in foreign order).
inline void Flip32(void* FourBytes) {
  std::uint32_t value;
  std::memcpy(&value, FourBytes, 4);
  value = Swap32(value);
  std::memcpy(FourBytes, &value, 4);
}

// Reads and writes big-endian values at unaligned addresses.
inline std::uint32_t ReadBigEndian32(const void* At) {
  std::uint32_t value;
  std::memcpy(&value, At, 4);
  return Swap32(value);
}

inline std::uint16_t ReadBigEndian16(const void* At) {
  std::uint16_t value;
  std::memcpy(&value, At, 2);
  return Swap16(value);
}

inline void WriteBigEndian32(void* At, std::uint32_t Value) {
  Value = Swap32(Value);
  std::memcpy(At, &Value, 4);
}

inline void WriteBigEndian16(void* At, std::uint16_t Value) {
  Value = Swap16(Value);
  std::memcpy(At, &Value, 2);
}

}  // namespace kiv
