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

TEST(PluginEntry, BothExportsAreTheSameEntryAndReturnTheRecord) {
  TPluginLibrary library(KIV_TEST_PLUGIN_PATH);
  TVstPluginMainFunc entry = library.Entry("VSTPluginMain");
  ASSERT_NE(entry, nullptr);
  // Comparing the addresses proves that both names lead to one function, so the remaining tests
  // need to call only one of them.
  ASSERT_EQ(library.Entry("main"), entry);

  TTestHost host;
  PVSTEffect effect = entry(TTestHost::Callback());
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->Magic, kEffectMagic);
  EXPECT_EQ(effect->Dispatcher(effect, effIdentify, 0, 0, nullptr, 0.0f), kEffectIdentify);
  EXPECT_EQ(host.Count(amVersion), 1);
  // Closing ends the life of the record along with its module, so this has to be the last use of
  // the pointer.
  EXPECT_EQ(effect->Dispatcher(effect, effClose, 0, 0, nullptr, 0.0f), 1);
}

TEST(PluginEntry, HostAnsweringZeroToVersionGetsNoEffect) {
  TPluginLibrary library(KIV_TEST_PLUGIN_PATH);
  TTestHost host;
  // A host that answers 0 to the version query is refused, and so is a missing callback. No record
  // is returned in either case, so there is nothing to close.
  host.VersionAnswer = 0;
  EXPECT_EQ(library.Entry()(TTestHost::Callback()), nullptr);
  EXPECT_EQ(library.Entry()(nullptr), nullptr);
}

TEST(PluginEntry, ParametersAnswerBeforeOpenAndProcessingWaitsForIt) {
  TPluginLibrary library(KIV_TEST_PLUGIN_PATH);
  TTestHost host;
  PVSTEffect effect = library.Entry()(TTestHost::Callback());
  ASSERT_NE(effect, nullptr);
  // The gain is set before effOpen and must still be in effect when processing starts, as the last
  // result shows.
  effect->SetParameter(effect, TTestModule::kGain, 1.0f);  // +15 dB
  EXPECT_FLOAT_EQ(effect->GetParameter(effect, TTestModule::kGain), 1.0f);

  float in[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
  float out[2][4] = {};
  float* inputs[2] = {in[0], in[1]};
  float* outputs[2] = {out[0], out[1]};
  effect->Process32Replacing(effect, inputs, outputs, 4);
  // Before effOpen the call returns without writing, so the output keeps its initial zero.
  EXPECT_EQ(out[1][3], 0.0f);

  effect->Dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
  // Each of the four calls lacks one thing: frames, outputs, inputs or the record itself. None of
  // them may write, so the check that follows needs only one sample.
  effect->Process32Replacing(effect, inputs, outputs, 0);
  effect->Process32Replacing(effect, inputs, nullptr, 4);
  effect->Process32Replacing(effect, nullptr, outputs, 4);
  effect->Process32Replacing(nullptr, inputs, outputs, 4);
  EXPECT_EQ(out[1][3], 0.0f);
  effect->Process32Replacing(effect, inputs, outputs, 4);
  // A gain of 15 dB is a factor of 10^(15/20), about 5.6234, so the input 8 comes out near 44.987.
  EXPECT_NEAR(out[1][3], 8.0f * 5.6234f, 1e-3);

  effect->Dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

TEST(PluginEntry, ForeignOrMissingRecordsAreAnsweredNeutrally) {
  TPluginLibrary library(KIV_TEST_PLUGIN_PATH);
  TTestHost host;
  PVSTEffect effect = library.Entry()(TTestHost::Callback());
  ASSERT_NE(effect, nullptr);
  // The function pointers come from the valid record, but the record passed as argument is null,
  // which is what they have to cope with.
  EXPECT_EQ(effect->Dispatcher(nullptr, effIdentify, 0, 0, nullptr, 0.0f), 0);
  EXPECT_EQ(effect->GetParameter(nullptr, 0), 0.0f);
  effect->SetParameter(nullptr, 0, 0.5f);

  // User now points at an object that is not a module. The entries have to notice this before
  // using it as one, and answer as if there were no module.
  int foreign = 0;
  void* user = effect->User;
  effect->User = &foreign;
  EXPECT_EQ(effect->Dispatcher(effect, effIdentify, 0, 0, nullptr, 0.0f), 0);
  EXPECT_EQ(effect->GetParameter(effect, 0), 0.0f);
  // The real pointer must be back before closing, or the close would not reach the module.
  effect->User = user;
  effect->Dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

// Products that need the module in AudioEffectPtr: the names and any part of them.
TEST(PluginEntry, CompatibilityModeFollowsTheHostProduct) {
  struct Case {
    const char* Product;
    bool Compatible;
  };
  // A product matches when it is contained in one of the known names, not the other way round.
  // "energy" is part of "energyXT" and matches, while "energyXT2" is longer and does not. The
  // empty name would be part of any text but is excluded.
  const Case cases[] = {{"energyXT", true},          {"energy", true},
                        {"Sound Forge Pro 10.0", true}, {"Forge Pro", true},
                        {"energyXT2", false},        {"Sound Forge Pro 10.0 Suite", false},
                        {"", false},                 {"REAPER", false}};
  TPluginLibrary library(KIV_TEST_PLUGIN_PATH);
  for (const Case& c : cases) {
    TTestHost host;
    // The product has to be set before the entry is called, because the record is already arranged
    // for it when the entry returns.
    host.Product = c.Product;
    PVSTEffect effect = library.Entry()(TTestHost::Callback());
    ASSERT_NE(effect, nullptr) << c.Product;
    // The module pointer sits in just one of the two fields. The identify call below shows that
    // the dispatcher finds the module through either.
    EXPECT_EQ(effect->User == nullptr, c.Compatible) << c.Product;
    EXPECT_EQ(effect->AudioEffectPtr != nullptr, c.Compatible) << c.Product;
    EXPECT_EQ(effect->Dispatcher(effect, effIdentify, 0, 0, nullptr, 0.0f), kEffectIdentify) << c.Product;
    effect->Dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
  }
}

TEST(PluginEntry, CompatibilityModeStillProcessesAudio) {
  TPluginLibrary library(KIV_TEST_PLUGIN_PATH);
  TTestHost host;
  host.Product = "energyXT";
  PVSTEffect effect = library.Entry()(TTestHost::Callback());
  ASSERT_NE(effect, nullptr);
  effect->Dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
  // The middle of the gain range is a factor of 1, so the samples must pass through unchanged,
  // here in double precision.
  effect->SetParameter(effect, TTestModule::kGain, 0.5f);  // 0 dB
  double in[2][2] = {{0.25, 0.5}, {1, 2}};
  double out[2][2] = {};
  double* inputs[2] = {in[0], in[1]};
  double* outputs[2] = {out[0], out[1]};
  effect->Process64Replacing(effect, inputs, outputs, 2);
  EXPECT_DOUBLE_EQ(out[1][1], 2.0);
  effect->Dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

TEST(PluginEntry, CloseLeavesInertEntriesAndRaisesNoFurtherEvents) {
  TTestHost host;
  // The effect is created inside the test program instead of the loaded library, so the module
  // behind the record can be reached and given handlers.
  PVSTEffect effect = CreateVstPluginEffect<TTestModule>(TTestHost::Callback());
  ASSERT_NE(effect, nullptr);
  auto* module = dynamic_cast<TTestModule*>(TBasicVSTModule::FromEffect(effect, false));
  std::vector<std::string> events;
  module->OnClose = [&](TCustomVSTModule*) { events.push_back("close"); };
  module->OnDestroy = [&](TCustomVSTModule*) { events.push_back("destroy"); };
  module->OnDispatcher = [&](TCustomVSTModule*, std::int32_t) { events.push_back("dispatcher"); };
  // The record goes with the module; check the entries it leaves on the way
  // through a copy taken by the close handler.
  TVSTEffect after{};
  // While this handler runs the record still exists, so copying it is valid; once the close
  // returns it must not be read.
  module->OnDestroy = [&](TCustomVSTModule*) {
    events.push_back("destroy");
    after = *effect;
  };
  EXPECT_EQ(effect->Dispatcher(effect, effClose, 0, 0, nullptr, 0.0f), 1);
  // OnDispatcher is assigned but missing from the list, so closing does not raise it, unlike the
  // other opcodes.
  EXPECT_EQ(events, (std::vector<std::string>{"close", "destroy"}));
  EXPECT_EQ(after.User, nullptr);
  // The copied entry is called with the copy as its record. With User already cleared, it answers
  // 0 without touching the destroyed module.
  EXPECT_EQ(after.GetParameter(&after, 0), 0.0f);
}

TEST(PluginEntry, UniqueIdAndVersionEncoding) {
  TTestHost host;
  TTestModule module;
  module.SetUniqueID("Ab");
  // The first character goes into the highest byte and missing ones are filled with zero: 0x41,
  // 0x62, 0, 0.
  EXPECT_EQ(module.Effect().UniqueID, 0x41620000);
  // The explicit length keeps the two zero characters, which a plain literal would end at.
  EXPECT_EQ(module.GetUniqueID(), std::string("Ab\0\0", 4));
  module.SetVersionMajor(1);
  module.SetVersionMinor(2);
  module.SetVersionRelease(3);
  // Small parts are combined in decimal: 1 * 1000 + 2 * 100 + 3 = 1203. A release of 100 would run
  // into the digit of the minor version, so the parts are then placed in separate bytes, giving
  // 66148.
  EXPECT_EQ(module.Effect().Version, 1203);
  module.SetVersionRelease(100);
  EXPECT_EQ(module.Effect().Version, 1 * 65536 + 2 * 256 + 100);
}

}  // namespace
}  // namespace kiv::test
