// The format-neutral plug-in under a stand-in format: values stored as the
// plug-in answers them, the view's updates, the gestures the host hears, the
// state image.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "common/Kiv_ByteOrder.h"
#include "equalizer/core/QuennetEqualizerPlugin.h"
#include "equalizer/core/QuennetEqualizerPresets.h"

namespace kiv {
namespace {

// Keeps the values as a format does and records what the host hears.
class TStandInFormat final : public IQuennetEqualizerHost {
 public:
  // Members are built in declaration order and destroyed in reverse, so the plug-in is alive
  // before Values and Heard exist and after they are gone; it must not call back into this host
  // from its constructor or destructor.
  TQuennetEqualizerPlugin Plugin{*this};
  std::array<float, kEqParameterCount> Values{};
  // The calls in the order they arrive, so a test can compare order and number at once.
  std::vector<std::string> Heard;

  // Keeps what ApplyParameter returns, not what was passed in, since the plug-in may have limited
  // it. The batch around the call lets an attached view hear of the change when it ends; inside a
  // caller's own batch this one merely nests.
  void Store(int Index, float Value) {
    Plugin.BeginBatch();
    Values[static_cast<std::size_t>(Index)] = Plugin.ApplyParameter(Index, Value);
    Plugin.EndBatch();
  }

  float StoredValue(int Index) const override { return Values[static_cast<std::size_t>(Index)]; }
  std::string DisplayText(int Index) override { return "text " + std::to_string(Index); }
  std::string LabelText(int) override { return "unit"; }
  void BeginHostGesture(int Index) override { Heard.push_back("begin " + std::to_string(Index)); }
  // An edit comes back to the plug-in as an ordinary parameter change, and only then is it logged.
  // Without Store here the edited value would never reach Values, and ParameterValue would still
  // give the old one.
  void HostEdit(int Index, float Value) override {
    Store(Index, Value);
    Heard.push_back("edit " + std::to_string(Index));
  }
  void EndHostGesture(int Index) override { Heard.push_back("end " + std::to_string(Index)); }
  void FlushHostGestures() override { Heard.push_back("flush"); }
};

// Turns each update into a word and, for band parameters, the zero-based band, so that missing,
// repeated or misordered updates all show in one comparison.
class TRecordingView final : public IQuennetEqualizerView {
 public:
  std::vector<std::string> Updates;
  void UpdateInputGain() override { Updates.push_back("input"); }
  void UpdateOutputGain() override { Updates.push_back("output"); }
  void UpdateEnabled(int Band) override { Updates.push_back("enabled " + std::to_string(Band)); }
  void UpdateFrequency(int Band) override { Updates.push_back("frequency " + std::to_string(Band)); }
  void UpdateBandwidth(int Band) override { Updates.push_back("bandwidth " + std::to_string(Band)); }
  void UpdateGain(int Band) override { Updates.push_back("gain " + std::to_string(Band)); }
  void UpdateFilterType(int Band) override { Updates.push_back("type " + std::to_string(Band)); }
};

TEST(EqPlugin, StoresWhatTheEngineApplied) {
  TStandInFormat format;
  format.Plugin.Open(2, 44100.0);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (int index = 0; index < kEqParameterCount; ++index) {
    const TEqParameterRow& row = EqParameterRows()[static_cast<std::size_t>(index)];
    SCOPED_TRACE(row.DisplayName);
    const bool kept = row.Kind == TEqParameterKind::Enabled || row.Kind == TEqParameterKind::Type;
    // Switches and types are stored as given (the engine reads them rounded);
    // everything else is kept in its range, NaN at the minimum.
    format.Store(index, row.Max + 1000.0f);
    // Both sides compute the same float expression, so exact equality holds even where the sum is
    // rounded.
    EXPECT_EQ(format.Values[static_cast<std::size_t>(index)], kept ? row.Max + 1000.0f : row.Max);
    format.Store(index, nan);
    // NaN is unequal to itself, so a stored NaN can only be recognised with isnan; EXPECT_EQ would
    // fail on the right result.
    if (kept)
      EXPECT_TRUE(std::isnan(format.Values[static_cast<std::size_t>(index)]));
    else
      EXPECT_EQ(format.Values[static_cast<std::size_t>(index)], row.Min);
  }
  // The raw 0.4 and 0.6 stay in Values, but the engine rounds them to 0 and 1, so the band goes
  // off and then on.
  format.Store(EqEnabledIndex(2), 0.4f);
  EXPECT_FALSE(format.Plugin.Engine().BandEnabled(2));
  format.Store(EqEnabledIndex(2), 0.6f);
  EXPECT_TRUE(format.Plugin.Engine().BandEnabled(2));
  // Called directly rather than through Store, which would write one element past the end of
  // Values for this index.
  format.Plugin.BeginBatch();
  EXPECT_EQ(format.Plugin.ApplyParameter(kEqParameterCount, 3.0f), 3.0f);  // no parameter: nothing applied
  format.Plugin.EndBatch();
}

TEST(EqPlugin, ViewHearsChangesOnItsThreadOnceABatchEnds) {
  TStandInFormat format;
  TRecordingView view;
  format.Plugin.AttachView(view);

  // With no batch open outside, each Store is itself the outermost batch, so each gives its update
  // at once.
  format.Store(kEqInputIndex, 1.0f);
  format.Store(EqGainIndex(4), 1.0f);
  EXPECT_EQ(view.Updates, (std::vector<std::string>{"input", "gain 4"}));

  // A batch (a program switch) tells the view once, when the outermost ends.
  view.Updates.clear();
  // The three stores open and close inner batches while this one stays open, so nothing is sent
  // yet. The two changes of type 0 then merge into a single update.
  format.Plugin.BeginBatch();
  format.Store(EqTypeIndex(0), 3.0f);
  format.Store(EqTypeIndex(0), 4.0f);
  format.Store(kEqOutputIndex, 2.0f);
  EXPECT_TRUE(view.Updates.empty());
  format.Plugin.EndBatch();
  EXPECT_EQ(view.Updates, (std::vector<std::string>{"type 0", "output"}));

  // Another thread only marks; the view's next idle applies it.
  view.Updates.clear();
  // The join ends the thread before the checks, so Updates is read without a race, and its being
  // empty shows that the end of a batch on another thread does not call the view.
  std::thread([&] { format.Store(EqFrequencyIndex(1), 500.0f); }).join();
  EXPECT_TRUE(view.Updates.empty());
  format.Plugin.ViewIdle();
  EXPECT_EQ(view.Updates, (std::vector<std::string>{"frequency 1"}));
  format.Plugin.DetachView(view);
  // The size stays at the one update from before, as a detached view is told nothing more.
  format.Store(EqBandwidthIndex(1), 1.0f);
  EXPECT_EQ(view.Updates.size(), 1u);
}

TEST(EqPlugin, GesturesReachTheHostInPairs) {
  TStandInFormat format;
  TRecordingView view;
  // Works through the controller interface, the side an editor sees, while the log shows what
  // arrives at the host.
  IQuennetEqualizerController& controller = format.Plugin;
  controller.AttachView(view);

  controller.Edit(9, 6.0f);  // a gesture of its own
  controller.BeginGesture(4);
  controller.BeginGesture(4);  // already open
  controller.Edit(4, 1.0f);
  controller.EndGesture(4);
  controller.EndGesture(4);  // not open
  // Neither index names a parameter: valid ones run from 0 to kEqParameterCount - 1. Both calls
  // must be dropped before they reach the host, where Store would index outside Values.
  controller.BeginGesture(kEqParameterCount);
  controller.Edit(-1, 1.0f);
  controller.BeginGesture(2);  // left open: detaching ends it
  controller.ViewIdle();
  controller.DetachView(view);
  // The whole log is compared, so ignored calls must leave no trace: parameter 4 begins and ends
  // once though each was asked for twice. The open gesture 2 gets its end after the flush, so the
  // host is not left with an unpaired begin.
  EXPECT_EQ(format.Heard, (std::vector<std::string>{"begin 9", "edit 9", "end 9", "begin 4", "edit 4", "end 4",
                                                    "begin 2", "flush", "end 2"}));
  // Edit went through HostEdit and Store into Values[9], and the controller reads it back from the
  // host; the text likewise comes from the host's DisplayText.
  EXPECT_EQ(controller.ParameterValue(9), 6.0f);
  EXPECT_EQ(controller.ParameterDisplay(9), "text 9");
}

TEST(EqPlugin, StateIsAProgramImageOfTheStoredValues) {
  TStandInFormat format;
  for (int index = 0; index < kEqParameterCount; ++index)
    format.Values[static_cast<std::size_t>(index)] = EqStartValues()[static_cast<std::size_t>(index)];
  // Written straight into the array, past ApplyParameter, so it can only appear in the image if
  // SaveState asks the host for its stored values.
  format.Values[3] = 1.5f;
  const std::vector<std::uint8_t> state = format.Plugin.SaveState("Warm", 0x5A6D6231u);
  // A 56-byte header, then four bytes for each value.
  ASSERT_EQ(state.size(), 56u + 4u * kEqParameterCount);
  EXPECT_EQ(ReadBigEndian32(state.data()), 0x43636E4Bu);  // CcnK
  // The length at offset 4 leaves out the first eight bytes, the magic and the length field
  // itself.
  EXPECT_EQ(ReadBigEndian32(state.data() + 4), state.size() - 8);
  EXPECT_EQ(ReadBigEndian32(state.data() + 8), 0x4678436Bu);  // FxCk
  EXPECT_EQ(ReadBigEndian32(state.data() + 16), 0x5A6D6231u);

  // The reader must give back the name and every value exactly, which ties the writer and the
  // reader to the same layout.
  auto program = ReadFxpProgram(state, kEqParameterCount);
  ASSERT_TRUE(program);
  EXPECT_EQ(program->Name, "Warm");
  EXPECT_EQ(program->Values, std::vector<float>(format.Values.begin(), format.Values.end()));

  // A name keeps its terminator: 27 bytes at most.
  auto named = ReadFxpProgram(WriteFxpProgram({std::string(40, 'n'), {}}, 0), kEqParameterCount);
  // The name field has 28 bytes, so of the 40 letters 27 remain and the last byte stays zero. The
  // cut is the writer's: the reader accepts a name that fills all 28.
  EXPECT_EQ(named->Name, std::string(27, 'n'));
}

}  // namespace
}  // namespace kiv
