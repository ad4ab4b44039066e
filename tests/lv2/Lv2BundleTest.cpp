// The bundle as a host reads it: the ports from the table, the latency, the
// state and the presets, and the sound of the VST 2.x build.

#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/state/state.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "Lv2Host.h"
#include "equalizer/core/QuennetEqualizerPlugin.h"
#include "equalizer/core/QuennetEqualizerPresets.h"
#include "lv2/SorvelLv2Turtle.h"

namespace kiv::test {
namespace {

// Within -120 dB of the signal: the builds differ only in their noise floor.
constexpr double kSameSound = 1e-6;

// Makes URI nodes on demand and frees them together when it goes out of scope, so the tests can
// pass them inline. The returned pointers stay good until then, because a growing vector moves the
// pointers and not the nodes. It must go before the world that made the nodes, which a local in a
// test does.
struct TNodes {
  explicit TNodes(LilvWorld* World) : World(World) {}
  ~TNodes() {
    for (LilvNode* node : Made) lilv_node_free(node);
  }
  const LilvNode* operator()(const char* Uri) { return Made.emplace_back(lilv_new_uri(World, Uri)); }
  LilvWorld* World;
  std::vector<LilvNode*> Made;
};

// The world is a member, so a test starts with a freshly loaded bundle and runs once for each
// variant.
class Lv2Bundle : public ::testing::TestWithParam<const TLv2Variant*> {
 protected:
  TLv2World FWorld;
};

INSTANTIATE_TEST_SUITE_P(Variants, Lv2Bundle, ::testing::ValuesIn(kLv2Variants),
                         [](const auto& info) { return info.param->Channels == 1 ? "Mono" : "Stereo"; });

// Holds the bundle's description against the parameter table that the code uses. A row changed in
// one place but not the other shows up here, with its index in the trace.
TEST_P(Lv2Bundle, PortsFollowTheParameterTable) {
  const TLv2Variant& variant = *GetParam();
  const LilvPlugin* plugin = FWorld.Plugin(variant);
  // Asserted, because the calls below need a plug-in to ask.
  ASSERT_NE(plugin, nullptr);
  ASSERT_EQ(lilv_plugin_get_num_ports(plugin), Lv2PortCount(variant.Channels));
  TNodes nodes(FWorld.World());
  const LilvNode* toggled = nodes(LV2_CORE__toggled);
  const LilvNode* integer = nodes(LV2_CORE__integer);
  const LilvNode* enumeration = nodes(LV2_CORE__enumeration);
  const LilvNode* logarithmic = nodes("http://lv2plug.in/ns/ext/port-props#logarithmic");
  const LilvNode* group = nodes("http://lv2plug.in/ns/ext/port-groups#group");
  const LilvNode* input = nodes(LV2_CORE__InputPort);
  const LilvNode* control = nodes(LV2_CORE__ControlPort);
  // lilv fills one float for each port of the plug-in, not just for the parameters, so the vectors
  // have the full port count. The parameters come first, which lets the row number serve as the
  // port index.
  std::vector<float> mins(Lv2PortCount(variant.Channels)), maxs(mins.size()), defaults(mins.size());
  lilv_plugin_get_port_ranges_float(plugin, mins.data(), maxs.data(), defaults.data());

  for (int i = 0; i < kEqParameterCount; ++i) {
    SCOPED_TRACE(i);
    const TEqParameterRow& row = EqParameterRows()[static_cast<std::size_t>(i)];
    const LilvPort* port = lilv_plugin_get_port_by_index(plugin, static_cast<uint32_t>(i));
    EXPECT_STREQ(lilv_node_as_string(lilv_port_get_symbol(plugin, port)), Lv2ParameterSymbol(i).c_str());
    EXPECT_TRUE(lilv_port_is_a(plugin, port, input) && lilv_port_is_a(plugin, port, control));
    EXPECT_EQ(mins[static_cast<std::size_t>(i)], row.Min);
    EXPECT_EQ(maxs[static_cast<std::size_t>(i)], row.Max);
    EXPECT_EQ(defaults[static_cast<std::size_t>(i)], EqStartValues()[static_cast<std::size_t>(i)]);
    // The comparisons work both ways: the property must be there for its kind of row and absent on
    // the others.
    EXPECT_EQ(lilv_port_has_property(plugin, port, toggled), row.Kind == TEqParameterKind::Enabled);
    EXPECT_EQ(lilv_port_has_property(plugin, port, integer), row.Kind == TEqParameterKind::Type);
    EXPECT_EQ(lilv_port_has_property(plugin, port, enumeration), row.Kind == TEqParameterKind::Type);
    EXPECT_EQ(lilv_port_has_property(plugin, port, logarithmic), row.Kind == TEqParameterKind::Frequency);
    LilvNodes* groups = lilv_port_get_value(plugin, port, group);
    // A row with a negative Band belongs to no band and so must name no group.
    EXPECT_EQ(lilv_nodes_size(groups), row.Band >= 0 ? 1u : 0u);
    lilv_nodes_free(groups);
    if (row.Kind != TEqParameterKind::Type) continue;
    // Every type by its name, at its integer.
    LilvScalePoints* points = lilv_port_get_scale_points(plugin, port);
    EXPECT_EQ(lilv_scale_points_size(points), 15u);
    LILV_FOREACH(scale_points, it, points) {
      const LilvScalePoint* point = lilv_scale_points_get(points, it);
      const float value = lilv_node_as_float(lilv_scale_point_get_value(point));
      // Checked apart from the label, since the label test goes through EqBandTypeOf and might not
      // show a fractional value.
      EXPECT_EQ(value, std::round(value));
      EXPECT_EQ(lilv_node_as_string(lilv_scale_point_get_label(point)), EqBandTypeText(EqBandTypeOf(value)));
    }
    lilv_scale_points_free(points);
  }
  const LilvPort* latency = lilv_plugin_get_port_by_index(plugin, kLv2LatencyPort);
  EXPECT_TRUE(lilv_port_has_property(plugin, latency, nodes(LV2_CORE__reportsLatency)));
  EXPECT_EQ(lilv_plugin_get_latency_port_index(plugin), kLv2LatencyPort);
  EXPECT_TRUE(lilv_plugin_has_feature(plugin, nodes(LV2_CORE__hardRTCapable)));
}

// Uses one instance for noise and another for silence, so the silent readings owe nothing to an
// earlier signal.
TEST_P(Lv2Bundle, RunReportsTheLatencyAndTheMeters) {
  const TLv2Variant& variant = *GetParam();
  TLv2Instance lv2(FWorld, variant);
  lv2.Process(Noise(variant.Channels, 512, 1));
  EXPECT_EQ(lv2.Latency(), static_cast<float>(TQuennetEqualizerPlugin::kLatency));
  // Noise of 0.5 peak is about -6 dB; silence stays inside the meters' range.
  EXPECT_NEAR(lv2.InputLevel(), -6.0f, 0.5f);
  // A loose bound: the output only has to carry a signal, as its exact level is not the matter
  // here.
  EXPECT_GT(lv2.OutputLevel(), -40.0f);
  // Silence reads the range's floor, not minus infinity.
  TLv2Instance silent(FWorld, variant);
  silent.Process(TBuffers(static_cast<std::size_t>(variant.Channels), std::vector<float>(512)));
  EXPECT_EQ(silent.InputLevel(), kLv2LevelMin);
  // The output may stay a little above the floor, so it gets a range where the input must match
  // the floor exactly.
  EXPECT_GE(silent.OutputLevel(), kLv2LevelMin);
  EXPECT_LT(silent.OutputLevel(), -100.0f);
}

// Parameter changes between blocks, as normalised VST 2.x values.
struct TChange {
  // The change is made just before the block of this number runs. Block 0 has none, so the first
  // comparison is of the start values.
  int Block;
  int Index;
  float Normalised;
};

// Drives both builds through the same blocks and changes. The VST build takes the normalised
// values, the LV2 ports the same values converted by VstUnits. Neither instance is reset between
// blocks, so the filters' memories take part in the comparison. The types are given in
// fourteenths, as 15 types lie 14 steps apart.
TEST_P(Lv2Bundle, SoundsAsTheVstBuildWithTheSameSettings) {
  const TLv2Variant& variant = *GetParam();
  const TChange changes[] = {
      {1, EqGainIndex(1), 0.8f},       {1, EqTypeIndex(1), 5.0f / 14},  {2, EqFrequencyIndex(1), 0.25f},
      {2, EqBandwidthIndex(1), 0.05f}, {3, kEqInputIndex, 0.7f},        {3, EqEnabledIndex(4), 0.0f},
      {4, EqTypeIndex(0), 2.0f / 14},  {4, EqFrequencyIndex(0), 0.01f}, {5, kEqOutputIndex, 0.3f},
      {5, EqTypeIndex(2), 11.0f / 14}, {6, EqGainIndex(3), 0.0f},       {6, EqTypeIndex(3), 1.0f},
  };
  TLv2Instance lv2(FWorld, variant);
  auto vst = LoadVst(variant.Channels);
  // Blocks of several lengths, the engine's pass length among them.
  const int frames[] = {256, 1024, 333, 2048, 64, 1500, 4096};
  unsigned seed = 7;
  for (int block = 0; block < static_cast<int>(std::size(frames)); ++block) {
    for (const TChange& change : changes) {
      if (change.Block != block) continue;
      vst->SetParameter(change.Index, change.Normalised);
      lv2.Control(change.Index) = VstUnits(change.Index, change.Normalised);
    }
    // The seed moves on with each block, from 8 to 14, so no two blocks carry the same noise.
    const TBuffers input = Noise(variant.Channels, frames[block], ++seed);
    // The VST output is the reference, so the difference is measured against its level.
    const TBuffers expected = ProcessVst(*vst, input);
    EXPECT_LT(RelativeDifference(expected, lv2.Process(input)), kSameSound) << "block " << block;
  }
}

// One instance takes the five values in turn, so a bad number that stayed in a filter's memory
// would also spoil the blocks after it.
TEST_P(Lv2Bundle, SurvivesAnyPortValue) {
  const TLv2Variant& variant = *GetParam();
  TLv2Instance lv2(FWorld, variant);
  const float values[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), 1e30f, -1e30f};
  for (float value : values) {
    for (int i = 0; i < kEqParameterCount; ++i) lv2.Control(i) = value;
    // The loop keeps the buffers returned by Process alive until it ends, so no named copy is
    // needed.
    for (const auto& channel : lv2.Process(Noise(variant.Channels, 512, 3)))
      for (float sample : channel) ASSERT_TRUE(std::isfinite(sample)) << value;
  }
}

// The state: port values left out, so only the image carries the settings.
const void* NoPortValue(const char*, void*, uint32_t*, uint32_t*) { return nullptr; }

// Sets one instance by its ports, carries its state to a second, and compares their sound. The
// second one's ports stay at the defaults, so equal sound can come only from the restored state.
TEST_P(Lv2Bundle, StateMovesTheSettingsToAnotherInstance) {
  const TLv2Variant& variant = *GetParam();
  TLv2Instance saved(FWorld, variant), restored(FWorld, variant);
  saved.Control(EqGainIndex(2)) = 9.0f;
  saved.Control(EqTypeIndex(2)) = 5.0f;
  saved.Control(EqFrequencyIndex(2)) = 2500.0f;
  saved.Control(kEqOutputIndex) = -4.0f;
  saved.Control(EqEnabledIndex(0)) = 0.0f;
  // Silence applies the ports and leaves both filters' memories alike.
  const TBuffers silence(static_cast<std::size_t>(variant.Channels), std::vector<float>(64));
  saved.Process(silence);

  // The callback that answers null keeps port values out of the state, and the null setter in the
  // restore below matches it: nothing writes to the second instance's ports.
  LilvState* state = lilv_state_new_from_instance(saved.Plugin(), saved.Instance(), FWorld.Map().Feature(), nullptr,
                                                  nullptr, nullptr, nullptr, &NoPortValue, nullptr, 0, nullptr);
  ASSERT_NE(state, nullptr);
  lilv_state_restore(state, restored.Instance(), nullptr, nullptr, 0, nullptr);
  lilv_state_free(state);
  // This is the first run of the restored instance, and it meets ports still holding the defaults.
  // The restored settings have to win over them.
  restored.Process(silence);
  // The restored settings hold while the host leaves its ports alone.
  for (unsigned block = 0; block < 3; ++block) {
    const TBuffers input = Noise(variant.Channels, 1024, 20 + block);
    EXPECT_LT(RelativeDifference(saved.Process(input), restored.Process(input)), kSameSound);
  }
  // A port the host moves afterwards takes over.
  saved.Control(EqGainIndex(2)) = -3.0f;
  // Moves a single port. The type, frequency and output level that came with the state must stay
  // as they are, or the sounds would part.
  restored.Control(EqGainIndex(2)) = -3.0f;
  const TBuffers input = Noise(variant.Channels, 1024, 30);
  EXPECT_LT(RelativeDifference(saved.Process(input), restored.Process(input)), kSameSound);
}

// The state interface called directly, with what a store holds.
struct TStoredProperty {
  // Stands in for a host's store with room for one property. Present set to false plays a store
  // that lacks it.
  LV2_URID Key = 0, Type = 0;
  std::vector<std::uint8_t> Bytes;
  bool Present = true;
};

// Answers null for a missing property or another key and then leaves the output arguments alone.
// Otherwise the pointer leads into the stored bytes, so the property must outlive the restore
// call.
const void* Retrieve(LV2_State_Handle Handle, uint32_t Key, size_t* Size, uint32_t* Type, uint32_t* Flags) {
  const auto& stored = *static_cast<const TStoredProperty*>(Handle);
  if (!stored.Present || Key != stored.Key) return nullptr;
  *Size = stored.Bytes.size();
  *Type = stored.Type;
  *Flags = LV2_STATE_IS_POD;
  return stored.Bytes.data();
}

// Copies the bytes, because the value need not stay valid after the call. A second property would
// replace the first.
LV2_State_Status Store(LV2_State_Handle Handle, uint32_t Key, const void* Value, size_t Size, uint32_t Type, uint32_t) {
  auto& stored = *static_cast<TStoredProperty*>(Handle);
  stored.Key = Key;
  stored.Type = Type;
  stored.Bytes.assign(static_cast<const std::uint8_t*>(Value), static_cast<const std::uint8_t*>(Value) + Size);
  return LV2_STATE_SUCCESS;
}

TEST_P(Lv2Bundle, StateIsTheVstBuildsProgramImage) {
  const TLv2Variant& variant = *GetParam();
  TLv2Instance lv2(FWorld, variant);
  lv2.Control(EqGainIndex(4)) = 20.0f;  // kept at 15
  // The run comes before the save, so that the instance has taken up the port value.
  lv2.Process(Noise(variant.Channels, 16, 1));
  const auto* state =
      static_cast<const LV2_State_Interface*>(lilv_instance_get_extension_data(lv2.Instance(), LV2_STATE__interface));
  ASSERT_NE(state, nullptr);
  TStoredProperty stored;
  ASSERT_EQ(state->save(lilv_instance_get_handle(lv2.Instance()), &Store, &stored, 0, nullptr), LV2_STATE_SUCCESS);
  EXPECT_EQ(stored.Key, FWorld.Map().Map(std::string(kLv2StateKey)));
  EXPECT_EQ(stored.Type, FWorld.Map().Map(LV2_ATOM__Chunk));
  // The expected image is built from the start values with the one gain at its limit, then
  // compared byte for byte, name and plug-in id included.
  TEqProgramValues expected = EqStartValues();
  expected[static_cast<std::size_t>(EqGainIndex(4))] = 15.0f;
  EXPECT_EQ(stored.Bytes,
            WriteFxpProgram({"Default", std::vector<float>(expected.begin(), expected.end())}, variant.PluginID));
}

// State keys and types are URIDs, which an instance cannot get without the map. Saving and
// restoring must then report the missing feature, while the sound stays that of an instance with
// the map.
TEST_P(Lv2Bundle, RunsWithoutTheMapButKeepsNoState) {
  const TLv2Variant& variant = *GetParam();
  TLv2Instance bare(FWorld, variant, 48000.0, false), mapped(FWorld, variant);
  bare.Control(EqGainIndex(0)) = mapped.Control(EqGainIndex(0)) = 6.0f;
  const TBuffers input = Noise(variant.Channels, 1024, 9);
  EXPECT_LT(RelativeDifference(mapped.Process(input), bare.Process(input)), kSameSound);
  const auto* state =
      static_cast<const LV2_State_Interface*>(lilv_instance_get_extension_data(bare.Instance(), LV2_STATE__interface));
  TStoredProperty stored;
  EXPECT_EQ(state->save(lilv_instance_get_handle(bare.Instance()), &Store, &stored, 0, nullptr),
            LV2_STATE_ERR_NO_FEATURE);
  EXPECT_EQ(state->restore(lilv_instance_get_handle(bare.Instance()), &Retrieve, &stored, 0, nullptr),
            LV2_STATE_ERR_NO_FEATURE);
}

// Offers one instance a series of unusable stores and expects the fitting status for each. A final
// comparison with an untouched instance shows whether any of them got through.
TEST_P(Lv2Bundle, RestoreRefusesWhatHoldsNoProgram) {
  const TLv2Variant& variant = *GetParam();
  TLv2Instance lv2(FWorld, variant);
  const auto* state =
      static_cast<const LV2_State_Interface*>(lilv_instance_get_extension_data(lv2.Instance(), LV2_STATE__interface));
  const LV2_URID key = FWorld.Map().Map(std::string(kLv2StateKey));
  const LV2_URID chunk = FWorld.Map().Map(LV2_ATOM__Chunk);
  TEqProgramValues loud = EqStartValues();
  // An output level of 12 in the image makes a setting applied by mistake show in the closing
  // comparison.
  loud[kEqOutputIndex] = 12.0f;
  const std::vector<std::uint8_t> image =
      WriteFxpProgram({"Default", std::vector<float>(loud.begin(), loud.end())}, variant.PluginID);
  // Four bytes short, the size of one float, so the header is intact but the values are
  // incomplete.
  const std::vector<std::uint8_t> truncated(image.begin(), image.end() - 4);
  std::vector<std::uint8_t> unmarked = image;
  // The length stays right here, so this image has to be refused for its content.
  unmarked[9] = 'y';
  // Present is named only in the first case and is true in the others by its default.
  const std::pair<TStoredProperty, LV2_State_Status> cases[] = {
      {{key, chunk, image, false}, LV2_STATE_ERR_NO_PROPERTY},
      {{key, FWorld.Map().Map(LV2_ATOM__String), image}, LV2_STATE_ERR_BAD_TYPE},
      {{key, chunk, truncated}, LV2_STATE_ERR_UNKNOWN},
      {{key, chunk, unmarked}, LV2_STATE_ERR_UNKNOWN},
      {{key, chunk, {image.begin(), image.begin() + 8}}, LV2_STATE_ERR_UNKNOWN},
  };
  TLv2Instance reference(FWorld, variant);
  for (const auto& [stored, status] : cases) {
    // The handle is a plain void pointer, hence the cast. Retrieve only reads through it.
    EXPECT_EQ(state->restore(lilv_instance_get_handle(lv2.Instance()), &Retrieve, const_cast<TStoredProperty*>(&stored),
                             0, nullptr),
              status);
  }
  // None of them changed the settings.
  const TBuffers input = Noise(variant.Channels, 1024, 5);
  EXPECT_LT(RelativeDifference(reference.Process(input), lv2.Process(input)), kSameSound);
}

TEST_P(Lv2Bundle, PresetsSoundAsTheVstBuildsPrograms) {
  const TLv2Variant& variant = *GetParam();
  for (int program = 0; program < kEqProgramCount; ++program) {
    SCOPED_TRACE(program);
    LilvNode* uri = lilv_new_uri(FWorld.World(), Lv2PresetUri(variant, program).c_str());
    // The world first knows a preset just by its URI; this loads the data that the state below is
    // made from. A negative result means failure.
    ASSERT_GE(lilv_world_load_resource(FWorld.World(), uri), 0);
    LilvState* preset = lilv_state_new_from_world(FWorld.World(), FWorld.Map().Feature(), uri);
    lilv_node_free(uri);
    ASSERT_NE(preset, nullptr);
    // Programs count from 0 and labels from 1, so program 0 is "Program 1".
    EXPECT_EQ(lilv_state_get_label(preset), "Program " + std::to_string(program + 1));
    TLv2Instance lv2(FWorld, variant);
    // Away from the preset first, so loading it has to set every port.
    for (int i = 0; i < kEqParameterCount; ++i) lv2.Control(i) = EqParameterRows()[static_cast<std::size_t>(i)].Max;
    // lilv hands each stored value to SetPortValue, which writes it into the instance's controls.
    // The next run reads them there, so the preset can be freed at once.
    lilv_state_restore(preset, lv2.Instance(), &TLv2Instance::SetPortValue, &lv2, 0, nullptr);
    lilv_state_free(preset);
    auto vst = LoadVst(variant.Channels);
    // The VST build picks the same program by number. Both instances are new for each program, so
    // no filter memory carries over from the one before.
    vst->SetProgram(program);
    const TBuffers input = Noise(variant.Channels, 2048, 11);
    EXPECT_LT(RelativeDifference(ProcessVst(*vst, input), lv2.Process(input)), kSameSound);
  }
}

}  // namespace
}  // namespace kiv::test
