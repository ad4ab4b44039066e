// On Windows a DLL brings its own C++ runtime and reaches the C library's
// allocator through its import table, not through the host's definitions:
// the host points the plug-in's imported allocation entries at counting
// ones when it loads the DLL (WatchPluginAllocations).
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <malloc.h>

#include "kiv-host/hostlib/Kiv_HostAllocations.h"

namespace {

thread_local bool tCounting = false;
// Shared by the counting entries and TAllocationCount; a plug-in's allocation lands on the counter
// of the thread that makes it.
thread_local long tCount = 0;

inline void Counted() {
  if (tCounting) ++tCount;
}

// The std::malloc here goes through the host's own import, which patching a plug-in's table leaves
// alone, so the call does not come back to this entry.
void* __cdecl CountedMalloc(std::size_t Size) {
  Counted();
  return std::malloc(Size);
}
void* __cdecl CountedCalloc(std::size_t Count, std::size_t Size) {
  Counted();
  return std::calloc(Count, Size);
}
void* __cdecl CountedRealloc(void* P, std::size_t Size) {
  Counted();
  return std::realloc(P, Size);
}
void* __cdecl CountedAlignedMalloc(std::size_t Size, std::size_t Alignment) {
  Counted();
  return _aligned_malloc(Size, Alignment);
}
void* __cdecl CountedAlignedRealloc(void* P, std::size_t Size, std::size_t Alignment) {
  Counted();
  return _aligned_realloc(P, Size, Alignment);
}

// Function must match the signature and calling convention of the import called Name, because the
// plug-in calls it through the unchanged slot.
struct TReplacement {
  const char* Name;
  void* Function;
};

const TReplacement kReplacements[] = {
    {"malloc", reinterpret_cast<void*>(&CountedMalloc)},
    {"calloc", reinterpret_cast<void*>(&CountedCalloc)},
    {"realloc", reinterpret_cast<void*>(&CountedRealloc)},
    {"_aligned_malloc", reinterpret_cast<void*>(&CountedAlignedMalloc)},
    {"_aligned_realloc", reinterpret_cast<void*>(&CountedAlignedRealloc)},
};

// The match is exact; null tells the caller to leave that import as it is.
void* ReplacementFor(const char* Name) {
  for (const TReplacement& r : kReplacements)
    if (std::strcmp(r.Name, Name) == 0) return r.Function;
  return nullptr;
}

}  // namespace

namespace kiv {

// Module must be mapped as an image, since the offsets in its headers are added to its base
// address. Each import descriptor stands for one library and leads to two parallel arrays: the
// imported names and the resolved addresses the plug-in calls through. Slots with a name in
// kReplacements are overwritten, whichever library they belong to. What the DLL allocated before
// this call is not counted.
void WatchPluginAllocations(void* Module) {
  auto* base = static_cast<BYTE*>(Module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return;
  for (auto* library = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       library->Name != 0; ++library) {
    if (library->OriginalFirstThunk == 0) continue;  // no names beside the bound addresses
    const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + library->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
    // Both pointers must advance together, skipped entries included, or a replacement would land
    // in another function's slot.
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      // An import by ordinal carries no name to compare.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* entry = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      void* replacement = ReplacementFor(reinterpret_cast<const char*>(entry->Name));
      if (!replacement) continue;
      DWORD protection = 0;
      // The slot may sit on a read-only page, where a plain write would fault. If the protection
      // cannot be changed, the slot keeps its function and its calls go uncounted.
      if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protection)) continue;
      slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
      // Puts the earlier protection back; the call must have somewhere to store the replaced one,
      // so the variable is reused.
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
    }
  }
}

TAllocationCount::TAllocationCount() {
  tCount = 0;
  tCounting = true;
}

TAllocationCount::~TAllocationCount() { tCounting = false; }

long TAllocationCount::Count() const { return tCount; }

bool CountsEveryAllocation() { return true; }

}  // namespace kiv
