// Processor identification replayed from recorded CPUID answers of several
// processors, and the feature set the bindings derive from it.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "common/Kiv_Bindings.h"
#include "common/Kiv_ProcessorInfo.h"

namespace kiv {
namespace {

// Leaves not recorded answer zeros, as reserved leaves do.
class TRecordedCpuid : public TCpuidSource {
 public:
  // Answers by leaf number, each in the order EAX, EBX, ECX, EDX.
  std::map<std::uint32_t, TCpuidResult> Leaves;
  bool HasCpuid = true;
  // Every leaf asked for, in order, recorded or not; mutable because ExecuteCPUID is const.
  mutable std::vector<std::uint32_t> Executed;

  bool HasCPUIDInstruction() const override { return HasCpuid; }
  TCpuidResult ExecuteCPUID(std::uint32_t Leaf, std::uint32_t SubLeaf) const override {
    // The map has no key for subleaves, so a request for any other than 0 would get the wrong
    // answer; it fails the test instead.
    EXPECT_EQ(SubLeaf, 0u);
    Executed.push_back(Leaf);
    auto it = Leaves.find(Leaf);
    return it == Leaves.end() ? TCpuidResult{} : it->second;
  }

  // CPUID spells the vendor in EBX, EDX, ECX, hence w[2] before w[1]: "GenuineIntel" puts "Genu"
  // in EBX, "ntel" in ECX and "ineI" in EDX. Text must have at least 12 characters, as 12 bytes
  // are copied whatever its length. MaxLeaf goes to EAX as the highest standard leaf.
  TRecordedCpuid& Vendor(const char* Text, std::uint32_t MaxLeaf) {
    std::uint32_t w[3];
    std::memcpy(w, Text, 12);
    Leaves[0] = {MaxLeaf, w[0], w[2], w[1]};
    return *this;
  }
  // Spreads the name over leaves 80000002h to 80000004h, 16 bytes each. Text past 47 characters is
  // cut, which keeps a closing zero. Leaf 80000000h, which announces how far the extended leaves
  // go, is left to the caller.
  TRecordedCpuid& Brand(const char* Text) {
    char name[48] = {};
    std::strncpy(name, Text, 47);
    for (std::uint32_t i = 0; i < 3; ++i) {
      std::uint32_t w[4];
      std::memcpy(w, name + 16 * i, 16);
      Leaves[0x80000002u + i] = {w[0], w[1], w[2], w[3]};
    }
    return *this;
  }
  // Replaces an answer already recorded for the leaf, so a test can change one word of a
  // ready-made processor.
  TRecordedCpuid& Leaf(std::uint32_t Leaf, TCpuidResult R) {
    Leaves[Leaf] = R;
    return *this;
  }
};

// Core i7-4770 (Haswell).
TRecordedCpuid IntelHaswell() {
  TRecordedCpuid c;
  c.Vendor("GenuineIntel", 0xD)
      .Leaf(1, {0x000306C3, 0x02100800, 0x7FFAFBFF, 0xBFEBFBFF})
      .Leaf(2, {0x76036301, 0x00F0B5FF, 0x00000000, 0x00C10000})
      .Leaf(4, {0x1C004121, 0x01C0003F, 0x0000003F, 0})
      .Leaf(0x80000000u, {0x80000008u, 0, 0, 0})
      .Leaf(0x80000001u, {0, 0, 0x00000021, 0x2C100800})
      .Leaf(0x80000006u, {0, 0, 0x01006040, 0})
      .Leaf(0x80000008u, {0x00003027, 0, 0, 0})
      .Brand("       Intel(R) Core(TM) i7-4770 CPU @ 3.40GHz");
  return c;
}

// Athlon 64 X2 (family 15, with 3DNow! and the MMX extensions).
TRecordedCpuid AmdAthlon64() {
  TRecordedCpuid c;
  c.Vendor("AuthenticAMD", 1)
      .Leaf(1, {0x00020FB1, 0x01020800, 0x00000001, 0x178BFBFF})
      .Leaf(0x80000000u, {0x80000018u, 0, 0, 0})
      .Leaf(0x80000001u, {0x00020FB1, 0, 0x0000011F, 0xEBD3FBFF})
      .Leaf(0x80000005u, {0xFF08FF08, 0xFF20FF20, 0x40020140, 0x40020140})
      .Leaf(0x80000006u, {0, 0x42004200, 0x02008140, 0x00100000})
      .Brand("AMD Athlon(tm) 64 X2 Dual Core Processor 4800+");
  return c;
}

TEST(ProcessorInfo, IntelWithBrandStringAndCaches) {
  TRecordedCpuid cpuid = IntelHaswell();
  TProcessorInfo info(cpuid);
  EXPECT_EQ(info.VendorString(), "GenuineIntel");
  EXPECT_EQ(info.Features()->VendorShortName(), "Intel");
  EXPECT_EQ(info.CPUType(), ctIntel);
  // The brand string keeps its leading spaces.
  EXPECT_EQ(info.CPUName(), "       Intel(R) Core(TM) i7-4770 CPU @ 3.40GHz");
  // Signature 0x000306C3 read from the right: stepping 3, model 0xC, family 6, and extended model
  // 3 in bits 16 to 19. Model and extended model are reported apart, not joined as 0x3C.
  EXPECT_EQ(info.Family(), 6);
  EXPECT_EQ(info.Model(), 0xC);
  EXPECT_EQ(info.ExtendedModel(), 3);
  EXPECT_EQ(info.Stepping(), 3);
  // EBX of leaf 1 is 0x02100800, one field a byte: APIC ID 2, logical count 0x10 = 16, flush line
  // size 8, brand index 0. The sizes and counts are the raw fields.
  EXPECT_EQ(info.FlushLineSize(), 8);
  EXPECT_EQ(info.APICID(), 2);
  EXPECT_TRUE(info.HyperThreading());
  EXPECT_EQ(info.LogicalCore(), 16);
  EXPECT_TRUE(info.HasMMX());
  EXPECT_TRUE(info.HasConditionalMove());
  EXPECT_FALSE(info.Has3DNow());
  EXPECT_EQ(info.SupportsSSE(), TSSESupports({ssSSE, ssSSE2, ssSSE3, ssSSE3x, ssSSE4A, ssSSE4B, ssAVX}));
  EXPECT_EQ(ProcessorFeaturesOf(info),
            TProcessorFeatures({pfMMX, pfCMOV, pfSSE, pfSSE2, pfSSE3, pfSSE3x, pfSSE4A, pfSSE4B, pfAVX}));

  // The cast also checks that the Intel class describes the caches, since the descriptor list is
  // reached through it.
  auto* cache = dynamic_cast<const TIntelCacheInformation*>(info.Features()->CacheInfo());
  ASSERT_NE(cache, nullptr);
  // Descriptors are numbered from the low byte of EAX: 0x76036301 gives 01, 63, 03, 76, so index 3
  // is the top byte.
  EXPECT_EQ(cache->Descriptors()[3], 0x76);
  // 80000006h gives L2 (256 KB, line 64); descriptors 0x63 and 0x76 are not
  // caches, so L1 and L3 come from nothing.
  EXPECT_EQ(cache->L2Cache()->Size(), 256u);
  // ECX of 80000006h is 0x01006040: size 0x0100 = 256 in the high half, associativity code 6 in
  // bits 12 to 15, line size 0x40 = 64 in the low byte. The code is passed on as it stands, not
  // turned into a number of ways.
  EXPECT_EQ(cache->L2Cache()->LineSize(), 64);
  EXPECT_EQ(cache->L2Cache()->Associativity(), 6);
  EXPECT_EQ(cache->L1DataCache()->Size(), 0u);

  // Only leaves the processor reports are executed.
  for (std::uint32_t leaf : cpuid.Executed)
    EXPECT_TRUE(leaf <= 0xD || (leaf >= 0x80000000u && leaf <= 0x80000008u)) << std::hex << leaf;
}

TEST(ProcessorInfo, IntelCacheDescriptorsAndFixedNames) {
  // A family-6 model-5 processor without extended leaves: the name depends on
  // the L2 total of the leaf-2 descriptors (0x43: 512 KB, 0x44: 1 MB, 0x45: 2 MB).
  const struct {
    // Four descriptors, one a byte. 0x0C040843 holds 43 (L2, 512 KB), 08 (L1 instructions, 16 KB),
    // 04 and 0C (L1 data, 16 KB); 0x40 in the low byte stands for no L2.
    std::uint32_t EDX;
    const char* Name;
    std::uint32_t L2;
  } cases[] = {
      {0x0C040843, "Pentium II", 512}, {0x0C040844, "Pentium II Xeon", 1024}, {0x0C040845, "Pentium II Xeon", 2048},
      {0x0C040840, "Celeron", 0},      {0x0C434308, "Pentium II Xeon", 1024},  // two 512 KB descriptors add up
  };
  for (const auto& c : cases) {
    TRecordedCpuid cpuid;
    cpuid.Vendor("GenuineIntel", 2)
        .Leaf(1, {0x00000652, 0, 0, 0x0183FBFF})
        .Leaf(2, {0x03020101, 0, 0, c.EDX})
        .Leaf(0x80000000u, {0x00000002, 0, 0, 0});
    // Leaf 80000000h answered 2, which is below 80000000h and so announces no extended leaves;
    // name and L2 size must come from leaves 1 and 2.
    TProcessorInfo info(cpuid);
    EXPECT_EQ(info.CPUName(), c.Name) << std::hex << c.EDX;
    auto* cache = dynamic_cast<const TCustomL3CacheInformation*>(info.Features()->CacheInfo());
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->L2Cache()->Size(), c.L2);
    EXPECT_EQ(cache->L1DataCache()->Size(), 16u);         // 0x0C
    EXPECT_EQ(cache->L1InstructionCache()->Size(), 16u);  // 0x08
  }
  // Without leaf 2 there is no cache description: "Celeron".
  TRecordedCpuid old;
  old.Vendor("GenuineIntel", 1).Leaf(1, {0x00000650, 0, 0, 0x0183FBFF});
  EXPECT_EQ(TProcessorInfo(old).CPUName(), "Celeron");

  const struct {
    // Signature is EAX of leaf 1 and BrandEBX its brand index. The index tells apart chips with
    // one signature: 0x0681 is a Celeron with 1, a Pentium III with 2 and a Pentium III Xeon with
    // 3. Models without a name of their own fall back to family and model, as 0x06D6 does with
    // model 0xD = 13.
    std::uint32_t Signature, BrandEBX;
    const char* Name;
  } names[] = {
      {0x0481, 0, "Intel DX4 Processor"},
      {0x0490, 0, "Intel 486 Processor"},
      {0x0543, 0, "Pentium"},
      {0x0612, 0, "Pentium Pro"},
      {0x0681, 1, "Celeron"},
      {0x0681, 3, "Pentium III Xeon"},
      {0x0681, 2, "Pentium III"},
      {0x06D6, 0, "P6 (Model 13)"},
      {0x0F24, 14, "Xeon"},
      {0x0F24, 0, "Pentium 4"},
      {0x0300, 0, "P3"},
  };
  for (const auto& n : names) {
    TRecordedCpuid cpuid;
    cpuid.Vendor("GenuineIntel", 1).Leaf(1, {n.Signature, n.BrandEBX, 0, 0});
    EXPECT_EQ(TProcessorInfo(cpuid).CPUName(), n.Name) << std::hex << n.Signature;
  }
}

// EDX has the hyper-threading bit (28) set, but the count byte of EBX 0x05000800 is 0. The logical
// count is then 1, not 0, while the top byte still gives APIC ID 5.
TEST(ProcessorInfo, IntelHyperThreadingWithoutLogicalCount) {
  TRecordedCpuid cpuid;
  cpuid.Vendor("GenuineIntel", 1).Leaf(1, {0x00000F29, 0x05000800, 0, 0x1FEBFBFF});
  TProcessorInfo info(cpuid);
  EXPECT_TRUE(info.HyperThreading());
  EXPECT_EQ(info.LogicalCore(), 1);
  EXPECT_EQ(info.APICID(), 5);
}

TEST(ProcessorInfo, AmdExtendedFeaturesAndCaches) {
  TRecordedCpuid cpuid = AmdAthlon64();
  TProcessorInfo info(cpuid);
  EXPECT_EQ(info.CPUType(), ctAMD);
  EXPECT_EQ(info.Features()->VendorShortName(), "AMD");
  EXPECT_EQ(info.CPUName(), "AMD Athlon(tm) 64 X2 Dual Core Processor 4800+");
  EXPECT_EQ(info.Family(), 15);
  // Signature 0x00020FB1 has family 0xF, extended model 2 and an extended family of 0, so the
  // family stays 15.
  EXPECT_EQ(info.ExtendedModel(), 2);
  // The third byte of EBX 0x01020800 is 2.
  EXPECT_EQ(info.LogicalCore(), 2);
  // These three come from EDX of leaf 80000001h, 0xEBD3FBFF: bit 22 for the MMX extensions, 31 for
  // 3DNow! and 30 for its extensions.
  EXPECT_TRUE(info.HasExMMX());
  EXPECT_TRUE(info.Has3DNow());
  EXPECT_TRUE(info.HasEx3DNow());
  EXPECT_EQ(info.SupportsSSE(), TSSESupports({ssSSE, ssSSE2, ssSSE3}));
  EXPECT_EQ(ProcessorFeaturesOf(info),
            TProcessorFeatures({pfMMX, pfEMMX, pf3DNow, pf3DNowExt, pfCMOV, pfSSE, pfSSE2, pfSSE3}));
  auto* cache = dynamic_cast<const TAMDCacheInformation*>(info.Features()->CacheInfo());
  ASSERT_NE(cache, nullptr);
  // The L1 words of 80000005h are laid out unlike the L2 word: 0x40020140 is size 0x40 = 64 KB,
  // associativity 2, one line per tag and line size 0x40 = 64.
  EXPECT_EQ(cache->L1DataCache()->Size(), 64u);
  EXPECT_EQ(cache->L1DataCache()->Associativity(), 2);
  EXPECT_EQ(cache->L1InstructionCache()->LineSize(), 64);
  EXPECT_EQ(cache->L2Cache()->Size(), 512u);
  EXPECT_EQ(cache->L2Cache()->Associativity(), 8);
  EXPECT_EQ(cache->L3Cache()->Size(), 2u);  // 1 MB in 512 KB units

  // SSE4a and SSE5 come from the second extended word.
  cpuid.Leaf(0x80000001u, {0x00100F42, 0, 0x00000840, 0xEFD3FBFF});
  // ECX 0x840 sets bits 6 and 11, one for each added entry; the other three still follow from leaf
  // 1. A new TProcessorInfo is built on the changed answers.
  EXPECT_EQ(TProcessorInfo(cpuid).SupportsSSE(), TSSESupports({ssSSE, ssSSE2, ssSSE3, ssSSE4A, ssSSE5}));
}

TEST(ProcessorInfo, AmdWithoutExtendedLeavesIsNamedByModel) {
  const struct {
    // Family and model pick the name: 0x0580 is family 5, model 8. The \xAE and \x99 in the names
    // are single bytes, not UTF-8. A hex escape takes in every hex digit after it, so the
    // character that follows one must not be such a digit.
    std::uint32_t Signature;
    const char* Name;
  } cases[] = {
      {0x0480, "Am486(R) or Am5x86"},
      {0x0520, "AMD-K5 (Model 2)"},
      {0x0580, "AMD-K6\xAE-2 (Model 8)"},
      {0x05F0, "Unknown AMD (Model 15)"},
      {0x0620, "AMD Athlon\x99 (Model 2)"},
      {0x0670, "AMD Duron\x99 (Model 7)"},
      {0x0800, ""},
      {0x0700, "Unknown AMD Chip"},
  };
  for (const auto& c : cases) {
    TRecordedCpuid cpuid;
    cpuid.Vendor("AuthenticAMD", 1).Leaf(1, {c.Signature, 0, 0, 0x008001BF});
    TProcessorInfo info(cpuid);
    EXPECT_EQ(info.CPUName(), c.Name);
    // Leaf 80000000h is not recorded and answers zeros, so neither the cache leaves nor the 3DNow!
    // bit can be had; MMX is bit 23 of the standard word.
    EXPECT_FALSE(info.HasCacheInfo());
    EXPECT_FALSE(info.Has3DNow()) << "no extended leaves";
    EXPECT_TRUE(info.HasMMX());
  }
}

TEST(ProcessorInfo, OtherVendorClasses) {
  const struct {
    // Exactly 12 characters, trailing space included, because Vendor copies 12 bytes and
    // VendorString must give them back unchanged.
    const char* Vendor;
    TCPUType Type;
    const char* ShortName;
    const char* Name;  // without extended leaves
  } cases[] = {
      {"CyrixInstead", ctCyrix, "Cyrix", "6x86MX"},
      {"CentaurHauls", ctVIA, "VIA", "C3"},
      {"VIA VIA VIA ", ctVIA, "VIA", "C3"},
      {"TransmetaCPU", ctTransmeta, "Transmeta", "Crusoe"},
      {"GenuineTMx86", ctTransmeta, "Transmeta", "Crusoe"},
      {"Geode by NSC", ctUnknown, "Unknown", ""},
      {"SiS SiS SiS ", ctUnknown, "Unknown", ""},
      {"SomethingNew", ctUnknown, "Unknown", ""},
  };
  for (const auto& c : cases) {
    TRecordedCpuid cpuid;
    // MMX, CMOV, SSE and bit 31 (3DNow! on VIA) in the standard word.
    cpuid.Vendor(c.Vendor, 1).Leaf(1, {0x00000600, 0x0F000800, 0, 0x82808001});
    TProcessorInfo info(cpuid);
    EXPECT_EQ(info.VendorString(), c.Vendor);
    EXPECT_EQ(info.CPUType(), c.Type) << c.Vendor;
    EXPECT_EQ(info.Features()->VendorShortName(), c.ShortName);
    EXPECT_EQ(info.CPUName(), c.Name) << c.Vendor;
    EXPECT_EQ(info.Family(), 6) << c.Vendor;
    // Only Intel and AMD read the EBX fields.
    EXPECT_EQ(info.BrandID(), 0);
    EXPECT_EQ(info.FlushLineSize(), 0);
    EXPECT_EQ(info.APICID(), 0);
    EXPECT_EQ(info.LogicalCore(), 0);
    const TProcessorFeatures features = ProcessorFeaturesOf(info);
    // An unknown vendor yields no features even though the MMX, CMOV and SSE bits are set in its
    // answer.
    if (c.Type == ctUnknown) {
      EXPECT_TRUE(features.IsEmpty()) << c.Vendor;
    } else {
      EXPECT_TRUE(features.Contains(pfMMX)) << c.Vendor;
      // All rows share the same EDX word, so the differences come from the vendor class: SSE and
      // bit 31 count for VIA alone here. The SSE2 bit, 26, is clear.
      EXPECT_EQ(features.Contains(pfSSE), c.Type == ctVIA) << c.Vendor;
      EXPECT_EQ(features.Contains(pf3DNow), c.Type == ctVIA) << c.Vendor;
      EXPECT_FALSE(features.Contains(pfSSE2));
    }
  }
}

TEST(ProcessorInfo, ExtendedLeavesOfViaCyrixTransmeta) {
  TRecordedCpuid via;
  via.Vendor("CentaurHauls", 1)
      .Leaf(1, {0x00000698, 0, 0, 0x0381B93F})
      .Leaf(0x80000000u, {0x80000006u, 0, 0, 0})
      .Leaf(0x80000001u, {0x00000698, 0, 0, 0x00000000})
      .Leaf(0x80000005u, {0, 0, 0x40040120, 0x40040120})
      .Leaf(0x80000006u, {0, 0, 0x00404120, 0})
      .Leaf(0xC0000000u, {0xC0000001u, 0, 0, 0})
      .Leaf(0xC0000001u, {0, 0, 0, 0x000000CC})
      .Brand("VIA Nehemiah");
  TProcessorInfo viaInfo(via);
  EXPECT_EQ(viaInfo.CPUName(), "VIA Nehemiah");
  // The vendor's own range: C0000000h announces C0000001h, whose EDX holds these flags.
  EXPECT_EQ(viaInfo.ExFeatures(), 0xCCu);
  EXPECT_EQ(viaInfo.Model(), 9);
  EXPECT_TRUE(ProcessorFeaturesOf(viaInfo).Contains(pfSSE));
  auto* viaCache = dynamic_cast<const TViaCacheInformation*>(viaInfo.Features()->CacheInfo());
  ASSERT_NE(viaCache, nullptr);
  EXPECT_EQ(viaCache->L1DataCache()->Size(), 64u);
  // 0x00404120 has 0x0040 = 64 in its high half, the L2 size in KB.
  EXPECT_EQ(viaCache->L2Cache()->Size(), 64u);

  TRecordedCpuid cyrix;
  cyrix.Vendor("CyrixInstead", 1)
      .Leaf(0x80000000u, {0x80000005u, 0, 0, 0})
      .Leaf(0x80000001u, {0x00002652, 0, 0, 0x0080A135})
      .Brand("Cyrix MII");
  TProcessorInfo cyrixInfo(cyrix);
  EXPECT_EQ(cyrixInfo.CPUName(), "Cyrix MII");
  // No leaf 1 is recorded, so these values can come only from 80000001h: 0x2652 is type 2, family
  // 6, model 5, stepping 2, and its EDX has the MMX bit set.
  EXPECT_EQ(cyrixInfo.ProcessorType(), 2);
  EXPECT_EQ(cyrixInfo.Model(), 5);
  EXPECT_TRUE(cyrixInfo.HasMMX());
  EXPECT_TRUE(cyrixInfo.HasCacheInfo());  // raw words only, no units
  EXPECT_NE(dynamic_cast<const TCyrixCacheInformation*>(cyrixInfo.Features()->CacheInfo()), nullptr);

  TRecordedCpuid crusoe;
  std::uint32_t w[3];
  // Leaf 80000000h carries a vendor text in the same register order as leaf 0, but Vendor writes
  // leaf 0 alone, so the words are split by hand.
  std::memcpy(w, "TransmetaCPU", 12);
  crusoe.Vendor("GenuineTMx86", 1)
      .Leaf(1, {0x00000543, 0, 0, 0x0080893F})
      .Leaf(0x80000000u, {0x80000001u, w[0], w[2], w[1]})
      .Leaf(0x80860000u, {0x80860007u, 0, 0, 0})
      .Leaf(0x80860001u, {0, 0, 0, 0x00000002});
  TProcessorInfo crusoeInfo(crusoe);
  // Without brand leaves the name keeps the vendor text of 80000000h.
  EXPECT_EQ(crusoeInfo.CPUName(), "TransmetaCPU");
  // The walk through the 8086xxxxh leaves must reach the highest one announced by 80860000h and
  // come last, even though that leaf itself answers zeros here.
  EXPECT_EQ(crusoe.Executed.back(), 0x80860007u);
}

TEST(ProcessorInfo, NoCpuidInstruction) {
  TRecordedCpuid cpuid = IntelHaswell();
  // The full Haswell answers stay in place, so anything read in spite of the missing instruction
  // would show up below.
  cpuid.HasCpuid = false;
  TProcessorInfo info(cpuid);
  EXPECT_EQ(info.VendorString(), "");
  // There is no vendor object in this case; HasMMX and ProcessorFeaturesOf must still cope and
  // report nothing.
  EXPECT_EQ(info.Features(), nullptr);
  EXPECT_EQ(info.CPUName(), "");
  EXPECT_EQ(info.Family(), 0);
  EXPECT_FALSE(info.HasMMX());
  EXPECT_TRUE(ProcessorFeaturesOf(info).IsEmpty());
  EXPECT_TRUE(cpuid.Executed.empty());
}

TEST(ProcessorInfo, ZeroHighestLeaf) {
  TRecordedCpuid cpuid;
  // Leaf 1 is filled, with all feature bits set, but lies above the highest leaf 0 and must be
  // ignored. Unlike without CPUID, Features() is an object here, with an empty feature word.
  cpuid.Vendor("SomethingNew", 0).Leaf(1, {0x00000600, 0x0F000800, 0, 0xFFFFFFFF});
  TProcessorInfo info(cpuid);
  EXPECT_EQ(info.Family(), 0);
  EXPECT_EQ(info.Features()->Features(), 0u);
}

#if defined(__x86_64__)
// Uses the real processor. MMX and SSE2 belong to the x86-64 baseline, so they may be absent only
// for a vendor not recognised, whose feature set stays empty.
TEST(ProcessorInfo, RunningProcessor) {
  EXPECT_FALSE(ProcessorInfo().VendorString().empty());
  EXPECT_TRUE(ProcessorFeatures().Contains(pfMMX) || ProcessorInfo().CPUType() == ctUnknown);
  EXPECT_TRUE(ProcessorFeatures().Contains(pfSSE2) || ProcessorInfo().CPUType() == ctUnknown);
}
#endif

}  // namespace
}  // namespace kiv
