#pragma once
// Byte-order reversal for every reader and writer of big-endian data
// (program chunks, FXP presets, PNG chunks).

#include <cstdint>
#include <cstring>

namespace kiv {

constexpr std::uint16_t Swap16(std::uint16_t value) { return static_cast<std::uint16_t>((value >> 8) | (value << 8)); }

constexpr std::uint32_t Swap32(std::uint32_t value) {
  return (value >> 24) | ((value >> 8) & 0x0000FF00u) | ((value << 8) & 0x00FF0000u) | (value << 24);
}

// Reverses four bytes in place (a 32-bit float or integer in foreign order).
inline void Flip32(void* fourBytes) {
  std::uint32_t value;
  std::memcpy(&value, fourBytes, 4);
  value = Swap32(value);
  std::memcpy(fourBytes, &value, 4);
}

// Reads and writes big-endian values at unaligned addresses.
inline std::uint32_t ReadBigEndian32(const void* at) {
  std::uint32_t value;
  std::memcpy(&value, at, 4);
  return Swap32(value);
}

inline std::uint16_t ReadBigEndian16(const void* at) {
  std::uint16_t value;
  std::memcpy(&value, at, 2);
  return Swap16(value);
}

inline void WriteBigEndian32(void* at, std::uint32_t value) {
  value = Swap32(value);
  std::memcpy(at, &value, 4);
}

inline void WriteBigEndian16(void* at, std::uint16_t value) {
  value = Swap16(value);
  std::memcpy(at, &value, 2);
}

}  // namespace kiv
