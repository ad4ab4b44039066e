#pragma once
// The LV2 face of Sorvel Lite as data: the two plug-ins' URIs, binaries and
// IDs, and the port layout both the adapter and the Turtle generator read,
// so the description and the code can never disagree.
//
// The URIs are released names: never change them, nor a port's symbol or
// index. New ports go after the last one.

#include <cstdint>
#include <string>
#include <string_view>

#include "equalizer/core/QuennetEqualizerParameters.h"

namespace kiv {

struct TLv2Variant {
  int Channels;
  std::string_view Uri;
  std::string_view Name;
  // The four-character ID the state image carries: the VST 2.x build's own,
  // so a state moves between the formats.
  std::uint32_t PluginID;
  // The editor's UI in the UI binary, one a plug-in (its port notifications
  // name the plug-in).
  std::string_view UiUri;
};

constexpr std::string_view kLv2UriBase = "https://kiv-project.example/plugins/sorvel-lite";
constexpr TLv2Variant kLv2Mono{1, "https://kiv-project.example/plugins/sorvel-lite/mono", "Sorvel Lite",
                               0x5A6D6231u /* Zmb1 */, "https://kiv-project.example/plugins/sorvel-lite/mono#ui"};
constexpr TLv2Variant kLv2Stereo{2, "https://kiv-project.example/plugins/sorvel-lite/stereo", "Sorvel Lite Stereo",
                                 0x5A6D6274u /* Zmbt */, "https://kiv-project.example/plugins/sorvel-lite/stereo#ui"};
constexpr const TLv2Variant* kLv2Variants[] = {&kLv2Mono, &kLv2Stereo};
// The state's one property: the state image (an fxProgram).
constexpr std::string_view kLv2StateKey = "https://kiv-project.example/plugins/sorvel-lite#program";

// Ports: the parameters at their own index, then the latency, the meters and
// the audio ports (inputs, then outputs).
constexpr std::uint32_t kLv2LatencyPort = kEqParameterCount;
constexpr std::uint32_t kLv2InputLevelPort = kLv2LatencyPort + 1;
constexpr std::uint32_t kLv2OutputLevelPort = kLv2LatencyPort + 2;
constexpr std::uint32_t kLv2FirstAudioPort = kLv2LatencyPort + 3;
constexpr std::uint32_t Lv2AudioInputPort(int Channel) {
  return kLv2FirstAudioPort + static_cast<std::uint32_t>(Channel);
}
constexpr std::uint32_t Lv2AudioOutputPort(int Channels, int Channel) {
  return kLv2FirstAudioPort + static_cast<std::uint32_t>(Channels + Channel);
}
constexpr std::uint32_t Lv2PortCount(int Channels) { return Lv2AudioOutputPort(Channels, Channels); }

// The meters' range in dB; the ports report the levels kept inside it.
constexpr float kLv2LevelMin = -144.0f;
constexpr float kLv2LevelMax = 24.0f;

// "input_gain", "band1_enabled", ... "band5_type", "output_gain".
std::string Lv2ParameterSymbol(int Index);

// The texts hosts and the editor show for parameter Index at Value: the
// display and the unit label. Empty outside the table.
std::string Lv2ParameterDisplay(int Index, float Value);
std::string Lv2ParameterLabel(int Index, float Value);

}  // namespace kiv
