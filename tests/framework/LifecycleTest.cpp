// Creation order, host identity, closing, and handlers that fail.
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "ModuleFixture.h"

namespace kiv::test {
namespace {

// Shared log of construction steps and events. It is global because the module is built inside
// CreateVstPluginEffect, where the test cannot pass anything in. Each test that reads it clears it
// first.
std::vector<std::string> gOrder;
// This switch and gCreateThrows are read while a module is being created, so they must be set
// before CreateVstPluginEffect runs.
bool gOldCreateOrder = false;
bool gCreateThrows = false;

// A module whose handlers do nothing but log, so the order of construction and events can be
// compared as a list of strings.
class TOrderModule : public TVSTModule {
 public:
  TOrderModule();
  // Logging the parameter count shows that the description's parameters are already loaded when
  // this event runs.
  void Initialize(TCustomVSTModule*) { gOrder.push_back("initialize " + std::to_string(GetNumParams())); }
  void Create(TCustomVSTModule*) {
    // Logged before the throw, so a failing create still leaves its trace.
    gOrder.push_back("create");
    if (gCreateThrows) throw std::runtime_error("create failed");
  }
  void Destroy(TCustomVSTModule*) { gOrder.push_back("destroy"); }
  void RateChange(TCustomVSTModule*, float) { gOrder.push_back("rate"); }
};

// The two descriptions built from this differ in OldCreateOrder alone, so a different log can be
// put down to that flag.
TVSTModuleDescription<TOrderModule> OrderDescription(bool OldCreateOrder) {
  return {
      .OldCreateOrder = OldCreateOrder,
      .SampleRate = 96000.0f,
      .numInputs = 1,
      .ParameterProperties = {TVstParameterDescription<TOrderModule>{.DisplayName = "One"}},
      .OnCreate = &TOrderModule::Create,
      .OnDestroy = &TOrderModule::Destroy,
      .OnInitialize = &TOrderModule::Initialize,
      .OnSampleRateChange = &TOrderModule::RateChange,
  };
}

TOrderModule::TOrderModule() {
  // Static, so both descriptions are built once and outlive the modules loaded from them.
  static const TVSTModuleDescription<TOrderModule> kNormal = OrderDescription(false);
  static const TVSTModuleDescription<TOrderModule> kOld = OrderDescription(true);
  // The entries before and after LoadDescription reveal which events run inside the constructor
  // and which after it.
  gOrder.push_back("constructing");
  LoadDescription(gOldCreateOrder ? kOld : kNormal, this);
  gOrder.push_back("constructed");
}

TEST(Creation, LoadingAnnouncesNothingAndCreateFollowsConstruction) {
  gOrder.clear();
  TTestHost host;
  PVSTEffect effect = CreateVstPluginEffect<TOrderModule>(TTestHost::Callback());
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(gOrder, (std::vector<std::string>{"constructing", "initialize 1", "constructed", "create"}));
  EXPECT_EQ(effect->numInputs, 1);
  // Taking the input count from the description is part of loading and is not announced to the
  // host as a change.
  EXPECT_EQ(host.Count(amIOChanged), 0);
  // The description already set 96000, so the same rate from the host is no change and raises no
  // rate event.
  effect->Dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 96000.0f);
  EXPECT_EQ(gOrder.back(), "create");
  effect->Dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
  EXPECT_EQ(gOrder.back(), "destroy");
}

// With the old order, create runs inside the constructor and its error is swallowed, so the effect
// is still returned. With the new order, create runs after construction and its error makes
// creation fail: the module is destroyed and the caller gets null.
TEST(Creation, OldCreateOrderRunsCreateInsideTheConstructorAndSwallowsItsError) {
  struct Case {
    bool OldOrder, Throws;
    std::vector<std::string> Order;
    bool Created;
  };
  const std::vector<std::string> oldOrder{"constructing", "initialize 1", "create", "constructed"};
  const std::vector<std::string> newOrder{"constructing", "initialize 1", "constructed", "create"};
  std::vector<std::string> failed = newOrder;
  failed.push_back("destroy");
  const Case cases[] = {
      {true, false, oldOrder, true},
      {true, true, oldOrder, true},
      {false, false, newOrder, true},
      {false, true, failed, false},
  };
  TTestHost host;
  for (const Case& c : cases) {
    gOrder.clear();
    gOldCreateOrder = c.OldOrder;
    gCreateThrows = c.Throws;
    PVSTEffect effect = CreateVstPluginEffect<TOrderModule>(TTestHost::Callback());
    EXPECT_EQ(gOrder, c.Order) << c.OldOrder << c.Throws;
    EXPECT_EQ(effect != nullptr, c.Created) << c.OldOrder << c.Throws;
    // This close logs "destroy" too, but after the comparison, and the next round clears the log.
    if (effect) effect->Dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
  }
  // Both switches go back to false because other tests build the same module type and would
  // inherit them.
  gOldCreateOrder = gCreateThrows = false;
}

// The refusal comes after the module was built, so it has to be freed. The final "destroy" entry
// shows that it was.
TEST(Creation, FailedCreationFreesTheModule) {
  gOrder.clear();
  TTestHost host;
  host.VersionAnswer = 0;
  EXPECT_EQ(CreateVstPluginEffect<TOrderModule>(TTestHost::Callback()), nullptr);
  EXPECT_EQ(gOrder.back(), "destroy");
}

using Connected = ModuleFixture;

TEST_F(Connected, HostIdentityIsCachedButUnknownIsAskedAgain) {
  EXPECT_EQ(Module->GetHostVendor(), "Kiv Project");
  EXPECT_EQ(Module->GetHostVendor(), "Kiv Project");
  // Two questions from the caller, one to the host: the first answer was kept.
  EXPECT_EQ(Host.Count(amGetVendorString), 1);
  EXPECT_EQ(Module->GetHostProduct(), "KivTestHost");
  EXPECT_EQ(Host.Count(amGetProductString), 0);  // cached when the host was connected

  // A new module is needed, since the present one has already stored its host's identity.
  Close();
  // The version still has to be answered, or no effect would be created. Everything else gets 0,
  // which leaves the product unknown.
  Host.Answer = [](const THostCall& Call) -> TVstIntPtr { return Call.Opcode == amVersion ? 2400 : 0; };
  Create();
  EXPECT_EQ(Module->GetHostProduct(), "Unknown");
  EXPECT_EQ(Module->GetHostProduct(), "Unknown");
  // "Unknown" is not stored, so both calls went to the host.
  EXPECT_EQ(Host.Count(amGetProductString), 2);
}

TEST_F(Connected, EnergyXtGetsNoIoNotificationForLatency) {
  // The fixture has already connected under the default product name, so the module is recreated
  // for the new name to be seen.
  Close();
  Host.Product = "energyXT";
  Create();
  Module->SetInitialDelay(128);
  // The latency is still recorded in the record; it is just the notification that is left out.
  EXPECT_EQ(Effect->InitialDelay, 128);
  EXPECT_EQ(Host.Count(amIOChanged), 0);
}

TEST_F(Connected, KeysRequiredAsksForADisplayUpdate) {
  Module->SetKeysRequired(true);
  // With keys required set to true, the opcode answers 0.
  EXPECT_EQ(Dispatch(effKeysRequired), 0);
  EXPECT_EQ(Host.Count(amUpdateDisplay), 1);
}

// An exception must not pass through the record's entries into the host. Both standard exceptions
// and the library's own Exception are thrown, from the open, parameter and processing handlers.
TEST_F(Connected, HandlerErrorsNeverReachTheHost) {
  Module->OnOpen = [](TCustomVSTModule*) { throw std::runtime_error("open"); };
  EXPECT_EQ(Dispatch(effOpen), 0);
  Module->ReplaceGain = true;
  Module->ParameterProperties()[0].OnParameterChange = [](TCustomVSTModule*, std::int32_t, float&) {
    throw Exception("change");
  };
  Effect->SetParameter(Effect, 0, 0.5f);
  // The failing handler belongs to parameter 0, and parameter 1 still reports its value of 1000.
  EXPECT_EQ(Effect->GetParameter(Effect, 1), Module->ParameterProperties()[1].Parameter2VSTParameter(1000.0f));
  Module->SetOnProcessReplacing(
      [](TKivArrayOfSingleDynArray, TKivArrayOfSingleDynArray, std::int32_t) { throw std::runtime_error("process"); });
  float sample = 1.0f;
  float* channels[2] = {&sample, &sample};
  // There is no expectation here: the test passes if the call returns without an exception. The
  // same buffers serve as input and output.
  Effect->Process32Replacing(Effect, channels, channels, 1);
}

TEST_F(Connected, CloseAnswersZeroWhenDestroyingFails) {
  Module->OnDestroy = [](TCustomVSTModule*) { throw std::runtime_error("destroy"); };
  EXPECT_EQ(Dispatch(effClose), 0);
  // The record must not be dispatched to again, and a null Effect keeps the fixture's TearDown
  // from closing it a second time.
  Effect = nullptr;
}

TEST_F(Connected, ShellsBecomeUnknownAndListTheirPlugins) {
  Close();
  TTestHost host;
  // Allocated without an owner on purpose, because effClose at the end of the test destroys the
  // module.
  TTestModule* module = new TTestModule();
  module->SetPlugCategory(vpcShell);
  module->ShellPlugins() = {{"First", 0x41414141}, {"Second", 0x42424242}};
  module->SetAudioMaster(TTestHost::Callback());
  EXPECT_EQ(module->GetPlugCategory(), vpcUnknown);
  PVSTEffect effect = module->GetEffect();
  char name[64];
  EXPECT_EQ(effect->Dispatcher(effect, effShellGetNextPlugin, 0, 0, name, 0.0f), 0x41414141);
  EXPECT_STREQ(name, "First");
  EXPECT_EQ(effect->Dispatcher(effect, effShellGetNextPlugin, 0, 0, name, 0.0f), 0x42424242);
  // The listing keeps its place between calls. After the last plug-in it answers 0 once and then
  // starts over, and a null name buffer still yields the id.
  EXPECT_EQ(effect->Dispatcher(effect, effShellGetNextPlugin, 0, 0, name, 0.0f), 0);
  EXPECT_EQ(effect->Dispatcher(effect, effShellGetNextPlugin, 0, 0, nullptr, 0.0f), 0x41414141);
  EXPECT_EQ(effect->Dispatcher(effect, effClose, 0, 0, nullptr, 0.0f), 1);
}

// Each record reaches the handler inside a TVstOfflineTask, and what the handler sets there ends
// up in the record itself. Without a handler the opcode answers 0.
TEST_F(Connected, OfflineTasksAreWrappedForTheirEvents) {
  TVstOfflineTaskRecord records[2] = {};
  records[1].Value = 7;
  std::memset(records[1].ProcessName, 'p', sizeof(records[1].ProcessName));  // no terminator
  std::vector<std::int32_t> seen;
  std::vector<std::string> names;
  EXPECT_EQ(Dispatch(effOfflinePrepare, 0, 2, records), 0);
  Module->OnOfflinePrepare = [&](TCustomVSTModule*, const std::vector<TVstOfflineTask*>& Tasks) {
    for (TVstOfflineTask* task : Tasks) {
      seen.push_back(task->GetValue());
      names.push_back(task->GetProcessName());
    }
    // The last dispatch passes no records and so delivers an empty list, on which back() would be
    // undefined.
    if (Tasks.empty()) return;
    Tasks.back()->SetReturnValue(1);
    Tasks.back()->SetProgress(0.5);
    Tasks.back()->SetProgressText(std::string(300, 'x'));
  };
  EXPECT_EQ(Dispatch(effOfflinePrepare, 0, 2, records), 1);
  EXPECT_EQ(seen, (std::vector<std::int32_t>{0, 7}));
  // The name field has no terminator, so reading it must stop at the field's size.
  EXPECT_EQ(names, (std::vector<std::string>{"", std::string(sizeof(records[1].ProcessName), 'p')}));
  EXPECT_EQ(records[1].ReturnValue, 1);
  EXPECT_EQ(records[1].Progress, 0.5);
  // The 300 characters are cut to the field's size less one byte for the terminator.
  EXPECT_EQ(std::string(records[1].ProgressText), std::string(sizeof(records[1].ProgressText) - 1, 'x'));
  EXPECT_EQ(records[1].Flags, 0);  // the text stayed in its field
  EXPECT_EQ(Dispatch(effOfflinePrepare, 0, 2, nullptr), 1);
  EXPECT_EQ(seen.size(), 2u);
}

}  // namespace
}  // namespace kiv::test
