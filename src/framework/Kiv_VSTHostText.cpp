/*
 * Copies text to and from host memory, each direction bounded by a byte count.
 */
#include "framework/Kiv_VSTHostText.h"

#include <cstring>

namespace kiv {

void CopyToHostBuffer(void* Buffer, std::string_view Text, std::size_t BufferBytes) {
  if (!Buffer || BufferBytes == 0) return;
  // Keeps room for the final zero: "Feedback" in 8 bytes becomes "Feedbac".
  std::size_t count = Text.size() < BufferBytes ? Text.size() : BufferBytes - 1;
  char* target = static_cast<char*>(Buffer);
  std::memcpy(target, Text.data(), count);
  target[count] = '\0';
}

std::string ReadHostText(const void* Text, std::size_t MaxBytes) {
  if (!Text) return std::string();
  const char* source = static_cast<const char*>(Text);
  // Stops at MaxBytes when no zero comes earlier.
  return std::string(source, strnlen(source, MaxBytes));
}

}  // namespace kiv
