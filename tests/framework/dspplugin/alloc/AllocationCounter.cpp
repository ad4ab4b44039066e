/*
 * Replaces the global new and delete of the whole executable with versions built on malloc, and
 * counts the new calls. Plain and aligned requests each pass through one helper, which adds to a
 * per-thread total while the nesting depth is above zero. A TCountAllocations raises the depth
 * when built and lowers it when destroyed, so both must happen on the same thread. Only the
 * outermost one resets the total, and a nested one reads the outer count as well.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {

thread_local long Counting = 0;
thread_local long Allocations = 0;

void* Allocate(std::size_t size) {
  if (Counting > 0) ++Allocations;
  // malloc may answer null for zero bytes, which would look like a failure, so one byte is
  // requested instead.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  if (Counting > 0) ++Allocations;
  std::size_t a = static_cast<std::size_t>(alignment);
  // The size is rounded up to a multiple of the alignment, as aligned_alloc expects: 20 bytes at
  // alignment 16 become 32.
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return AllocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return AllocateAligned(size, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// Memory from aligned_alloc is released with free too, so all delete forms can be alike.
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace kiv::test {

TCountAllocations::TCountAllocations() {
  if (Counting++ == 0) Allocations = 0;
}

TCountAllocations::~TCountAllocations() { --Counting; }

long TCountAllocations::Count() const { return Allocations; }

}  // namespace kiv::test
