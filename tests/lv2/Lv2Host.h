#pragma once
// A small LV2 host on lilv for the tests: a world holding the build's bundle
// alone, a URID map, and instances with their port buffers, next to the VST
// 2.x build run through kiv-host's library with the same settings.

#include <lilv/lilv.h>
#include <lv2/urid/urid.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "kiv-host/hostlib/Kiv_HostPlugin.h"
#include "lv2/SorvelLv2Ports.h"

namespace kiv::test {

using TBuffers = std::vector<std::vector<float>>;  // one vector a channel

class TUridMap {
 public:
  TUridMap();
  LV2_URID Map(const std::string& Uri);
  LV2_URID_Map* Feature() { return &FMap; }
  const LV2_Feature* const* Features() const { return FFeatures.data(); }

 private:
  std::vector<std::string> FUris;
  LV2_URID_Map FMap;
  LV2_Feature FFeature;
  std::array<const LV2_Feature*, 2> FFeatures;
};

class TLv2World {
 public:
  TLv2World();
  ~TLv2World();
  TLv2World(const TLv2World&) = delete;
  TLv2World& operator=(const TLv2World&) = delete;
  LilvWorld* World() { return FWorld; }
  const LilvPlugin* Plugin(const TLv2Variant& Variant);  // null when the bundle lacks it
  TUridMap& Map() { return FMap; }

 private:
  LilvWorld* FWorld;
  TUridMap FMap;
};

// One instance, every port connected; the controls start at the defaults.
class TLv2Instance {
 public:
  // WithMap false: instantiated without any feature, as minimal hosts do.
  TLv2Instance(TLv2World& World, const TLv2Variant& Variant, double SampleRate = 48000.0, bool WithMap = true);
  ~TLv2Instance();
  TLv2Instance(const TLv2Instance&) = delete;
  TLv2Instance& operator=(const TLv2Instance&) = delete;

  LilvInstance* Instance() { return FInstance; }
  const LilvPlugin* Plugin() const { return FPlugin; }
  float& Control(int Index) { return FControls[static_cast<std::size_t>(Index)]; }
  float Latency() const { return FOutputs[0]; }
  float InputLevel() const { return FOutputs[1]; }
  float OutputLevel() const { return FOutputs[2]; }
  // Runs the blocks of Input in order (the first Frames samples of each channel).
  TBuffers Process(const TBuffers& Input);
  // Port values by symbol, as lilv's state functions pass them.
  static void SetPortValue(const char* Symbol, void* User, const void* Value, uint32_t Size, uint32_t Type);

 private:
  const TLv2Variant& FVariant;
  const LilvPlugin* FPlugin;
  LilvInstance* FInstance = nullptr;
  std::array<float, kEqParameterCount> FControls{};
  std::array<float, 3> FOutputs{};
};

// Deterministic noise of Channels x Frames in [-0.5, 0.5).
TBuffers Noise(int Channels, int Frames, unsigned Seed);
// The largest difference between two signals, relative to A's RMS.
double RelativeDifference(const TBuffers& A, const TBuffers& B);

// The VST 2.x build of Channels, opened at SampleRate and running.
std::unique_ptr<TPlugin> LoadVst(int Channels, double SampleRate = 48000.0);
TBuffers ProcessVst(TPlugin& Plugin, const TBuffers& Input);
// The value in parameter units the VST 2.x build applies for a normalised one.
float VstUnits(int Index, float Normalised);

}  // namespace kiv::test
