/*
 * Builds the text report on an opened plug-in. PrintPluginInfo drives it from top to bottom: it
 * reads counts, flags and entry points from the effect record, asks for the rest through Dispatch
 * and TPlugin's accessors, and writes each section as soon as its answers are in. The helpers turn
 * raw numbers and pointers into words, or print one section each. No state is kept between calls,
 * and no parameter or program is set along the way.
 */
#include "kiv-host/hostlib/Kiv_HostInfo.h"

#include <cstdio>
#include <ostream>

#include "kiv-host/hostlib/Kiv_HostParameters.h"

namespace kiv {

namespace {

// Indexed by bit number, so the order is fixed and the two unused bits keep their places. Flags of
// 0x111 have bits 0, 4 and 8 set and read "HasEditor CanReplacing IsSynth".
constexpr const char* kFlagNames[] = {
    "HasEditor", "HasClip", "HasVu",         "CanMono",    "CanReplacing", "ProgramChunks",     "Unused1",
    "Unused2",   "IsSynth", "NoSoundInStop", "ExtIsAsync", "ExtHasBuffer", "CanDoubleReplacing"};

// Indexed by the number the plug-in answers to effGetPlugCategory: 2 gives "synth", 11
// "generator".
constexpr const char* kCategoryNames[] = {"unknown",     "effect",          "synth",       "analysis",
                                          "mastering",   "spacializer",     "room effect", "surround effect",
                                          "restoration", "offline process", "shell",       "generator"};

std::string CategoryName(TVstIntPtr Category) {
  // The number comes from the plug-in, so both ends are checked before it is used as an index; -1
  // or 12 gives "other".
  if (Category >= 0 && static_cast<std::size_t>(Category) < std::size(kCategoryNames)) return kCategoryNames[Category];
  return "other";
}

// Goes by the pointers in the record, not by its flags. Both are printed, so a plug-in whose flags
// and entry points disagree shows it in the report.
std::string Entries(const TVSTEffect& Effect) {
  std::string text;
  const auto add = [&text](bool Present, const char* Name) {
    if (!Present) return;
    if (!text.empty()) text += ", ";
    text += Name;
  };
  add(Effect.Process != nullptr, "accumulating 32-bit");
  add(Effect.Process32Replacing != nullptr, "replacing 32-bit");
  add(Effect.Process64Replacing != nullptr, "replacing 64-bit");
  return text.empty() ? "none" : text;
}

// The values go to printf-style conversions, so strings must be passed as c_str() and each integer
// in the width its conversion names; hence the long long casts for %lld.
std::string Line(const char* AFormat, auto... Values) { return Format(AFormat, Values...); }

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

// Sorts the answers by sign: above zero goes to the first list, below zero to the second. A text
// answered with 0 appears in neither.
void PrintCapabilities(TPlugin& Plugin, std::ostream& Out) {
  std::string yes, no;
  for (const char* text : kCanDoQueries) {
    // Dispatch needs a writable pointer, so each query is a fresh copy; a plug-in that writes into
    // it cannot touch the literal.
    std::string query = text;
    const TVstIntPtr answer = Plugin.Dispatch(effCanDo, 0, 0, query.data());
    if (answer == 0) continue;  // no opinion
    std::string& list = answer > 0 ? yes : no;
    list += list.empty() ? "" : " ";
    list += text;
  }
  Out << "can do:       " << (yes.empty() ? "-" : yes) << '\n' << "cannot do:    " << (no.empty() ? "-" : no) << '\n';
}

void PrintPins(TPlugin& Plugin, std::ostream& Out, bool Inputs) {
  const int count = Inputs ? Plugin.NumInputs() : Plugin.NumOutputs();
  for (int i = 0; i < count; ++i) {
    // Zeroed for each pin, so a field the plug-in leaves alone prints as empty or unset, not as
    // the previous pin's.
    TVstPinProperties pin{};
    // An answer other than 1 means the record was not filled in; the pin is skipped and the others
    // keep their own numbers.
    if (Plugin.Dispatch(Inputs ? effGetInputProperties : effGetOutputProperties, i, 0, &pin) != 1) continue;
    // A plug-in may fill the whole array without a terminator, and %s would then read past its
    // end.
    pin.Caption[sizeof pin.Caption - 1] = '\0';
    pin.ShortLabel[sizeof pin.ShortLabel - 1] = '\0';
    Out << Line("  %-6s %d: %s (%s)%s\n", Inputs ? "input" : "output", i, pin.Caption, pin.ShortLabel,
                (pin.Flags & KIV_VST_BIT(vppIsStereo)) ? " stereo" : "");
  }
}

}  // namespace

std::string EffectFlagNames(std::int32_t Flags) {
  std::string text;
  for (std::size_t bit = 0; bit < 32; ++bit) {
    if (!(static_cast<std::uint32_t>(Flags) & (1u << bit))) continue;
    if (!text.empty()) text += ' ';
    // Bits past the table are still reported, by number: bit 13 gives "bit13".
    text += bit < std::size(kFlagNames) ? kFlagNames[bit] : Format("bit%zu", bit);
  }
  return text.empty() ? "none" : text;
}

void PrintPluginInfo(TPlugin& Plugin, std::ostream& Out) {
  const TVSTEffect& effect = Plugin.Effect();
  // Asked once and printed twice, as the raw number and as its name, so an "other" can still be
  // traced.
  const auto category = Plugin.Dispatch(effGetPlugCategory);
  Out << "file:         " << Plugin.Path() << '\n'
      << "effect:       " << Plugin.EffectName() << '\n'
      << "vendor:       " << Plugin.VendorString() << '\n'
      << "product:      " << Plugin.ProductString() << '\n'
      << Line("version:      %d (vendor version %lld)\n", effect.Version,
              static_cast<long long>(Plugin.Dispatch(effGetVendorVersion)))
      << Line("unique ID:    %s (0x%08X)\n", Plugin.UniqueIdText().c_str(), static_cast<std::uint32_t>(effect.UniqueID))
      << Line("VST version:  %lld\n", static_cast<long long>(Plugin.Dispatch(effGetVstVersion)))
      << Line("category:     %lld (%s)\n", static_cast<long long>(category), CategoryName(category).c_str())
      << Line("inputs:       %d\n", effect.numInputs) << Line("outputs:      %d\n", effect.numOutputs)
      << Line("latency:      %d samples\n", effect.InitialDelay)
      << Line("tail:         %lld samples\n", static_cast<long long>(Plugin.Dispatch(effGetTailSize)))
      << "flags:        " << EffectFlagNames(effect.EffectFlags) << '\n'
      << "entries:      " << Entries(effect) << '\n';
  PrintCapabilities(Plugin, Out);
  PrintPins(Plugin, Out, true);
  PrintPins(Plugin, Out, false);

  Out << Line("parameters:   %d\n", effect.numParams);
  // The column widths here must match those of the rows below, or the table goes out of line.
  if (effect.numParams > 0)
    Out << Line("  %4s  %-20s %-12s %-12s %-8s %s\n", "#", "name", "category", "display", "label", "value");
  for (int i = 0; i < effect.numParams; ++i) {
    const std::string name = Plugin.ParameterName(i);
    const std::string group = ParameterCategory(Plugin, i);
    const std::string display = Plugin.ParameterDisplay(i);
    const std::string label = Plugin.ParameterLabel(i);
    // The last column is the parameter's raw value; the display and label columns are the
    // plug-in's own text for it.
    Out << Line("  %4d  %-20s %-12s %-12s %-8s %.6f\n", i, name.c_str(), group.c_str(), display.c_str(), label.c_str(),
                static_cast<double>(Plugin.GetParameter(i)));
  }

  Out << Line("programs:     %d\n", effect.numPrograms);
  // Compared with each index below; when the answer lies outside the list, no row is marked as
  // current.
  const auto current = Plugin.Dispatch(effGetProgram);
  for (int i = 0; i < effect.numPrograms; ++i)
    Out << Line("  %4d  %s%s\n", i, Plugin.ProgramName(i).c_str(), i == current ? "  (current)" : "");
}

}  // namespace kiv
