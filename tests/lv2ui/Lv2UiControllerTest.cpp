// The LV2 UI's controller and its reading of the host's features, without a
// window: port events in, port writes and touches out, the curve from the
// UI's own values.
#include <gtest/gtest.h>

#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "PrivateConfig.h"
#include "equalizer/QuennetEqualizerEditorSettings.h"
#include "equalizer/core/QuennetEqualizerPresets.h"
#include "lv2ui/SorvelLv2Ui.h"

namespace kiv {
namespace {

// What the host heard: writes as (port, value), touches as (port, grabbed).
struct TRecorder {
  std::vector<std::pair<std::uint32_t, float>> Writes;
  std::vector<std::pair<std::uint32_t, bool>> Touches;
  // Touch and Host() both carry this recorder's address, so it must stay where it was made and
  // outlive the controller that uses it.
  LV2UI_Touch Touch{this, [](LV2UI_Feature_Handle Handle, uint32_t Port, bool Grabbed) {
                      static_cast<TRecorder*>(Handle)->Touches.emplace_back(Port, Grabbed);
                    }};
  static void Write(LV2UI_Controller Controller, uint32_t Port, uint32_t Size, uint32_t Format, const void* Buffer) {
    // A failed assertion returns from Write at once, so a buffer of another size or format is not
    // read as a float. Format 0 is LV2's plain float for a control port.
    ASSERT_EQ(Size, sizeof(float));
    ASSERT_EQ(Format, 0u);
    static_cast<TRecorder*>(Controller)->Writes.emplace_back(Port, *static_cast<const float*>(Buffer));
  }
  TLv2UiHost Host() { return {&Write, this, &Touch}; }
};

// These numbers serve both as port numbers in PortEvent and as parameter indexes in ParameterValue
// and EqParameterRows, so the tests rely on the two matching.
constexpr int kBand2Gain = 9;
constexpr int kBand2Frequency = 7;

TEST(Lv2UiController, PortEventsSetTheValuesAndTheCurve) {
  TRecorder host;
  TSorvelLv2UiController controller(host.Host(), 48000.0);
  for (int i = 0; i < kEqParameterCount; ++i)
    EXPECT_EQ(controller.ParameterValue(i), EqStartValues()[static_cast<std::size_t>(i)]) << i;

  controller.PortEvent(kBand2Gain, 6.0f);
  controller.PortEvent(kBand2Frequency, 2500.0f);
  EXPECT_EQ(controller.ParameterValue(kBand2Gain), 6.0f);
  EXPECT_EQ(controller.ParameterDisplay(kBand2Frequency), Lv2ParameterDisplay(kBand2Frequency, 2500.0f));
  // Snapshots count bands from zero, so band 2 is bands[1]. SampleRate keeps the host's rate, and
  // 1250 at 48000 is the same fraction as 2500 at 96000.
  const TBandSnapshots bands = controller.BandSnapshots();
  EXPECT_DOUBLE_EQ(bands[1].Gain, 6.0);
  EXPECT_DOUBLE_EQ(bands[1].Frequency, 1250.0);  // the filter runs at twice the rate
  EXPECT_DOUBLE_EQ(bands[1].SampleRate, 48000.0);
  EXPECT_TRUE(host.Writes.empty()) << "a port event is never echoed to the host";

  // Out of range is kept in range; NaN and infinities change nothing.
  struct TCase {
    float Value;
    float Kept;
  };
  const float max = EqParameterRows()[kBand2Gain].Max, min = EqParameterRows()[kBand2Gain].Min;
  // The order matters: -1e9 leaves the gain at its minimum, so the NaN and infinity after it must
  // still read the minimum. Infinity clamped like 1e9 would have given the maximum.
  for (const TCase& c : {TCase{1e9f, max}, TCase{-1e9f, min}, TCase{std::numeric_limits<float>::quiet_NaN(), min},
                         TCase{std::numeric_limits<float>::infinity(), min}}) {
    controller.PortEvent(kBand2Gain, c.Value);
    EXPECT_EQ(controller.ParameterValue(kBand2Gain), c.Kept) << c.Value;
  }

  // The meters are the level ports; other ports are ignored.
  controller.PortEvent(kLv2InputLevelPort, -12.5f);
  controller.PortEvent(kLv2OutputLevelPort, -3.0f);
  // Sent after both levels, so that a port wrongly taken for a meter would show as 1 in the checks
  // below.
  controller.PortEvent(kLv2LatencyPort, 1.0f);
  controller.PortEvent(Lv2AudioInputPort(0), 1.0f);
  controller.PortEvent(1000, 1.0f);
  EXPECT_EQ(controller.InputPeakLevel(), -12.5f);
  EXPECT_EQ(controller.OutputPeakLevel(), -3.0f);
}

TEST(Lv2UiController, GesturesWriteThePortsBracketedByTouch) {
  TRecorder host;
  TSorvelLv2UiController controller(host.Host(), 44100.0);
  controller.BeginGesture(kBand2Gain);
  controller.Edit(kBand2Gain, 3.0f);
  controller.Edit(kBand2Gain, 99.0f);  // the port gets what the plug-in keeps
  controller.EndGesture(kBand2Gain);
  const float max = EqParameterRows()[kBand2Gain].Max;
  using TWrite = std::pair<std::uint32_t, float>;
  using TTouch = std::pair<std::uint32_t, bool>;
  // Two edits inside one gesture give two writes but a single grab and release.
  EXPECT_EQ(host.Writes, (std::vector<TWrite>{{kBand2Gain, 3.0f}, {kBand2Gain, max}}));
  EXPECT_EQ(host.Touches, (std::vector<TTouch>{{kBand2Gain, true}, {kBand2Gain, false}}));
  EXPECT_EQ(controller.ParameterValue(kBand2Gain), max);
  EXPECT_DOUBLE_EQ(controller.BandSnapshots()[1].Gain, max);

  // An edit outside a gesture is one of its own; without touch, bare writes.
  host.Touches.clear();
  controller.Edit(0, 2.0f);
  EXPECT_EQ(host.Touches, (std::vector<TTouch>{{0, true}, {0, false}}));
  TRecorder bare;
  TLv2UiHost noTouch = bare.Host();
  noTouch.Touch = nullptr;
  TSorvelLv2UiController plain(noTouch, 44100.0);
  plain.Edit(0, 2.0f);
  EXPECT_EQ(bare.Writes, (std::vector<TWrite>{{0, 2.0f}}));
}

// A URID map over a list, as hosts have.
struct TMap {
  std::vector<std::string> Uris;
  // An id is the list position plus one, as LV2 keeps 0 for no URID: the first URI asked for gets
  // 1, and gets 1 again when asked later. The lambda finds the list through this, so the map must
  // not be moved.
  LV2_URID_Map Map{this, [](LV2_URID_Map_Handle Handle, const char* Uri) -> LV2_URID {
                     auto& uris = static_cast<TMap*>(Handle)->Uris;
                     for (std::size_t i = 0; i < uris.size(); ++i)
                       if (uris[i] == Uri) return static_cast<LV2_URID>(i + 1);
                     uris.emplace_back(Uri);
                     return static_cast<LV2_URID>(uris.size());
                   }};
  LV2_URID operator()(const char* Uri) { return Map.map(Map.handle, Uri); }
};

TEST(Lv2UiFeatures, ReadsParentResizeTouchAndOptions) {
  TMap map;
  const float scale = 2.0f;
  const double rate = 96000.0;
  const float rateAsFloat = 88200.0f;
  // The entries point at their values, so scale and rate must live until the options are read. The
  // entry with key 0 and no value ends the list.
  const LV2_Options_Option options[] = {
      {LV2_OPTIONS_INSTANCE, 0, map(LV2_UI__scaleFactor), sizeof scale, map(LV2_ATOM__Float), &scale},
      {LV2_OPTIONS_INSTANCE, 0, map(LV2_PARAMETERS__sampleRate), sizeof rate, map(LV2_ATOM__Double), &rate},
      {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
  LV2UI_Resize resize{};
  LV2UI_Touch touch{};
  // The parent is the window number itself stored in the pointer, not the address of one.
  const LV2_Feature parent{LV2_UI__parent, reinterpret_cast<void*>(std::uintptr_t{0x1234})};
  const LV2_Feature resizeFeature{LV2_UI__resize, &resize}, touchFeature{LV2_UI__touch, &touch};
  const LV2_Feature mapFeature{LV2_URID__map, &map.Map}, optionsFeature{LV2_OPTIONS__options, (void*)options};
  const LV2_Feature other{"urn:other", nullptr};
  // The unknown feature with null data comes first, so the reader must pass over it and go on to
  // the null that ends the list.
  const LV2_Feature* all[] = {&other, &parent, &resizeFeature, &touchFeature, &mapFeature, &optionsFeature, nullptr};
  TLv2UiFeatures features = ReadLv2UiFeatures(all);
  EXPECT_EQ(features.Parent, 0x1234u);
  EXPECT_EQ(features.Resize, &resize);
  EXPECT_EQ(features.Touch, &touch);
  EXPECT_EQ(features.ScaleFactor, 2.0f);
  EXPECT_EQ(features.SampleRate, 96000.0);

  // Options need the map; without either, the defaults. A rate as a float counts too.
  const LV2_Feature* noMap[] = {&parent, &optionsFeature, nullptr};
  // The scale option is in this list, but its key is a URID that can't be matched to a URI without
  // the map.
  EXPECT_EQ(ReadLv2UiFeatures(noMap).ScaleFactor, 0.0f) << "no factor from the host";
  EXPECT_EQ(ReadLv2UiFeatures(nullptr).Parent, 0u);
  const LV2_Options_Option floatRate[] = {
      {LV2_OPTIONS_INSTANCE, 0, map(LV2_PARAMETERS__sampleRate), sizeof rateAsFloat, map(LV2_ATOM__Float),
       &rateAsFloat},
      {LV2_OPTIONS_INSTANCE, 0, map(LV2_UI__scaleFactor), sizeof rate, map(LV2_ATOM__Int), &rate},  // wrong type
      {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
  const LV2_Feature floatOptions{LV2_OPTIONS__options, (void*)floatRate};
  const LV2_Feature* floats[] = {&mapFeature, &floatOptions, nullptr};
  features = ReadLv2UiFeatures(floats);
  EXPECT_EQ(features.SampleRate, 88200.0);
  EXPECT_EQ(features.ScaleFactor, 0.0f);
}

// The host's factor, else the user's remembered size, else the system's
// (GDK_SCALE here), each drawn at the nearest scale the form has.
TEST(Lv2UiFeatures, ScaleComesFromTheHostTheUserOrTheSystem) {
  const test::TPrivateConfig config;
  ::setenv("GDK_SCALE", "2", 1);
  const float none = 0.0f, nan = std::numeric_limits<float>::quiet_NaN();
  struct TCase {
    float Factor;
    double Scale;
  };
  const auto check = [](std::initializer_list<TCase> Cases, const char* Context) {
    // A new source for every case takes up a size remembered since the last check.
    for (const TCase& c : Cases)
      EXPECT_EQ(TEditorScaleSource().Opening(c.Factor), c.Scale) << Context << " " << c.Factor;
  };
  // The nearest step wins: 1.4 is 0.1 from 1.5 but 0.15 from 1.25. At 2.25, halfway between 2 and
  // 2.5, the lower is taken, and 4 and 0.5 go to the ends of the range, 3 and 1.
  check({{1.0f, 1}, {1.1f, 1}, {1.4f, 1.5}, {1.6f, 1.5}, {2.25f, 2}, {2.8f, 3}, {4.0f, 3}, {0.5f, 1}}, "host");
  // Zero, negative and NaN factors all count as none given, so GDK_SCALE decides. This must run
  // before a size is remembered, since that would win over the system's 2.
  check({{none, 2}, {-2.0f, 2}, {nan, 2}}, "system");
  ASSERT_TRUE(RememberEditorScale(1.75));
  check({{none, 1.75}, {nan, 1.75}, {2.5f, 2.5}}, "remembered");
}

}  // namespace
}  // namespace kiv
