#pragma once
// Counts global operator new on the threads inside a TCounted scope, for the
// tests that processing allocates nothing. It replaces the global operators:
// include it from one source file of an executable of its own.

#include <atomic>
#include <cstdlib>
#include <new>

namespace kiv::test {

inline thread_local bool tCounting = false;
inline std::atomic<long> gAllocations{0};

// Counts what the calls inside its scope allocate on this thread.
struct TCounted {
  TCounted() { tCounting = true; }
  ~TCounted() { tCounting = false; }
};

}  // namespace kiv::test

void* operator new(std::size_t size) {
  if (kiv::test::tCounting) ++kiv::test::gAllocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
