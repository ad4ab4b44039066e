#include "kiv-host/hostlib/Kiv_HostInfo.h"

#include <cstdio>
#include <ostream>

#include "kiv-host/hostlib/Kiv_HostParameters.h"

namespace kiv {

namespace {

constexpr const char* kFlagNames[] = {
    "HasEditor", "HasClip", "HasVu",         "CanMono",    "CanReplacing", "ProgramChunks",     "Unused1",
    "Unused2",   "IsSynth", "NoSoundInStop", "ExtIsAsync", "ExtHasBuffer", "CanDoubleReplacing"};

constexpr const char* kCategoryNames[] = {"unknown",     "effect",          "synth",       "analysis",
                                          "mastering",   "spacializer",     "room effect", "surround effect",
                                          "restoration", "offline process", "shell",       "generator"};

std::string CategoryName(TVstIntPtr category) {
  if (category >= 0 && static_cast<std::size_t>(category) < std::size(kCategoryNames)) return kCategoryNames[category];
  return "other";
}

std::string Entries(const TVSTEffect& effect) {
  std::string text;
  const auto add = [&text](bool present, const char* name) {
    if (!present) return;
    if (!text.empty()) text += ", ";
    text += name;
  };
  add(effect.Process != nullptr, "accumulating 32-bit");
  add(effect.Process32Replacing != nullptr, "replacing 32-bit");
  add(effect.Process64Replacing != nullptr, "replacing 64-bit");
  return text.empty() ? "none" : text;
}

std::string Line(const char* format, auto... values) { return Format(format, values...); }

// Capability texts a host commonly asks a plug-in about.
constexpr const char* kCanDoQueries[] = {"sendVstEvents",
                                         "sendVstMidiEvent",
                                         "receiveVstEvents",
                                         "receiveVstMidiEvent",
                                         "receiveVstTimeInfo",
                                         "offline",
                                         "plugAsChannelInsert",
                                         "plugAsSend",
                                         "mixDryWet",
                                         "noRealTime",
                                         "1in1out",
                                         "1in2out",
                                         "2in1out",
                                         "2in2out",
                                         "bypass",
                                         "hasCockosExtensions"};

void PrintCapabilities(TPlugin& plugin, std::ostream& out) {
  std::string yes, no;
  for (const char* text : kCanDoQueries) {
    std::string query = text;
    const TVstIntPtr answer = plugin.Dispatch(effCanDo, 0, 0, query.data());
    if (answer == 0) continue;  // no opinion
    std::string& list = answer > 0 ? yes : no;
    list += list.empty() ? "" : " ";
    list += text;
  }
  out << "can do:       " << (yes.empty() ? "-" : yes) << '\n' << "cannot do:    " << (no.empty() ? "-" : no) << '\n';
}

void PrintPins(TPlugin& plugin, std::ostream& out, bool inputs) {
  const int count = inputs ? plugin.NumInputs() : plugin.NumOutputs();
  for (int i = 0; i < count; ++i) {
    TVstPinProperties pin{};
    if (plugin.Dispatch(inputs ? effGetInputProperties : effGetOutputProperties, i, 0, &pin) != 1) continue;
    pin.Caption[sizeof pin.Caption - 1] = '\0';
    pin.ShortLabel[sizeof pin.ShortLabel - 1] = '\0';
    out << Line("  %-6s %d: %s (%s)%s\n", inputs ? "input" : "output", i, pin.Caption, pin.ShortLabel,
                (pin.Flags & KIV_VST_BIT(vppIsStereo)) ? " stereo" : "");
  }
}

}  // namespace

std::string EffectFlagNames(std::int32_t flags) {
  std::string text;
  for (std::size_t bit = 0; bit < 32; ++bit) {
    if (!(static_cast<std::uint32_t>(flags) & (1u << bit))) continue;
    if (!text.empty()) text += ' ';
    text += bit < std::size(kFlagNames) ? kFlagNames[bit] : Format("bit%zu", bit);
  }
  return text.empty() ? "none" : text;
}

void PrintPluginInfo(TPlugin& plugin, std::ostream& out) {
  const TVSTEffect& effect = plugin.Effect();
  const auto category = plugin.Dispatch(effGetPlugCategory);
  out << "file:         " << plugin.Path() << '\n'
      << "effect:       " << plugin.EffectName() << '\n'
      << "vendor:       " << plugin.VendorString() << '\n'
      << "product:      " << plugin.ProductString() << '\n'
      << Line("version:      %d (vendor version %lld)\n", effect.Version,
              static_cast<long long>(plugin.Dispatch(effGetVendorVersion)))
      << Line("unique ID:    %s (0x%08X)\n", plugin.UniqueIdText().c_str(), static_cast<std::uint32_t>(effect.UniqueID))
      << Line("VST version:  %lld\n", static_cast<long long>(plugin.Dispatch(effGetVstVersion)))
      << Line("category:     %lld (%s)\n", static_cast<long long>(category), CategoryName(category).c_str())
      << Line("inputs:       %d\n", effect.numInputs) << Line("outputs:      %d\n", effect.numOutputs)
      << Line("latency:      %d samples\n", effect.InitialDelay)
      << Line("tail:         %lld samples\n", static_cast<long long>(plugin.Dispatch(effGetTailSize)))
      << "flags:        " << EffectFlagNames(effect.EffectFlags) << '\n'
      << "entries:      " << Entries(effect) << '\n';
  PrintCapabilities(plugin, out);
  PrintPins(plugin, out, true);
  PrintPins(plugin, out, false);

  out << Line("parameters:   %d\n", effect.numParams);
  if (effect.numParams > 0)
    out << Line("  %4s  %-20s %-12s %-12s %-8s %s\n", "#", "name", "category", "display", "label", "value");
  for (int i = 0; i < effect.numParams; ++i) {
    const std::string name = plugin.ParameterName(i);
    const std::string group = ParameterCategory(plugin, i);
    const std::string display = plugin.ParameterDisplay(i);
    const std::string label = plugin.ParameterLabel(i);
    out << Line("  %4d  %-20s %-12s %-12s %-8s %.6f\n", i, name.c_str(), group.c_str(), display.c_str(), label.c_str(),
                static_cast<double>(plugin.GetParameter(i)));
  }

  out << Line("programs:     %d\n", effect.numPrograms);
  const auto current = plugin.Dispatch(effGetProgram);
  for (int i = 0; i < effect.numPrograms; ++i)
    out << Line("  %4d  %s%s\n", i, plugin.ProgramName(i).c_str(), i == current ? "  (current)" : "");
}

}  // namespace kiv
