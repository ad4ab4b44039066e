/*
 * Runs the LV2 build and the VST 2.x build side by side so that tests can compare their sound. A
 * world loads the bundle and finds a variant's plug-in, and an instance connects its ports to its
 * own floats and runs blocks of audio. Instances borrow from the world and its URID map, so the
 * world must outlive them. The free functions make repeatable noise, drive the VST build with it
 * and measure how far two results lie apart.
 */
#include "Lv2Host.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "equalizer/core/QuennetEqualizerPresets.h"

namespace kiv::test {

// The three members point at each other and the callback's handle is this object, so a copied or
// moved map would still lead to the old one. The closing null ends the feature list, as LV2
// expects.
TUridMap::TUridMap()
    : FMap{this, [](LV2_URID_Map_Handle Handle, const char* Uri) { return static_cast<TUridMap*>(Handle)->Map(Uri); }},
      FFeature{LV2_URID__map, &FMap},
      FFeatures{&FFeature, nullptr} {}

// An id is the URI's position plus one: the first URI gets 1, the second 2, and a repeated one its
// earlier id. LV2 keeps 0 for no URID. Entries are never removed, so ids stay valid.
LV2_URID TUridMap::Map(const std::string& Uri) {
  auto found = std::find(FUris.begin(), FUris.end(), Uri);
  if (found == FUris.end()) found = FUris.insert(FUris.end(), Uri);
  return static_cast<LV2_URID>(found - FUris.begin() + 1);
}

TLv2World::TLv2World() : FWorld(lilv_world_new()) {
  // The bundle alone, never what the machine has installed.
  LilvNode* bundle = lilv_new_file_uri(FWorld, nullptr, KIV_LV2_BUNDLE);
  lilv_world_load_specifications(FWorld);
  lilv_world_load_plugin_classes(FWorld);
  lilv_world_load_bundle(FWorld, bundle);
  lilv_node_free(bundle);
}

TLv2World::~TLv2World() { lilv_world_free(FWorld); }

// The node serves only for the lookup. The plug-in found belongs to the world and must not be
// freed by the caller.
const LilvPlugin* TLv2World::Plugin(const TLv2Variant& Variant) {
  LilvNode* uri = lilv_new_uri(FWorld, std::string(Variant.Uri).c_str());
  const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(FWorld), uri);
  lilv_node_free(uri);
  return plugin;
}

// Keeps a reference to Variant, which must therefore outlive the instance. Both throws happen
// while there is no instance to free, which matters because a throwing constructor skips the
// destructor.
TLv2Instance::TLv2Instance(TLv2World& World, const TLv2Variant& Variant, double SampleRate, bool WithMap)
    : FVariant(Variant), FPlugin(World.Plugin(Variant)) {
  if (!FPlugin) throw std::runtime_error("plug-in not in the bundle");
  FInstance = lilv_plugin_instantiate(FPlugin, SampleRate, WithMap ? World.Map().Features() : nullptr);
  if (!FInstance) throw std::runtime_error("instantiation failed");
  for (int i = 0; i < kEqParameterCount; ++i) {
    FControls[static_cast<std::size_t>(i)] = EqStartValues()[static_cast<std::size_t>(i)];
    // The port keeps this address, so a value written through Control reaches the plug-in at its
    // next run.
    lilv_instance_connect_port(FInstance, static_cast<uint32_t>(i), &FControls[static_cast<std::size_t>(i)]);
  }
  for (std::uint32_t i = 0; i < 3; ++i) lilv_instance_connect_port(FInstance, kLv2LatencyPort + i, &FOutputs[i]);
  lilv_instance_activate(FInstance);
}

TLv2Instance::~TLv2Instance() {
  lilv_instance_deactivate(FInstance);
  lilv_instance_free(FInstance);
}

// Connects the audio ports anew on each call, since the output is a new buffer every time. Input
// needs at least the variant's channels, all of one length.
TBuffers TLv2Instance::Process(const TBuffers& Input) {
  TBuffers output(Input.size(), std::vector<float>(Input[0].size()));
  for (int c = 0; c < FVariant.Channels; ++c) {
    const auto k = static_cast<std::size_t>(c);
    lilv_instance_connect_port(FInstance, Lv2AudioInputPort(c), const_cast<float*>(Input[k].data()));
    lilv_instance_connect_port(FInstance, Lv2AudioOutputPort(FVariant.Channels, c), output[k].data());
  }
  lilv_instance_run(FInstance, static_cast<uint32_t>(Input[0].size()));
  return output;
}

// Ignores unknown symbols and values that are not the size of a float. The type is not looked at.
void TLv2Instance::SetPortValue(const char* Symbol, void* User, const void* Value, uint32_t Size, uint32_t) {
  auto& self = *static_cast<TLv2Instance*>(User);
  for (int i = 0; i < kEqParameterCount; ++i)
    if (Lv2ParameterSymbol(i) == Symbol && Size == sizeof(float))
      std::memcpy(&self.FControls[static_cast<std::size_t>(i)], Value, sizeof(float));
}

TBuffers Noise(int Channels, int Frames, unsigned Seed) {
  TBuffers noise(static_cast<std::size_t>(Channels), std::vector<float>(static_cast<std::size_t>(Frames)));
  for (auto& channel : noise)
    for (float& sample : channel) {
      Seed = Seed * 1664525u + 1013904223u;
      // The upper 24 bits fit a float exactly: 0 gives -0.5, 8388608 gives 0, and the largest
      // stays just below 0.5.
      sample = static_cast<float>(Seed >> 8) / 16777216.0f - 0.5f;
    }
  return noise;
}

// Both signals need the same shape. With A at a steady 0.5, one sample off by 0.0005 gives 0.001.
double RelativeDifference(const TBuffers& A, const TBuffers& B) {
  double sum = 0.0, largest = 0.0;
  std::size_t count = 0;
  for (std::size_t c = 0; c < A.size(); ++c)
    for (std::size_t i = 0; i < A[c].size(); ++i) {
      sum += static_cast<double>(A[c][i]) * A[c][i];
      largest = std::max(largest, std::abs(static_cast<double>(A[c][i]) - B[c][i]));
      ++count;
    }
  return largest / std::sqrt(sum / static_cast<double>(count));
}

std::unique_ptr<TPlugin> LoadVst(int Channels, double SampleRate) {
  THostSettings settings;
  settings.SampleRate = SampleRate;
  auto plugin = TPlugin::Load(Channels == 1 ? KIV_VST_MONO : KIV_VST_STEREO, settings);
  plugin->Open();
  plugin->SetSampleRate(SampleRate);
  // ProcessVst passes its input in one call, so blocks must not exceed these 4096 frames.
  plugin->SetBlockSize(4096);
  plugin->Resume();
  return plugin;
}

TBuffers ProcessVst(TPlugin& Plugin, const TBuffers& Input) {
  TBuffers output(Input.size(), std::vector<float>(Input[0].size()));
  std::vector<float*> inputs, outputs;
  for (std::size_t c = 0; c < Input.size(); ++c) {
    inputs.push_back(const_cast<float*>(Input[c].data()));
    outputs.push_back(output[c].data());
  }
  Plugin.Process32(inputs.data(), outputs.data(), static_cast<std::int32_t>(Input[0].size()));
  return output;
}

// Linear between the row's limits: from -15 to 15, 0.8 gives 9.
float VstUnits(int Index, float Normalised) {
  const TEqParameterRow& row = EqParameterRows()[static_cast<std::size_t>(Index)];
  return static_cast<float>(row.Min + (static_cast<double>(row.Max) - row.Min) * Normalised);
}

}  // namespace kiv::test
