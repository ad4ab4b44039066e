// The exported entry, seen from a host that loads the built test plug-in.
#include <gtest/gtest.h>

#include "PluginLibrary.h"

namespace kiv::test {
namespace {

TEST(PluginEntry, BothExportsAreTheSameEntryAndReturnTheRecord) {
  TPluginLibrary library(KIV_TEST_PLUGIN_PATH);
  TVstPluginMainFunc entry = library.Entry("VSTPluginMain");
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(library.Entry("main"), entry);

  TTestHost host;
  PVSTEffect effect = entry(TTestHost::Callback());
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->Magic, kEffectMagic);
  EXPECT_EQ(effect->Dispatcher(effect, effIdentify, 0, 0, nullptr, 0.0f), kEffectIdentify);
  EXPECT_GE(host.Count(amVersion), 1);
}

TEST(PluginEntry, HostAnsweringZeroToVersionGetsNoEffect) {
  TPluginLibrary library(KIV_TEST_PLUGIN_PATH);
  TTestHost host;
  host.VersionAnswer = 0;
  EXPECT_EQ(library.Entry()(TTestHost::Callback()), nullptr);
}

}  // namespace
}  // namespace kiv::test
