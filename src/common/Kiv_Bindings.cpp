/*
 * Chooses at run time which implementation a function pointer refers to, by the processor's
 * features. A binding stores its default at construction and enters a global registry; candidates
 * added later take effect at Rebind, on one binding or on a whole list. Lists refer to bindings
 * without owning them, and a binding leaves the registry and the lists when it is destroyed.
 */
#include "common/Kiv_Bindings.h"

#include <algorithm>

#include "common/Kiv_Exception.h"
#include "common/Kiv_ProcessorInfo.h"

namespace kiv {
namespace {

// Bindings still registered at exit are deleted, so they must have been created with new.
struct TRegistries {
  std::vector<TFunctionBinding*> Bindings;
  std::vector<TFunctionBindingList*> Lists;
  // At exit the bindings left over are destroyed, always the first one; each
  // destructor unregisters itself.
  ~TRegistries() {
    while (!Bindings.empty()) delete Bindings.front();
  }
};

// A local static is built on first use, so bindings and lists set up during static initialization
// can register whatever the order of the files.
TRegistries& Registries() {
  static TRegistries registries;
  return registries;
}

}  // namespace

TProcessorFeatures ProcessorFeaturesOf(const TProcessorInfo& Info) {
  TProcessorFeatures features;
  if (Info.HasMMX()) features.Include(pfMMX);
  if (Info.HasExMMX()) features.Include(pfEMMX);
  if (Info.Has3DNow()) features.Include(pf3DNow);
  if (Info.HasEx3DNow()) features.Include(pf3DNowExt);
  if (Info.HasConditionalMove()) features.Include(pfCMOV);
  // The position in this table is the TSSESupport value, so both must keep the same order.
  constexpr TProcessorFeature kBySSE[] = {pfSSE, pfSSE2, pfSSE3, pfSSE3x, pfSSE4A, pfSSE4B, pfSSE5, pfAVX};
  TSSESupports sse = Info.SupportsSSE();
  for (unsigned i = 0; i < 8; ++i)
    if (sse.Contains(static_cast<TSSESupport>(i))) features.Include(kBySSE[i]);
  return features;
}

namespace {

// AVX2 needs the AVX state saved (XCR0 bits 1, 2), AVX-512 also the mask and
// upper vector registers (bits 5 to 7); without them the instructions fault.
TProcessorFeatures WideVectorFeatures(const TCpuidSource& Cpuid) {
  TProcessorFeatures features;
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
  // Leaf 0 returns the highest supported leaf in EAX; leaf 7 is read further down only if that is
  // at least 7.
  if (!Cpuid.HasCPUIDInstruction() || Cpuid.ExecuteCPUID(0, 0).EAX < 7) return features;
  const std::uint32_t leaf1 = Cpuid.ExecuteCPUID(1, 0).ECX;
  constexpr std::uint32_t kFma = 1u << 12, kOsxsave = 1u << 27, kAvx = 1u << 28;
  // Without OSXSAVE the xgetbv below would fault, so this test must come first.
  if ((leaf1 & (kOsxsave | kAvx)) != (kOsxsave | kAvx)) return features;
  std::uint32_t xcr0 = 0, high = 0;
  __asm__ volatile("xgetbv" : "=a"(xcr0), "=d"(high) : "c"(0));
  const std::uint32_t leaf7 = Cpuid.ExecuteCPUID(7, 0).EBX;
  if ((xcr0 & 0x06u) == 0x06u && (leaf7 & (1u << 5))) features.Include(pfAVX2);
  if ((xcr0 & 0x06u) == 0x06u && (leaf1 & kFma)) features.Include(pfFMA);
  // With xcr0 = 0x07, the mask 0x06 gives 0x06 and AVX2 can pass, but the mask 0xE6 also gives
  // 0x06, not 0xE6, so AVX-512 is left out.
  if ((xcr0 & 0xE6u) == 0xE6u && (leaf7 & (1u << 16)) && features.Contains(pfAVX2)) features.Include(pfAVX512F);
#else
  (void)cpuid;
#endif
  return features;
}

}  // namespace

TProcessorFeatures ProcessorFeatures() {
  static const TProcessorFeatures kFeatures =
      ProcessorFeaturesOf(ProcessorInfo()) | WideVectorFeatures(HardwareCpuid());
  return kFeatures;
}

const std::vector<TFunctionBinding*>& BindingRegistry() { return Registries().Bindings; }
const std::vector<TFunctionBindingList*>& BindingListRegistry() { return Registries().Lists; }

TFunctionBinding::TFunctionBinding(void* Prototype, TBindingProc DefaultProc, TStoreFunc StoreFunc)
    : FDefaultProc(DefaultProc), FPrototype(Prototype), FStore(StoreFunc) {
  // The prototype gets its default at once, so it is set before any Rebind.
  FStore(FPrototype, FDefaultProc);
  Registries().Bindings.push_back(this);
}

TFunctionBinding::~TFunctionBinding() {
  Clear();
  TRegistries& registries = Registries();
  std::erase(registries.Bindings, this);
  for (TFunctionBindingList* list : registries.Lists) list->RemoveBinding(this);
}

void TFunctionBinding::AddProc(TBindingProc Proc, TProcessorFeatures RequiredFeatures, std::uint8_t MemoryAlignment) {
  FFunctions.push_back(std::make_unique<TBindingCandidate>(TBindingCandidate{Proc, RequiredFeatures, MemoryAlignment}));
}

void TFunctionBinding::Clear() { FFunctions.clear(); }

// Each fitting candidate overwrites the one before, so the last one added that fits wins: with
// candidates needing nothing, SSE2 and AVX2, in that order, a processor with SSE2 but no AVX2 ends
// on the second. When none fits, the pointer keeps what it held.
void TFunctionBinding::Rebind(TProcessorFeatures AvailableFeatures) {
  for (const auto& candidate : FFunctions)
    if (candidate->RequiredFeatures.IsSubsetOf(AvailableFeatures)) FStore(FPrototype, candidate->Proc);
}

const TBindingCandidate& TFunctionBinding::Candidates(int Index) const {
  if (Index < 0 || static_cast<std::size_t>(Index) >= FFunctions.size())
    throw Exception(Format("Index out of bounds (%d)", Index));
  return *FFunctions[static_cast<std::size_t>(Index)];
}

TFunctionBindingList::TFunctionBindingList() { Registries().Lists.push_back(this); }

TFunctionBindingList::~TFunctionBindingList() { std::erase(Registries().Lists, this); }

bool TFunctionBindingList::HasBinding(const TFunctionBinding* Binding) const {
  return std::find(FList.begin(), FList.end(), Binding) != FList.end();
}

void TFunctionBindingList::RemoveBinding(const TFunctionBinding* Binding) { std::erase(FList, Binding); }

// Pointer may be the address of the prototype or of a candidate function, since FindByProc tests
// both.
TFunctionBinding* TFunctionBindingList::GetBindingByPointer(const void* Pointer) const {
  return FindByProc(nullptr, Pointer);
}

// Per binding the prototype is tested first, then the candidates in order.
TFunctionBinding* TFunctionBindingList::FindByProc(TBindingProc Proc, const void* Prototype) const {
  for (TFunctionBinding* binding : FList) {
    if (Prototype && binding->Prototype() == Prototype) return binding;
    for (int i = 0; i < binding->FunctionCount(); ++i) {
      // The null tests below keep an argument that was not given from matching a null candidate.
      TBindingProc candidate = binding->Candidates(i).Proc;
      if ((Proc && candidate == Proc) || (Prototype && reinterpret_cast<const void*>(candidate) == Prototype))
        return binding;
    }
  }
  return nullptr;
}

void TFunctionBindingList::Rebind(TProcessorFeatures AvailableFeatures) {
  for (TFunctionBinding* binding : FList) binding->Rebind(AvailableFeatures);
}

}  // namespace kiv
