#pragma once
// Locks Clang's -Wthread-safety can follow: the capability attributes, a
// recursive mutex that carries them and its scoped holder. Other compilers
// see plain declarations.

#include <mutex>

#if defined(__clang__)
#define KIV_TS_ATTRIBUTE(x) __attribute__((x))
#else
#define KIV_TS_ATTRIBUTE(x)
#endif

#define KIV_CAPABILITY(name) KIV_TS_ATTRIBUTE(capability(name))
#define KIV_SCOPED_CAPABILITY KIV_TS_ATTRIBUTE(scoped_lockable)
#define KIV_GUARDED_BY(lock) KIV_TS_ATTRIBUTE(guarded_by(lock))
#define KIV_REQUIRES(...) KIV_TS_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define KIV_ACQUIRE(...) KIV_TS_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define KIV_RELEASE(...) KIV_TS_ATTRIBUTE(release_capability(__VA_ARGS__))
#define KIV_EXCLUDES(...) KIV_TS_ATTRIBUTE(locks_excluded(__VA_ARGS__))
#define KIV_RETURN_CAPABILITY(lock) KIV_TS_ATTRIBUTE(lock_returned(lock))
#define KIV_NO_THREAD_SAFETY_ANALYSIS KIV_TS_ATTRIBUTE(no_thread_safety_analysis)

namespace kiv {

// std::recursive_mutex as a capability. The analysis works within one
// function at a time, so a function that takes the lock again for callers
// that may hold it already is fine as long as it does not declare that they
// do (Clang 14 has no notion of a reentrant capability).
class KIV_CAPABILITY("mutex") TRecursiveMutex {
 public:
  void lock() KIV_ACQUIRE() { FMutex.lock(); }
  void unlock() KIV_RELEASE() { FMutex.unlock(); }

 private:
  std::recursive_mutex FMutex;
};

// Holds Mutex for a scope.
class KIV_SCOPED_CAPABILITY TRecursiveLock {
 public:
  explicit TRecursiveLock(TRecursiveMutex& Mutex) KIV_ACQUIRE(Mutex) : FMutex(Mutex) { FMutex.lock(); }
  ~TRecursiveLock() KIV_RELEASE() { FMutex.unlock(); }
  TRecursiveLock(const TRecursiveLock&) = delete;
  TRecursiveLock& operator=(const TRecursiveLock&) = delete;

 private:
  TRecursiveMutex& FMutex;
};

}  // namespace kiv
