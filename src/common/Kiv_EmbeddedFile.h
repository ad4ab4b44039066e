#pragma once
// A file compiled into the binary at build time (cmake/KivEmbed.cmake writes
// tables of these): its name without extension and its bytes, which live as
// long as the process.

#include <cstdint>
#include <span>

namespace kiv {

struct TEmbeddedFile {
  const char* Name;
  std::span<const std::uint8_t> Bytes;
};

}  // namespace kiv
