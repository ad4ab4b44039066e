/*
 * Turns the parameter descriptions into one XML string in memory and then writes that string to
 * disk in a single step. WriteVSTXML without arguments finds the library's file name, derives the
 * target name from it and hands over to the overload that takes a name. That one calls
 * ParameterXml, which passes both texts of each description through XmlAttributeText, so a name in
 * any 8-bit encoding still gives well-formed UTF-8.
 */
#include "framework/Kiv_VSTParameterXml.h"

#include <filesystem>
#include <fstream>

#include "common/Kiv_Exception.h"
#include "framework/Kiv_VSTLibraryPath.h"
#include "framework/Kiv_VSTParameters.h"

namespace kiv {

namespace {

// Length of the valid UTF-8 sequence at Text[0], 0 when there is none.
std::size_t Utf8SequenceLength(std::string_view Text) {
  // Text must not be empty, because the first byte is read before any size check; the caller's
  // loop condition guarantees it.
  unsigned char lead = static_cast<unsigned char>(Text[0]);
  // 0x80 to 0xBF are continuation bytes, 0xC0 and 0xC1 could only start overlong forms, and leads
  // above 0xF4 would pass U+10FFFF.
  if (lead < 0xC2 || lead > 0xF4) return 0;
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (Text.size() < length) return 0;
  unsigned char second = static_cast<unsigned char>(Text[1]);
  // The second byte's range excludes overlong forms, surrogates and values above U+10FFFF.
  unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
  unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
  if (second < low || second > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if ((static_cast<unsigned char>(Text[i]) & 0xC0) != 0x80) return 0;
  return length;
}

// Latin-1 codes equal the first 256 Unicode code points, so two bytes are enough for 0x80 and
// above: 0xE9 becomes 0xC3 0xA9.
void AppendLatin1(std::string& Out, unsigned char Byte) {
  Out += static_cast<char>(0xC0 | (Byte >> 6));
  Out += static_cast<char>(0x80 | (Byte & 0x3F));
}

}  // namespace

std::string XmlAttributeText(std::string_view Text) {
  std::string out;
  for (std::size_t i = 0; i < Text.size();) {
    unsigned char c = static_cast<unsigned char>(Text[i]);
    if (c >= 0x80) {
      std::size_t length = Utf8SequenceLength(Text.substr(i));
      if (length == 0) {
        AppendLatin1(out, c);
        // Only one byte is consumed, so a valid sequence starting right after a stray byte is
        // still recognised.
        ++i;
      } else {
        out.append(Text.substr(i, length));
        i += length;
      }
      continue;
    }
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        if (c >= 0x20) out += static_cast<char>(c);  // XML 1.0 has no other control characters
    }
    ++i;
  }
  return out;
}

std::string ParameterXml(const TCustomVstParameterProperties& Properties) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<VSTPluginProperties>\n"
      "  <VSTParametersStructure>\n";
  for (std::int32_t i = 0; i < Properties.Count(); ++i) {
    const TCustomVstParameterProperty& p = Properties[static_cast<std::size_t>(i)];
    xml += "    <Param id=\"" + std::to_string(i) + "\" name=\"" + XmlAttributeText(p.GetDisplayName()) +
           "\" shortName=\"" + XmlAttributeText(p.GetShortLabel()) + "\" />\n";
  }
  xml +=
      "  </VSTParametersStructure>\n"
      "</VSTPluginProperties>\n";
  return xml;
}

// Only the last extension is replaced, and a name without one gains it: "synth.dll" and "synth"
// both give "synth.VSTXML".
std::string VSTXMLFileName(const std::string& LibraryFileName) {
  return std::filesystem::path(LibraryFileName).replace_extension(".VSTXML").string();
}

void TCustomVstParameterProperties::WriteVSTXML(const std::string& FileName) const {
  std::string xml = ParameterXml(*this);
  std::ofstream file(FileName, std::ios::binary | std::ios::trunc);
  file.write(xml.data(), static_cast<std::streamsize>(xml.size()));
  // Closing flushes the buffer, so the single test below covers a failed open, write or flush. The
  // old content is already gone by then, as the file was opened with trunc.
  file.close();
  if (!file) throw Exception(Format("Cannot write %s", FileName.c_str()));
}

void TCustomVstParameterProperties::WriteVSTXML() const {
  std::string library = ThisLibraryFileName();
  if (library.empty()) throw Exception("Cannot find the library's file name");
  WriteVSTXML(VSTXMLFileName(library));
}

}  // namespace kiv
