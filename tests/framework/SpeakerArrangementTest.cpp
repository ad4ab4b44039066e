// Speaker arrangements: the host's records reach the module only when they
// can be read, and the module keeps copies of its own of any size.
#include <algorithm>
#include <cstring>
#include <vector>

#include "ModuleFixture.h"
#include "framework/Kiv_VSTSpeakerArrangement.h"

namespace kiv::test {
namespace {

using SpeakerArrangement = ModuleFixture;

// A host's record claiming Channels speakers, in memory for at most the
// possible ones: a record that lies about its count has nothing behind it.
struct THostArrangement {
  // Room is made for the clamped count, but the record states the raw one: -1 gets space for no
  // speakers and still says -1.
  explicit THostArrangement(std::int32_t Channels, std::int32_t Type = 0)
      : Bytes(SpeakerArrangementBytes(std::clamp(Channels, 0, kMaxSpeakerChannels))) {
    Record()->ArrangementType = Type;
    Record()->NumChannels = Channels;
  }
  TVstSpeakerArrangement* Record() { return reinterpret_cast<TVstSpeakerArrangement*>(Bytes.data()); }
  // The dispatcher takes the input record as an integer in its value argument and the output
  // record as its pointer.
  TVstIntPtr AsValue() { return reinterpret_cast<TVstIntPtr>(Record()); }
  // Record() points into this vector, so resizing it would invalidate pointers handed out earlier.
  std::vector<std::uint8_t> Bytes;
};

TEST_F(SpeakerArrangement, SetIsRefusedForMissingRecordsAndImpossibleCounts) {
  struct Case {
    bool Input, Output;
    std::int32_t InputChannels, OutputChannels;
    TVstIntPtr Answer;
  };
  // No speakers and the maximum are both accepted. Refused are a missing record on either side and
  // counts just below zero, just above the maximum and at both ends of the 32-bit range.
  const Case cases[] = {
      {true, true, 2, 2, 1},
      {true, true, 0, 1, 1},
      {true, true, kMaxSpeakerChannels, 1, 1},
      {false, true, 2, 2, 0},
      {true, false, 2, 2, 0},
      {true, true, -1, 2, 0},
      {true, true, 2, INT32_MIN, 0},
      {true, true, kMaxSpeakerChannels + 1, 2, 0},
      {true, true, 2, INT32_MAX, 0},
  };
  for (const Case& c : cases) {
    THostArrangement input(c.InputChannels, 1), output(c.OutputChannels, 1);
    int raised = 0;
    Module->OnSpeakerArrangementChanged = [&](TCustomVSTModule*, const TVstSpeakerArrangement& In,
                                              const TVstSpeakerArrangement& Out) {
      ++raised;
      // The handler sees the host's own records, not copies, so whoever needs them later must copy
      // them during the call.
      EXPECT_EQ(&In, input.Record());
      EXPECT_EQ(&Out, output.Record());
    };
    TVstIntPtr answer =
        Dispatch(effSetSpeakerArrangement, 0, c.Input ? input.AsValue() : 0, c.Output ? output.Record() : nullptr);
    EXPECT_EQ(answer, c.Answer) << c.InputChannels << " " << c.OutputChannels;
    // Accepted records raise the handler exactly once, refused ones not at all.
    EXPECT_EQ(raised, c.Answer) << c.InputChannels << " " << c.OutputChannels;
  }
}

TEST_F(SpeakerArrangement, ModuleKeepsCopiesBeyondTheInlineSpeakers) {
  THostArrangement input(12, 32), output(1, 0);
  for (std::int32_t i = 0; i < 12; ++i) {
    // SpeakerAt is used for all twelve because they reach beyond the speakers declared inside the
    // record.
    TVstSpeakerProperties& speaker = SpeakerAt(*input.Record(), i);
    speaker.Azimuth = 0.25f * static_cast<float>(i);
    speaker.SpeakerType = i + 1;
    std::memset(speaker.Name, 'a' + i, sizeof(speaker.Name));  // no terminator
  }
  TSpeakerArrangementPtr kept;
  Module->OnSpeakerArrangementChanged = [&](TCustomVSTModule* Sender, const TVstSpeakerArrangement& In,
                                            const TVstSpeakerArrangement&) {
    EXPECT_TRUE(Sender->MatchArrangement(kept, &In));
  };
  ASSERT_EQ(Dispatch(effSetSpeakerArrangement, 0, input.AsValue(), output.Record()), 1);
  // Zeroing the host's bytes would show through if the copy shared any of them.
  input.Bytes.assign(input.Bytes.size(), 0);  // the host's memory may go

  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->ArrangementType, 32);
  ASSERT_EQ(kept->NumChannels, 12);
  for (std::int32_t i = 0; i < 12; ++i) {
    const TVstSpeakerProperties& speaker = SpeakerAt(*kept, i);
    EXPECT_EQ(speaker.Azimuth, 0.25f * static_cast<float>(i));
    EXPECT_EQ(speaker.SpeakerType, i + 1);
    // The copy puts a terminator into the last byte of each name, so a completely filled one loses
    // its final character.
    EXPECT_EQ(std::string(speaker.Name), std::string(sizeof(speaker.Name) - 1, static_cast<char>('a' + i)));
  }
  // A copy of itself survives; an unreadable source leaves the copy alone.
  EXPECT_TRUE(Module->MatchArrangement(kept, kept.get()));
  // Source and target are the same record here, so the old memory must be read before it is
  // released.
  EXPECT_EQ(SpeakerAt(*kept, 11).SpeakerType, 12);
  THostArrangement bogus(-5);
  EXPECT_FALSE(Module->MatchArrangement(kept, bogus.Record()));
  EXPECT_FALSE(Module->MatchArrangement(kept, nullptr));
  ASSERT_NE(kept, nullptr);
  // A refused match keeps the earlier copy, unlike a refused AllocateArrangement, which empties
  // the pointer.
  EXPECT_EQ(kept->NumChannels, 12);
}

TEST_F(SpeakerArrangement, AllocationTakesOnlyPossibleCounts) {
  TSpeakerArrangementPtr arrangement;
  for (std::int32_t channels : {0, 1, 8, 9, kMaxSpeakerChannels}) {
    ASSERT_TRUE(Module->AllocateArrangement(arrangement, channels)) << channels;
    EXPECT_EQ(arrangement->NumChannels, channels);
    // New speakers start zeroed. With 0 channels this still reads speaker 0, so even an empty
    // record must have room for the speakers declared inside it.
    EXPECT_EQ(SpeakerAt(*arrangement, channels > 0 ? channels - 1 : 0).SpeakerType, 0);
  }
  for (std::int32_t channels : {-1, kMaxSpeakerChannels + 1, INT32_MAX, INT32_MIN}) {
    // Every round starts with a valid record, so the null below can only come from the refused
    // call.
    ASSERT_TRUE(Module->AllocateArrangement(arrangement, 2));
    EXPECT_FALSE(Module->AllocateArrangement(arrangement, channels)) << channels;
    EXPECT_EQ(arrangement, nullptr) << channels;
  }
  ASSERT_TRUE(Module->AllocateArrangement(arrangement, 2));
  EXPECT_TRUE(Module->DeallocateArrangement(arrangement));
  EXPECT_EQ(arrangement, nullptr);
}

TEST_F(SpeakerArrangement, GetAnswersZeroAndLeavesTheHostPointers) {
  // An address that is never followed, only compared: finding it unchanged shows that nothing was
  // written.
  PVstSpeakerArrangement input = reinterpret_cast<PVstSpeakerArrangement>(0x10);
  PVstSpeakerArrangement output = input;
  EXPECT_EQ(Dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<TVstIntPtr>(&input), &output), 0);
  EXPECT_EQ(input, reinterpret_cast<PVstSpeakerArrangement>(0x10));
  EXPECT_EQ(output, input);
}

// A module that reports arrangements of its own.
class TArrangedModule : public TTestModule {
 public:
  // Different counts, 1 and 2, so that swapped input and output would be noticed.
  TArrangedModule() {
    AllocateArrangement(FInput, 1);
    AllocateArrangement(FOutput, 2);
  }
  // Hands out raw pointers while FInput and FOutput keep ownership, so the host may use them only
  // as long as the module lives and does not allocate anew. Returning true becomes the
  // dispatcher's answer 1.
  bool GetSpeakerArrangement(PVstSpeakerArrangement* Input, PVstSpeakerArrangement* Output) override {
    *Input = FInput.get();
    *Output = FOutput.get();
    return true;
  }
  TSpeakerArrangementPtr FInput, FOutput;
};

TEST(SpeakerArrangementOverride, GetHandsOutTheModulesRecords) {
  TTestHost host;
  PVSTEffect effect = CreateVstPluginEffect<TArrangedModule>(TTestHost::Callback());
  ASSERT_NE(effect, nullptr);
  PVstSpeakerArrangement input = nullptr, output = nullptr;
  EXPECT_EQ(
      effect->Dispatcher(effect, effGetSpeakerArrangement, 0, reinterpret_cast<TVstIntPtr>(&input), &output, 0.0f), 1);
  ASSERT_NE(input, nullptr);
  ASSERT_NE(output, nullptr);
  EXPECT_EQ(input->NumChannels, 1);
  EXPECT_EQ(output->NumChannels, 2);
  // Without somewhere to write, nothing is written.
  EXPECT_EQ(effect->Dispatcher(effect, effGetSpeakerArrangement, 0, 0, &output, 0.0f), 0);
  effect->Dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

}  // namespace
}  // namespace kiv::test
