// The record and the opcode dispatcher as a host sees them.
#include <vector>

#include "ModuleFixture.h"

namespace kiv::test {
namespace {

using Dispatcher = ModuleFixture;

TEST_F(Dispatcher, RecordCarriesTheDescription) {
  EXPECT_EQ(Effect->Magic, kEffectMagic);
  EXPECT_EQ(Effect->UniqueID, 0x4B765473);  // 'KvTs'
  EXPECT_EQ(Effect->Version, 1203);
  EXPECT_EQ(Effect->numParams, 3);
  EXPECT_EQ(Effect->numPrograms, 3);
  EXPECT_EQ(Effect->numInputs, 2);
  // Compared for equality, so any further flag, such as one for an editor or for program chunks,
  // fails here too.
  EXPECT_EQ(Effect->EffectFlags,
            static_cast<std::int32_t>(KIV_VST_BIT(effFlagsCanReplacing) | KIV_VST_BIT(effFlagsCanDoubleReplacing)));
  EXPECT_EQ(Effect->IORatio, 1.0f);
  // The record points at the TBasicVSTModule base of the module. The cast selects that base's
  // address, which need not equal the address of the derived object.
  EXPECT_EQ(Effect->AudioEffectPtr, static_cast<TBasicVSTModule*>(Module));
  EXPECT_EQ(Effect->User, nullptr);
  EXPECT_EQ(Dispatch(effGetVendorVersion), 1203);
  EXPECT_EQ(Dispatch(effGetPlugCategory), vpcEffect);
}

TEST_F(Dispatcher, FixedAnswers) {
  EXPECT_EQ(Dispatch(effIdentify), 0x4E764566);
  EXPECT_EQ(Dispatch(effGetVstVersion), 2400);
  EXPECT_EQ(Dispatch(effKeysRequired), 1);
  EXPECT_EQ(Dispatch(effGetTailSize), 0);
  EXPECT_EQ(Dispatch(effSetProcessPrecision, 0, pp64), 0);
  // The answer echoes the sample count that was passed in.
  EXPECT_EQ(Dispatch(effSetTotalSampleToProcess, 0, 777), 777);
  EXPECT_EQ(Dispatch(effGetCurrentMidiProgram), -1);
  EXPECT_EQ(Dispatch(effGetNumProgramCategories), 1);
  // These are sent with non-zero arguments, so the 0 comes from the opcode and not from empty
  // input.
  for (std::int32_t opcode : {effEditDraw, effCopyProgram, effGetErrorText, effIdle, effGetIcon, effGetMidiKeyName,
                              effGetNumMidiOutputChannels})
    EXPECT_EQ(Dispatch(opcode, 1, 1, nullptr, 1.0f), 0) << opcode;
}

TEST_F(Dispatcher, UnknownOpcodesAnswerZeroAndStillRaiseOnDispatcher) {
  std::vector<std::int32_t> seen;
  // The event sees every opcode in the order sent, known or not, and has no say in the answer.
  Module->OnDispatcher = [&](TCustomVSTModule*, std::int32_t Opcode) { seen.push_back(Opcode); };
  EXPECT_EQ(Dispatch(80), 0);
  EXPECT_EQ(Dispatch(-1), 0);
  EXPECT_EQ(Dispatch(effIdentify), kEffectIdentify);
  EXPECT_EQ(seen, (std::vector<std::int32_t>{80, -1, effIdentify}));
}

TEST_F(Dispatcher, CanDoAnswersFromTheCapabilitySet) {
  struct Case {
    const char* Text;
    TVstIntPtr Answer;
  };
  // The answers fall into three groups: 1 for a capability in the module's set, -1 for a known one
  // outside it, and 0 for text that is not recognised. Matching is case-sensitive, so "2IN2OUT"
  // gets 0 where "2in2out" gets 1. "hasCockosExtensions" is an exception: it is known, yet answers
  // 0 while it is not in the set.
  const Case cases[] = {{"plugAsChannelInsert", 1},
                        {"plugAsSend", 1},
                        {"2in2out", 1},
                        {"1in1out", -1},
                        {"bypass", -1},
                        {"receiveVstEvents", -1},
                        {"hasCockosExtensions", 0},
                        {"liveWithoutToolbar", 0},
                        {"2IN2OUT", 0},
                        {"somethingElse", 0},
                        {"", 0}};
  std::vector<std::string> raised;
  // Raised for every text, including those the set already settles. Returning 0 leaves the set's
  // answer standing, as the 1 and -1 rows show.
  Module->OnCanDo = [&](TCustomVSTModule*, const std::string& Text) {
    raised.push_back(Text);
    return 0;
  };
  for (const Case& c : cases) EXPECT_EQ(Dispatch(effCanDo, 0, 0, const_cast<char*>(c.Text)), c.Answer) << c.Text;
  EXPECT_EQ(raised.size(), std::size(cases));
  // Without a text pointer the answer is 0.
  EXPECT_EQ(Dispatch(effCanDo), 0);

  Module->SetCanDos(Module->GetCanDos() + TVstCanDos{vcdCockosExtension, vcdBypass});
  // Once in the set, this capability answers with its own marker instead of 1. The literal is
  // unsigned, so with a 64-bit TVstIntPtr the answer must be the positive value and not a
  // sign-extended one.
  EXPECT_EQ(Dispatch(effCanDo, 0, 0, const_cast<char*>("hasCockosExtensions")), 0xBEEF0000);
  // The same question got -1 above; only the set has changed.
  EXPECT_EQ(Dispatch(effCanDo, 0, 0, const_cast<char*>("bypass")), 1);
}

TEST_F(Dispatcher, CanDoReadsNoFurtherThanItsLimitWithoutTerminator) {
  // The buffer is exactly as long as the read limit, so reading one byte more would leave the
  // allocation, which a memory checker reports.
  std::vector<char> text(kHostCanDoReadBytes, 'a');  // no zero anywhere
  EXPECT_EQ(Dispatch(effCanDo, 0, 0, text.data()), 0);
}

TEST_F(Dispatcher, MainsChangedResumesAndAsksForMidiOnlyOnResume) {
  int resumed = 0, suspended = 0;
  Module->OnResume = [&](TCustomVSTModule*) { ++resumed; };
  Module->OnSuspend = [&](TCustomVSTModule*) { ++suspended; };
  EXPECT_EQ(Dispatch(effMainsChanged, 0, 1), 0);
  EXPECT_EQ(resumed, 1);
  // Has to be an ASSERT: the next line calls back(), which needs at least one recorded call.
  ASSERT_EQ(Host.Count(amWantMidi), 1);
  EXPECT_EQ(Host.Calls.back().Value, 1);
  // Cleared so that the last check covers the suspend alone, which must not call the host at all.
  Host.Calls.clear();
  EXPECT_EQ(Dispatch(effMainsChanged, 0, 0), 0);
  EXPECT_EQ(suspended, 1);
  EXPECT_TRUE(Host.Calls.empty());
}

TEST_F(Dispatcher, SampleRateAndBlockSizeAnnounceOnlyChanges) {
  std::vector<float> rates;
  std::vector<std::int32_t> sizes;
  Module->OnSampleRateChange = [&](TCustomVSTModule*, float Rate) { rates.push_back(Rate); };
  Module->OnBlockSizeChange = [&](TCustomVSTModule*, std::int32_t Size) { sizes.push_back(Size); };
  // 44100 and the 1024 below are the values the module already has, so neither shows up in the
  // lists even though the calls are answered as usual.
  EXPECT_EQ(Dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f), 1);
  EXPECT_EQ(Dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f), 1);
  EXPECT_EQ(Dispatch(effSetBlockSize, 0, 1024), 0);
  EXPECT_EQ(Dispatch(effSetBlockSize, 0, 512), 0);
  EXPECT_EQ(Dispatch(effSetBlockSizeAndSampleRate, 0, 256, nullptr, 96000.0f), 1);
  // A repeat of the line before. It is still answered with 1 but announces nothing, so the rates
  // end as 48000, 96000 and the sizes as 512, 256.
  EXPECT_EQ(Dispatch(effSetBlockSizeAndSampleRate, 0, 256, nullptr, 96000.0f), 1);
  EXPECT_EQ(rates, (std::vector<float>{48000.0f, 96000.0f}));
  EXPECT_EQ(sizes, (std::vector<std::int32_t>{512, 256}));
}

TEST_F(Dispatcher, HostSampleRateQueryIsAppliedLikeAHostSetting) {
  std::vector<float> rates;
  Module->OnSampleRateChange = [&](TCustomVSTModule*, float Rate) { rates.push_back(Rate); };
  // The host reports a usable rate but a negative block size, to show both outcomes of a query.
  Host.Answer = [](const THostCall& Call) -> TVstIntPtr {
    return Call.Opcode == amGetSampleRate ? 48000 : (Call.Opcode == amGetBlockSize ? -5 : 0);
  };
  EXPECT_EQ(Module->UpdateSampleRate(), 48000.0);
  EXPECT_EQ(Module->GetSampleRate(), 48000.0f);
  // The query returns the host's raw answer, but the module does not take over a negative size and
  // keeps its 1024. The rate above was both returned and applied, with one change event.
  EXPECT_EQ(Module->UpdateBlockSize(), -5);
  EXPECT_EQ(Module->GetBlockSize(), 1024);
  EXPECT_EQ(rates, (std::vector<float>{48000.0f}));
}

TEST_F(Dispatcher, NamesAreWrittenBoundedAndProductFallsBackToEffectName) {
  EXPECT_EQ(Text(effGetEffectName), "Kiv Test Plugin");
  EXPECT_EQ(Text(effGetVendorString), "Kiv Project");
  EXPECT_EQ(Text(effGetProductString), "Kiv Framework Tests");
  Module->SetProductName("");
  EXPECT_EQ(Text(effGetProductString), "Kiv Test Plugin");
  // Without a buffer to write to, the name opcodes answer 0.
  EXPECT_EQ(Dispatch(effGetEffectName), 0);
  EXPECT_EQ(Dispatch(effGetVendorString), 0);
  EXPECT_EQ(Dispatch(effGetProductString), 0);

  Module->SetEffectName(std::string(100, 'e'));
  // The limit counts the terminating zero, so one character fewer than kHostEffectNameBytes
  // arrives.
  EXPECT_EQ(Text(effGetEffectName), std::string(kHostEffectNameBytes - 1, 'e'));
  Module->SetTruncateStrings(true);
  Module->SetVendorName(std::string(100, 'v'));
  // With truncation on, the stored name itself is cut, here from 100 characters to 64, and not
  // just the copy a host receives.
  EXPECT_EQ(Module->GetVendorName(), std::string(64, 'v'));
}

TEST_F(Dispatcher, PinPropertiesDescribeEachChannel) {
  TVstPinProperties pin;
  // Filled with a non-zero pattern so that a field the plug-in leaves unwritten cannot pass by
  // happening to be zero.
  std::memset(&pin, 0x5A, sizeof(pin));
  EXPECT_EQ(Dispatch(effGetInputProperties, 1, 0, &pin), 1);
  // The index counts from zero while the caption and label count from one, so index 1 is "Input
  // #2" and "In2".
  EXPECT_STREQ(pin.Caption, "Input #2");
  EXPECT_STREQ(pin.ShortLabel, "In2");
  EXPECT_EQ(pin.ArrangementType, satStereo);
  // Only the low eight bits are compared; the test makes no demand on the others.
  EXPECT_EQ(pin.Flags & 0xFF, static_cast<std::int32_t>(KIV_VST_BIT(vppIsActive) | KIV_VST_BIT(vppIsStereo)));
  EXPECT_EQ(Dispatch(effGetOutputProperties, 0, 0, &pin), 1);
  EXPECT_STREQ(pin.Caption, "Output #1");
  EXPECT_STREQ(pin.ShortLabel, "Out1");

  TVstPinProperties untouched;
  std::memset(&untouched, 0x5A, sizeof(untouched));
  TVstPinProperties probe = untouched;
  // With two inputs the valid indices are 0 and 1. For 2 and -1 the answer is 0 and, as the memcmp
  // shows, not one byte of the host's record changes.
  EXPECT_EQ(Dispatch(effGetInputProperties, 2, 0, &probe), 0);
  EXPECT_EQ(Dispatch(effGetInputProperties, -1, 0, &probe), 0);
  EXPECT_EQ(std::memcmp(&probe, &untouched, sizeof(probe)), 0);
  EXPECT_EQ(Dispatch(effGetInputProperties, 0, 0, nullptr), 0);

  Module->SetNumInputs(1);
  EXPECT_EQ(Dispatch(effGetInputProperties, 0, 0, &pin), 1);
  // A single input has no partner, so the pin turns mono and loses the stereo flag.
  EXPECT_EQ(pin.ArrangementType, satMono);
  EXPECT_EQ(pin.Flags & 0xFF, static_cast<std::int32_t>(KIV_VST_BIT(vppIsActive)));
  // The handler works on the pin the host will see. Its false turns the answer into 0, but the 42
  // it wrote still reaches the host.
  Module->OnInputProperties = [](TCustomVSTModule*, std::int32_t, TVstPinProperties& P) {
    P.ArrangementType = 42;
    return false;
  };
  EXPECT_EQ(Dispatch(effGetInputProperties, 0, 0, &pin), 0);
  EXPECT_EQ(pin.ArrangementType, 42);
}

TEST_F(Dispatcher, EventOpcodesAnswerOneOnlyWhenTheirEventIsAssigned) {
  struct Case {
    std::int32_t Opcode;
    std::function<void()> Assign;
  };
  int raised = 0;
  auto notify = [&](TCustomVSTModule*) { ++raised; };
  // Each entry pairs an opcode with a function that assigns its event later, so the loop can send
  // the opcode before and after the assignment.
  const Case cases[] = {
      {effStartProcess, [&] { Module->OnStartProcess = notify; }},
      {effStopProcess, [&] { Module->OnStopProcess = notify; }},
      {effSetBypass, [&] { Module->OnSoftBypass = [&](TCustomVSTModule*, bool) { ++raised; }; }},
      {effSetEditKnobMode, [&] { Module->OnEditorKnobMode = [&](TCustomVSTModule*, std::int32_t) { ++raised; }; }},
      {effSetPanLaw, [&] { Module->OnSetPanLaw = [&](TCustomVSTModule*, TVstPanLawType, float) { ++raised; }; }},
      {effBeginSetProgram, [&] { Module->OnBeginSetProgram = notify; }},
      {effEndSetProgram, [&] { Module->OnEndSetProgram = notify; }},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Dispatch(c.Opcode, 0, 1), 0) << c.Opcode;
    c.Assign();
    EXPECT_EQ(Dispatch(c.Opcode, 0, 1), 1) << c.Opcode;
  }
  // One raise for each of the seven cases: the first dispatch of each finds no handler and adds
  // nothing.
  EXPECT_EQ(raised, static_cast<int>(std::size(cases)));
  // This opcode answers 1 without any event being assigned.
  EXPECT_EQ(Dispatch(effConnectInput, 0, 1), 1);
  EXPECT_EQ(Dispatch(effSetSpeakerArrangement, 0, 0, nullptr), 0);
}

TEST_F(Dispatcher, VuIsScaledAndRoundedToEven) {
  EXPECT_EQ(Dispatch(effGetVu), 0);
  float level = 0.5f;
  // The handler captures level by reference, so changing it below changes the next answer without
  // a new assignment.
  Module->OnGetVU = [&](float& Vu) { Vu = level; };
  EXPECT_EQ(Dispatch(effGetVu), 16384);  // 16383.5 to the even neighbour
  level = 1.0e30f;
  // The level is scaled by 32767, so 0.5 became 16383.5 above. Here the product is far beyond 32
  // bits and must be held at the maximum, since converting an out-of-range float to an integer is
  // undefined in C++.
  EXPECT_EQ(Dispatch(effGetVu), INT32_MAX);
}

TEST_F(Dispatcher, BeginLoadComparesTheUniqueId) {
  TVstPatchChunkInfo info{};
  info.PluginUniqueID = Effect->UniqueID;
  int raised = 0;
  Module->OnBeginLoadBank = [&](TCustomVSTModule*, const TVstPatchChunkInfo&) { ++raised; };
  // The answers are 1 for a matching id, -1 for another plug-in's id and 0 without a record.
  EXPECT_EQ(Dispatch(effBeginLoadBank, 0, 0, &info), 1);
  info.PluginUniqueID = 0x41424344;
  EXPECT_EQ(Dispatch(effBeginLoadBank, 0, 0, &info), -1);
  EXPECT_EQ(Dispatch(effBeginLoadProgram, 0, 0, &info), -1);
  EXPECT_EQ(Dispatch(effBeginLoadBank), 0);
  // Both bank calls that carry a record raise the event, the mismatched one included. The program
  // call and the bank call without a record do not.
  EXPECT_EQ(raised, 2);
}

TEST_F(Dispatcher, IoSettersTellTheHostOnlyOfChanges) {
  // The module already has two inputs, so setting two again must not reach the host.
  Module->SetNumInputs(2);
  EXPECT_EQ(Host.Count(amIOChanged), 0);
  Module->SetNumInputs(1);
  EXPECT_EQ(Host.Count(amIOChanged), 1);
  Module->SetInitialDelay(64);
  EXPECT_EQ(Effect->InitialDelay, 64);
  // The counts add up over the test: one call from the input change and one from the delay, which
  // is also written to the record.
  EXPECT_EQ(Host.Count(amIOChanged), 2);
}

}  // namespace
}  // namespace kiv::test
