// The VSTXML export of the parameter list.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ModuleFixture.h"
#include "framework/Kiv_VSTLibraryPath.h"
#include "framework/Kiv_VSTParameterXml.h"

namespace kiv::test {
namespace {

// Markup characters become entities, and control characters, the tab among them, are removed.
// Valid UTF-8 passes unchanged. A byte that is not part of a valid sequence is read as Latin-1 and
// encoded by itself, so the overlong pair C0 AF becomes C3 80 C2 AF.
TEST(ParameterXml, TextsAreEscapedAndMadeUtf8) {
  struct Case {
    const char* Text;
    const char* Xml;
  };
  const Case cases[] = {
      {"Gain", "Gain"},
      {"a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c&apos;"},
      {"tab\there\x01\x1F!", "tabhere!"},
      {"\xB5s", "\xC2\xB5s"},                        // Latin-1 micro sign
      {"\xC2\xB5s", "\xC2\xB5s"},                    // already UTF-8
      {"\xE2\x82\xAC", "\xE2\x82\xAC"},              // euro sign, three bytes
      {"\xC2", "\xC3\x82"},                          // cut sequence
      {"\xC0\xAF", "\xC3\x80\xC2\xAF"},              // overlong form
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},  // surrogate
      {"\xFF", "\xC3\xBF"},
  };
  for (const Case& c : cases) EXPECT_EQ(XmlAttributeText(c.Text), c.Xml) << c.Text;
}

// The library's extension is replaced, or the new one is appended if there is none. The folder
// part is kept, whether absolute or relative.
TEST(ParameterXml, FileIsNamedLikeTheLibrary) {
  EXPECT_EQ(VSTXMLFileName("/usr/lib/vst/sorvel_lite.so"), "/usr/lib/vst/sorvel_lite.VSTXML");
  EXPECT_EQ(VSTXMLFileName("plugins/Eq.dll"), "plugins/Eq.VSTXML");
  EXPECT_EQ(VSTXMLFileName("/opt/noextension"), "/opt/noextension.VSTXML");
  // Here the code is linked into the test program.
  std::string self = ThisLibraryFileName();
  ASSERT_FALSE(self.empty());
  EXPECT_TRUE(std::filesystem::exists(self)) << self;
}

using ParameterXmlExport = ModuleFixture;

TEST_F(ParameterXmlExport, WritesEveryParameterToTheGivenFile) {
  // This name exercises two rules at once. The short name follows it and is cut to seven
  // characters, "Dry & W", and escaping comes after the cut, so the entity is not split.
  Module->ParameterProperties()[TTestModule::kMix].SetDisplayName("Dry & Wet");
  // The random seed and the fixture's address go into the folder name to keep concurrent runs
  // apart.
  std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                 ("kiv-vstxml-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                  "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
  std::filesystem::create_directories(folder);
  std::filesystem::path file = folder / "test.VSTXML";
  Module->ParameterProperties().WriteVSTXML(file.string());
  // Binary mode, so the line ends are compared exactly as written.
  std::ifstream in(file, std::ios::binary);
  std::stringstream written;
  written << in.rdbuf();
  EXPECT_EQ(written.str(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<VSTPluginProperties>\n"
            "  <VSTParametersStructure>\n"
            "    <Param id=\"0\" name=\"Gain\" shortName=\"Gain\" />\n"
            "    <Param id=\"1\" name=\"Frequency\" shortName=\"Freq\" />\n"
            "    <Param id=\"2\" name=\"Dry &amp; Wet\" shortName=\"Dry &amp; W\" />\n"
            "  </VSTParametersStructure>\n"
            "</VSTPluginProperties>\n");
  std::filesystem::remove_all(folder);
  // The folder is gone by now. The export does not create missing folders but reports the failure
  // as an Exception.
  EXPECT_THROW(Module->ParameterProperties().WriteVSTXML((folder / "missing" / "x.VSTXML").string()), Exception);
}

TEST(ParameterXmlPlugin, LibraryWritesItBesideItself) {
  const std::string file = VSTXMLFileName(KIV_TEST_PLUGIN_PATH);
  // A file left from an earlier run would make the check pass without anything being written.
  std::filesystem::remove(file);
  TPluginLibrary library(KIV_TEST_PLUGIN_PATH);
  TTestHost host;
  PVSTEffect effect = library.Entry()(TTestHost::Callback());
  ASSERT_NE(effect, nullptr);
  // The test plug-in starts its export on this vendor-specific index, and the library works out
  // the file name from its own location.
  EXPECT_EQ(effect->Dispatcher(effect, effVendorSpecific, TTestModule::kWriteVSTXML, 0, nullptr, 0.0f), 1);
  effect->Dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
  std::ifstream in(file, std::ios::binary);
  ASSERT_TRUE(in) << file;
  std::stringstream written;
  written << in.rdbuf();
  EXPECT_NE(written.str().find("<Param id=\"2\" name=\"Mix\" shortName=\"Mix\" />"), std::string::npos)
      << written.str();
  // Closed before removal, because some platforms refuse to delete an open file.
  in.close();
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace kiv::test
