// The module as a host reaches it through its record: the record fields of
// both builds, programs after open, parameter texts, host writes, processing
// entries, and preset resources that only these tests register.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "common/Kiv_ByteOrder.h"
#include "equalizer/QuennetEqualizerDM.h"
#include "equalizer/core/QuennetEqualizerParameters.h"
#include "equalizer/core/QuennetEqualizerPresets.h"
#include "framework/Kiv_VSTEffect.h"

namespace kiv {
namespace {

// The vendor and product texts the test host answers (none when empty).
std::string gHostVendor, gHostProduct;
// The automation calls the test host received.
int gAutomateCalls = 0;

TVstIntPtr KIV_VSTCALL HostCallback(PVSTEffect, std::int32_t Opcode, std::int32_t, TVstIntPtr, void* Ptr, float) {
  if (Opcode == amAutomate) ++gAutomateCalls;
  const std::string* text = Opcode == amGetVendorString    ? &gHostVendor
                            : Opcode == amGetProductString ? &gHostProduct
                                                           : nullptr;
  if (text && !text->empty()) {
    std::strcpy(static_cast<char*>(Ptr), text->c_str());
    return 1;
  }
  return Opcode == amVersion ? 2400 : 0;
}

class EqModule : public ::testing::Test {
 protected:
  void TearDown() override {
    Close();
    gHostVendor.clear();
    gHostProduct.clear();
  }

  void Create(int Channels = 1) {
    Effect = CreateSorvelLiteEffect(HostCallback, Channels);
    ASSERT_NE(Effect, nullptr);
    Module = dynamic_cast<TQuennetEqualizerDataModule*>(TBasicVSTModule::FromEffect(Effect));
    ASSERT_NE(Module, nullptr);
  }
  void Open(int Channels = 1) {
    Create(Channels);
    Dispatch(effOpen);
  }
  void Close() {
    if (Effect) Dispatch(effClose);
    Effect = nullptr;
    Module = nullptr;
  }
  TVstIntPtr Dispatch(std::int32_t Opcode, std::int32_t Index = 0, TVstIntPtr Value = 0, void* Ptr = nullptr,
                      float Opt = 0.0f) {
    return Effect->Dispatcher(Effect, Opcode, Index, Value, Ptr, Opt);
  }
  std::string Text(std::int32_t Opcode, std::int32_t Index = 0) {
    char buffer[256] = {};
    Dispatch(Opcode, Index, 0, buffer);
    return buffer;
  }
  std::vector<float> ProgramValues(int Program) {
    Dispatch(effSetProgram, 0, Program);
    std::vector<float> values;
    for (int i = 0; i < kEqParameterCount; ++i) values.push_back(Module->GetParameter(i));
    return values;
  }

  PVSTEffect Effect = nullptr;
  // Points at the object behind Effect, so it is usable only between Create and Close.
  TQuennetEqualizerDataModule* Module = nullptr;
};

// Opening sets the start values without telling the host: a host that is
// still inserting the plug-in may not take automation yet.
TEST_F(EqModule, OpeningSendsNoAutomation) {
  for (int channels : {1, 2}) {
    gAutomateCalls = 0;
    Open(channels);
    EXPECT_EQ(gAutomateCalls, 0) << channels << " channels";
    EXPECT_FLOAT_EQ(Module->GetParameter(kEqOutputIndex), EqStartValues()[kEqOutputIndex]);
    Close();
  }
}

TEST_F(EqModule, RecordsOfBothBuilds) {
  Create(1);
  EXPECT_EQ(Effect->numInputs, 1);
  EXPECT_EQ(Effect->numOutputs, 1);
  EXPECT_EQ(static_cast<std::uint32_t>(Effect->UniqueID), 0x5A6D6231u);  // "Zmb1"
  EXPECT_EQ(Effect->Version, 1000);
  EXPECT_EQ(Effect->EffectFlags, (1 << effFlagsHasEditor) | (1 << effFlagsCanReplacing));
  EXPECT_EQ(Effect->IORatio, 1.0f);
  EXPECT_EQ(Effect->InitialDelay, 1);  // the resampling pair's delay
  EXPECT_EQ(Effect->numParams, 27);
  EXPECT_EQ(Effect->numPrograms, 4);
  EXPECT_EQ(Text(effGetEffectName), "Sorvel Lite");
  Close();
  Create(2);
  EXPECT_EQ(Effect->numInputs, 2);
  EXPECT_EQ(Effect->numOutputs, 2);
  EXPECT_EQ(static_cast<std::uint32_t>(Effect->UniqueID), 0x5A6D6274u);  // "Zmbt"
  EXPECT_EQ(Text(effGetEffectName), "Sorvel Lite Stereo");
  EXPECT_EQ(Text(effGetVendorString), "Kiv Project");
}

// Each build answers the channel capabilities by its own counts.
TEST_F(EqModule, ChannelCapabilitiesFollowTheBuild) {
  auto canDo = [this](const char* Text) { return Dispatch(effCanDo, 0, 0, const_cast<char*>(Text)); };
  Create(1);
  EXPECT_EQ(canDo("1in1out"), 1);
  EXPECT_EQ(canDo("2in2out"), -1);
  EXPECT_EQ(canDo("plugAsChannelInsert"), 1);
  Close();
  Create(2);
  EXPECT_EQ(canDo("1in1out"), -1);
  EXPECT_EQ(canDo("2in2out"), 1);
}

TEST_F(EqModule, OpenWritesTheFactoryPrograms) {
  Open();
  EXPECT_EQ(ProgramValues(0), ProgramValues(1));
  // From program 2 on the table index is one less than the program number: program 2 holds entry 1
  // and program 3 holds entry 2.
  const auto& factory = EqFactoryPrograms();
  EXPECT_EQ(ProgramValues(2), std::vector<float>(factory[1].begin(), factory[1].end()));
  EXPECT_EQ(ProgramValues(3), std::vector<float>(factory[2].begin(), factory[2].end()));
  // The name is asked for by index, so program 3, loaded last above, stays current for the band
  // checks that follow.
  for (int p = 0; p < 4; ++p) EXPECT_EQ(Text(effGetProgramNameIndexed, p), "Default");
  // The program switch ran the handlers: band 1 of program 3 is a 100 Hz low shelf.
  EXPECT_DOUBLE_EQ(Module->BandSnapshot(0).Frequency, 50.0);
  EXPECT_TRUE(Module->BandEnabled(4));
  EXPECT_EQ(Dispatch(effEditOpen), 0);
}

TEST_F(EqModule, ParameterTextsAndHostWrites) {
  Open();
  EXPECT_EQ(Text(effGetParamDisplay, 22), "12");
  EXPECT_EQ(Text(effGetParamLabel, 22), "kHz");
  EXPECT_EQ(Text(effGetParamDisplay, 2), "60");
  EXPECT_EQ(Text(effGetParamLabel, 2), "Hz");
  EXPECT_EQ(Text(effGetParamDisplay, 10), "Peak*");
  EXPECT_EQ(Text(effGetParamName, 9), "2 Gain");

  Effect->SetParameter(Effect, 9, 0.7f);  // band 2 gain: 6 dB
  EXPECT_NEAR(Module->BandSnapshot(1).Gain, 6.0, 1e-5);
  Effect->SetParameter(Effect, 25, 1.0f);  // band 5 type 14: the gain design
  EXPECT_EQ(Text(effGetParamDisplay, 25), "Bypass");
  // Values beyond the range are held at its ends, in the engine and the store.
  Effect->SetParameter(Effect, 4, 3.0f);
  EXPECT_EQ(Module->GetParameter(4), 15.0f);
  EXPECT_EQ(Effect->GetParameter(Effect, 4), 1.0f);
  Effect->SetParameter(Effect, 7, -2.0f);
  EXPECT_EQ(Module->GetParameter(7), 20.0f);
  char text[] = "2.5 kHz";
  Dispatch(effString2Parameter, 12, 0, text);
  EXPECT_EQ(Module->GetParameter(12), 2500.0f);
  EXPECT_DOUBLE_EQ(Module->BandSnapshot(2).Frequency, 1250.0);
}

// Hosts that read the integer range as that of the normalised value (and
// round the value where an integer step is reported) get the type as a
// continuous value; every host gets the switches' 0..1 range.
TEST_F(EqModule, ParameterPropertiesReadRightInEveryHost) {
  struct Case {
    const char* Vendor;
    const char* Product;
    bool TypeRange;
  } cases[] = {{"", "", true},
               {"Cockos", "REAPER", true},
               {"Bitwig", "Bitwig Studio", true},
               {"Linux Audio Systems", "Ardour", false},
               {"", "Ardour 8.12", false},
               {"Linux Audio Systems", "Mixbus", false},
               {"rncbc aka Rui Nuno Capela", "Qtractor", false}};
  constexpr std::uint32_t kIntegerRange = 1u << ppfParameterUsesIntegerMinMax,
                          kIntegerStep = 1u << ppfParameterUsesIntStep;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Product);
    gHostVendor = c.Vendor;
    gHostProduct = c.Product;
    Open();
    auto properties = [this](std::int32_t Index) {
      TVstParameterPropertiesRecord record{};
      EXPECT_EQ(Dispatch(effGetParameterProperties, Index, 0, &record), 1);
      return record;
    };
    for (int band = 0; band < kEqBandCount; ++band) {
      const TVstParameterPropertiesRecord type = properties(EqBandParameterIndex(band, TEqParameterKind::Type));
      const auto flags = static_cast<std::uint32_t>(type.Flags);
      EXPECT_EQ((flags & kIntegerRange) != 0, c.TypeRange);
      EXPECT_EQ((flags & kIntegerStep) != 0, c.TypeRange);
      EXPECT_EQ(type.MaxInteger, c.TypeRange ? 14 : 0);
      EXPECT_EQ(type.Category, band + 1);  // the rest stays
      EXPECT_EQ(std::string(type.Caption), std::to_string(band + 1) + " Type");
      const TVstParameterPropertiesRecord enabled = properties(EqBandParameterIndex(band, TEqParameterKind::Enabled));
      EXPECT_EQ(static_cast<std::uint32_t>(enabled.Flags) & 0xFFu, 0x1Bu);  // switch, integer range and step, index
      EXPECT_EQ(enabled.MinInteger, 0);
      EXPECT_EQ(enabled.MaxInteger, 1) << "band " << band + 1;
      const TVstParameterPropertiesRecord gain = properties(EqBandParameterIndex(band, TEqParameterKind::Gain));
      EXPECT_EQ(static_cast<std::uint32_t>(gain.Flags) & 0xFFu, 0x34u);
    }
    Close();
  }
}

// Huge finite host values (those an adversarial host sent, and the largest
// floats, which overflow the conversion to units) are held at the ends of
// the range: the parameter stays finite and follows every later write.
TEST_F(EqModule, HugeHostValuesHoldAtTheRangeAndLaterWritesStillApply) {
  Open();
  constexpr float kMax = std::numeric_limits<float>::max();
  struct Case {
    std::int32_t Index;
    float Huge;
  } cases[] = {{0, 1.1e37f}, {2, 1e34f}, {3, 3.4e37f}, {4, 1.1e37f}, {5, 2.4e37f}, {26, 1.1e37f}};
  for (const Case& c : cases)
    for (float huge : {c.Huge, kMax, -kMax}) {
      SCOPED_TRACE(::testing::Message() << c.Index << " " << huge);
      Effect->SetParameter(Effect, c.Index, huge);
      EXPECT_TRUE(std::isfinite(Module->GetParameter(c.Index)));
      EXPECT_EQ(Effect->GetParameter(Effect, c.Index), huge > 0 ? 1.0f : 0.0f);
      Effect->SetParameter(Effect, c.Index, 0.5f);
      EXPECT_NEAR(Effect->GetParameter(Effect, c.Index), 0.5f, 1e-6);
    }
  // The later writes reached the engine: 0 dB and 10010 Hz on band 1 (its filter is set to half).
  EXPECT_NEAR(Module->BandSnapshot(0).Gain, 0.0, 1e-6);
  EXPECT_NEAR(Module->BandSnapshot(0).Frequency, 5005.0, 1e-2);
}

// Each parameter's properties as a host reads them through the record are
// its table row's: the fields its flags announce, its category counted from
// the table, the host's own flag bits and the fields it leaves untouched.
TEST_F(EqModule, ParameterPropertiesAreTheTableRows) {
  Open();
  const auto& rows = EqParameterRows();
  for (int i = 0; i < kEqParameterCount; ++i) {
    const TEqParameterRow& row = rows[static_cast<std::size_t>(i)];
    SCOPED_TRACE(::testing::Message() << "parameter " << i << " (" << row.DisplayName << ")");
    TVstParameterPropertiesRecord record;
    std::memset(&record, 0x55, sizeof record);
    const TVstParameterPropertiesRecord untouched = record;
    ASSERT_EQ(Dispatch(effGetParameterProperties, i, 0, &record), row.ReportVST2Properties ? 1 : 0);
    if (!row.ReportVST2Properties) {
      EXPECT_EQ(std::memcmp(&record, &untouched, sizeof record), 0);
      continue;
    }
    EXPECT_EQ(std::string(record.Caption), row.DisplayName);
    EXPECT_EQ(std::string(record.ShortLabel, strnlen(record.ShortLabel, sizeof record.ShortLabel)), row.ShortLabel);
    EXPECT_EQ(record.Flags & 0xFF, row.Flags);
    EXPECT_EQ(record.Flags & ~0xFF, untouched.Flags & ~0xFF);
    using namespace eq_flags;
    if (row.Flags & kUsesFloatStep) {
      EXPECT_EQ(record.StepFloat, row.StepFloat);
      EXPECT_EQ(record.SmallStepFloat, row.SmallStepFloat);
      EXPECT_EQ(record.LargeStepFloat, row.LargeStepFloat);
    } else {
      EXPECT_EQ(std::memcmp(&record.StepFloat, &untouched.StepFloat, sizeof record.StepFloat), 0);
    }
    if (row.Flags & kUsesIntegerMinMax) {
      EXPECT_EQ(record.MinInteger, row.MinInteger);
      EXPECT_EQ(record.MaxInteger, row.MaxInteger);
    } else {
      EXPECT_EQ(record.MaxInteger, untouched.MaxInteger);
    }
    if (row.Flags & kUsesIntStep) {
      EXPECT_EQ(record.StepInteger, row.StepInteger);
      EXPECT_EQ(record.LargeStepInteger, row.LargeStepInteger);
    }
    EXPECT_EQ(record.DisplayIndex, row.Flags & kSupportsDisplayIndex ? i : untouched.DisplayIndex);
    if (row.Flags & kSupportsDisplayCategory) {
      const auto& names = EqCategoryNames();
      const auto category = std::find(names.begin(), names.end(), row.Category) - names.begin();
      EXPECT_EQ(record.Category, category + 1);
      EXPECT_EQ(record.NumParametersInCategory,
                std::count_if(rows.begin(), rows.end(), [&](const auto& r) { return r.Category == row.Category; }));
      EXPECT_EQ(std::string(record.CategoryLabel), row.Category);
    } else {
      EXPECT_EQ(record.Category, untouched.Category);
    }
  }
  // What hosts have always seen differ between rows alike: the input gain
  // reports no properties, the output gain does; band 1's switch keeps the
  // framework's large integer step, its maximum is a switch's as in the other bands.
  struct Case {
    int index;
    std::int32_t maxInteger, largeStepInteger;
  } cases[] = {{1, 1, 10}, {6, 1, 1}, {21, 1, 1}};
  EXPECT_EQ(Dispatch(effGetParameterProperties, kEqInputIndex), 0);
  EXPECT_EQ(Dispatch(effGetParameterProperties, kEqOutputIndex), 1);
  for (const Case& c : cases) {
    TVstParameterPropertiesRecord record{};
    Dispatch(effGetParameterProperties, c.index, 0, &record);
    EXPECT_EQ(record.MaxInteger, c.maxInteger) << c.index;
    EXPECT_EQ(record.LargeStepInteger, c.largeStepInteger) << c.index;
  }
}

TEST_F(EqModule, ProcessingEntriesReplaceAndAccumulate) {
  Open(2);
  std::vector<float> left(300, 0.5f), right(300, -0.25f), outL(300, 1.0f), outR(300, 1.0f);
  float* in[2] = {left.data(), right.data()};
  float* out[2] = {outL.data(), outR.data()};
  Effect->Process32Replacing(Effect, in, out, 300);
  EXPECT_NEAR(outL.back(), 0.5f, 1e-3);
  EXPECT_NEAR(outR.back(), -0.25f, 1e-3);
  // The accumulating entry adds to what the host's outputs hold.
  std::vector<float> accL(300, 1.0f), accR(300, 1.0f);
  float* acc[2] = {accL.data(), accR.data()};
  Effect->Process(Effect, in, acc, 300);
  EXPECT_NEAR(accL.back(), 1.5f, 1e-3);
  EXPECT_NEAR(accR.back(), 0.75f, 1e-3);
  std::vector<double> l64(300, 0.5), r64(300, 0.5);
  double* io64[2] = {l64.data(), r64.data()};
  Effect->Process64Replacing(Effect, io64, io64, 300);
  EXPECT_NEAR(l64.back(), 0.5, 1e-3);
  EXPECT_NEAR(Module->Controller().InputPeakLevel(), -6.02f, 0.05);
}

TEST_F(EqModule, HostSampleRatesAndBlockSizesKeepTheOutputWrittenAndFinite) {
  Open();
  std::vector<float> in(2048), out(2048);
  float* ins[1] = {in.data()};
  float* outs[1] = {out.data()};
  for (float rate : {0.0f, -48000.0f, 8000.0f, 384000.0f}) {
    Dispatch(effSetSampleRate, 0, 0, nullptr, rate);
    // The announced size is block / 2 + 1: 1 for 1, 33 for 64 and 1025 for 2048, so the two larger
    // blocks exceed it.
    for (int block : {1, 64, 2048}) {
      // Blocks longer than the block size the host announced are processed whole.
      Dispatch(effSetBlockSize, 0, block / 2 + 1);
      for (std::size_t i = 0; i < in.size(); ++i) in[i] = i % 100 < 50 ? 1.0f : -1.0f;
      // Any sample the module fails to write stays NaN and is caught by the finite check.
      std::fill(out.begin(), out.end(), std::numeric_limits<float>::quiet_NaN());
      Effect->Process32Replacing(Effect, ins, outs, block);
      for (int i = 0; i < block; ++i) ASSERT_TRUE(std::isfinite(out[static_cast<std::size_t>(i)])) << rate << " " << i;
    }
  }
  // The last positive rate holds; the band filters carry it (0 was ignored).
  EXPECT_DOUBLE_EQ(Module->BandSnapshot(0).SampleRate, 384000.0);
}

std::vector<std::uint8_t> Fxp(const char* Name, const std::vector<float>& Values, char Marker = 'x') {
  std::vector<std::uint8_t> bytes(56 + 4 * Values.size(), 0);
  std::memcpy(bytes.data(), "CcnKxxxxFxCk", 12);
  bytes[9] = static_cast<std::uint8_t>(Marker);
  WriteBigEndian32(bytes.data() + 24, static_cast<std::uint32_t>(Values.size()));
  std::memcpy(bytes.data() + 28, Name, std::strlen(Name));
  for (std::size_t i = 0; i < Values.size(); ++i) {
    std::uint32_t bits;
    std::memcpy(&bits, &Values[i], 4);
    WriteBigEndian32(bytes.data() + 56 + 4 * i, bits);
  }
  return bytes;
}

TEST_F(EqModule, PresetResourcesFillTheirPrograms) {
  TEqProgramValues warm = EqFactoryPrograms()[2];
  // One changed value tells this preset apart from the factory entry it was copied from.
  warm[4] = 4.5f;
  auto good = Fxp("Warm", std::vector<float>(warm.begin(), warm.end()));
  auto ignored = Fxp("Bank", {1.0f}, 'B');
  auto tooLong = Fxp("Long", std::vector<float>(30, 1.0f));
  // The registrars must exist before Open, which is when the presets reach the programs. They are
  // locals, so they end with this test.
  TResourceRegistrar r1(kFxpResourceType, 5, good);
  TResourceRegistrar r2(kFxpResourceType, 1, ignored);
  // A named resource has no program number. Its 30 values exceed the 27 parameters, yet opening
  // succeeds with it registered.
  TResourceRegistrar r3(kFxpResourceType, "Named", tooLong);
  Open();
  // The highest integer id is 5 and programs count from 0, which makes six.
  EXPECT_EQ(Effect->numPrograms, 6);
  EXPECT_EQ(Text(effGetProgramNameIndexed, 5), "Warm");
  EXPECT_EQ(ProgramValues(5), std::vector<float>(warm.begin(), warm.end()));
  EXPECT_EQ(ProgramValues(4), ProgramValues(0));  // beyond the factory table
  EXPECT_EQ(ProgramValues(1), ProgramValues(0));  // the ignored preset changed nothing
  EXPECT_EQ(Text(effGetProgramNameIndexed, 1), "Default");
}

TEST_F(EqModule, WithoutPresetResourcesTheCountStaysFour) {
  Open();
  EXPECT_TRUE(Module->PresetResources().empty());
  EXPECT_EQ(Effect->numPrograms, 4);
}

}  // namespace
}  // namespace kiv
