#pragma once
// The parameter list as a VSTXML document (index, name and short name of
// every description), which some hosts read to show parameter names.
// Nothing in the plug-in writes it on its own: it is a developer's export.

#include <string>
#include <string_view>

namespace kiv {

class TCustomVstParameterProperties;

// The document, UTF-8. 8-bit texts that are not valid UTF-8 are taken as
// Latin-1; characters XML cannot hold are left out.
std::string ParameterXml(const TCustomVstParameterProperties& Properties);

// Text as the content of a double-quoted XML attribute.
std::string XmlAttributeText(std::string_view Text);

// The export's file beside a library: its name with the extension ".VSTXML".
std::string VSTXMLFileName(const std::string& LibraryFileName);

}  // namespace kiv
