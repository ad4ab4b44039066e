/*
 * Writes the bundle's Turtle descriptions as strings, from the same tables and port functions the
 * running plug-in uses. The manifest names each plug-in, its UI and its presets and points to the
 * files with the details; the other functions produce the contents of those files. Small helpers
 * format numbers, strings, IRIs and single ports, and the public functions join them into
 * statements. Subjects that appear in more than one file, such as presets and UIs, take their IRIs
 * from one source, so the files refer to the same things.
 */
#include "lv2/SorvelLv2Turtle.h"

#include <charconv>

#include "equalizer/core/QuennetEqualizerPresets.h"

namespace kiv {
namespace {

// Put at the head of each file, because a Turtle file is parsed by itself and knows only the
// prefixes it declares.
constexpr std::string_view kPrefixes =
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
    "@prefix pg: <http://lv2plug.in/ns/ext/port-groups#> .\n"
    "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n"
    "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
    "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
    "@prefix param: <http://lv2plug.in/ns/ext/parameters#> .\n"
    "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n\n";

// A Turtle decimal or double: the shortest text that reads back as Value.
std::string Number(float Value) {
  char text[32];
  // The error code can go unused: the shortest form of a float fits well within 32 characters.
  auto [end, ec] = std::to_chars(text, text + sizeof text, Value);
  std::string result(text, end);
  // 20 comes out as "20" and becomes "20.0", since Turtle would read the bare digits as an
  // integer. 0.5 and 1e+20 already have a point or an exponent and stay as they are.
  if (result.find_first_of(".e") == std::string::npos) result += ".0";
  return result;
}

// Escapes quotes and backslashes only. Text has to be a single line, because a Turtle string in
// single quotation marks cannot contain a raw line break.
std::string Quoted(std::string_view Text) {
  std::string result = "\"";
  for (char c : Text) {
    if (c == '"' || c == '\\') result += '\\';
    result += c;
  }
  return result + "\"";
}

// Takes a full URI or a bare file name; a file name is resolved relative to the Turtle file it
// stands in. The text goes in unescaped.
std::string Iri(std::string_view Uri) { return "<" + std::string(Uri) + ">"; }

std::string GroupIri(const TLv2Variant& Variant, std::string_view Name) {
  return Iri(std::string(Variant.Uri) + "#" + std::string(Name));
}

// Serves as both the group's symbol and the end of its IRI, so a port's pg:group and the group's
// definition meet. Band 0 gives band1.
std::string BandGroupName(int Band) { return "band" + std::to_string(Band + 1); }

// Describes one parameter as an anonymous node. The port index is the table index, which is what
// Connect relies on when it stores the control pointers. The text ends without a separator, as the
// caller joins the ports.
std::string ParameterPort(const TLv2Variant& Variant, int Index) {
  const TEqParameterRow& row = EqParameterRows()[static_cast<std::size_t>(Index)];
  // The same values as program 0, so the port defaults agree with the first preset and with what a
  // new instance starts from.
  const float start = EqStartValues()[static_cast<std::size_t>(Index)];
  std::string port = "[\n    a lv2:InputPort, lv2:ControlPort ;\n";
  port += "    lv2:index " + std::to_string(Index) + " ;\n";
  port += "    lv2:symbol " + Quoted(Lv2ParameterSymbol(Index)) + " ;\n";
  port += "    lv2:name " + Quoted(row.DisplayName) + " ;\n";
  port += "    lv2:default " + Number(start) + " ;\n";
  port += "    lv2:minimum " + Number(row.Min) + " ;\n";
  port += "    lv2:maximum " + Number(row.Max) + " ;\n";
  // Rows with a negative band belong to no band and get no group.
  if (row.Band >= 0) port += "    pg:group " + GroupIri(Variant, BandGroupName(row.Band)) + " ;\n";
  switch (row.Kind) {
    case TEqParameterKind::Input:
    case TEqParameterKind::Output:
    case TEqParameterKind::Gain: port += "    units:unit units:db ;\n"; break;
    case TEqParameterKind::Frequency:
      port += "    units:unit units:hz ;\n    lv2:portProperty pprops:logarithmic ;\n";
      break;
    case TEqParameterKind::Enabled: port += "    lv2:portProperty lv2:toggled ;\n"; break;
    case TEqParameterKind::Type: {
      port += "    lv2:portProperty lv2:integer, lv2:enumeration ;\n    lv2:scalePoint";
      // Each integer of the range, named as the type it selects.
      for (int value = static_cast<int>(row.Min); value <= static_cast<int>(row.Max); ++value) {
        // The first point follows the predicate directly; the later ones need a comma, as they are
        // further objects of the same predicate.
        port += value == static_cast<int>(row.Min) ? " " : ", ";
        port += "[ rdfs:label " + Quoted(EqBandTypeText(EqBandTypeOf(static_cast<float>(value)))) + " ; rdf:value " +
                Number(static_cast<float>(value)) + " ]";
      }
      port += " ;\n";
      break;
    }
    // Bandwidth carries neither a unit nor a port property.
    case TEqParameterKind::Bandwidth: break;
  }
  return port + "]";
}

// Rest is pasted in unchanged before the closing bracket, so each line in it must already end with
// its semicolon.
std::string OutputControlPort(std::uint32_t Index, std::string_view Symbol, std::string_view Name,
                              std::string_view Rest) {
  return "[\n    a lv2:OutputPort, lv2:ControlPort ;\n    lv2:index " + std::to_string(Index) + " ;\n    lv2:symbol " +
         Quoted(Symbol) + " ;\n    lv2:name " + Quoted(Name) + " ;\n" + std::string(Rest) + "]";
}

// Group must be a finished IRI and Designation a prefixed name, as neither is wrapped or quoted
// here; the symbol and name are.
std::string AudioPort(std::string_view Direction, std::uint32_t Index, std::string_view Symbol, std::string_view Name,
                      const std::string& Group, std::string_view Designation) {
  return "[\n    a lv2:" + std::string(Direction) + ", lv2:AudioPort ;\n    lv2:index " + std::to_string(Index) +
         " ;\n    lv2:symbol " + Quoted(Symbol) + " ;\n    lv2:name " + Quoted(Name) + " ;\n    pg:group " + Group +
         " ;\n    lv2:designation " + std::string(Designation) + " ;\n]";
}

}  // namespace

// Only a channel count of 1 gives the mono name. The manifest refers to the file by this name, so
// it has to be written under it.
std::string Lv2PluginFileName(const TLv2Variant& Variant) {
  return std::string(Variant.Channels == 1 ? "mono" : "stereo") + ".ttl";
}

std::string Lv2PresetsFileName(const TLv2Variant& Variant) {
  return std::string(Variant.Channels == 1 ? "mono" : "stereo") + "-presets.ttl";
}

// Programs count from 0 in code and from 1 in the URI: program 0 of a plug-in ends in #program1.
// Hosts may save these URIs, so a changed order would make a saved preset mean another program.
std::string Lv2PresetUri(const TLv2Variant& Variant, int Program) {
  return std::string(Variant.Uri) + "#program" + std::to_string(Program + 1);
}

// The manifest and the UI file both take the class from here, so they agree on the UI's type; a
// kind other than Windows becomes X11.
std::string_view Lv2UiClass(TLv2UiKind Kind) { return Kind == TLv2UiKind::Windows ? "ui:WindowsUI" : "ui:X11UI"; }

// Hosts read the manifest first to find out what the bundle offers, so a plug-in, UI or preset
// left out here would not be discovered. UiKind should be the same as the one given to
// Lv2UiTurtle.
std::string Lv2ManifestTurtle(std::string_view Binary, std::string_view UiBinary, TLv2UiKind UiKind) {
  std::string text(kPrefixes);
  for (const TLv2Variant* variant : kLv2Variants) {
    text += Iri(variant->Uri) + "\n    a lv2:Plugin ;\n    lv2:binary " + Iri(Binary) + " ;\n    rdfs:seeAlso " +
            Iri(Lv2PluginFileName(*variant)) + " .\n\n";
    text += Iri(variant->UiUri) + "\n    a " + std::string(Lv2UiClass(UiKind)) + " ;\n    ui:binary " + Iri(UiBinary) +
            " ;\n    rdfs:seeAlso " + Iri(kLv2UiFileName) + " .\n\n";
    // Presets are only announced here; their port values are in the file named by rdfs:seeAlso.
    for (int program = 0; program < kEqProgramCount; ++program)
      text += Iri(Lv2PresetUri(*variant, program)) + "\n    a pset:Preset ;\n    lv2:appliesTo " + Iri(variant->Uri) +
              " ;\n    rdfs:seeAlso " + Iri(Lv2PresetsFileName(*variant)) + " .\n\n";
  }
  return text;
}

std::string Lv2PluginTurtle(const TLv2Variant& Variant) {
  std::string text(kPrefixes);
  // Defines the groups that the parameter ports name in pg:group.
  for (int band = 0; band < kEqBandCount; ++band)
    text += GroupIri(Variant, BandGroupName(band)) + "\n    a pg:Group ;\n    lv2:symbol " +
            Quoted(BandGroupName(band)) + " ;\n    rdfs:label " +
            Quoted(EqCategoryNames()[static_cast<std::size_t>(band)]) + " .\n\n";
  const bool stereo = Variant.Channels == 2;
  const std::string groupType = stereo ? "pg:StereoGroup" : "pg:MonoGroup";
  const std::string input = GroupIri(Variant, "input"), output = GroupIri(Variant, "output");
  text +=
      input + "\n    a pg:InputGroup, " + groupType + " ;\n    lv2:symbol \"input\" ;\n    rdfs:label \"Input\" .\n\n";
  // pg:source tells the host that the output channels are derived from the input group.
  text += output + "\n    a pg:OutputGroup, " + groupType +
          " ;\n    lv2:symbol \"output\" ;\n    rdfs:label \"Output\" ;\n" + "    pg:source " + input + " .\n\n";

  // Both plug-ins belong to one project, which carries the maintainer.
  text += Iri(kLv2UriBase) + "\n    a doap:Project ;\n    doap:name \"Sorvel Lite\" ;\n" +
          "    doap:maintainer [ foaf:name \"Kiv Project\" ] .\n\n";
  // Opens the plug-in's own statement, which runs through all the properties below and ends with
  // the dot after the last port.
  text += Iri(Variant.Uri) + "\n    a lv2:Plugin, lv2:ParaEQPlugin ;\n";
  text += "    lv2:project " + Iri(kLv2UriBase) + " ;\n";
  text += "    doap:name " + Quoted(Variant.Name) + " ;\n";
  text += "    doap:license <http://opensource.org/licenses/MIT> ;\n";
  text += "    lv2:minorVersion 0 ;\n    lv2:microVersion 0 ;\n";
  // The map serves the state alone: hosts without it (lv2apply) still run
  // the plug-in. Any block length runs without allocation, so none of the
  // block-size promises is needed; the host may still pass them.
  text += "    lv2:optionalFeature lv2:hardRTCapable, urid:map, opts:options, bufsz:boundedBlockLength ;\n";
  // Announces the interface the binary returns from its extension data function; without this line
  // a host would not know to ask for it.
  text += "    lv2:extensionData state:interface ;\n";
  text += "    ui:ui " + Iri(Variant.UiUri) + " ;\n";
  text += "    pg:mainInput " + input + " ;\n    pg:mainOutput " + output + " ;\n";
  text += "    lv2:port ";
  // Collected apart from the text so that an empty string marks the first port: it gets no comma,
  // the rest get one in front.
  std::string ports;
  auto add = [&](const std::string& Port) { ports += (ports.empty() ? "" : " , ") + Port; };
  for (int index = 0; index < kEqParameterCount; ++index) add(ParameterPort(Variant, index));
  add(OutputControlPort(kLv2LatencyPort, "latency", "Latency",
                        "    lv2:designation lv2:latency ;\n    lv2:portProperty lv2:reportsLatency, lv2:integer ;\n"
                        "    lv2:minimum 0 ;\n    lv2:maximum 1024 ;\n    units:unit units:frame ;\n"));
  // The limits are the constants Run clamps the levels to, so the description and the reported
  // values share one range.
  const std::string level = "    lv2:minimum " + Number(kLv2LevelMin) + " ;\n    lv2:maximum " + Number(kLv2LevelMax) +
                            " ;\n    units:unit units:db ;\n";
  add(OutputControlPort(kLv2InputLevelPort, "input_level", "Input Level", level));
  add(OutputControlPort(kLv2OutputLevelPort, "output_level", "Output Level", level));
  static constexpr std::string_view kStereoSymbols[] = {"left", "right"};
  // The audio ports follow the variant's channel count: mono has a single port with the symbol
  // "in", stereo has "in_left" and "in_right". The indexes come from the same functions Connect
  // uses to sort out the pointers.
  for (int c = 0; c < Variant.Channels; ++c) {
    const std::string suffix = stereo ? "_" + std::string(kStereoSymbols[c]) : "";
    const std::string nameSuffix = stereo ? (c == 0 ? " Left" : " Right") : "";
    const std::string designation = stereo ? (c == 0 ? "pg:left" : "pg:right") : "pg:center";
    add(AudioPort("InputPort", Lv2AudioInputPort(c), "in" + suffix, "In" + nameSuffix, input, designation));
  }
  // The outputs start where the inputs end, so their index depends on the channel count as well as
  // on the channel.
  for (int c = 0; c < Variant.Channels; ++c) {
    const std::string suffix = stereo ? "_" + std::string(kStereoSymbols[c]) : "";
    const std::string nameSuffix = stereo ? (c == 0 ? " Left" : " Right") : "";
    const std::string designation = stereo ? (c == 0 ? "pg:left" : "pg:right") : "pg:center";
    add(AudioPort("OutputPort", Lv2AudioOutputPort(Variant.Channels, c), "out" + suffix, "Out" + nameSuffix, output,
                  designation));
  }
  return text + ports + " .\n";
}

std::string Lv2UiTurtle(TLv2UiKind UiKind) {
  std::string text(kPrefixes);
  for (const TLv2Variant* variant : kLv2Variants) {
    // Without a parent window or idle calls the editor cannot run; the rest
    // it does without (no resize: the host sizes it from the window; no
    // touch: gestures are bare writes; no options: 1x at 44.1 kHz).
    text += Iri(variant->UiUri) + "\n    a " + std::string(Lv2UiClass(UiKind)) +
            " ;\n    lv2:requiredFeature ui:idleInterface, ui:parent ;\n" +
            "    lv2:optionalFeature ui:resize, ui:touch, ui:noUserResize, urid:map, opts:options ;\n" +
            "    opts:supportedOption ui:scaleFactor, param:sampleRate ;\n" +
            "    lv2:extensionData ui:idleInterface ;\n    ui:portNotification ";
    // These must match the symbols of the level ports in the plug-in file. The float protocol
    // passes each value to the UI as a plain float.
    const std::string_view meters[] = {"input_level", "output_level"};
    for (std::size_t i = 0; i < std::size(meters); ++i)
      text += std::string(i ? " , " : "") + "[ ui:plugin " + Iri(variant->Uri) + " ; lv2:symbol " + Quoted(meters[i]) +
              " ; ui:notifyType ui:floatProtocol ]";
    text += " .\n\n";
  }
  return text;
}

std::string Lv2PresetsTurtle(const TLv2Variant& Variant) {
  std::string text(kPrefixes);
  for (int program = 0; program < kEqProgramCount; ++program) {
    const TEqProgramValues& values =
        program == 0 ? EqStartValues() : EqFactoryPrograms()[static_cast<std::size_t>(program - 1)];
    // Every program is named "Default": the number keeps them apart in a host's list.
    text += Iri(Lv2PresetUri(Variant, program)) + "\n    a pset:Preset ;\n    lv2:appliesTo " + Iri(Variant.Uri) +
            " ;\n    rdfs:label " + Quoted("Program " + std::to_string(program + 1)) + " ;\n    lv2:port ";
    // A preset finds its ports by symbol, not by index, so a renamed symbol would leave that value
    // without a port. Only parameters are listed; the latency and the levels are outputs.
    for (int index = 0; index < kEqParameterCount; ++index)
      text += std::string(index ? " , " : "") + "[ lv2:symbol " + Quoted(Lv2ParameterSymbol(index)) + " ; pset:value " +
              Number(values[static_cast<std::size_t>(index)]) + " ]";
    text += " .\n\n";
  }
  return text;
}

}  // namespace kiv
