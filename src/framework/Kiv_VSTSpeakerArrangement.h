#pragma once
// Speaker arrangements the module owns: a record sized for as many speakers
// as it names (the interface's record holds 8 inline and is followed by the
// rest), and the checks a host's record must pass before anything reads it.
// User-interface thread; allocating, so never on the audio thread.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "framework/Kiv_VSTEffect.h"

namespace kiv {

// No host layout has more channels than this; a record that claims more (or
// a negative count) is treated as garbage, not read.
inline constexpr std::int32_t kMaxSpeakerChannels = 128;

struct TSpeakerArrangementDeleter {
  void operator()(TVstSpeakerArrangement* Arrangement) const noexcept;
};
using TSpeakerArrangementPtr = std::unique_ptr<TVstSpeakerArrangement, TSpeakerArrangementDeleter>;

// Bytes of a record for NumChannels speakers (never less than the inline record).
std::size_t SpeakerArrangementBytes(std::int32_t NumChannels);

// A record that may be read: present and naming 0 to kMaxSpeakerChannels speakers.
bool IsSpeakerArrangementUsable(const TVstSpeakerArrangement* Arrangement);

// Speaker Index of a record sized for at least Index + 1 speakers.
TVstSpeakerProperties& SpeakerAt(TVstSpeakerArrangement& Arrangement, std::int32_t Index);
const TVstSpeakerProperties& SpeakerAt(const TVstSpeakerArrangement& Arrangement, std::int32_t Index);

// A zeroed record for NumChannels speakers; nil for a count outside 0..kMaxSpeakerChannels.
TSpeakerArrangementPtr NewSpeakerArrangement(std::int32_t NumChannels);

// Every field of From; the name keeps its terminator even when From's lacks one.
void CopySpeakerProperties(TVstSpeakerProperties& To, const TVstSpeakerProperties& From);

}  // namespace kiv
