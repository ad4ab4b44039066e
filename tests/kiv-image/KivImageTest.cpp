// kiv-image end to end: decode to BMP, encode back to PNG, info, and the
// failures that must print one line and leave no output file.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "KivImage.h"
#include "png/Kiv_GuiPng.h"

namespace {

namespace fs = std::filesystem;

struct TResult {
  int Code;
  std::string Out, Err;
};

TResult RunTool(const std::vector<std::string>& arguments) {
  std::ostringstream out, err;
  const int code = kiv::image::Run(arguments, out, err);
  return {code, out.str(), err.str()};
}

std::string Suite(const std::string& name) { return std::string(KIV_TEST_DATA_DIR) + "/pngsuite/" + name; }

class KivImage : public testing::Test {
 protected:
  void SetUp() override {
    FDir = fs::temp_directory_path() / ("kiv-image-test-" + std::to_string(::getpid()));
    fs::create_directories(FDir);
  }
  void TearDown() override { fs::remove_all(FDir); }
  std::string Path(const std::string& name) const { return (FDir / name).string(); }
  fs::path FDir;
};

TEST_F(KivImage, DecodeThenEncodeKeepsEveryPixel) {
  for (const char* name : {"basn6a08.png", "basi3p02.png", "basn0g16.png"}) {
    ASSERT_EQ(RunTool({"decode", Suite(name), Path("a.bmp")}).Code, 0) << name;
    EXPECT_EQ(fs::file_size(Path("a.bmp")), 58u + 32 * 32 * 4) << name;
    const TResult encoded = RunTool({"encode", Path("a.bmp"), Path("b.png"), "--level", "9"});
    ASSERT_EQ(encoded.Code, 0) << encoded.Err;

    kiv::TPortableNetworkGraphicPixel32 original, again;
    original.LoadFromFile(Suite(name));
    again.LoadFromFile(Path("b.png"));
    std::vector<std::uint8_t> a(32 * 32 * 4), b(32 * 32 * 4);
    original.DrawToBuffer(a.data());
    again.DrawToBuffer(b.data());
    EXPECT_EQ(a, b) << name;
  }
}

TEST_F(KivImage, InfoListsHeaderAndChunks) {
  const TResult result = RunTool({"info", Suite("basi3p04.png")});
  ASSERT_EQ(result.Code, 0);
  for (const char* line : {"width: 32\n", "bit depth: 4\n", "colour type: 3 (indexed)\n", "interlace method: 1 (Adam7)\n",
                           "palette entries: 15\n", "  gAMA 4\n", "  PLTE 45\n", "  IEND 0\n"})
    EXPECT_NE(result.Out.find(line), std::string::npos) << line;
}

TEST_F(KivImage, FailuresPrintOneLineAndWriteNothing) {
  struct Case {
    std::vector<std::string> arguments;
    int code;
    std::string firstLine;
  };
  const Case cases[] = {
      {{"decode", Suite("xcsn0g01.png"), Path("out")}, 1, "kiv-image: CRC Error"},
      {{"decode", Suite("xc1n0g08.png"), Path("out")}, 1, "kiv-image: Unsupported Format"},
      {{"decode", Path("missing.png"), Path("out")}, 1, "kiv-image: "},
      {{"info", Suite("xs1n0g01.png")}, 1, "kiv-image: Not a valid PNG file"},
      {{"encode", Suite("README.txt"), Path("out")}, 1, "kiv-image: Invalid bitmap header found!"},
      {{"encode", Suite("basn0g01.png"), Path("out"), "--level", "0"}, 2, "kiv-image: --level takes a number from 1 to 9"},
      {{"resize", Path("out")}, 2, "usage: kiv-image"},
  };
  for (const auto& c : cases) {
    const TResult result = RunTool(c.arguments);
    EXPECT_EQ(result.Code, c.code) << c.firstLine;
    EXPECT_EQ(result.Err.substr(0, c.firstLine.size()), c.firstLine);
    if (c.code == 1) {
      EXPECT_EQ(std::count(result.Err.begin(), result.Err.end(), '\n'), 1) << result.Err;
    }
    EXPECT_FALSE(fs::exists(Path("out"))) << c.firstLine;
  }
}

}  // namespace
