/*
 * Copies bounded text to and from raw host pointers; a null pointer writes nothing or reads as
 * empty.
 */
#include "framework/Kiv_VSTHostText.h"

#include <cstring>

namespace kiv {

void CopyToHostBuffer(void* buffer, std::string_view text, std::size_t bufferBytes) {
  if (!buffer || bufferBytes == 0) return;
  // With 8 bytes, a 10-character text keeps 7, plus the zero.
  std::size_t count = text.size() < bufferBytes ? text.size() : bufferBytes - 1;
  char* target = static_cast<char*>(buffer);
  std::memcpy(target, text.data(), count);
  target[count] = '\0';
}

std::string ReadHostText(const void* text, std::size_t maxBytes) {
  if (!text) return std::string();
  const char* source = static_cast<const char*>(text);
  return std::string(source, strnlen(source, maxBytes));
}

}  // namespace kiv
