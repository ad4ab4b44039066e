#pragma once
// An in-process test plug-in reached only through its record's entries, as
// a host reaches it, with the recording test host behind its callback.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "PluginLibrary.h"
#include "framework/Kiv_VSTHostText.h"
#include "framework/Kiv_VSTModule.h"
#include "plugin/TestModule.h"

namespace kiv::test {

class ModuleFixture : public ::testing::Test {
 protected:
  void SetUp() override { Create(); }
  void TearDown() override { Close(); }

  void Create() {
    Effect = CreateVstPluginEffect<TTestModule>(TTestHost::Callback());
    ASSERT_NE(Effect, nullptr);
    Module = dynamic_cast<TTestModule*>(TBasicVSTModule::FromEffect(Effect));
    ASSERT_NE(Module, nullptr);
    Host.Calls.clear();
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
  // A text opcode's answer, read from a buffer wider than any limit.
  std::string Text(std::int32_t Opcode, std::int32_t Index = 0) {
    char buffer[512];
    std::memset(buffer, 'x', sizeof(buffer));
    Dispatch(Opcode, Index, 0, buffer);
    return std::string(buffer, strnlen(buffer, sizeof(buffer)));
  }

  TTestHost Host;
  PVSTEffect Effect = nullptr;
  TTestModule* Module = nullptr;
};

}  // namespace kiv::test
