/*
 * Replaces the process's allocation entries with ones that bump a per-thread counter and then hand
 * the request to the C library. One of two sets is compiled: the operator new and delete forms
 * under a sanitizer, the malloc family otherwise. Both go through Counted, which reads the two
 * thread-local variables that TAllocationCount sets, so a count covers one thread. The constructor
 * zeroes the count and turns counting on, the destructor turns it off, and Count reads the running
 * total.
 */
#include "kiv-host/hostlib/Kiv_HostAllocations.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KIV_COUNT_NEW_ONLY 1
#else
// CountsEveryAllocation negates this value, so it must be 0 or 1 in both branches and not merely
// defined.
#define KIV_COUNT_NEW_ONLY 0
#endif

namespace {

// Initial-exec: reading them never allocates, not even on a new thread.
__attribute__((tls_model("initial-exec"))) thread_local bool tCounting = false;
// Keeps its value after counting stops, until the next TAllocationCount on this thread zeroes it.
__attribute__((tls_model("initial-exec"))) thread_local long tCount = 0;

// Runs before the request is served, so an allocation that then fails is counted too.
inline void Counted() {
  if (tCounting) ++tCount;
}

}  // namespace

#if KIV_COUNT_NEW_ONLY

namespace {

void* TryNew(std::size_t size) noexcept {
  Counted();
  // malloc(0) may return null, which New would turn into bad_alloc, so a size of zero asks for one
  // byte.
  return std::malloc(size ? size : 1);
}

void* TryNewAligned(std::size_t size, std::align_val_t alignment) noexcept {
  Counted();
  const auto a = static_cast<std::size_t>(alignment);
  // The size is rounded up to a multiple of the alignment, as aligned_alloc expects: 100 bytes at
  // alignment 64 become (100 + 63) / 64 * 64 = 128.
  return std::aligned_alloc(a, (size + a - 1) / a * a);
}

void* New(std::size_t size) {
  if (void* p = TryNew(size)) return p;
  throw std::bad_alloc();
}

void* NewAligned(std::size_t size, std::align_val_t alignment) {
  if (void* p = TryNewAligned(size, alignment)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return New(size); }
void* operator new[](std::size_t size) { return New(size); }
void* operator new(std::size_t size, std::align_val_t a) { return NewAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return NewAligned(size, a); }
// Every form, the nothrow ones included: the sanitizer's own must never
// allocate what ours frees.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return TryNew(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return TryNew(size); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return TryNewAligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return TryNewAligned(size, a);
}
// Every delete form ends in free, which takes back blocks from both malloc and aligned_alloc.
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

#else

// The C library's own entries; operator new comes through malloc. The
// replacements are seen by every module whatever the build's visibility
// (Clang would otherwise hide malloc, the one it knows as a builtin).
#pragma GCC visibility push(default)
extern "C" {
// The replacements must call these names: malloc calling malloc would recurse into itself. free is
// not replaced, since the blocks still come from the C library's own heap.
void* __libc_malloc(std::size_t Size);
void* __libc_calloc(std::size_t Count, std::size_t Size);
void* __libc_realloc(void* P, std::size_t Size);
void* __libc_memalign(std::size_t Alignment, std::size_t Size);
void* __libc_valloc(std::size_t Size);
void* __libc_pvalloc(std::size_t Size);

void* malloc(std::size_t Size) noexcept {
  Counted();
  return __libc_malloc(Size);
}
void* calloc(std::size_t Count, std::size_t Size) noexcept {
  Counted();
  return __libc_calloc(Count, Size);
}
// Counted per call, so growing, shrinking and resizing in place each add one, whether or not the
// block moves.
void* realloc(void* P, std::size_t Size) noexcept {
  Counted();
  return __libc_realloc(P, Size);
}
void* memalign(std::size_t Alignment, std::size_t Size) noexcept {
  Counted();
  return __libc_memalign(Alignment, Size);
}
void* aligned_alloc(std::size_t Alignment, std::size_t Size) noexcept {
  Counted();
  return __libc_memalign(Alignment, Size);
}
void* valloc(std::size_t Size) noexcept {
  Counted();
  return __libc_valloc(Size);
}
void* pvalloc(std::size_t Size) noexcept {
  Counted();
  return __libc_pvalloc(Size);
}
int posix_memalign(void** Result, std::size_t Alignment, std::size_t Size) noexcept {
  Counted();
  // Only powers of two of at least the pointer size pass: 24 & 23 is 16, so 24 is refused, while
  // 32 & 31 is 0. Errors go out as the return value, with *Result left untouched.
  if (Alignment < sizeof(void*) || (Alignment & (Alignment - 1)) != 0) return EINVAL;
  void* p = __libc_memalign(Alignment, Size);
  if (!p) return ENOMEM;
  *Result = p;
  return 0;
}
}
#pragma GCC visibility pop

#endif

namespace kiv {

// The counter belongs to the thread, not the object: a second object made while one is alive
// restarts the count, and the first destructor to run stops it for both.
TAllocationCount::TAllocationCount() {
  tCount = 0;
  tCounting = true;
}

TAllocationCount::~TAllocationCount() { tCounting = false; }

// Must be called on the thread that constructed the object, as it reads the caller's own counter.
long TAllocationCount::Count() const { return tCount; }

bool CountsEveryAllocation() { return !KIV_COUNT_NEW_ONLY; }

}  // namespace kiv
