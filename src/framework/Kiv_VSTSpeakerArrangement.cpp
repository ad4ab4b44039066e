/*
 * Allocates, checks and copies speaker records whose length depends on their channel count.
 * NewSpeakerArrangement bounds the count, sizes the block with SpeakerArrangementBytes and hands
 * it to a smart pointer that frees it through the deleter. SpeakerAt then reaches a speaker by
 * index without a bounds check, so a record from elsewhere has to pass IsSpeakerArrangementUsable
 * first.
 */
#include "framework/Kiv_VSTSpeakerArrangement.h"

#include <cstring>
#include <new>

namespace kiv {

namespace {
constexpr std::int32_t kInlineSpeakers =
    static_cast<std::int32_t>(sizeof(TVstSpeakerArrangement::Speakers) / sizeof(TVstSpeakerProperties));
}  // namespace

// Pairs with the raw ::operator new in NewSpeakerArrangement; a plain delete would not match how
// the block was made.
void TSpeakerArrangementDeleter::operator()(TVstSpeakerArrangement* Arrangement) const noexcept {
  ::operator delete(static_cast<void*>(Arrangement));
}

std::size_t SpeakerArrangementBytes(std::int32_t NumChannels) {
  // Ten channels with eight inline need room for two more; a count of eight or less, negative ones
  // included, adds nothing.
  std::size_t extra = NumChannels > kInlineSpeakers ? static_cast<std::size_t>(NumChannels - kInlineSpeakers) : 0u;
  return sizeof(TVstSpeakerArrangement) + extra * sizeof(TVstSpeakerProperties);
}

bool IsSpeakerArrangementUsable(const TVstSpeakerArrangement* Arrangement) {
  return Arrangement && Arrangement->NumChannels >= 0 && Arrangement->NumChannels <= kMaxSpeakerChannels;
}

// The speakers beyond the inline eight live in the bytes after the record.
TVstSpeakerProperties& SpeakerAt(TVstSpeakerArrangement& Arrangement, std::int32_t Index) {
  return *(static_cast<TVstSpeakerProperties*>(Arrangement.Speakers) + Index);
}

const TVstSpeakerProperties& SpeakerAt(const TVstSpeakerArrangement& Arrangement, std::int32_t Index) {
  return *(static_cast<const TVstSpeakerProperties*>(Arrangement.Speakers) + Index);
}

TSpeakerArrangementPtr NewSpeakerArrangement(std::int32_t NumChannels) {
  if (NumChannels < 0 || NumChannels > kMaxSpeakerChannels) return nullptr;
  std::size_t bytes = SpeakerArrangementBytes(NumChannels);
  void* memory = ::operator new(bytes);
  std::memset(memory, 0, bytes);
  TSpeakerArrangementPtr arrangement(static_cast<TVstSpeakerArrangement*>(memory));
  arrangement->NumChannels = NumChannels;
  return arrangement;
}

void CopySpeakerProperties(TVstSpeakerProperties& To, const TVstSpeakerProperties& From) {
  // Copying a record onto itself would hand memcpy overlapping ranges, which is undefined.
  if (&To == &From) return;
  To.Azimuth = From.Azimuth;
  To.Elevation = From.Elevation;
  To.Radius = From.Radius;
  To.Reserved = From.Reserved;
  std::memcpy(To.Name, From.Name, sizeof(To.Name));
  To.Name[sizeof(To.Name) - 1] = '\0';
  To.SpeakerType = From.SpeakerType;
  std::memcpy(To.Future, From.Future, sizeof(To.Future));
}

}  // namespace kiv
