#pragma once
// Texts crossing the host boundary. Every copy into a host buffer is bounded
// by a limit from the table below and always ends with a zero inside it;
// every text read from a host buffer stops at its zero or at a limit, so a
// missing terminator never makes us read past what hosts conventionally give.

#include <cstddef>
#include <string>
#include <string_view>

namespace kiv {

// Buffer sizes in bytes, terminator included. The VST 2.x minimums are
// smaller for parameter texts (8), but hosts give at least 32 there because
// nearly every plug-in writes more; effect name 32, vendor and product 64 and
// program names 24 are the interface's own.
inline constexpr std::size_t kHostEffectNameBytes = 32;
inline constexpr std::size_t kHostVendorBytes = 64;
inline constexpr std::size_t kHostProductBytes = 64;
inline constexpr std::size_t kHostProgramNameBytes = 24;
inline constexpr std::size_t kHostParamTextBytes = 32;
// Parameter display text plus label joined (the vendor extension).
inline constexpr std::size_t kHostParamDisplayLabelBytes = 64;
inline constexpr std::size_t kHostPinLabelBytes = 64;
inline constexpr std::size_t kHostPinShortLabelBytes = 8;
// Texts read from the host: a capability query and a parameter value text.
inline constexpr std::size_t kHostCanDoReadBytes = 64;
inline constexpr std::size_t kHostParamReadBytes = 64;
// Texts the host callback answers into (vendor and product of the host).
inline constexpr std::size_t kHostAnswerBytes = 256;

// Copies text into a host buffer of bufferBytes bytes, cut so that its zero fits.
void CopyToHostBuffer(void* Buffer, std::string_view Text, std::size_t BufferBytes);

// The text at a host pointer up to its zero, but at most maxBytes characters.
std::string ReadHostText(const void* Text, std::size_t MaxBytes);

// The first count characters of text (all of it when shorter).
inline std::string Truncated(std::string_view Text, std::size_t Count) { return std::string(Text.substr(0, Count)); }

}  // namespace kiv
