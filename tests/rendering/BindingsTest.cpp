// Function bindings and binding lists; aligned memory.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "common/Kiv_Exception.h"
#include "common/Kiv_Bindings.h"
#include "rendering/Kiv_MemoryUtils.h"

namespace kiv {
namespace {

using TProc = int (*)();
// Each routine returns its own number, so calling through a bound variable tells which one was
// selected.
int Default() { return 0; }
int MmxVersion() { return 1; }
int Sse2Version() { return 2; }
int Other() { return 3; }

// Shared by the first two tests and changed through the bindings' pointer to it, so a test must
// not rely on the value it finds here.
TProc gRoutine = nullptr;

TEST(Bindings, SelectionTakesTheLastQualifyingCandidate) {
  // Order decides, not how specific a requirement is. In "default again under sse2" all three
  // candidates qualify and the last one, Default, wins with 0. Without SSE2 that last one drops
  // out and MmxVersion gives 1. With no candidates the variable keeps the default from creation.
  const struct {
    const char* Name;
    std::vector<std::pair<TProc, TProcessorFeatures>> Candidates;
    TProcessorFeatures Available;
    int Expected;
  } cases[] = {
      {"sse2 wins", {{Default, {}}, {MmxVersion, {pfMMX}}, {Sse2Version, {pfSSE2}}}, {pfMMX, pfSSE2}, 2},
      {"mmx only", {{Default, {}}, {MmxVersion, {pfMMX}}, {Sse2Version, {pfSSE2}}}, {pfMMX}, 1},
      {"neither", {{Default, {}}, {MmxVersion, {pfMMX}}, {Sse2Version, {pfSSE2}}}, {}, 0},
      {"default again under sse2", {{Default, {}}, {MmxVersion, {pfMMX}}, {Default, {pfSSE2}}}, {pfMMX, pfSSE2}, 0},
      {"default again, mmx only", {{Default, {}}, {MmxVersion, {pfMMX}}, {Default, {pfSSE2}}}, {pfMMX}, 1},
      {"both required, one there", {{Default, {}}, {Other, {pfMMX, pfSSE2}}}, {pfSSE2}, 0},
      {"both required, both there", {{Default, {}}, {Other, {pfMMX, pfSSE2}}}, {pfMMX, pfSSE2, pfAVX}, 3},
      {"empty set: last empty requirement", {{Other, {}}, {Default, {}}, {MmxVersion, {pfMMX}}}, {}, 0},
      {"no candidates", {}, {pfMMX, pfSSE2}, 0},
  };
  for (const auto& c : cases) {
    // Start from a routine returning 3, so that the 0 expected below can only come from the
    // binding's constructor.
    gRoutine = Other;
    TFunctionBinding binding(&gRoutine, Default);
    EXPECT_EQ(gRoutine(), 0) << "the default is written at creation";
    for (const auto& [proc, required] : c.Candidates) binding.Add(proc, required);
    binding.Rebind(c.Available);
    EXPECT_EQ(gRoutine(), c.Expected) << c.Name;
  }
}

TEST(Bindings, ClearKeepsTheVariableAndCandidatesReadBack) {
  TFunctionBinding binding(&gRoutine, Default);
  binding.Add(MmxVersion, {pfMMX}, 16);
  EXPECT_EQ(binding.FunctionCount(), 1);
  EXPECT_EQ(binding.Candidates(0).MemoryAlignment, 16);
  EXPECT_EQ(binding.Candidates(0).RequiredFeatures, TProcessorFeatures({pfMMX}));
  EXPECT_THROW(binding.Candidates(1), Exception);
  EXPECT_EQ(binding.Prototype(), static_cast<const void*>(&gRoutine));
  binding.Rebind({pfMMX});
  binding.Clear();
  EXPECT_EQ(binding.FunctionCount(), 0);
  // With the candidates gone nothing qualifies, so the variable keeps MmxVersion from the earlier
  // Rebind and does not fall back to the default.
  binding.Rebind({});
  EXPECT_EQ(gRoutine(), 1);
}

TEST(Bindings, ListsAndRegistries) {
  TProc first = nullptr, second = nullptr;
  auto* a = new TFunctionBinding(&first, Default);
  auto* b = new TFunctionBinding(&second, Default);
  a->Add(Default, {});
  a->Add(MmxVersion, {pfMMX});
  // Unlike a, this binding gets no Default candidate, which is why the lookup of Default further
  // down finds a.
  b->Add(Sse2Version, {pfSSE2});
  EXPECT_EQ(std::count(BindingRegistry().begin(), BindingRegistry().end(), a), 1);

  // Allocated on the heap so that it can be destroyed in mid-test, while the second list still
  // holds b.
  auto* list = new TFunctionBindingList;
  TFunctionBindingList other;
  list->AddBinding(a);
  list->AddBinding(b);
  // A list accepts the same binding twice. The count of 3 includes both entries for a, and
  // RemoveBinding drops both, leaving 1.
  list->AddBinding(a);
  other.AddBinding(b);
  EXPECT_EQ(list->BindingCount(), 3);
  EXPECT_EQ(list->GetBindingByPointer(&second), b);
  EXPECT_EQ(list->GetBindingByProc(MmxVersion), a);
  EXPECT_EQ(list->GetBindingByProc(Sse2Version), b);
  EXPECT_EQ(list->GetBindingByProc(Other), nullptr);
  // The default counts only as an added candidate.
  EXPECT_EQ(list->GetBindingByProc(Default), a);

  list->Rebind({pfMMX, pfSSE2});
  EXPECT_EQ(first(), 1);
  EXPECT_EQ(second(), 2);

  list->RemoveBinding(a);
  EXPECT_FALSE(list->HasBinding(a));
  EXPECT_EQ(list->BindingCount(), 1);

  // Destroying a list leaves its bindings alive and bound.
  delete list;
  EXPECT_EQ(std::count(BindingListRegistry().begin(), BindingListRegistry().end(), list), 0);
  EXPECT_EQ(second(), 2);
  EXPECT_EQ(b->FunctionCount(), 1);

  // Destroying a binding removes it from every list and the registry.
  delete b;
  EXPECT_FALSE(other.HasBinding(b));
  EXPECT_EQ(std::count(BindingRegistry().begin(), BindingRegistry().end(), b), 0);
  delete a;
}

TEST(AlignedMemory, AllocateResizeRelease) {
  // A non-null start value proves that a request for zero bytes writes nullptr rather than leaving
  // the pointer alone.
  void* p = reinterpret_cast<void*>(1);
  GetAlignedMemory(p, 0);
  EXPECT_EQ(p, nullptr);
  ReallocateAlignedMemory(p, 0);
  EXPECT_EQ(p, nullptr);
  ReallocateAlignedMemory(p, 3);  // absent: allocates
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
  std::memcpy(p, "ab", 3);
  // One growth and two shrinks. The last size is 2, so only the first two bytes can be compared
  // after each step.
  for (std::size_t size : {1000u, 17u, 2u}) {
    ReallocateAlignedMemory(p, size);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
    EXPECT_EQ(std::memcmp(p, "ab", 2), 0) << size;
  }
  ReallocateAlignedMemory(p, 0);
  EXPECT_EQ(p, nullptr);
  std::uint32_t* typed = nullptr;
  GetAlignedMemory(typed, 64);
  // 64 bytes hold 16 elements, so this writes the last one.
  typed[15] = 1;
  FreeAlignedMemory(typed);
  EXPECT_EQ(typed, nullptr);
  // Adding 16 bytes for alignment to this size would wrap around to 7. The request has to fail
  // instead of returning a tiny block.
  EXPECT_THROW(GetAlignedMemory(p, SIZE_MAX - 8), std::bad_alloc);
}

}  // namespace
}  // namespace kiv
