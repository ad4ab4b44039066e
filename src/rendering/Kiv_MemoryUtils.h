#pragma once
// Blocks of memory that start on a 16-byte boundary, for pixel storage and the
// SIMD tables. Absent blocks are null pointers. Allocation failure throws
// std::bad_alloc; a misaligned result is an assertion failure.

#include <cstddef>

namespace kiv {

constexpr std::size_t kMemoryAlignment = 16;

// Size 0: P becomes null. Otherwise P receives a new block of Size bytes
// (whatever P held before is not released).
void GetAlignedMemory(void*& P, std::size_t Size);
// NewSize 0 releases P and sets it null; a null P is allocated; otherwise the
// block is resized, keeping its contents up to the smaller size.
void ReallocateAlignedMemory(void*& P, std::size_t NewSize);
// Releases the block (null is allowed) and sets P null.
void FreeAlignedMemory(void*& P);

// Typed forms for pointers to element types.
template <typename T>
void GetAlignedMemory(T*& P, std::size_t Size) {
  void* raw = P;
  GetAlignedMemory(raw, Size);
  P = static_cast<T*>(raw);
}
template <typename T>
void ReallocateAlignedMemory(T*& P, std::size_t NewSize) {
  void* raw = P;
  ReallocateAlignedMemory(raw, NewSize);
  P = static_cast<T*>(raw);
}
template <typename T>
void FreeAlignedMemory(T*& P) {
  void* raw = P;
  FreeAlignedMemory(raw);
  P = nullptr;
}

}  // namespace kiv
