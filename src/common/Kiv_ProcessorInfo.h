#pragma once
// Processor identification through CPUID: vendor, family and model, feature
// words, a name and a cache description, and which SIMD extensions exist.
// The detection runs once (ProcessorInfo()); the CPUID instruction is reached
// through TCpuidSource so that tests can replay recorded register values.
// Everything here is read-only after construction and safe to read from any
// thread.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "common/Kiv_EnumSet.h"

namespace kiv {

enum TCPUType : std::uint8_t { ctUnknown, ctIntel, ctCyrix, ctAMD, ctTransmeta, ctVIA };

enum TSSESupport : std::uint8_t { ssSSE, ssSSE2, ssSSE3, ssSSE3x, ssSSE4A, ssSSE4B, ssSSE5, ssAVX };
using TSSESupports = TEnumSet<TSSESupport, std::uint8_t>;

struct TCpuidResult {
  std::uint32_t EAX = 0, EBX = 0, ECX = 0, EDX = 0;
  bool operator==(const TCpuidResult&) const = default;
};

// Where CPUID answers come from: the processor, or a recording in tests.
class TCpuidSource {
 public:
  virtual ~TCpuidSource() = default;
  virtual bool HasCPUIDInstruction() const = 0;
  virtual TCpuidResult ExecuteCPUID(std::uint32_t Leaf, std::uint32_t SubLeaf) const = 0;
};

// The running processor (no CPUID on non-x86 builds).
const TCpuidSource& HardwareCpuid();

// ---------------------------------------------------------------------------
// Cache descriptions

class TCacheUnitInformation {
 public:
  TCacheUnitInformation(std::uint8_t Associativity, std::uint8_t LineSize, std::uint32_t Size)
      : FAssociativity(Associativity), FLineSize(LineSize), FSize(Size) {}
  std::uint8_t Associativity() const { return FAssociativity; }
  std::uint8_t LineSize() const { return FLineSize; }
  // As the processor reports it: kilobytes for L1 and L2.
  std::uint32_t Size() const { return FSize; }

 private:
  std::uint8_t FAssociativity;
  std::uint8_t FLineSize;
  std::uint32_t FSize;
};

class TCustomCacheInformation {
 public:
  virtual ~TCustomCacheInformation() = default;
};

class TCustomL1L2CacheInformation : public TCustomCacheInformation {
 public:
  const TCacheUnitInformation* L1DataCache() const { return FL1DataCache.get(); }
  const TCacheUnitInformation* L1InstructionCache() const { return FL1InstructionCache.get(); }
  const TCacheUnitInformation* L2Cache() const { return FL2Cache.get(); }

 protected:
  std::unique_ptr<TCacheUnitInformation> FL1DataCache, FL1InstructionCache, FL2Cache;
};

class TCustomL3CacheInformation : public TCustomL1L2CacheInformation {
 public:
  const TCacheUnitInformation* L3Cache() const { return FL3Cache.get(); }

 protected:
  std::unique_ptr<TCacheUnitInformation> FL3Cache;
};

class TIntelCacheInformation : public TCustomL3CacheInformation {
 public:
  TIntelCacheInformation(const TCpuidSource& Cpuid, std::uint32_t ExtendedFeatureID);
  const std::array<std::uint8_t, 16>& Descriptors() const { return FDescriptors; }
  std::uint8_t L3LinesPerSector() const { return FL3LinesPerSector; }

 private:
  std::array<std::uint8_t, 16> FDescriptors{};
  std::uint8_t FL3LinesPerSector = 0;
  std::uint32_t FL2CacheInfo = 0;
};

class TAMDCacheInformation : public TCustomL3CacheInformation {
 public:
  TAMDCacheInformation(const TCpuidSource& Cpuid, std::uint32_t ExtendedFeatureID);

 private:
  std::array<std::uint16_t, 8> FTLB{};
  std::uint32_t FL2CacheInfo = 0;
  std::uint32_t FL3CacheInfo = 0;
};

// Raw words only; there are no cache units.
class TCyrixCacheInformation : public TCustomCacheInformation {
 public:
  TCyrixCacheInformation(const TCpuidSource& Cpuid, std::uint32_t ExtendedFeatureID);

 private:
  TCpuidResult FL1AndTLB;
};

// L1 from leaf 80000005h and L2 from 80000006h, no L3 (VIA and Transmeta).
class TL1L2LeafCacheInformation : public TCustomL1L2CacheInformation {
 public:
  TL1L2LeafCacheInformation(const TCpuidSource& Cpuid, std::uint32_t ExtendedFeatureID);

 private:
  std::uint32_t FTLBData = 0, FTLBCode = 0;
  std::uint32_t FL2CacheInfo = 0;
};

class TViaCacheInformation : public TL1L2LeafCacheInformation {
 public:
  using TL1L2LeafCacheInformation::TL1L2LeafCacheInformation;
};

class TTransmetaCacheInformation : public TL1L2LeafCacheInformation {
 public:
  using TL1L2LeafCacheInformation::TL1L2LeafCacheInformation;
};

// ---------------------------------------------------------------------------
// Feature objects

class TCustomProcessorFeatures {
 public:
  virtual ~TCustomProcessorFeatures() = default;
  // "Intel", "AMD", "Cyrix", "VIA", "Transmeta" or "Unknown".
  virtual std::string VendorShortName() const = 0;

  // The name up to its first zero byte (single-byte text, Windows-1252).
  std::string CPUName() const;
  TCPUType CPUType() const { return FCPUType; }
  std::uint8_t Family() const { return FFamily; }
  std::uint8_t Model() const { return FModel; }
  std::uint8_t ExtendedFamily() const { return FExtendedFamily; }
  std::uint8_t ExtendedModel() const { return FExtendedModel; }
  std::uint8_t ProcessorType() const { return FProcessorType; }
  std::uint32_t Features() const { return FFeatures; }
  std::uint8_t Stepping() const { return FStepping; }
  bool HasCacheInfo() const { return FCacheInfo != nullptr; }
  const TCustomCacheInformation* CacheInfo() const { return FCacheInfo.get(); }
  bool HyperThreading() const { return (FFeatures >> 28) & 1; }
  std::uint8_t LogicalCore() const { return FLogicalCore; }
  std::uint8_t BrandID() const { return FBrandID; }
  // Raw, in units of 8 bytes.
  std::uint8_t FlushLineSize() const { return FFlushLineSize; }
  std::uint8_t APICID() const { return FAPICID; }
  std::uint32_t ExFeatures() const { return FExFeatures; }

 protected:
  TCustomProcessorFeatures() { FCPUName.fill(0); }
  // Leaf 1 as every vendor reads it; the Intel-only fields when CPUType is
  // ctIntel (set FCPUType first).
  void StandardDecode(const TCpuidSource& Cpuid, std::uint32_t FeatureID);
  void DecodeSignature(std::uint32_t EAX);
  void DecodeBrandFields(std::uint32_t EBX);
  // Leaves 80000002h to 80000004h as far as ExtendedFeatureID reaches.
  void ReadBrandString(const TCpuidSource& Cpuid, std::uint32_t ExtendedFeatureID);
  void SetName(const std::string& Name);

  std::array<char, 48> FCPUName;
  TCPUType FCPUType = ctUnknown;
  std::unique_ptr<TCustomCacheInformation> FCacheInfo;
  std::uint32_t FExFeatures = 0;
  std::uint8_t FExtendedFamily = 0, FExtendedModel = 0, FFamily = 0;
  std::uint32_t FFeatures = 0;
  std::uint8_t FLogicalCore = 0, FModel = 0, FProcessorType = 0, FStepping = 0;
  std::uint8_t FBrandID = 0, FFlushLineSize = 0, FAPICID = 0;
};

class TProcessorFeaturesStandard : public TCustomProcessorFeatures {
 public:
  TProcessorFeaturesStandard(const TCpuidSource& Cpuid, std::uint32_t FeatureID);
  std::string VendorShortName() const override { return "Unknown"; }
};

class TCustomProcessorExtendedFeatures : public TCustomProcessorFeatures {
 public:
  virtual bool HasMMX() const { return (FFeatures >> 23) & 1; }
  virtual bool HasFPU() const { return FFeatures & 1; }
  virtual bool HasCMOV() const { return (FFeatures >> 15) & 1; }
  bool Has3DNow() const { return FHas3DNow; }
  bool HasEx3DNow() const { return FHasEx3DNow; }
  bool HasExMMX() const { return FHasExMMX; }
  bool HasExtendedInfo() const { return FHasExtendedInfo; }
  TSSESupports SupportsSSE() const { return FSupportsSSE; }

 protected:
  std::uint32_t ExtendedLeafCount(const TCpuidSource& Cpuid) const;
  // Leaf 80000001h: processor type (TypeBits wide), family, model, stepping.
  TCpuidResult ReadExtendedSignature(const TCpuidSource& Cpuid, unsigned TypeBits);
  bool FHasExtendedInfo = false, FHas3DNow = false, FHasEx3DNow = false, FHasExMMX = false;
  TSSESupports FSupportsSSE;
};

class TProcessorFeaturesIntel : public TCustomProcessorExtendedFeatures {
 public:
  TProcessorFeaturesIntel(const TCpuidSource& Cpuid, std::uint32_t FeatureID);
  std::string VendorShortName() const override { return "Intel"; }

 private:
  std::string FixedName() const;
  std::uint32_t FCoreInfo = 0;  // EAX of leaf 4
  TCpuidResult FExtendedSignature, FAddressSizes;
};

class TProcessorFeaturesAMD : public TCustomProcessorExtendedFeatures {
 public:
  TProcessorFeaturesAMD(const TCpuidSource& Cpuid, std::uint32_t FeatureID);
  std::string VendorShortName() const override { return "AMD"; }
  std::uint32_t Features2() const { return FFeatures2; }
  std::uint32_t ExFeatures2() const { return FExFeatures2; }

 private:
  std::string FixedName() const;
  std::uint32_t FFeatures2 = 0, FExFeatures2 = 0;
  TCpuidResult FPowerManagement, FAddressSizes;
};

class TProcessorFeaturesCyrix : public TCustomProcessorExtendedFeatures {
 public:
  TProcessorFeaturesCyrix(const TCpuidSource& Cpuid, std::uint32_t FeatureID);
  std::string VendorShortName() const override { return "Cyrix"; }
};

class TProcessorFeaturesVIA : public TCustomProcessorExtendedFeatures {
 public:
  TProcessorFeaturesVIA(const TCpuidSource& Cpuid, std::uint32_t FeatureID);
  std::string VendorShortName() const override { return "VIA"; }
};

class TProcessorFeaturesTransmeta : public TCustomProcessorExtendedFeatures {
 public:
  TProcessorFeaturesTransmeta(const TCpuidSource& Cpuid, std::uint32_t FeatureID);
  std::string VendorShortName() const override { return "Transmeta"; }

 private:
  std::array<TCpuidResult, 8> FVendorLeaves{};
};

// ---------------------------------------------------------------------------

class TProcessorInfo {
 public:
  explicit TProcessorInfo(const TCpuidSource& Cpuid = HardwareCpuid());

  const std::string& VendorString() const { return FVendorString; }
  // Absent when the processor has no CPUID instruction.
  const TCustomProcessorFeatures* Features() const { return FFeatures.get(); }

  std::string CPUName() const { return FFeatures ? FFeatures->CPUName() : std::string(); }
  TCPUType CPUType() const { return FFeatures ? FFeatures->CPUType() : ctUnknown; }
  std::uint8_t Family() const { return FFeatures ? FFeatures->Family() : 0; }
  std::uint8_t Model() const { return FFeatures ? FFeatures->Model() : 0; }
  std::uint8_t ExtendedFamily() const { return FFeatures ? FFeatures->ExtendedFamily() : 0; }
  std::uint8_t ExtendedModel() const { return FFeatures ? FFeatures->ExtendedModel() : 0; }
  std::uint8_t ProcessorType() const { return FFeatures ? FFeatures->ProcessorType() : 0; }
  std::uint8_t Stepping() const { return FFeatures ? FFeatures->Stepping() : 0; }
  bool HasCacheInfo() const { return FFeatures && FFeatures->HasCacheInfo(); }
  bool HyperThreading() const { return FFeatures && FFeatures->HyperThreading(); }
  std::uint8_t LogicalCore() const { return FFeatures ? FFeatures->LogicalCore() : 0; }
  std::uint8_t BrandID() const { return FFeatures ? FFeatures->BrandID() : 0; }
  std::uint8_t FlushLineSize() const { return FFeatures ? FFeatures->FlushLineSize() : 0; }
  std::uint8_t APICID() const { return FFeatures ? FFeatures->APICID() : 0; }
  std::uint32_t ExFeatures() const { return FFeatures ? FFeatures->ExFeatures() : 0; }

  // False (empty) unless the features object is an extended one.
  bool HasConditionalMove() const { return Extended() && Extended()->HasCMOV(); }
  bool HasMMX() const { return Extended() && Extended()->HasMMX(); }
  bool Has3DNow() const { return Extended() && Extended()->Has3DNow(); }
  bool HasEx3DNow() const { return Extended() && Extended()->HasEx3DNow(); }
  bool HasExMMX() const { return Extended() && Extended()->HasExMMX(); }
  TSSESupports SupportsSSE() const { return Extended() ? Extended()->SupportsSSE() : TSSESupports(); }

 private:
  const TCustomProcessorExtendedFeatures* Extended() const {
    return dynamic_cast<const TCustomProcessorExtendedFeatures*>(FFeatures.get());
  }
  std::string FVendorString;
  std::unique_ptr<TCustomProcessorFeatures> FFeatures;
};

// The running processor, detected on first use.
const TProcessorInfo& ProcessorInfo();

}  // namespace kiv
