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

  TVstIntPtr Dispatch(std::int32_t opcode, std::int32_t index = 0, TVstIntPtr value = 0, void* ptr = nullptr,
                      float opt = 0.0f) {
    return Effect->Dispatcher(Effect, opcode, index, value, ptr, opt);
  }
  // A text opcode's answer, read from a buffer wider than any limit.
  std::string Text(std::int32_t opcode, std::int32_t index = 0) {
    char buffer[512];
    std::memset(buffer, 'x', sizeof(buffer));
    Dispatch(opcode, index, 0, buffer);
    return std::string(buffer, strnlen(buffer, sizeof(buffer)));
  }

  TTestHost Host;
  PVSTEffect Effect = nullptr;
  TTestModule* Module = nullptr;
};

}  // namespace kiv::test
