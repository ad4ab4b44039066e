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
#include "equalizer/QuennetEqualizerPresets.h"
#include "framework/Kiv_VSTEffect.h"

namespace kiv {
namespace {

TVstIntPtr KIV_VSTCALL HostCallback(PVSTEffect, std::int32_t opcode, std::int32_t, TVstIntPtr, void*, float) {
  return opcode == amVersion ? 2400 : 0;
}

class EqModule : public ::testing::Test {
 protected:
  void TearDown() override { Close(); }

  void Create(int channels = 1) {
    Effect = CreateSorvelLiteEffect(HostCallback, channels);
    ASSERT_NE(Effect, nullptr);
    Module = dynamic_cast<TQuennetEqualizerDataModule*>(TBasicVSTModule::FromEffect(Effect));
    ASSERT_NE(Module, nullptr);
  }
  void Open(int channels = 1) {
    Create(channels);
    Dispatch(effOpen);
  }
  void Close() {
    if (Effect) Dispatch(effClose);
    Effect = nullptr;
    Module = nullptr;
  }
  TVstIntPtr Dispatch(std::int32_t opcode, std::int32_t index = 0, TVstIntPtr value = 0, void* ptr = nullptr,
                      float opt = 0.0f) {
    return Effect->Dispatcher(Effect, opcode, index, value, ptr, opt);
  }
  std::string Text(std::int32_t opcode, std::int32_t index = 0) {
    char buffer[256] = {};
    Dispatch(opcode, index, 0, buffer);
    return buffer;
  }
  std::vector<float> ProgramValues(int program) {
    Dispatch(effSetProgram, 0, program);
    std::vector<float> values;
    for (int i = 0; i < kEqParameterCount; ++i) values.push_back(Module->GetParameter(i));
    return values;
  }

  PVSTEffect Effect = nullptr;
  TQuennetEqualizerDataModule* Module = nullptr;
};

TEST_F(EqModule, RecordsOfBothBuilds) {
  Create(1);
  EXPECT_EQ(Effect->numInputs, 1);
  EXPECT_EQ(Effect->numOutputs, 1);
  EXPECT_EQ(static_cast<std::uint32_t>(Effect->UniqueID), 0x5A6D6231u);  // "Zmb1"
  EXPECT_EQ(Effect->Version, 1000);
  EXPECT_EQ(Effect->EffectFlags, (1 << effFlagsHasEditor) | (1 << effFlagsCanReplacing));
  EXPECT_EQ(Effect->IORatio, 1.0f);
  EXPECT_EQ(Effect->InitialDelay, 0);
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
  auto canDo = [this](const char* text) { return Dispatch(effCanDo, 0, 0, const_cast<char*>(text)); };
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
  const auto& factory = EqFactoryPrograms();
  EXPECT_EQ(ProgramValues(2), std::vector<float>(factory[1].begin(), factory[1].end()));
  EXPECT_EQ(ProgramValues(3), std::vector<float>(factory[2].begin(), factory[2].end()));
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
  EXPECT_EQ(Text(effGetParamName, 9), "Gain");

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
  EXPECT_NEAR(Module->InputPeakLevel(), -6.02f, 0.05);
}

TEST_F(EqModule, HostSampleRatesAndBlockSizesKeepTheOutputWrittenAndFinite) {
  Open();
  std::vector<float> in(2048), out(2048);
  float* ins[1] = {in.data()};
  float* outs[1] = {out.data()};
  for (float rate : {0.0f, -48000.0f, 8000.0f, 384000.0f}) {
    Dispatch(effSetSampleRate, 0, 0, nullptr, rate);
    for (int block : {1, 64, 2048}) {
      // Blocks longer than the block size the host announced are processed whole.
      Dispatch(effSetBlockSize, 0, block / 2 + 1);
      for (std::size_t i = 0; i < in.size(); ++i) in[i] = i % 100 < 50 ? 1.0f : -1.0f;
      std::fill(out.begin(), out.end(), std::numeric_limits<float>::quiet_NaN());
      Effect->Process32Replacing(Effect, ins, outs, block);
      for (int i = 0; i < block; ++i) ASSERT_TRUE(std::isfinite(out[static_cast<std::size_t>(i)])) << rate << " " << i;
    }
  }
  // The last positive rate holds; the band filters carry it (0 was ignored).
  EXPECT_DOUBLE_EQ(Module->BandSnapshot(0).SampleRate, 384000.0);
}

std::vector<std::uint8_t> Fxp(const char* name, const std::vector<float>& values, char marker = 'x') {
  std::vector<std::uint8_t> bytes(56 + 4 * values.size(), 0);
  std::memcpy(bytes.data(), "CcnKxxxxFxCk", 12);
  bytes[9] = static_cast<std::uint8_t>(marker);
  WriteBigEndian32(bytes.data() + 24, static_cast<std::uint32_t>(values.size()));
  std::memcpy(bytes.data() + 28, name, std::strlen(name));
  for (std::size_t i = 0; i < values.size(); ++i) {
    std::uint32_t bits;
    std::memcpy(&bits, &values[i], 4);
    WriteBigEndian32(bytes.data() + 56 + 4 * i, bits);
  }
  return bytes;
}

TEST_F(EqModule, PresetResourcesFillTheirPrograms) {
  TEqProgramValues warm = EqFactoryPrograms()[2];
  warm[4] = 4.5f;
  auto good = Fxp("Warm", std::vector<float>(warm.begin(), warm.end()));
  auto ignored = Fxp("Bank", {1.0f}, 'B');
  auto tooLong = Fxp("Long", std::vector<float>(30, 1.0f));
  TResourceRegistrar r1(kFxpResourceType, 5, good);
  TResourceRegistrar r2(kFxpResourceType, 1, ignored);
  TResourceRegistrar r3(kFxpResourceType, "Named", tooLong);
  Open();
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
