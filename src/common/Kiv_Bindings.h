#pragma once
// Function bindings: a routine with several implementations is called through
// a routine-pointer variable; a TFunctionBinding writes that variable, picking
// the last candidate whose required processor features are available.
// Bindings are made and rebound while the library loads (or in tests, before
// any caller runs); rebinding is not synchronised with callers.

#include <cstdint>
#include <memory>
#include <vector>

#include "common/Kiv_EnumSet.h"

namespace kiv {

enum TProcessorFeature : std::uint8_t {
  pfMMX,
  pfEMMX,
  pf3DNow,
  pf3DNowExt,
  pfCMOV,
  pfSSE,
  pfSSE2,
  pfSSE3,
  pfSSE3x,
  pfSSE4A,
  pfSSE4B,
  pfSSE5,
  pfAVX,
  // Each only where the operating system also saves the registers.
  pfAVX2,
  pfAVX512F,
  pfFMA
};
using TProcessorFeatures = TEnumSet<TProcessorFeature, std::uint16_t>;

class TProcessorInfo;

// The features of the running processor, computed once from ProcessorInfo()
// and, for AVX2 and AVX-512, CPUID leaf 7 with the registers the operating
// system saves (XGETBV).
TProcessorFeatures ProcessorFeatures();
// The feature set a processor description gives.
TProcessorFeatures ProcessorFeaturesOf(const TProcessorInfo& Info);

// Any routine address, type-erased; bindings convert back to the variable's type.
using TBindingProc = void (*)();

struct TBindingCandidate {
  TBindingProc Proc = nullptr;
  TProcessorFeatures RequiredFeatures;
  std::uint8_t MemoryAlignment = 1;  // stored only; selection ignores it
};

class TFunctionBinding {
 public:
  // Writes DefaultProc into *Prototype at once and joins BindingRegistry().
  template <typename TFunc>
  TFunctionBinding(TFunc* Prototype, TFunc DefaultProc)
      : TFunctionBinding(static_cast<void*>(Prototype), reinterpret_cast<TBindingProc>(DefaultProc), &Store<TFunc>) {}
  virtual ~TFunctionBinding();
  TFunctionBinding(const TFunctionBinding&) = delete;
  TFunctionBinding& operator=(const TFunctionBinding&) = delete;

  template <typename TFunc>
  void Add(TFunc Proc, TProcessorFeatures RequiredFeatures = {}, std::uint8_t MemoryAlignment = 1) {
    AddProc(reinterpret_cast<TBindingProc>(Proc), RequiredFeatures, MemoryAlignment);
  }
  void AddProc(TBindingProc Proc, TProcessorFeatures RequiredFeatures, std::uint8_t MemoryAlignment);
  // Drops every candidate; the variable keeps its value.
  void Clear();
  // Writes the Proc of the last candidate whose requirements are a subset of
  // AvailableFeatures; none qualifying leaves the variable as it is.
  void Rebind(TProcessorFeatures AvailableFeatures);
  void RebindProcessorSpecific() { Rebind(ProcessorFeatures()); }

  int FunctionCount() const { return static_cast<int>(FFunctions.size()); }
  const TBindingCandidate& Candidates(int Index) const;
  // The address of the routine-pointer variable.
  const void* Prototype() const { return FPrototype; }
  TBindingProc DefaultProc() const { return FDefaultProc; }

 private:
  using TStoreFunc = void (*)(void* Variable, TBindingProc Proc);
  template <typename TFunc>
  static void Store(void* Variable, TBindingProc Proc) {
    *static_cast<TFunc*>(Variable) = reinterpret_cast<TFunc>(Proc);
  }
  TFunctionBinding(void* Prototype, TBindingProc DefaultProc, TStoreFunc StoreFunc);

  std::vector<std::unique_ptr<TBindingCandidate>> FFunctions;
  TBindingProc FDefaultProc;
  void* FPrototype;
  TStoreFunc FStore;
};

// A group of bindings rebound together; it does not own them.
class TFunctionBindingList {
 public:
  TFunctionBindingList();  // joins BindingListRegistry()
  virtual ~TFunctionBindingList();
  TFunctionBindingList(const TFunctionBindingList&) = delete;
  TFunctionBindingList& operator=(const TFunctionBindingList&) = delete;

  void AddBinding(TFunctionBinding* Binding) { FList.push_back(Binding); }
  bool HasBinding(const TFunctionBinding* Binding) const;
  // Removes every occurrence.
  void RemoveBinding(const TFunctionBinding* Binding);
  // The first binding whose Prototype is Pointer or one of whose candidates
  // has it as Proc; null if none.
  TFunctionBinding* GetBindingByPointer(const void* Pointer) const;
  template <typename TFunc>
  TFunctionBinding* GetBindingByProc(TFunc Proc) const {
    return FindByProc(reinterpret_cast<TBindingProc>(Proc), nullptr);
  }
  void Rebind(TProcessorFeatures AvailableFeatures);
  void RebindProcessorSpecific() { Rebind(ProcessorFeatures()); }
  int BindingCount() const { return static_cast<int>(FList.size()); }
  TFunctionBinding* Bindings(int Index) const { return FList.at(static_cast<std::size_t>(Index)); }

 private:
  TFunctionBinding* FindByProc(TBindingProc Proc, const void* Prototype) const;
  std::vector<TFunctionBinding*> FList;
};

// Every live binding and binding list. Bindings still registered when the
// program ends are destroyed then.
const std::vector<TFunctionBinding*>& BindingRegistry();
const std::vector<TFunctionBindingList*>& BindingListRegistry();

}  // namespace kiv
