// The editor's gesture rules against a controller that records what it is
// told: drags begin at their first change, bursts end after their pause by
// the times given, single changes are whole gestures, and closing ends what
// is open. Then the module's side: an edit outside a gesture is bracketed
// all the same, nothing nests, and detaching the view ends what it left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "equalizer/QuennetEqualizerDM.h"
#include "equalizer/QuennetEqualizerGestures.h"
#include "framework/Kiv_VSTEffect.h"

namespace kiv {
namespace {

// Tests gestures by their trace: scripted calls go in, each begin, edit and end comes out as a
// letter and an index, and the text is compared whole, so order counts as much as content. The
// first test drives TEditorGestures against a recorder with invented times. The second drives the
// real module and collects the same kind of trace in the host callback, through gHostLog, which is
// set only while the edits run. The last checks by vendor and product text which hosts get their
// edits queued.
class TRecordingController : public IQuennetEqualizerController {
 public:
  float ParameterValue(int) const override { return 0.0f; }
  std::string ParameterDisplay(int) override { return {}; }
  std::string ParameterLabel(int) override { return {}; }
  void BeginGesture(int Index) override { Log("B", Index); }
  void Edit(int Index, float) override { Log("V", Index); }
  void EndGesture(int Index) override { Log("E", Index); }
  TBandSnapshots BandSnapshots() const override { return {}; }
  float InputPeakLevel() const override { return 0.0f; }
  float OutputPeakLevel() const override { return 0.0f; }
  void AttachView(IQuennetEqualizerView&) override {}
  void DetachView(IQuennetEqualizerView&) override {}
  void ViewIdle() override {}

  // Empties the log as it hands it over, so a second call returns only what was logged since the
  // first.
  std::string Take() {
    std::string text;
    text.swap(FText);
    return text;
  }

 private:
  // The edited value is not logged, so the expected texts prove order and index only: Begin and
  // Edit on 4 give "B4 V4".
  void Log(const char* Kind, int Index) {
    if (!FText.empty()) FText += ' ';
    FText += Kind + std::to_string(Index);
  }
  std::string FText;
};

using TClock = TEditorGestures::TClock;

TEST(EditorGestures, EachKindOpensAndClosesItsGesture) {
  // Time is passed in by hand, so no case sleeps or depends on how fast the machine runs.
  const TClock::time_point t0{};
  const auto ms = [t0](int M) { return t0 + std::chrono::milliseconds(M); };
  const auto pause = TEditorGestures::kBurstPause;
  struct TCase {
    const char* What;
    // A plain function pointer: the lambdas capture nothing and must get the gestures, start time
    // and pause as arguments.
    void (*Run)(TEditorGestures&, TClock::time_point, std::chrono::milliseconds);
    std::string Expected;
    std::string EndedAtDestruction = "";
  };
  const TCase cases[] = {
      {"a drag begins at its first change and ends on release",
       [](TEditorGestures& G, TClock::time_point T, std::chrono::milliseconds) {
         G.Press(4);
         G.Change(4, 1, T);
         G.Change(4, 2, T);
         G.Release(4);
       },
       "B4 V4 V4 E4"},
      {"a press and release without a change tell the host nothing",
       [](TEditorGestures& G, TClock::time_point, std::chrono::milliseconds) {
         G.Press(4);
         G.Release(4);
       },
       ""},
      {"a burst ends only once its pause has passed since its last step",
       [](TEditorGestures& G, TClock::time_point T, std::chrono::milliseconds P) {
         G.Change(9, 1, T);
         G.Tick(T + P / 2);
         G.Change(9, 2, T + P / 2);
         // The last step was at T + P/2, so only P/2 has passed here and the burst stays open; the
         // next tick is exactly P after that step.
         G.Tick(T + P);  // a pause since the first step, not since the last
         G.Tick(T + P + P / 2);
       },
       "B9 V9 V9 E9"},
      {"a drag that starts during a burst ends the burst first",
       [](TEditorGestures& G, TClock::time_point T, std::chrono::milliseconds) {
         G.Change(9, 1, T);
         G.Press(9);
         G.Change(9, 2, T);
         G.Release(9);
       },
       "B9 V9 E9 B9 V9 E9"},
      {"single changes are whole gestures, or join the one open",
       [](TEditorGestures& G, TClock::time_point T, std::chrono::milliseconds) {
         G.Once(6, 1);
         G.Press(9);
         G.Change(9, 1, T);
         G.Once(9, -1);
         G.Release(9);
       },
       "B6 V6 E6 B9 V9 V9 E9"},
      {"Finish ends a burst at once, and nothing else",
       [](TEditorGestures& G, TClock::time_point T, std::chrono::milliseconds) {
         // Nothing is open yet, so this must log nothing; the expected text starts with the B3 of
         // the change below.
         G.Finish(3);
         G.Change(3, 1, T);
         G.Finish(3);
         G.Press(4);
         G.Change(4, 1, T);
         // The drag on 4 outlives this call, so its E4 is expected only when the gestures are
         // destroyed.
         G.Finish(4);
       },
       "B3 V3 E3 B4 V4", "E4"},
      {"EndAll ends drags and bursts still open; unknown indices are ignored",
       [](TEditorGestures& G, TClock::time_point T, std::chrono::milliseconds) {
         G.Press(1);
         G.Change(1, 1, T);
         G.Change(2, 1, T);
         // -1 and kEqParameterCount lie just outside the valid indices at either end.
         G.Change(-1, 1, T);
         G.Once(kEqParameterCount, 1);
         G.EndAll();
       },
       "B1 V1 B2 V2 E1 E2"},
  };
  for (const TCase& c : cases) {
    TRecordingController controller;
    {
      // The inner scope destroys the gestures while the controller still exists, so the ends they
      // send then land in the second Take.
      TEditorGestures gestures(controller);
      c.Run(gestures, ms(0), std::chrono::duration_cast<std::chrono::milliseconds>(pause));
      EXPECT_EQ(controller.Take(), c.Expected) << c.What;
    }
    EXPECT_EQ(controller.Take(), c.EndedAtDestruction) << c.What << ": at destruction";
  }
}

// The module as a controller, with a host that logs begin, automate and end.
std::string* gHostLog = nullptr;

TVstIntPtr KIV_VSTCALL LoggingHost(PVSTEffect, std::int32_t Opcode, std::int32_t Index, TVstIntPtr, void*, float) {
  // With gHostLog null nothing is recorded, which keeps creating, opening and closing the effect
  // out of the trace.
  if (gHostLog && (Opcode == amBeginEdit || Opcode == amAutomate || Opcode == amEndEdit)) {
    if (!gHostLog->empty()) *gHostLog += ' ';
    *gHostLog += (Opcode == amBeginEdit ? "B" : Opcode == amEndEdit ? "E" : "A") + std::to_string(Index);
  }
  return Opcode == amVersion ? 2400 : 0;
}

class TNoView : public IQuennetEqualizerView {
 public:
  void UpdateInputGain() override {}
  void UpdateOutputGain() override {}
  void UpdateEnabled(int) override {}
  void UpdateFrequency(int) override {}
  void UpdateBandwidth(int) override {}
  void UpdateGain(int) override {}
  void UpdateFilterType(int) override {}
};

TEST(EqualizerController, KeepsEveryGestureBalancedWhateverTheEditorDoes) {
  std::string log;
  PVSTEffect effect = CreateSorvelLiteEffect(LoggingHost, 1);
  ASSERT_NE(effect, nullptr);
  effect->Dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
  auto* module = dynamic_cast<TQuennetEqualizerDataModule*>(TBasicVSTModule::FromEffect(effect));
  ASSERT_NE(module, nullptr);
  // LoggingHost answers 0 to everything but the version, so it names no vendor or product. Edits
  // are then not queued, and the log can be compared right after each call without processing a
  // block.
  EXPECT_FALSE(module->EditRoute().Queued());
  TNoView view;
  module->Controller().AttachView(view);
  gHostLog = &log;
  module->Controller().Edit(9, 6.0f);
  // The controller works in the parameter's own units, so 6 reads back as 6 and not as a 0..1
  // value.
  EXPECT_EQ(module->Controller().ParameterValue(9), 6.0f);
  EXPECT_EQ(log, "B9 A9 E9") << "an edit outside a gesture";
  log.clear();
  module->Controller().BeginGesture(4);
  module->Controller().BeginGesture(4);
  module->Controller().Edit(4, 1.0f);
  module->Controller().EndGesture(4);
  module->Controller().EndGesture(4);
  module->Controller().EndGesture(7);
  EXPECT_EQ(log, "B4 A4 E4") << "no nesting, no end without its begin";
  log.clear();
  module->Controller().BeginGesture(2);
  module->Controller().Edit(2, 500.0f);
  module->Controller().DetachView(view);
  EXPECT_EQ(log, "B2 A2 E2") << "detaching ends what the view left open";
  // The log is a local string, so the global pointer must be cleared before the test returns.
  gHostLog = nullptr;
  effect->Dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

TEST(EqualizerController, ArdourGetsTheEditsFromItsProcessCall) {
  struct TCase {
    const char* Vendor;
    const char* Product;
    bool Queued;
  };
  // The product text need not match exactly, as "Ardour8" counts, and a vendor text starting with
  // "Linux Audio" is not enough, as Qtractor shows.
  for (const TCase& c :
       {TCase{"Linux Audio Systems", "Ardour", true}, TCase{"Linux Audio Systems", "Mixbus", true},
        TCase{"Harrison", "Ardour", true}, TCase{"Cockos", "REAPER", false}, TCase{"Linux Audio", "Ardour8", true},
        TCase{"Linux Audio", "Qtractor", false}, TCase{"", "", false}})
    EXPECT_EQ(HostTakesEditsInProcess(c.Vendor, c.Product), c.Queued) << c.Vendor << " / " << c.Product;
}

}  // namespace
}  // namespace kiv
