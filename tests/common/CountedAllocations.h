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

void* operator new(std::size_t Size) {
  if (kiv::test::tCounting) ++kiv::test::gAllocations;
  if (void* p = std::malloc(Size ? Size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* P) noexcept { std::free(P); }
void operator delete(void* P, std::size_t) noexcept { std::free(P); }
