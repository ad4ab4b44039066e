// The parameter store and programs: the single path of every value change.
#include <string>
#include <vector>

#include "ModuleFixture.h"

namespace kiv::test {
namespace {

using Programs = ModuleFixture;

// Each program holds its own array of values, and the module reads a parameter from the current
// one, which is program 0 after loading.
TEST_F(Programs, LoadedDescriptionGivesProgramsWithTheirValues) {
  ASSERT_EQ(Module->Programs().Count(), 3);
  EXPECT_EQ(Module->GetCurrentProgram(), 0);
  EXPECT_EQ(Module->Programs()[1].GetDisplayName(), "Bright");
  EXPECT_EQ(Module->Programs()[2].Parameters(), (std::vector<float>{-6.0f, 200.0f, 0.25f}));
  EXPECT_FLOAT_EQ(Module->GetParameter(TTestModule::kFrequency), 1000.0f);
  EXPECT_TRUE(Module->Changes.empty());  // loading raises no handler
}

TEST_F(Programs, HostWritesStoreWithoutCallingBack) {
  Effect->SetParameter(Effect, TTestModule::kGain, 0.5f);
  // Hosts work on a normalised scale: 0.5 becomes gain 0 on the way in, and GetParameter of the
  // effect turns it back into 0.5.
  EXPECT_FLOAT_EQ(Module->Programs()[0].GetParameter(TTestModule::kGain), 0.0f);
  ASSERT_EQ(Module->Changes.size(), 1u);
  EXPECT_FLOAT_EQ(Module->Changes[0].Value, 0.0f);
  // The write came from the host, so it is not reported back to it; the editor is marked for an
  // update instead.
  EXPECT_EQ(Host.Count(amAutomate), 0);
  EXPECT_TRUE(Module->GetEditorNeedUpdate());
  EXPECT_FLOAT_EQ(Effect->GetParameter(Effect, TTestModule::kGain), 0.5f);
}

TEST_F(Programs, EditorWritesTellTheHostTheNormalisedValue) {
  Module->SetParameterAutomated(TTestModule::kGain, 6.0f);
  ASSERT_EQ(Host.Count(amAutomate), 1);
  EXPECT_EQ(Host.Calls.back().Index, TTestModule::kGain);
  // Gain 6 goes out as 0.7, in Opt, with the parameter number in Index.
  EXPECT_NEAR(Host.Calls.back().Opt, 0.7f, 1e-6);
  Module->SetParameterAutomated(TTestModule::kMix, 0.5f);  // not automatable
  // An index without a description is dropped quietly here, while SetParameterDirect throws for
  // one.
  Module->SetParameterAutomated(17, 0.5f);                 // no description
  // Still the one call for gain: the mix was stored but not announced.
  EXPECT_EQ(Host.Count(amAutomate), 1);
  EXPECT_FLOAT_EQ(Module->GetParameter(TTestModule::kMix), 0.5f);
}

TEST_F(Programs, HandlersDecideTheStoredValue) {
  Module->ReplaceGain = true;
  Module->SetParameterAutomated(TTestModule::kGain, 6.0f);
  // Handlers get the value by reference, so what they leave in it is stored: 6 was given, 3 is
  // kept. The host still hears 0.7, which stands for 6, so its number and the stored one can
  // differ.
  EXPECT_FLOAT_EQ(Module->GetParameter(TTestModule::kGain), 3.0f);
  EXPECT_NEAR(Host.Calls.back().Opt, 0.7f, 1e-6);  // from the value given
}

TEST_F(Programs, BadHostIndexesAndValuesChangeNothing) {
  int failed = 0;
  Module->OnParameterSizeFailed = [&](TCustomVSTModule*) { ++failed; };
  // Three parameters make 3 the first index past the end. Each bad write raises
  // OnParameterSizeFailed once and does not throw through the host's entry.
  Effect->SetParameter(Effect, 3, 0.5f);
  Effect->SetParameter(Effect, -1, 0.5f);
  EXPECT_EQ(failed, 2);
  EXPECT_EQ(Effect->GetParameter(Effect, 3), 0.0f);
  Effect->SetParameter(Effect, TTestModule::kGain, NAN);
  Effect->SetParameter(Effect, TTestModule::kGain, INFINITY);
  // NaN and infinity are dropped before the handlers, just as the bad indexes are.
  EXPECT_TRUE(Module->Changes.empty());
  EXPECT_THROW(Module->SetParameterDirect(3, 1.0f), Exception);
}

TEST_F(Programs, SwitchingAppliesTheNewProgramInOrder) {
  std::vector<std::string> order;
  Module->OnBeforeProgramChange = [&](TCustomVSTModule*) { order.push_back("before"); };
  Module->OnAfterProgramChange = [&](TCustomVSTModule*) { order.push_back("after"); };
  Module->OnParameterChange = [&](TCustomVSTModule*, std::int32_t Index, float& Value) {
    order.push_back(std::to_string(Index) + "=" + std::to_string(static_cast<int>(Value)));
  };
  // Program 0 is already current and the others lie outside 0 to 2, so none of them raises a
  // handler or a display update.
  for (TVstIntPtr unchanged : {0, -1, 3, 1000}) EXPECT_EQ(Dispatch(effSetProgram, 0, unchanged), 0);
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(Host.Count(amUpdateDisplay), 0);

  Dispatch(effSetProgram, 0, 2);
  EXPECT_EQ(Dispatch(effGetProgram), 2);
  // The after handler runs before the values are announced, so it must not count on the parameter
  // handlers having seen the new program. Values then follow by index; the mix of 0.25 shows as 0
  // because the handler casts to int.
  EXPECT_EQ(order, (std::vector<std::string>{"before", "after", "0=-6", "1=200", "2=0"}));
  // One display update stands for the whole switch, in place of an automation call for each
  // parameter.
  EXPECT_EQ(Host.Count(amUpdateDisplay), 1);
  EXPECT_EQ(Host.Count(amAutomate), 0);
  // Values stay in the program that holds them.
  Module->SetParameterDirect(TTestModule::kGain, 9.0f);
  Dispatch(effSetProgram, 0, 0);
  EXPECT_FLOAT_EQ(Module->GetParameter(TTestModule::kGain), 0.0f);
  EXPECT_FLOAT_EQ(Module->Programs()[2].GetParameter(TTestModule::kGain), 9.0f);
}

// What processing must see whole runs inside one batch: each write with its
// handlers, a switch with all its values; the host hears of a switch after it.
TEST_F(Programs, WritesAndSwitchesRunAsBatches) {
  std::vector<int> depths;
  Module->OnParameterChange = [&](TCustomVSTModule*, std::int32_t, float&) { depths.push_back(Module->BatchDepth); };
  Module->OnAfterProgramChange = [&](TCustomVSTModule*) { depths.push_back(Module->BatchDepth); };
  const int before = Module->Batches;
  Effect->SetParameter(Effect, TTestModule::kGain, 0.5f);
  Module->SetParameterAutomated(TTestModule::kFrequency, 300.0f);
  EXPECT_EQ(Module->Batches, before + 2);
  Dispatch(effSetProgram, 0, 1);
  // Only outermost batches are counted: the switch adds one, although three value writes are
  // nested in it.
  EXPECT_EQ(Module->Batches, before + 3);
  // Both single writes run at depth 1, and so does the switch's after handler. Its three values
  // follow at depth 2, since each opens a batch inside that of the switch.
  EXPECT_EQ(depths, (std::vector<int>{1, 1, 1, 2, 2, 2}));
  EXPECT_EQ(Module->BatchDepth, 0);
  EXPECT_THROW(Module->SetParameterDirect(3, 1.0f), Exception);
  // A write that throws must not leave a batch open, or all later ones would count as nested.
  EXPECT_EQ(Module->BatchDepth, 0);
}

TEST_F(Programs, ProgramNamesAreCutAndBounded) {
  EXPECT_EQ(Text(effGetProgramName), "Init");
  std::string sixty(60, 'p');
  Module->SetCurrentProgramName(sixty);
  // The module keeps up to 50 characters, whereas the host gets no more than its buffer takes,
  // with one byte reserved for the terminator.
  EXPECT_EQ(Module->GetCurrentProgramName(), sixty.substr(0, 50));
  EXPECT_EQ(Text(effGetProgramName), sixty.substr(0, kHostProgramNameBytes - 1));

  char unterminated[kHostProgramNameBytes];
  std::memset(unterminated, 'u', sizeof(unterminated));
  EXPECT_EQ(Dispatch(effSetProgramName, 0, 0, unterminated), 0);
  // A name without a terminator is taken up to kHostProgramNameBytes, so reading ends with the
  // host's array.
  EXPECT_EQ(Module->GetCurrentProgramName(), std::string(kHostProgramNameBytes, 'u'));
  // The answer is 0 for a stored name and for null alike, so it tells the host nothing about
  // success.
  EXPECT_EQ(Dispatch(effSetProgramName, 0, 0, nullptr), 0);

  EXPECT_EQ(Text(effGetProgramNameIndexed, 2), "Dark");
  char buffer[32];
  // The indexed request does report success: 1 for programs 0 to 2, 0 for another index or a
  // missing buffer.
  EXPECT_EQ(Dispatch(effGetProgramNameIndexed, 1, 0, buffer), 1);
  EXPECT_EQ(Dispatch(effGetProgramNameIndexed, 3, 0, buffer), 0);
  EXPECT_EQ(Dispatch(effGetProgramNameIndexed, -1, 0, buffer), 0);
  EXPECT_EQ(Dispatch(effGetProgramNameIndexed, 1, 0, nullptr), 0);
}

// Chunks: each program's OnStoreChunk fills it, the bank joins them with counts.
class Chunks : public ModuleFixture {
 protected:
  // Gives each program a pair of handlers. Storing replaces the program's chunk with its string
  // from Stored; loading notes the bytes that arrived in Loaded as index, p for a preset or b for
  // a bank, and text, such as "2b:wxyz".
  void SetUp() override {
    ModuleFixture::SetUp();
    for (std::int32_t i = 0; i < Module->Programs().Count(); ++i) {
      TCustomVstProgram& program = Module->Programs()[static_cast<std::size_t>(i)];
      program.OnStoreChunk = [this](TCustomVstProgram* Sender, std::int32_t Index, bool) {
        // Looked up when the chunk is requested, so a test can still change Stored after SetUp.
        const std::string& bytes = Stored[static_cast<std::size_t>(Index)];
        Sender->Chunk().Clear();
        Sender->Chunk().Write(bytes.data(), bytes.size());
      };
      program.OnLoadChunk = [this](TCustomVstProgram* Sender, std::int32_t Index, bool IsPreset) {
        Loaded.push_back(std::to_string(Index) + (IsPreset ? "p:" : "b:") +
                         std::string(Sender->Chunk().Bytes().begin(), Sender->Chunk().Bytes().end()));
      };
    }
  }
  // One string per program; the empty one makes sure that a count of zero is handled.
  std::vector<std::string> Stored{"abc", "", "wxyz"};
  std::vector<std::string> Loaded;
};

TEST_F(Chunks, BankImageHasCountsAndStaysUntilTheNextRequest) {
  Stored = {"abc", "", ""};
  void* data = nullptr;
  // Each program contributes a 4-byte count and its bytes, so "abc" and two empty chunks make 15
  // bytes.
  ASSERT_EQ(Dispatch(effGetChunk, 0, 0, &data), 4 + 3 + 4 + 4);
  const std::uint8_t* bytes = static_cast<const std::uint8_t*>(data);
  // Counts are stored with the lowest byte first.
  EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 7), (std::vector<std::uint8_t>{3, 0, 0, 0, 'a', 'b', 'c'}));
  void* preset = nullptr;
  // Index 1 asks for a preset, the current program's bytes alone with no count in front.
  EXPECT_EQ(Dispatch(effGetChunk, 1, 0, &preset), 3);
  EXPECT_EQ(std::string(static_cast<const char*>(preset), 3), "abc");
  EXPECT_EQ(bytes[4], 'a');  // the bank image is still there
  EXPECT_EQ(Dispatch(effGetChunk, 0, 0, nullptr), 0);
}

TEST_F(Chunks, BankRoundTripsAndOverrunningCountsAreRefused) {
  void* data = nullptr;
  TVstIntPtr size = Dispatch(effGetChunk, 0, 0, &data);
  // Copied because the pointer leads into the module's own memory, which the restore below may
  // change.
  std::vector<std::uint8_t> bank(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size);
  const int batches = Module->Batches;
  EXPECT_EQ(Dispatch(effSetChunk, 0, static_cast<TVstIntPtr>(bank.size()), bank.data()),
            static_cast<TVstIntPtr>(bank.size()));
  // Programs load in order, and then the current one, 0, is loaded once more so that its state is
  // the last to be applied.
  EXPECT_EQ(Loaded, (std::vector<std::string>{"0b:abc", "1b:", "2b:wxyz", "0b:abc"}));
  EXPECT_EQ(Module->Batches, batches + 1);  // the restore reaches the plug-in as one batch

  Loaded.clear();
  // The bank has 19 bytes. Cutting it to 18 shortens the last chunk, 6 ends inside the bytes of
  // the first, 2 inside the first count, and 0 leaves nothing.
  for (std::size_t cut : {bank.size() - 1, std::size_t{6}, std::size_t{2}, std::size_t{0}})
    EXPECT_EQ(Dispatch(effSetChunk, 0, static_cast<TVstIntPtr>(cut), bank.data()), 0) << cut;
  std::vector<std::uint8_t> lying = bank;
  // The first count becomes 0x7F0000FF, still positive as a signed number but far beyond the 19
  // bytes present.
  lying[0] = 0xFF;
  lying[3] = 0x7F;
  EXPECT_EQ(Dispatch(effSetChunk, 0, static_cast<TVstIntPtr>(lying.size()), lying.data()), 0);
  EXPECT_EQ(Dispatch(effSetChunk, 0, -4, bank.data()), 0);
  // The whole bank is checked before anything is loaded: no handler ran and program 0 still has
  // its three bytes.
  EXPECT_TRUE(Loaded.empty());
  EXPECT_EQ(Module->Programs()[0].Chunk().Bytes().size(), 3u);

  const char preset[] = "zz";
  EXPECT_EQ(Dispatch(effSetChunk, 1, 2, const_cast<char*>(preset)), 2);
  // A preset goes to the current program only and reaches its handler without a count.
  EXPECT_EQ(Loaded, (std::vector<std::string>{"0p:zz"}));
}

// A module without programs keeps one array of values.
class TPlainModule : public TVSTModule {
 public:
  TPlainModule();
  // Snaps to 0 or 1, with 0.5 itself going to 0, so a test can tell the handler's value from the
  // one written.
  void Change(TCustomVSTModule*, std::int32_t, float& Value) { Value = Value > 0.5f ? 1.0f : 0.0f; }
};

TPlainModule::TPlainModule() {
  using P = TVstParameterDescription<TPlainModule>;
  static const TVSTModuleDescription<TPlainModule> kDescription{
      .UniqueID = "Plan",
      .ParameterProperties = {P{.DisplayName = "Level", .OnParameterChange = &TPlainModule::Change},
                              P{.DisplayName = "Depth"}},
  };
  LoadDescription(kDescription, this);
}

TEST(ProgramStore, WithoutProgramsTheModuleArrayHoldsWhatHandlersMake) {
  TTestHost host;
  PVSTEffect effect = CreateVstPluginEffect<TPlainModule>(TTestHost::Callback());
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->numPrograms, 0);
  EXPECT_EQ(effect->numParams, 2);
  effect->SetParameter(effect, 0, 0.7f);
  // Level's handler turned 0.7 into 1; Depth has no handler and keeps 0.3.
  EXPECT_FLOAT_EQ(effect->GetParameter(effect, 0), 1.0f);
  effect->SetParameter(effect, 1, 0.3f);
  EXPECT_FLOAT_EQ(effect->GetParameter(effect, 1), 0.3f);
  char name[32];
  effect->Dispatcher(effect, effGetProgramName, 0, 0, name, 0.0f);
  // Without a program the buffer still receives an empty string, so the host does not read what
  // was in it before.
  EXPECT_STREQ(name, "");
  void* data = nullptr;
  EXPECT_EQ(effect->Dispatcher(effect, effGetChunk, 0, 0, &data, 0.0f), 0);
  effect->Dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

TEST(ProgramStore, ValuesMoveWithInsertedAndDeletedDescriptions) {
  TTestModule module;  // Bright holds gain 6, frequency 8000, mix 0.5
  module.ParameterProperties().Delete(TTestModule::kGain);
  module.ParameterProperties().Insert(1).SetDisplayName("Depth");
  EXPECT_EQ(module.GetNumParams(), 3);
  // Deleting gain leaves 8000 and 0.5; the insertion at 1 then opens a place with 0 between them,
  // in the programs that are not current too.
  EXPECT_EQ(module.Programs()[1].Parameters(), (std::vector<float>{8000.0f, 0.0f, 0.5f}));
  EXPECT_EQ(module.GetParameterName(2), "Mix");

  TPlainModule plain;  // without programs the module's own array follows too
  plain.SetParameterDirect(1, 0.3f);
  // Depth's 0.3 moves down to index 0, and the insertion below pushes it back to 1 behind a new 0.
  plain.ParameterProperties().Delete(0);
  EXPECT_FLOAT_EQ(plain.GetParameter(0), 0.3f);
  plain.ParameterProperties().Insert(0);
  EXPECT_FLOAT_EQ(plain.GetParameter(0), 0.0f);
  EXPECT_FLOAT_EQ(plain.GetParameter(1), 0.3f);
}

TEST(ProgramStore, ProgramChunkModeReadsThroughItsEvent) {
  TTestModule module;
  // With this flag set, reads are answered by OnGetChunkParameter and no longer by the programs.
  module.SetFlags(module.GetFlags() + TEffFlags{effFlagsProgramChunks});
  module.OnGetChunkParameter = [](TCustomVSTModule*, std::int32_t Index) { return Index + 0.1f; };
  EXPECT_FLOAT_EQ(module.GetParameter(2), 2.1f);
  // The float nearest to 0.1, written with 15 significant digits.
  EXPECT_EQ(module.GetParameterDisplayText(TTestModule::kGain), "0.100000001490116");
  module.SetParameterDirect(TTestModule::kGain, 5.0f);  // raises, stores nothing
  ASSERT_EQ(module.Changes.size(), 1u);
  EXPECT_FLOAT_EQ(module.Changes[0].Value, 5.0f);
  EXPECT_FLOAT_EQ(module.Programs()[0].GetParameter(TTestModule::kGain), 0.0f);
}

TEST(ProgramStore, ParameterMismatchIsReported) {
  TTestModule module;
  // Four values for three parameters: a wrong count is refused rather than cut.
  EXPECT_THROW(module.SetProgramParameters(0, {1, 2, 3, 4}), Exception);
  EXPECT_THROW(module.Programs()[0].SetParameters({1, 2, 3, 4}), Exception);
  module.Programs()[1].CopyParameters(2);
  EXPECT_EQ(module.Programs()[1].Parameters(), module.Programs()[2].Parameters());
}

}  // namespace
}  // namespace kiv::test
