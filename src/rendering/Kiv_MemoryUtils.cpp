#include "rendering/Kiv_MemoryUtils.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "common/Kiv_Exception.h"

namespace kiv {
namespace {

// Every block carries its size in a 16-byte prefix, so that reallocation
// knows how much to keep.
constexpr std::size_t kPrefix = kMemoryAlignment;

void* Allocate(std::size_t Size) {
  if (Size > SIZE_MAX - 2 * kPrefix) throw std::bad_alloc();
  std::size_t total = (Size + kPrefix + kMemoryAlignment - 1) / kMemoryAlignment * kMemoryAlignment;
  // Aligned operator new: the C library's aligned_alloc is missing on Windows.
  auto* base = static_cast<std::uint8_t*>(::operator new (total, std::align_val_t{kMemoryAlignment}));
  std::memcpy(base, &Size, sizeof Size);
  void* block = base + kPrefix;
  KIV_ASSERT(reinterpret_cast<std::uintptr_t>(block) % kMemoryAlignment == 0);
  return block;
}

std::uint8_t* BaseOf(void* Block) { return static_cast<std::uint8_t*>(Block) - kPrefix; }

std::size_t SizeOf(void* Block) {
  std::size_t size;
  std::memcpy(&size, BaseOf(Block), sizeof size);
  return size;
}

}  // namespace

void GetAlignedMemory(void*& P, std::size_t Size) { P = Size == 0 ? nullptr : Allocate(Size); }

void ReallocateAlignedMemory(void*& P, std::size_t NewSize) {
  if (NewSize == 0) {
    FreeAlignedMemory(P);
    return;
  }
  if (!P) {
    GetAlignedMemory(P, NewSize);
    return;
  }
  void* block = Allocate(NewSize);
  std::size_t oldSize = SizeOf(P);
  std::memcpy(block, P, oldSize < NewSize ? oldSize : NewSize);
  FreeAlignedMemory(P);
  P = block;
}

void FreeAlignedMemory(void*& P) {
  if (P) ::operator delete (BaseOf(P), std::align_val_t{kMemoryAlignment});
  P = nullptr;
}

}  // namespace kiv
