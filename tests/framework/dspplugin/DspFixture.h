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
  TAudio(int channels, int frames, T value = T(0)) : Data(channels, std::vector<T>(frames, value)) {
    for (auto& channel : Data) Pointers.push_back(channel.data());
  }
  T** Ptr() { return Pointers.data(); }
  std::vector<std::vector<T>> Data;
  std::vector<T*> Pointers;
};

// 1, 2, 3, ... on channel 0 and 101, 102, ... on channel 1.
template <typename T>
TAudio<T> Ramp(int channels, int frames) {
  TAudio<T> audio(channels, frames);
  for (int c = 0; c < channels; ++c)
    for (int i = 0; i < frames; ++i) audio.Data[c][i] = T(100 * c + i + 1);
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

  TVstIntPtr Dispatch(std::int32_t opcode, std::int32_t index = 0, TVstIntPtr value = 0, void* ptr = nullptr,
                      float opt = 0.0f) {
    return Effect->Dispatcher(Effect, opcode, index, value, ptr, opt);
  }
  void Process(TAudio<float>& in, TAudio<float>& out, int frames) {
    Effect->Process(Effect, in.Ptr(), out.Ptr(), frames);
  }
  void Process32(TAudio<float>& in, TAudio<float>& out, int frames) {
    Effect->Process32Replacing(Effect, in.Ptr(), out.Ptr(), frames);
  }
  void Process64(TAudio<double>& in, TAudio<double>& out, int frames) {
    Effect->Process64Replacing(Effect, in.Ptr(), out.Ptr(), frames);
  }

  TTestHost Host;
  PVSTEffect Effect = nullptr;
  TDspTestModule* Module = nullptr;
};

}  // namespace kiv::test
