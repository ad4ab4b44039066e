// The exported entry and the record's trampolines, seen from a host that
// loads the built test plug-in.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ModuleFixture.h"
#include "PluginLibrary.h"

namespace kiv::test {
namespace {

// Hosts may look up either export name, so both must resolve to one address. Creating the effect
// asks the host for its version once.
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
  EXPECT_EQ(host.Count(amVersion), 1);
  // Closing destroys the module along with its record, so effect must not be used after this call.
  EXPECT_EQ(effect->Dispatcher(effect, effClose, 0, 0, nullptr, 0.0f), 1);
}

// A host that answers 0 to the version question, or passes no callback at all, gets null instead
// of a record.
TEST(PluginEntry, HostAnsweringZeroToVersionGetsNoEffect) {
  TPluginLibrary library(KIV_TEST_PLUGIN_PATH);
  TTestHost host;
  host.VersionAnswer = 0;
  EXPECT_EQ(library.Entry()(TTestHost::Callback()), nullptr);
  EXPECT_EQ(library.Entry()(nullptr), nullptr);
}

TEST(PluginEntry, ParametersAnswerBeforeOpenAndProcessingWaitsForIt) {
  TPluginLibrary library(KIV_TEST_PLUGIN_PATH);
  TTestHost host;
  PVSTEffect effect = library.Entry()(TTestHost::Callback());
  ASSERT_NE(effect, nullptr);
  // Parameters can be set and read back before effOpen.
  effect->SetParameter(effect, TTestModule::kGain, 1.0f);  // +15 dB
  EXPECT_FLOAT_EQ(effect->GetParameter(effect, TTestModule::kGain), 1.0f);

  float in[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
  float out[2][4] = {};
  float* inputs[2] = {in[0], in[1]};
  float* outputs[2] = {out[0], out[1]};
  effect->Process32Replacing(effect, inputs, outputs, 4);
  // The effect is not open yet, so the zeroed output stays untouched.
  EXPECT_EQ(out[1][3], 0.0f);

  effect->Dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
  // Zero frames and null outputs, inputs or record must each be a no-op, even though the effect is
  // now open.
  effect->Process32Replacing(effect, inputs, outputs, 0);
  effect->Process32Replacing(effect, inputs, nullptr, 4);
  effect->Process32Replacing(effect, nullptr, outputs, 4);
  effect->Process32Replacing(nullptr, inputs, outputs, 4);
  EXPECT_EQ(out[1][3], 0.0f);
  effect->Process32Replacing(effect, inputs, outputs, 4);
  // The setting made before opening is in force: +15 dB is a factor of 10^(15/20) = 5.6234, so the
  // sample 8 becomes about 44.99.
  EXPECT_NEAR(out[1][3], 8.0f * 5.6234f, 1e-3);

  effect->Dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

// The entries check the record before using it. A null record, or one whose object pointer does
// not lead to a module, gets 0 back, and setting a parameter through it does nothing.
TEST(PluginEntry, ForeignOrMissingRecordsAreAnsweredNeutrally) {
  TPluginLibrary library(KIV_TEST_PLUGIN_PATH);
  TTestHost host;
  PVSTEffect effect = library.Entry()(TTestHost::Callback());
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->Dispatcher(nullptr, effIdentify, 0, 0, nullptr, 0.0f), 0);
  EXPECT_EQ(effect->GetParameter(nullptr, 0), 0.0f);
  effect->SetParameter(nullptr, 0, 0.5f);

  int foreign = 0;
  void* object = effect->AudioEffectPtr;
  effect->AudioEffectPtr = &foreign;
  EXPECT_EQ(effect->Dispatcher(effect, effIdentify, 0, 0, nullptr, 0.0f), 0);
  EXPECT_EQ(effect->GetParameter(effect, 0), 0.0f);
  // The real pointer has to be back before closing. Otherwise effClose would be turned away like
  // the calls above and the module would stay alive.
  effect->AudioEffectPtr = object;
  effect->Dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

// The module is the record's object for every host; User is the host's
// field, which some hosts (MusE's scanner) fill with a pointer of their own
// and read back.
TEST(PluginEntry, TheModuleIsTheObjectAndUserStaysTheHosts) {
  TPluginLibrary library(KIV_TEST_PLUGIN_PATH);
  // A fresh host and effect per product name, so behaviour that depended on the name would show up
  // against that product.
  for (const char* product : {"energyXT", "Sound Forge Pro 10.0", "MusE", "REAPER", ""}) {
    TTestHost host;
    host.Product = product;
    PVSTEffect effect = library.Entry()(TTestHost::Callback());
    ASSERT_NE(effect, nullptr) << product;
    EXPECT_EQ(effect->User, nullptr) << product;
    EXPECT_NE(effect->AudioEffectPtr, nullptr) << product;
    // A local's address marks the User field. At the end the field must still hold that address
    // and the local must still be 0, so the plug-in has neither replaced the pointer nor written
    // through it.
    int hosts = 0;
    effect->User = &hosts;
    EXPECT_EQ(effect->Dispatcher(effect, effIdentify, 0, 0, nullptr, 0.0f), kEffectIdentify) << product;
    char name[64] = {};
    effect->Dispatcher(effect, effGetEffectName, 0, 0, name, 0.0f);
    EXPECT_STRNE(name, "") << product;
    effect->Dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    effect->SetParameter(effect, TTestModule::kGain, 0.5f);  // 0 dB
    EXPECT_FLOAT_EQ(effect->GetParameter(effect, TTestModule::kGain), 0.5f) << product;
    double in[2][2] = {{0.25, 0.5}, {1, 2}};
    double out[2][2] = {};
    double* inputs[2] = {in[0], in[1]};
    double* outputs[2] = {out[0], out[1]};
    effect->Process64Replacing(effect, inputs, outputs, 2);
    // The middle of the gain range is 0 dB, a factor of 1, so the double path returns the sample
    // 2.0 unchanged.
    EXPECT_DOUBLE_EQ(out[1][1], 2.0) << product;
    EXPECT_EQ(effect->User, &hosts) << "never written by the plug-in";
    EXPECT_EQ(hosts, 0);
    effect->Dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
  }
}

// Closing raises the close event and then the destroy event. The dispatcher event is not raised
// for effClose, although its handler is set.
TEST(PluginEntry, CloseLeavesInertEntriesAndRaisesNoFurtherEvents) {
  TTestHost host;
  PVSTEffect effect = CreateVstPluginEffect<TTestModule>(TTestHost::Callback());
  ASSERT_NE(effect, nullptr);
  // The effect is created in-process here, because the test needs the module object itself to
  // attach handlers.
  auto* module = dynamic_cast<TTestModule*>(TBasicVSTModule::FromEffect(effect));
  std::vector<std::string> events;
  module->OnClose = [&](TCustomVSTModule*) { events.push_back("close"); };
  module->OnDestroy = [&](TCustomVSTModule*) { events.push_back("destroy"); };
  module->OnDispatcher = [&](TCustomVSTModule*, std::int32_t) { events.push_back("dispatcher"); };
  // The record goes with the module; check the entries it leaves on the way
  // through a copy taken by the close handler.
  TVSTEffect after{};
  module->OnDestroy = [&](TCustomVSTModule*) {
    events.push_back("destroy");
    // The record still exists inside this handler but not once the dispatcher returns, so this is
    // the moment to copy it.
    after = *effect;
  };
  EXPECT_EQ(effect->Dispatcher(effect, effClose, 0, 0, nullptr, 0.0f), 1);
  EXPECT_EQ(events, (std::vector<std::string>{"close", "destroy"}));
  EXPECT_EQ(after.AudioEffectPtr, nullptr);
  // The copy is passed as its own record. Its object pointer is already null, so the entry answers
  // 0.
  EXPECT_EQ(after.GetParameter(&after, 0), 0.0f);
}

TEST(PluginEntry, UniqueIdAndVersionEncoding) {
  TTestHost host;
  TTestModule module;
  // Characters fill the id from the high byte down: 'A' is 0x41 and 'b' is 0x62, and the two
  // unused bytes are zero.
  module.SetUniqueID("Ab");
  EXPECT_EQ(module.Effect().UniqueID, 0x41620000);
  // The length is given explicitly, because a plain literal would end at the first zero byte.
  EXPECT_EQ(module.GetUniqueID(), std::string("Ab\0\0", 4));
  module.SetVersionMajor(1);
  module.SetVersionMinor(2);
  module.SetVersionRelease(3);
  // Small numbers are packed in decimal: 1000 + 200 + 3 = 1203.
  EXPECT_EQ(module.Effect().Version, 1203);
  // A release of 100 no longer fits two decimal digits, so the encoding changes to one byte per
  // part: 65536 + 512 + 100 = 66148.
  module.SetVersionRelease(100);
  EXPECT_EQ(module.Effect().Version, 1 * 65536 + 2 * 256 + 100);
}

}  // namespace
}  // namespace kiv::test
