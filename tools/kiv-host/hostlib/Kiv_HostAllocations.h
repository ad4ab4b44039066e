#pragma once
// Counts the heap allocations this thread makes while counting is on: the
// host tool replaces the allocator's entries with counting ones that hand on
// to the C library's. Plug-ins allocate through the same entries, since the
// executable's definitions come first when their symbols are bound.
//
// Under a sanitizer, which brings its own malloc, only operator new is counted.
// On Windows the plug-in's imports of the C library's allocator are pointed
// at counting entries when it is loaded (WatchPluginAllocations).

namespace kiv {

class TAllocationCount {
 public:
  TAllocationCount();   // starts counting on this thread from 0
  ~TAllocationCount();  // stops
  TAllocationCount(const TAllocationCount&) = delete;
  TAllocationCount& operator=(const TAllocationCount&) = delete;
  long Count() const;
};

// False where only operator new is counted.
bool CountsEveryAllocation();

#if defined(_WIN32)
// Counts what the loaded DLL Module allocates through its imports.
void WatchPluginAllocations(void* Module);
#endif

}  // namespace kiv
