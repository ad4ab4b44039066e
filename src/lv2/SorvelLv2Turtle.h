#pragma once
// The bundle's Turtle, written from the parameter table and the port layout
// at build time (tools/kiv-lv2-turtle), so it says what the adapter does.

#include <string>
#include <string_view>

#include "lv2/SorvelLv2Ports.h"

namespace kiv {

// The bundle's files: manifest.ttl, one description a plug-in and one file
// of presets a plug-in.
std::string Lv2PluginFileName(const TLv2Variant& Variant);   // "mono.ttl"
std::string Lv2PresetsFileName(const TLv2Variant& Variant);  // "mono-presets.ttl"

// The editor's UIs, both plug-ins', in one file.
constexpr std::string_view kLv2UiFileName = "ui.ttl";

// The window system the UI binary embeds into: its UI class.
enum class TLv2UiKind { X11, Windows };
std::string_view Lv2UiClass(TLv2UiKind Kind);  // "ui:X11UI", "ui:WindowsUI"

// Binary and UiBinary are the libraries' file names inside the bundle.
std::string Lv2ManifestTurtle(std::string_view Binary, std::string_view UiBinary, TLv2UiKind UiKind);
std::string Lv2PluginTurtle(const TLv2Variant& Variant);
std::string Lv2UiTurtle(TLv2UiKind UiKind);
// The four programs as presets, "<uri>#program1" ... "#program4".
std::string Lv2PresetsTurtle(const TLv2Variant& Variant);
std::string Lv2PresetUri(const TLv2Variant& Variant, int Program);

}  // namespace kiv
