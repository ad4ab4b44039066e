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

  std::string Take() {
    std::string text;
    text.swap(FText);
    return text;
  }

 private:
  void Log(const char* kind, int index) {
    if (!FText.empty()) FText += ' ';
    FText += kind + std::to_string(index);
  }
  std::string FText;
};

using TClock = TEditorGestures::TClock;

TEST(EditorGestures, EachKindOpensAndClosesItsGesture) {
  const TClock::time_point t0{};
  const auto ms = [t0](int m) { return t0 + std::chrono::milliseconds(m); };
  const auto pause = TEditorGestures::kBurstPause;
  struct TCase {
    const char* What;
    void (*Run)(TEditorGestures&, TClock::time_point, std::chrono::milliseconds);
    std::string Expected;
    std::string EndedAtDestruction = "";
  };
  const TCase cases[] = {
      {"a drag begins at its first change and ends on release",
       [](TEditorGestures& g, TClock::time_point t, std::chrono::milliseconds) {
         g.Press(4);
         g.Change(4, 1, t);
         g.Change(4, 2, t);
         g.Release(4);
       },
       "B4 V4 V4 E4"},
      {"a press and release without a change tell the host nothing",
       [](TEditorGestures& g, TClock::time_point, std::chrono::milliseconds) {
         g.Press(4);
         g.Release(4);
       },
       ""},
      {"a burst ends only once its pause has passed since its last step",
       [](TEditorGestures& g, TClock::time_point t, std::chrono::milliseconds p) {
         g.Change(9, 1, t);
         g.Tick(t + p / 2);
         g.Change(9, 2, t + p / 2);
         g.Tick(t + p);  // a pause since the first step, not since the last
         g.Tick(t + p + p / 2);
       },
       "B9 V9 V9 E9"},
      {"a drag that starts during a burst ends the burst first",
       [](TEditorGestures& g, TClock::time_point t, std::chrono::milliseconds) {
         g.Change(9, 1, t);
         g.Press(9);
         g.Change(9, 2, t);
         g.Release(9);
       },
       "B9 V9 E9 B9 V9 E9"},
      {"single changes are whole gestures, or join the one open",
       [](TEditorGestures& g, TClock::time_point t, std::chrono::milliseconds) {
         g.Once(6, 1);
         g.Press(9);
         g.Change(9, 1, t);
         g.Once(9, -1);
         g.Release(9);
       },
       "B6 V6 E6 B9 V9 V9 E9"},
      {"Finish ends a burst at once, and nothing else",
       [](TEditorGestures& g, TClock::time_point t, std::chrono::milliseconds) {
         g.Finish(3);
         g.Change(3, 1, t);
         g.Finish(3);
         g.Press(4);
         g.Change(4, 1, t);
         g.Finish(4);
       },
       "B3 V3 E3 B4 V4", "E4"},
      {"EndAll ends drags and bursts still open; unknown indices are ignored",
       [](TEditorGestures& g, TClock::time_point t, std::chrono::milliseconds) {
         g.Press(1);
         g.Change(1, 1, t);
         g.Change(2, 1, t);
         g.Change(-1, 1, t);
         g.Once(kEqParameterCount, 1);
         g.EndAll();
       },
       "B1 V1 B2 V2 E1 E2"},
  };
  for (const TCase& c : cases) {
    TRecordingController controller;
    {
      TEditorGestures gestures(controller);
      c.Run(gestures, ms(0), std::chrono::duration_cast<std::chrono::milliseconds>(pause));
      EXPECT_EQ(controller.Take(), c.Expected) << c.What;
    }
    EXPECT_EQ(controller.Take(), c.EndedAtDestruction) << c.What << ": at destruction";
  }
}

// The module as a controller, with a host that logs begin, automate and end.
std::string* gHostLog = nullptr;

TVstIntPtr KIV_VSTCALL LoggingHost(PVSTEffect, std::int32_t opcode, std::int32_t index, TVstIntPtr, void*, float) {
  if (gHostLog && (opcode == amBeginEdit || opcode == amAutomate || opcode == amEndEdit)) {
    if (!gHostLog->empty()) *gHostLog += ' ';
    *gHostLog += (opcode == amBeginEdit ? "B" : opcode == amEndEdit ? "E" : "A") + std::to_string(index);
  }
  return opcode == amVersion ? 2400 : 0;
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
  EXPECT_FALSE(module->EditRoute().Queued());
  TNoView view;
  module->Controller().AttachView(view);
  gHostLog = &log;
  module->Controller().Edit(9, 6.0f);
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
  gHostLog = nullptr;
  effect->Dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

TEST(EqualizerController, ArdourGetsTheEditsFromItsProcessCall) {
  struct TCase {
    const char* Vendor;
    const char* Product;
    bool Queued;
  };
  for (const TCase& c :
       {TCase{"Linux Audio Systems", "Ardour", true}, TCase{"Linux Audio Systems", "Mixbus", true},
        TCase{"Harrison", "Ardour", true}, TCase{"Cockos", "REAPER", false}, TCase{"Linux Audio", "Ardour8", true},
        TCase{"Linux Audio", "Qtractor", false}, TCase{"", "", false}})
    EXPECT_EQ(HostTakesEditsInProcess(c.Vendor, c.Product), c.Queued) << c.Vendor << " / " << c.Product;
}

}  // namespace
}  // namespace kiv
