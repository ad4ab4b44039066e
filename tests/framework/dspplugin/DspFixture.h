#pragma once
// The processing test plug-in in this process, reached through its record's
// entries as a host reaches it, with the recording test host behind it.

#include <gtest/gtest.h>

#include <vector>

#include "DspTestModule.h"
#include "PluginLibrary.h"

namespace kiv::test {

// Channels of samples with the pointer arrays a host passes.
template <typename T>
struct TAudio {
  TAudio(int Channels, int Frames, T Value = T(0)) : Data(Channels, std::vector<T>(Frames, Value)) {
    for (auto& channel : Data) Pointers.push_back(channel.data());
  }
  T** Ptr() { return Pointers.data(); }
  std::vector<std::vector<T>> Data;
  std::vector<T*> Pointers;
};

// 1, 2, 3, ... on channel 0 and 101, 102, ... on channel 1.
template <typename T>
TAudio<T> Ramp(int Channels, int Frames) {
  TAudio<T> audio(Channels, Frames);
  for (int c = 0; c < Channels; ++c)
    for (int i = 0; i < Frames; ++i) audio.Data[c][i] = T(100 * c + i + 1);
  return audio;
}

class DspFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Effect = CreateVstPluginEffect<TDspTestModule>(TTestHost::Callback());
    ASSERT_NE(Effect, nullptr);
    Module = dynamic_cast<TDspTestModule*>(TBasicVSTModule::FromEffect(Effect));
    ASSERT_NE(Module, nullptr);
    Dispatch(effOpen);
    Host.Calls.clear();
  }
  void TearDown() override {
    if (Effect) Dispatch(effClose);
  }

  TVstIntPtr Dispatch(std::int32_t Opcode, std::int32_t Index = 0, TVstIntPtr Value = 0, void* Ptr = nullptr,
                      float Opt = 0.0f) {
    return Effect->Dispatcher(Effect, Opcode, Index, Value, Ptr, Opt);
  }
  void Process(TAudio<float>& In, TAudio<float>& Out, int Frames) {
    Effect->Process(Effect, In.Ptr(), Out.Ptr(), Frames);
  }
  void Process32(TAudio<float>& In, TAudio<float>& Out, int Frames) {
    Effect->Process32Replacing(Effect, In.Ptr(), Out.Ptr(), Frames);
  }
  void Process64(TAudio<double>& In, TAudio<double>& Out, int Frames) {
    Effect->Process64Replacing(Effect, In.Ptr(), Out.Ptr(), Frames);
  }

  TTestHost Host;
  PVSTEffect Effect = nullptr;
  TDspTestModule* Module = nullptr;
};

}  // namespace kiv::test
