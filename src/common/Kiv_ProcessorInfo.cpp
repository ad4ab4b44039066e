/*
 * Identifies a processor by running CPUID leaves through a TCpuidSource and decoding the registers
 * into a vendor-specific feature object. TProcessorInfo reads the vendor string and highest basic
 * leaf from leaf 0, then picks the class whose constructor does the rest: signature, feature
 * words, brand string, cache description and SSE set. Those constructors depend on order, because
 * StandardDecode clears the name that ReadBrandString or SetName fills later, and fallback names
 * may need the cache sizes. Leaves above the basic one are read after comparing their number with
 * the highest leaf the processor reports for that range. Since the source is passed in, the same
 * decoding works on register values that do not come from the running machine.
 */
#include "common/Kiv_ProcessorInfo.h"

#include <cstring>
#include <string_view>

#include "common/Kiv_Exception.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define KIV_HAS_CPUID 1
#endif

namespace kiv {
namespace {

constexpr std::uint32_t kExtendedBase = 0x80000000u;

// Count must stay below 32, since shifting a 32-bit 1 by 32 is undefined. Bits(0x000306A9, 4, 4)
// shifts to 0x306A and masks to 0xA.
constexpr std::uint32_t Bits(std::uint32_t Word, unsigned First, unsigned Count) {
  return (Word >> First) & ((1u << Count) - 1u);
}
constexpr bool Bit(std::uint32_t Word, unsigned N) { return (Word >> N) & 1u; }

// The TCpuidSource that asks the real processor. On targets other than x86 it reports no CPUID
// instruction and returns a default-constructed result, so the decoding code compiles everywhere.
class THardwareCpuid final : public TCpuidSource {
 public:
  bool HasCPUIDInstruction() const override {
#if defined(__x86_64__)
    return true;
#elif defined(KIV_HAS_CPUID)
    return __get_cpuid_max(0, nullptr) != 0;  // toggles the EFLAGS ID flag
#else
    return false;
#endif
  }
  TCpuidResult ExecuteCPUID(std::uint32_t Leaf, std::uint32_t SubLeaf) const override {
    TCpuidResult r;
#if defined(KIV_HAS_CPUID)
    // The leaf goes to the processor unchecked. Callers compare it with the highest supported leaf
    // first, because processors may answer an unsupported leaf with unrelated data.
    __cpuid_count(Leaf, SubLeaf, r.EAX, r.EBX, r.ECX, r.EDX);
#else
    (void)Leaf;
    (void)SubLeaf;
#endif
    return r;
  }
};

// Leaf-2 descriptors: the cache kinds with their geometry; TLB and other
// entries are listed so that every published descriptor is known.
// clang-format off
enum TDescriptorKind : std::uint8_t { dkInstructionTLB, dkDataTLB, dkL1Code, dkL1Data, dkL2, dkSharedL2TLB, dkL3, dkTrace, dkOther };

// One row of the leaf-2 table. TCacheTotal uses Size, Associativity and LineSize, and the Intel
// cache constructor takes LinesPerSector from L3 rows.
struct TCacheDescriptor {
  std::uint8_t Descriptor;
  TDescriptorKind Kind;
  std::uint32_t Size;  // KB for caches, K-uops for trace caches
  std::uint8_t Associativity;  // 0xFF: fully associative
  std::uint8_t LineSize;
  std::uint8_t LinesPerSector;
  std::uint16_t Entries;
};

// Looked up by a linear search that returns the first match, so the rows need no order but each
// descriptor should appear once. Adding or removing a row means changing the count in the
// static_assert below.
constexpr TCacheDescriptor kIntelDescriptors[] = {
    {0x00, dkOther, 0, 0, 0, 0, 0},           {0x01, dkInstructionTLB, 4, 4, 0, 0, 32},
    {0x02, dkInstructionTLB, 4096, 0xFF, 0, 0, 2}, {0x03, dkDataTLB, 4, 4, 0, 0, 64},
    {0x04, dkDataTLB, 4096, 4, 0, 0, 8},       {0x05, dkDataTLB, 4096, 4, 0, 0, 32},
    {0x06, dkL1Code, 8, 4, 32, 0, 0},          {0x08, dkL1Code, 16, 4, 32, 0, 0},
    {0x09, dkL1Code, 32, 4, 64, 0, 0},         {0x0A, dkL1Data, 8, 2, 32, 0, 0},
    {0x0B, dkInstructionTLB, 4096, 4, 0, 0, 4}, {0x0C, dkL1Data, 16, 4, 32, 0, 0},
    {0x0D, dkL1Data, 16, 4, 64, 0, 0},         {0x0E, dkL1Data, 24, 6, 64, 0, 0},
    {0x21, dkL2, 256, 8, 64, 0, 0},            {0x22, dkL3, 512, 4, 64, 2, 0},
    {0x23, dkL3, 1024, 8, 64, 2, 0},           {0x25, dkL3, 2048, 8, 64, 2, 0},
    {0x29, dkL3, 4096, 8, 64, 2, 0},           {0x2C, dkL1Data, 32, 8, 64, 0, 0},
    {0x30, dkL1Code, 32, 8, 64, 0, 0},         {0x39, dkL2, 128, 4, 64, 2, 0},
    {0x3A, dkL2, 192, 6, 64, 2, 0},            {0x3B, dkL2, 128, 2, 64, 2, 0},
    {0x3C, dkL2, 256, 4, 64, 2, 0},            {0x3D, dkL2, 384, 6, 64, 2, 0},
    {0x3E, dkL2, 512, 4, 64, 2, 0},            {0x40, dkOther, 0, 0, 0, 0, 0},
    {0x41, dkL2, 128, 4, 32, 0, 0},            {0x42, dkL2, 256, 4, 32, 0, 0},
    {0x43, dkL2, 512, 4, 32, 0, 0},            {0x44, dkL2, 1024, 4, 32, 0, 0},
    {0x45, dkL2, 2048, 4, 32, 0, 0},           {0x46, dkL3, 4096, 4, 64, 0, 0},
    {0x47, dkL3, 8192, 8, 64, 0, 0},           {0x48, dkL2, 3072, 12, 64, 0, 0},
    {0x49, dkL2, 4096, 16, 64, 0, 0},          {0x4A, dkL3, 6144, 12, 64, 0, 0},
    {0x4B, dkL3, 8192, 16, 64, 0, 0},          {0x4C, dkL3, 12288, 12, 64, 0, 0},
    {0x4D, dkL3, 16384, 16, 64, 0, 0},         {0x4E, dkL2, 6144, 24, 64, 0, 0},
    {0x4F, dkInstructionTLB, 4, 0, 0, 0, 32},  {0x50, dkInstructionTLB, 4, 0, 0, 0, 64},
    {0x51, dkInstructionTLB, 4, 0, 0, 0, 128}, {0x52, dkInstructionTLB, 4, 0, 0, 0, 256},
    {0x55, dkInstructionTLB, 2048, 0xFF, 0, 0, 7}, {0x56, dkDataTLB, 4096, 4, 0, 0, 16},
    {0x57, dkDataTLB, 4, 4, 0, 0, 16},         {0x59, dkDataTLB, 4, 0xFF, 0, 0, 16},
    {0x5A, dkDataTLB, 2048, 4, 0, 0, 32},      {0x5B, dkDataTLB, 4, 0, 0, 0, 64},
    {0x5C, dkDataTLB, 4, 0, 0, 0, 128},        {0x5D, dkDataTLB, 4, 0, 0, 0, 256},
    {0x60, dkL1Data, 16, 8, 64, 0, 0},         {0x66, dkL1Data, 8, 4, 64, 0, 0},
    {0x67, dkL1Data, 16, 4, 64, 0, 0},         {0x68, dkL1Data, 32, 4, 64, 0, 0},
    {0x70, dkTrace, 12, 8, 0, 0, 0},           {0x71, dkTrace, 16, 8, 0, 0, 0},
    {0x72, dkTrace, 32, 8, 0, 0, 0},           {0x73, dkTrace, 64, 8, 0, 0, 0},
    {0x78, dkL2, 1024, 4, 64, 0, 0},           {0x79, dkL2, 128, 8, 64, 2, 0},
    {0x7A, dkL2, 256, 8, 64, 2, 0},            {0x7B, dkL2, 512, 8, 64, 2, 0},
    {0x7C, dkL2, 1024, 8, 64, 2, 0},           {0x7D, dkL2, 2048, 8, 64, 0, 0},
    {0x7F, dkL2, 512, 2, 64, 0, 0},            {0x80, dkL2, 512, 8, 64, 0, 0},
    {0x82, dkL2, 256, 8, 32, 0, 0},            {0x83, dkL2, 512, 8, 32, 0, 0},
    {0x84, dkL2, 1024, 8, 32, 0, 0},           {0x85, dkL2, 2048, 8, 32, 0, 0},
    {0x86, dkL2, 512, 4, 64, 0, 0},            {0x87, dkL2, 1024, 8, 64, 0, 0},
    {0xB0, dkInstructionTLB, 4, 4, 0, 0, 128}, {0xB1, dkInstructionTLB, 2048, 4, 0, 0, 8},
    {0xB2, dkInstructionTLB, 4, 4, 0, 0, 64},  {0xB3, dkDataTLB, 4, 4, 0, 0, 128},
    {0xB4, dkDataTLB, 4, 4, 0, 0, 256},        {0xBA, dkDataTLB, 4, 4, 0, 0, 64},
    {0xC0, dkDataTLB, 4, 4, 0, 0, 8},          {0xCA, dkSharedL2TLB, 4, 4, 0, 0, 512},
    {0xD0, dkL3, 512, 4, 64, 0, 0},            {0xD1, dkL3, 1024, 4, 64, 0, 0},
    {0xD2, dkL3, 2048, 4, 64, 0, 0},           {0xD6, dkL3, 1024, 8, 64, 0, 0},
    {0xD7, dkL3, 2048, 8, 64, 0, 0},           {0xD8, dkL3, 4096, 8, 64, 0, 0},
    {0xDC, dkL3, 1536, 12, 64, 0, 0},          {0xDD, dkL3, 3072, 12, 64, 0, 0},
    {0xDE, dkL3, 6144, 12, 64, 0, 0},          {0xE2, dkL3, 2048, 16, 64, 0, 0},
    {0xE3, dkL3, 4096, 16, 64, 0, 0},          {0xE4, dkL3, 8192, 16, 64, 0, 0},
    {0xEA, dkL3, 12288, 24, 64, 0, 0},         {0xEB, dkL3, 18432, 24, 64, 0, 0},
    {0xEC, dkL3, 24576, 24, 64, 0, 0},         {0xF0, dkOther, 0, 0, 0, 0, 0},
    {0xF1, dkOther, 0, 0, 0, 0, 0},            {0xFF, dkOther, 0, 0, 0, 0, 0},
};
// clang-format on
static_assert(std::size(kIntelDescriptors) == 102);

// The result points into the constant table and stays valid for the life of the program. Null
// means an unknown descriptor, which the caller skips.
const TCacheDescriptor* FindDescriptor(std::uint8_t Descriptor) {
  for (const TCacheDescriptor& entry : kIntelDescriptors)
    if (entry.Descriptor == Descriptor) return &entry;
  return nullptr;
}

// Collects the descriptors of one cache level. Sizes add up while the last entry's geometry wins:
// 0x06 (8 KB) followed by 0x08 (16 KB) gives 24 KB, 4-way, 32-byte lines. With no entry, Unit
// still returns an object, with zeros in it.
struct TCacheTotal {
  std::uint32_t Size = 0;
  std::uint8_t Associativity = 0, LineSize = 0;
  void Add(const TCacheDescriptor& Entry) {
    Size += Entry.Size;
    Associativity = Entry.Associativity;
    LineSize = Entry.LineSize;
  }
  std::unique_ptr<TCacheUnitInformation> Unit() const {
    return std::make_unique<TCacheUnitInformation>(Associativity, LineSize, Size);
  }
};

// L1 units of leaf 80000005h: size bits 24-31, associativity 16-23, line 0-7.
std::unique_ptr<TCacheUnitInformation> L1Unit(std::uint32_t Word) {
  // 0x40020140 gives 64 KB, associativity 2 and 64-byte lines. Bits 8-15 are not passed on.
  return std::make_unique<TCacheUnitInformation>(static_cast<std::uint8_t>(Bits(Word, 16, 8)),
                                                 static_cast<std::uint8_t>(Bits(Word, 0, 8)), Bits(Word, 24, 8));
}

// L2 word of leaf 80000006h: size bits 16-31, associativity 12-15, line 0-7.
std::unique_ptr<TCacheUnitInformation> L2Unit(std::uint32_t Word) {
  // The associativity is the raw four-bit code of the register, not a number of ways. 0x02008140
  // gives 512 KB, code 8 and 64-byte lines.
  return std::make_unique<TCacheUnitInformation>(static_cast<std::uint8_t>(Bits(Word, 12, 4)),
                                                 static_cast<std::uint8_t>(Bits(Word, 0, 8)), Bits(Word, 16, 16));
}

}  // namespace

const TCpuidSource& HardwareCpuid() {
  // A function-local static is built on the first call, and the language makes concurrent first
  // calls wait for it. The returned reference may be kept until static objects are destroyed.
  static const THardwareCpuid kHardware;
  return kHardware;
}

// ---------------------------------------------------------------------------
// Cache descriptions

TIntelCacheInformation::TIntelCacheInformation(const TCpuidSource& Cpuid, std::uint32_t ExtendedFeatureID) {
  // Reads leaf 2 without checking that it exists, so the caller must first make sure the highest
  // basic leaf is at least 2.
  TCpuidResult leaf2 = Cpuid.ExecuteCPUID(2, 0);
  const std::uint32_t words[4] = {leaf2.EAX, leaf2.EBX, leaf2.ECX, leaf2.EDX};
  // Splits the registers into bytes, lowest first: EAX fills entries 0-3, EBX 4-7, ECX 8-11 and
  // EDX 12-15. Entry 0 is by Intel's definition a call count rather than a descriptor; its usual
  // value 1 matches a TLB row and so adds nothing to the cache totals.
  for (unsigned i = 0; i < 16; ++i) FDescriptors[i] = static_cast<std::uint8_t>(words[i / 4] >> (8 * (i % 4)));

  TCacheTotal l1Data, l1Code, l2, l3;
  // A nonzero L2 word from the extended leaf takes precedence over the descriptors. It has to be
  // read before the loop, which leaves L2 descriptors out of the total when the word is present.
  if (ExtendedFeatureID >= 0x80000006u) FL2CacheInfo = Cpuid.ExecuteCPUID(0x80000006u, 0).ECX;
  for (std::uint8_t descriptor : FDescriptors) {
    if (descriptor == 0) continue;
    const TCacheDescriptor* entry = FindDescriptor(descriptor);
    if (!entry) continue;
    switch (entry->Kind) {
      case dkL1Code: l1Code.Add(*entry); break;
      case dkL1Data: l1Data.Add(*entry); break;
      case dkL2:
        if (FL2CacheInfo == 0) l2.Add(*entry);
        break;
      case dkL3:
        l3.Add(*entry);
        FL3LinesPerSector = entry->LinesPerSector;
        break;
      default: break;
    }
  }
  // All four units are set here even if no descriptor matched; such a level has size 0 rather than
  // a null pointer.
  FL1DataCache = l1Data.Unit();
  FL1InstructionCache = l1Code.Unit();
  FL2Cache = FL2CacheInfo != 0 ? L2Unit(FL2CacheInfo) : l2.Unit();
  FL3Cache = l3.Unit();
}

TAMDCacheInformation::TAMDCacheInformation(const TCpuidSource& Cpuid, std::uint32_t ExtendedFeatureID) {
  // Leaf 80000005h is read unconditionally; the AMD feature constructor creates this object once
  // it knows that leaf exists.
  TCpuidResult l1 = Cpuid.ExecuteCPUID(0x80000005u, 0);
  // Each register packs two 16-bit TLB words, low half first. Entries 0-3 come from this leaf, and
  // 4-7 from 80000006h when that is available.
  FTLB = {static_cast<std::uint16_t>(l1.EAX), static_cast<std::uint16_t>(l1.EAX >> 16),
          static_cast<std::uint16_t>(l1.EBX), static_cast<std::uint16_t>(l1.EBX >> 16)};
  FL1DataCache = L1Unit(l1.ECX);
  FL1InstructionCache = L1Unit(l1.EDX);
  if (ExtendedFeatureID >= 0x80000006u) {
    TCpuidResult l2 = Cpuid.ExecuteCPUID(0x80000006u, 0);
    FTLB[4] = static_cast<std::uint16_t>(l2.EAX);
    FTLB[5] = static_cast<std::uint16_t>(l2.EAX >> 16);
    FTLB[6] = static_cast<std::uint16_t>(l2.EBX);
    FTLB[7] = static_cast<std::uint16_t>(l2.EBX >> 16);
    FL2CacheInfo = l2.ECX;
    FL3CacheInfo = l2.EDX;
    FL2Cache = L2Unit(l2.ECX);
    // L3 word: size bits 19-31, associativity 12-15, line 0-7.
    FL3Cache =
        std::make_unique<TCacheUnitInformation>(static_cast<std::uint8_t>(Bits(l2.EDX, 12, 4)),
                                                static_cast<std::uint8_t>(Bits(l2.EDX, 0, 8)), Bits(l2.EDX, 19, 13));
  }
}

TCyrixCacheInformation::TCyrixCacheInformation(const TCpuidSource& Cpuid, std::uint32_t)
    : FL1AndTLB(Cpuid.ExecuteCPUID(0x80000005u, 0)) {}

TL1L2LeafCacheInformation::TL1L2LeafCacheInformation(const TCpuidSource& Cpuid, std::uint32_t ExtendedFeatureID) {
  // Also relies on the caller having checked for leaf 80000005h. FL2Cache is assigned only if
  // 80000006h exists as well, so users of it must allow for null.
  TCpuidResult l1 = Cpuid.ExecuteCPUID(0x80000005u, 0);
  FTLBData = l1.EAX;
  FTLBCode = l1.EBX;
  FL1DataCache = L1Unit(l1.ECX);
  FL1InstructionCache = L1Unit(l1.EDX);
  if (ExtendedFeatureID >= 0x80000006u) {
    FL2CacheInfo = Cpuid.ExecuteCPUID(0x80000006u, 0).ECX;
    FL2Cache = L2Unit(FL2CacheInfo);
  }
}

// ---------------------------------------------------------------------------
// Feature objects

std::string TCustomProcessorFeatures::CPUName() const {
  // A full 48-byte brand string need not contain a terminator, so the search for one is bounded by
  // the array size.
  return std::string(FCPUName.data(), strnlen(FCPUName.data(), FCPUName.size()));
}

void TCustomProcessorFeatures::SetName(const std::string& Name) {
  // Clearing first and copying at most size - 1 bytes keeps a terminating zero, and leaves no tail
  // of a longer earlier name. Longer names are cut.
  FCPUName.fill(0);
  std::memcpy(FCPUName.data(), Name.data(), std::min<std::size_t>(Name.size(), FCPUName.size() - 1));
}

void TCustomProcessorFeatures::DecodeSignature(std::uint32_t EAX) {
  // The fields are stored as they stand, without adding the extended parts to family or model.
  // 0x000306A9 gives family 6, model 10, stepping 9 and extended model 3. The FixedName tables
  // switch on these base values.
  FProcessorType = static_cast<std::uint8_t>(Bits(EAX, 12, 2));
  FFamily = static_cast<std::uint8_t>(Bits(EAX, 8, 4));
  FModel = static_cast<std::uint8_t>(Bits(EAX, 4, 4));
  FStepping = static_cast<std::uint8_t>(Bits(EAX, 0, 4));
  FExtendedModel = static_cast<std::uint8_t>(Bits(EAX, 16, 4));
  FExtendedFamily = static_cast<std::uint8_t>(Bits(EAX, 20, 8));
}

void TCustomProcessorFeatures::DecodeBrandFields(std::uint32_t EBX) {
  FBrandID = static_cast<std::uint8_t>(Bits(EBX, 0, 8));
  // Stored in the register's own unit of 8 bytes, so 8 stands for a 64-byte line.
  FFlushLineSize = static_cast<std::uint8_t>(Bits(EBX, 8, 8));
  FAPICID = static_cast<std::uint8_t>(Bits(EBX, 24, 8));
  // The logical processor count is taken over only with hyper-threading reported, and a count of 0
  // is raised to 1. Otherwise FLogicalCore keeps its previous value.
  if (HyperThreading()) {
    FLogicalCore = static_cast<std::uint8_t>(Bits(EBX, 16, 8));
    if (FLogicalCore == 0) FLogicalCore = 1;
  }
}

void TCustomProcessorFeatures::StandardDecode(const TCpuidSource& Cpuid, std::uint32_t FeatureID) {
  // Clears the name, so it has to run before ReadBrandString and SetName. FCPUType must already be
  // set, because the test below depends on it. With FeatureID 0 there is no leaf 1, and the
  // feature words are zeroed instead.
  FCPUName.fill(0);
  if (FeatureID == 0) {
    FFeatures = FExFeatures = 0;
    FBrandID = FFlushLineSize = FAPICID = FLogicalCore = 0;
    return;
  }
  TCpuidResult leaf1 = Cpuid.ExecuteCPUID(1, 0);
  DecodeSignature(leaf1.EAX);
  FFeatures = leaf1.EDX;
  // For Intel alone the second feature word is leaf 1 ECX. The AMD class keeps that register in
  // FFeatures2 and uses FExFeatures for an extended leaf.
  if (FCPUType == ctIntel) {
    FExFeatures = leaf1.ECX;
    DecodeBrandFields(leaf1.EBX);
  }
}

void TCustomProcessorFeatures::ReadBrandString(const TCpuidSource& Cpuid, std::uint32_t ExtendedFeatureID) {
  // Each leaf supplies 16 characters, so the third one fills bytes 32-47. Stopping at the highest
  // reported leaf leaves the remaining bytes as they were, and a value of 0 reads nothing.
  for (std::uint32_t i = 0; i < 3; ++i) {
    std::uint32_t leaf = 0x80000002u + i;
    if (ExtendedFeatureID < leaf) break;
    TCpuidResult r = Cpuid.ExecuteCPUID(leaf, 0);
    const std::uint32_t words[4] = {r.EAX, r.EBX, r.ECX, r.EDX};
    std::memcpy(FCPUName.data() + 16 * i, words, 16);
  }
}

TProcessorFeaturesStandard::TProcessorFeaturesStandard(const TCpuidSource& Cpuid, std::uint32_t FeatureID) {
  // Used for vendors without a class of their own. No extended leaf is read, so the name stays
  // empty after StandardDecode clears it.
  FCPUType = ctUnknown;
  StandardDecode(Cpuid, FeatureID);
}

std::uint32_t TCustomProcessorExtendedFeatures::ExtendedLeafCount(const TCpuidSource& Cpuid) const {
  // Returns the highest extended leaf number, not a count, so callers compare it with full numbers
  // such as 0x80000005. A processor without extended leaves may return a small value here, which
  // fails those comparisons.
  return Cpuid.ExecuteCPUID(kExtendedBase, 0).EAX;
}

TCpuidResult TCustomProcessorExtendedFeatures::ReadExtendedSignature(const TCpuidSource& Cpuid, unsigned TypeBits) {
  TCpuidResult leaf = Cpuid.ExecuteCPUID(0x80000001u, 0);
  // TypeBits sets the width of the type field: Cyrix passes 4, VIA 2. The extended family and
  // model are left alone. The whole leaf is returned so that callers can take EDX without a second
  // CPUID call.
  FProcessorType = static_cast<std::uint8_t>(Bits(leaf.EAX, 12, TypeBits));
  FFamily = static_cast<std::uint8_t>(Bits(leaf.EAX, 8, 4));
  FModel = static_cast<std::uint8_t>(Bits(leaf.EAX, 4, 4));
  FStepping = static_cast<std::uint8_t>(Bits(leaf.EAX, 0, 4));
  return leaf;
}

// Intel ----------------------------------------------------------------------

TProcessorFeaturesIntel::TProcessorFeaturesIntel(const TCpuidSource& Cpuid, std::uint32_t FeatureID) {
  // Must come first, since StandardDecode reads leaf 1 ECX and EBX for ctIntel only. The cache
  // description in turn has to exist before FixedName, which uses the L2 size.
  FCPUType = ctIntel;
  StandardDecode(Cpuid, FeatureID);
  if (FeatureID >= 4) FCoreInfo = Cpuid.ExecuteCPUID(4, 0).EAX;
  std::uint32_t ext = ExtendedLeafCount(Cpuid);
  if (ext >= 0x80000001u) FExtendedSignature = Cpuid.ExecuteCPUID(0x80000001u, 0);
  ReadBrandString(Cpuid, ext);
  if (ext >= 0x80000008u) FAddressSizes = Cpuid.ExecuteCPUID(0x80000008u, 0);
  FHasExtendedInfo = ext >= 0x80000001u;
  if (FeatureID >= 2) FCacheInfo = std::make_unique<TIntelCacheInformation>(Cpuid, ext);

  if (Bit(FFeatures, 25)) FSupportsSSE.Include(ssSSE);
  if (Bit(FFeatures, 26)) FSupportsSSE.Include(ssSSE2);
  if (Bit(FExFeatures, 0)) FSupportsSSE.Include(ssSSE3);
  if (Bit(FExFeatures, 9)) FSupportsSSE.Include(ssSSE3x);
  // ssSSE4A and ssSSE4B are SSE4.1 and SSE4.2 here, bits 19 and 20 of leaf 1 ECX. The AMD class
  // sets ssSSE4A from a different bit, for AMD's own SSE4a, so the member means different
  // instructions depending on the vendor.
  if (Bit(FExFeatures, 19)) FSupportsSSE.Include(ssSSE4A);
  if (Bit(FExFeatures, 20)) FSupportsSSE.Include(ssSSE4B);
  if (Bit(FExFeatures, 28)) FSupportsSSE.Include(ssAVX);

  if (!FHasExtendedInfo) SetName(FixedName());
}

std::string TProcessorFeaturesIntel::FixedName() const {
  // The cast also yields null when FCacheInfo is empty, as it is for FeatureID below 2. The L2
  // size then counts as 0 and the cases below treat the processor as having no L2 cache.
  const auto* cache = dynamic_cast<const TCustomL1L2CacheInformation*>(FCacheInfo.get());
  std::uint32_t l2 = cache && cache->L2Cache() ? cache->L2Cache()->Size() : 0;
  switch (FFamily) {
    case 4:
      switch (FModel) {
        case 1: return "Intel 486DX Processor";
        case 2: return "Intel 486SX Processor";
        case 3: return "Intel DX2 Processor";
        case 5: return "Intel SX2 Processor";
        case 7: return "Write-Back Enhanced Intel DX2 Processor";
        case 8: return "Intel DX4 Processor";
        default: return "Intel 486 Processor";
      }
    case 5: return "Pentium";
    case 6:
      switch (FModel) {
        case 1: return "Pentium Pro";
        case 3: return "Pentium II";
        case 5:
          // These models share one signature and differ by L2 size. For model 5, descriptor 0x44
          // (1024 KB) gives "Pentium II Xeon", 0x43 (512 KB) "Pentium II", and no L2 entry
          // "Celeron".
          if (l2 == 1024 || l2 == 2048) return "Pentium II Xeon";
          return l2 != 0 ? "Pentium II" : "Celeron";
        case 6: return l2 != 0 && l2 != 128 ? "Pentium II" : "Celeron";
        case 7: return l2 == 1024 || l2 == 2048 ? "Pentium III Xeon" : "Pentium III";
        // Here the brand ID from leaf 1 EBX decides instead of the cache size; StandardDecode has
        // stored it by the time the constructor asks for a name.
        case 8: return FBrandID == 1 ? "Celeron" : FBrandID == 3 ? "Pentium III Xeon" : "Pentium III";
        case 10: return "Pentium III Xeon";
        case 11: return "Pentium III";
        default: return Format("P6 (Model %d)", FModel);
      }
    case 15: return FBrandID == 1 ? "Celeron" : FBrandID == 14 ? "Xeon" : "Pentium 4";
    default: return Format("P%d", FFamily);
  }
}

// AMD ------------------------------------------------------------------------

TProcessorFeaturesAMD::TProcessorFeaturesAMD(const TCpuidSource& Cpuid, std::uint32_t FeatureID) {
  FCPUType = ctAMD;
  // Leaf 1 is read here because StandardDecode keeps neither ECX nor EBX for AMD. FFeatures2 and
  // the brand fields come from this block whichever branch follows.
  if (FeatureID >= 1) {
    TCpuidResult leaf1 = Cpuid.ExecuteCPUID(1, 0);
    FFeatures = leaf1.EDX;
    FFeatures2 = leaf1.ECX;
    DecodeBrandFields(leaf1.EBX);
  }
  std::uint32_t ext = ExtendedLeafCount(Cpuid);
  if (ext != 0) {
    if (ext >= 0x80000001u) {
      TCpuidResult leaf = Cpuid.ExecuteCPUID(0x80000001u, 0);
      // With extended leaves present, family and model come from 80000001h; otherwise
      // StandardDecode takes them from leaf 1.
      DecodeSignature(leaf.EAX);
      FExFeatures = leaf.EDX;
      FExFeatures2 = leaf.ECX;
    }
    ReadBrandString(Cpuid, ext);
    if (ext >= 0x80000007u) FPowerManagement = Cpuid.ExecuteCPUID(0x80000007u, 0);
    if (ext >= 0x80000008u) FAddressSizes = Cpuid.ExecuteCPUID(0x80000008u, 0);
  } else {
    StandardDecode(Cpuid, FeatureID);
  }
  FHasExtendedInfo = ext != 0;
  if (ext >= 0x80000005u) FCacheInfo = std::make_unique<TAMDCacheInformation>(Cpuid, ext);

  // MMX extensions and 3DNow! are reported in the extended feature word, so without extended
  // leaves these flags are false.
  FHasExMMX = FHasExtendedInfo && Bit(FExFeatures, 22);
  FHas3DNow = FHasExtendedInfo && Bit(FExFeatures, 31);
  FHasEx3DNow = FHasExtendedInfo && Bit(FExFeatures, 30);
  if (Bit(FFeatures, 25)) FSupportsSSE.Include(ssSSE);
  if (Bit(FFeatures, 26)) FSupportsSSE.Include(ssSSE2);
  // SSE to SSE3 are tested in the leaf 1 words, the AMD-specific sets below in ECX of 80000001h.
  if (Bit(FFeatures2, 0)) FSupportsSSE.Include(ssSSE3);
  if (FHasExtendedInfo && Bit(FExFeatures2, 6)) FSupportsSSE.Include(ssSSE4A);
  if (FHasExtendedInfo && Bit(FExFeatures2, 11)) FSupportsSSE.Include(ssSSE5);

  if (!FHasExtendedInfo) SetName(FixedName());
}

std::string TProcessorFeaturesAMD::FixedName() const {
  // Windows-1252: \xAE is the registered sign, \x99 the trade mark sign.
  switch (FFamily) {
    case 4: return "Am486(R) or Am5x86";
    case 5:
      switch (FModel) {
        case 0:
        case 1:
        case 2:
        case 3: return Format("AMD-K5 (Model %d)", FModel);
        // A hex escape swallows every hex digit that follows it, so the space or hyphen after \xAE
        // is what ends it. A letter from A to F placed directly behind would become part of the
        // escape.
        case 6: return "AMD-K6\xAE (Model 6)";
        case 7: return "AMD-K6\xAE (Model 7)";
        case 8: return "AMD-K6\xAE-2 (Model 8)";
        case 9: return "AMD-K6\xAE-III (Model 9)";
        default: return Format("Unknown AMD (Model %d)", FModel);
      }
    case 6:
      switch (FModel) {
        case 1: return "AMD Athlon\x99 (Model 1)";
        case 2: return "AMD Athlon\x99 (Model 2)";
        case 3: return "AMD Duron\x99 (Model 3)";
        case 4: return "AMD Athlon\x99 (Model 4)";
        case 6: return "AMD Athlon\x99 XP (Model 6)";
        case 7: return "AMD Duron\x99 (Model 7)";
        case 8: return "AMD Athlon\x99 XP (Model 8)";
        case 10: return "AMD Athlon\x99 XP (Model 10)";
        default: return Format("Unknown AMD (Model %d)", FModel);
      }
    case 8: return "";
    default: return "Unknown AMD Chip";
  }
}

// Cyrix ----------------------------------------------------------------------

TProcessorFeaturesCyrix::TProcessorFeaturesCyrix(const TCpuidSource& Cpuid, std::uint32_t FeatureID) {
  FCPUType = ctCyrix;
  std::uint32_t ext = ExtendedLeafCount(Cpuid);
  if (ext != 0) {
    if (ext >= 0x80000001u) {
      // When this leaf exists, both the signature and the main feature word come from it, and leaf
      // 1 is not read at all.
      FFeatures = ReadExtendedSignature(Cpuid, 4).EDX;
    }
    ReadBrandString(Cpuid, ext);
  } else {
    StandardDecode(Cpuid, FeatureID);
  }
  FHasExtendedInfo = ext != 0;
  if (ext >= 0x80000005u) FCacheInfo = std::make_unique<TCyrixCacheInformation>(Cpuid, ext);

  if (!FHasExtendedInfo) {
    switch (FFamily) {
      case 4: SetName("Cyrix MediaGX"); break;
      // Other models of family 5 get an empty name. In the default case the family number is put
      // in front, so family 3 becomes "3x86".
      case 5: SetName(FModel == 2 ? "Cyrix 6x86" : FModel == 4 ? "Cyrix GXm" : ""); break;
      case 6: SetName("6x86MX"); break;
      default: SetName(Format("%dx86", FFamily)); break;
    }
  }
}

// VIA ------------------------------------------------------------------------

TProcessorFeaturesVIA::TProcessorFeaturesVIA(const TCpuidSource& Cpuid, std::uint32_t FeatureID) {
  FCPUType = ctVIA;
  std::uint32_t ext = ExtendedLeafCount(Cpuid);
  // The standard feature word comes from leaf 1 in both cases: the MMX, SSE
  // and 3DNow! bits tested below are leaf-1 bits on these processors.
  StandardDecode(Cpuid, FeatureID);
  if (ext != 0) {
    if (ext >= 0x80000001u) {
      // Replaces the type, family, model and stepping that StandardDecode took from leaf 1, while
      // FFeatures keeps the leaf 1 word.
      FExFeatures = ReadExtendedSignature(Cpuid, 2).EDX;
    }
    ReadBrandString(Cpuid, ext);
    // C0000000h reports the highest leaf of a separate Centaur range. If C0000001h exists, its EDX
    // overwrites the value just taken from 80000001h, so the order of the two reads matters.
    if (Cpuid.ExecuteCPUID(0xC0000000u, 0).EAX >= 0xC0000001u) FExFeatures = Cpuid.ExecuteCPUID(0xC0000001u, 0).EDX;
  }
  FHasExtendedInfo = ext >= 0x80000001u;
  if (ext >= 0x80000005u) FCacheInfo = std::make_unique<TViaCacheInformation>(Cpuid, ext);

  FHas3DNow = Bit(FFeatures, 31);
  if (Bit(FFeatures, 25)) FSupportsSSE.Include(ssSSE);
  if (!FHasExtendedInfo) SetName("C3");
}

// Transmeta ------------------------------------------------------------------

TProcessorFeaturesTransmeta::TProcessorFeaturesTransmeta(const TCpuidSource& Cpuid, std::uint32_t FeatureID) {
  FCPUType = ctTransmeta;
  if (FeatureID >= 1) {
    TCpuidResult leaf1 = Cpuid.ExecuteCPUID(1, 0);
    DecodeSignature(leaf1.EAX);
    FFeatures = leaf1.EDX;
  }
  TCpuidResult top = Cpuid.ExecuteCPUID(kExtendedBase, 0);
  std::uint32_t ext = top.EAX;
  const std::uint32_t vendor[3] = {top.EBX, top.EDX, top.ECX};
  // The vendor text, in the order EBX, EDX, ECX, serves as a provisional name. The brand string
  // overwrites it where leaf 80000002h exists, and "Crusoe" replaces it when there are no extended
  // leaves.
  std::memcpy(FCPUName.data(), vendor, 12);
  if (ext != 0) {
    if (ext >= 0x80000001u) FExFeatures = Cpuid.ExecuteCPUID(0x80000001u, 0).EDX;
    ReadBrandString(Cpuid, ext);
  }
  // The vendor leaves: hardware and code-morphing revisions, information
  // text and the current operating point. Kept raw; nothing reads them.
  FVendorLeaves[0] = Cpuid.ExecuteCPUID(0x80860000u, 0);
  std::uint32_t vendorTop = FVendorLeaves[0].EAX;
  for (std::uint32_t i = 1; i < 8; ++i) {
    std::uint32_t leaf = 0x80860000u + i;
    // The first vendor leaf gives the highest one available. With 80860006h as the top, entries
    // 1-6 are filled and the loop ends at i = 7.
    if (vendorTop < leaf) break;
    // Leaf 7 additionally needs bit 1 of leaf 1's EDX. That entry is already filled, because the
    // loop cannot reach 7 without having read 1.
    if (i == 7 && !Bit(FVendorLeaves[1].EDX, 1)) break;
    FVendorLeaves[i] = Cpuid.ExecuteCPUID(leaf, 0);
  }
  FHasExtendedInfo = ext != 0;
  if (ext >= 0x80000005u) FCacheInfo = std::make_unique<TTransmetaCacheInformation>(Cpuid, ext);
  if (!FHasExtendedInfo) SetName("Crusoe");
}

// ---------------------------------------------------------------------------

TProcessorInfo::TProcessorInfo(const TCpuidSource& Cpuid) {
  // Without the instruction no leaf may be executed. FFeatures then stays null and the vendor
  // string empty, so code using the object has to cope with both.
  if (!Cpuid.HasCPUIDInstruction()) return;
  TCpuidResult leaf0 = Cpuid.ExecuteCPUID(0, 0);
  char vendor[12];
  // The vendor text lies in EBX, EDX, ECX order, for example "Genu", "ineI", "ntel". It fills all
  // 12 bytes without a terminator, hence the bounded length below.
  const std::uint32_t words[3] = {leaf0.EBX, leaf0.EDX, leaf0.ECX};
  std::memcpy(vendor, words, 12);
  FVendorString.assign(vendor, strnlen(vendor, 12));

  // The highest basic leaf. It is passed on as FeatureID, which the constructors compare with 1, 2
  // or 4 before reading those leaves.
  const std::uint32_t featureID = leaf0.EAX;
  // A view into FVendorString, which must not change while v is in use. Comparisons are exact, so
  // the trailing space in "VIA VIA VIA " counts.
  const std::string_view v = FVendorString;
  if (v == "GenuineIntel")
    FFeatures = std::make_unique<TProcessorFeaturesIntel>(Cpuid, featureID);
  else if (v == "AuthenticAMD")
    FFeatures = std::make_unique<TProcessorFeaturesAMD>(Cpuid, featureID);
  else if (v == "CyrixInstead")
    FFeatures = std::make_unique<TProcessorFeaturesCyrix>(Cpuid, featureID);
  else if (v == "CentaurHauls" || v == "VIA VIA VIA ")
    FFeatures = std::make_unique<TProcessorFeaturesVIA>(Cpuid, featureID);
  else if (v == "TransmetaCPU" || v == "GenuineTMx86")
    FFeatures = std::make_unique<TProcessorFeaturesTransmeta>(Cpuid, featureID);
  else  // "Geode by NSC", "NexGenDriven", "RiseRiseRise", "SiS SiS SiS ", "UMC UMC UMC " and the rest
    FFeatures = std::make_unique<TProcessorFeaturesStandard>(Cpuid, featureID);
}

const TProcessorInfo& ProcessorInfo() {
  // The processor is queried on the first call, and every later call returns the same object.
  // Concurrent first calls wait until it is built.
  static const TProcessorInfo kInfo;
  return kInfo;
}

}  // namespace kiv
