// kiv-image end to end: decode to BMP, encode back to PNG, info, and the
// failures that must print one line and leave no output file.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "KivImage.h"
#include "png/Kiv_GuiPng.h"
#include "rendering/Kiv_GuiByteMap.h"
#include "rendering/Kiv_GuiFilters.h"

namespace {

namespace fs = std::filesystem;

struct TResult {
  int Code;
  std::string Out, Err;
};

// Runs the tool inside the test process, with string streams in place of the console, so a test
// can check the exit code and both outputs without starting a program.
TResult RunTool(const std::vector<std::string>& Arguments) {
  std::ostringstream out, err;
  const int code = kiv::image::Run(Arguments, out, err);
  return {code, out.str(), err.str()};
}

std::string Suite(const std::string& Name) { return std::string(KIV_TEST_DATA_DIR) + "/pngsuite/" + Name; }

// Gives a test a scratch directory, made before it and removed with its contents after it, so no
// test finds files left by another. The process id in the name keeps test programs that run side
// by side apart.
class KivImage : public testing::Test {
 protected:
  void SetUp() override {
    FDir = fs::temp_directory_path() / ("kiv-image-test-" + std::to_string(::getpid()));
    fs::create_directories(FDir);
  }
  void TearDown() override { fs::remove_all(FDir); }
  std::string Path(const std::string& Name) const { return (FDir / Name).string(); }
  fs::path FDir;
};

// Compares what the two PNGs decode to, not their bytes. Both sides go through the same 32-bit
// drawing, so for the 16-bit grey image the check covers the result at eight bits a channel.
TEST_F(KivImage, DecodeThenEncodeKeepsEveryPixel) {
  for (const char* name : {"basn6a08.png", "basi3p02.png", "basn0g16.png"}) {
    // Asserted, since the steps below read a.bmp. The next name overwrites both scratch files.
    ASSERT_EQ(RunTool({"decode", Suite(name), Path("a.bmp")}).Code, 0) << name;
    // 32 x 32 pixels of four bytes are 4096, and the 58 bytes besides them make 4154. Rows of
    // four-byte pixels need no padding in a BMP.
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

// Searches for substrings, so the order of the lines is not checked. The newline closing each one
// pins the value: "width: 32" with its newline does not match a width of 320. The palette figures
// agree, as 15 entries of three bytes make a PLTE chunk of 45.
TEST_F(KivImage, InfoListsHeaderAndChunks) {
  const TResult result = RunTool({"info", Suite("basi3p04.png")});
  ASSERT_EQ(result.Code, 0);
  for (const char* line :
       {"width: 32\n", "bit depth: 4\n", "colour type: 3 (indexed)\n", "interlace method: 1 (Adam7)\n",
        "palette entries: 15\n", "  gAMA 4\n", "  PLTE 45\n", "  IEND 0\n"})
    EXPECT_NE(result.Out.find(line), std::string::npos) << line;
}

TEST_F(KivImage, FailuresPrintOneLineAndWriteNothing) {
  struct Case {
    std::vector<std::string> arguments;
    int code;
    // Compared as a prefix of the error output. For the missing file it holds just the tool's
    // name, which leaves the wording of the reason open.
    std::string firstLine;
  };
  const Case cases[] = {
      {{"decode", Suite("xcsn0g01.png"), Path("out")}, 1, "kiv-image: CRC Error"},
      {{"decode", Suite("xc1n0g08.png"), Path("out")}, 1, "kiv-image: Unsupported Format"},
      {{"decode", Path("missing.png"), Path("out")}, 1, "kiv-image: "},
      {{"info", Suite("xs1n0g01.png")}, 1, "kiv-image: Not a valid PNG file"},
      {{"encode", Suite("README.txt"), Path("out")}, 1, "kiv-image: Invalid bitmap header found!"},
      {{"encode", Suite("basn0g01.png"), Path("out"), "--level", "0"},
       2,
       "kiv-image: --level takes a number from 1 to 9"},
      {{"resize", Path("out")}, 2, "usage: kiv-image"},
      {{"blur", Suite("basn0g08.png"), Path("out"), "--radius", "0"}, 1, "kiv-image: Radius must be larger than zero!"},
      {{"blur", Suite("basn0g08.png"), Path("out"), "--radius", "-2"},
       1,
       "kiv-image: Radius must be larger than zero!"},
      {{"blur", Suite("basn0g08.png"), Path("out"), "--radius", "nan"},
       1,
       "kiv-image: Radius must be larger than zero!"},
      {{"blur", Suite("basn0g08.png"), Path("out"), "--radius", "two"}, 2, "kiv-image: --radius takes a number"},
      {{"blur", Suite("xcsn0g01.png"), Path("out"), "--radius", "1"}, 1, "kiv-image: CRC Error"},
      {{"saturate", Suite("basn0g08.png"), Path("out")}, 2, "kiv-image: saturate takes IN.png OUT.png --value N"},
      {{"text", "", Path("out")}, 1, "kiv-image: Nothing to draw"},
      {{"text", "Hz", Path("out"), "--shadow", "-1,FFFFFF,0,0"}, 1, "kiv-image: Must be positive!"},
      {{"text", "Hz", Path("out"), "--shadow", "1e9,FFFFFF,0,0"}, 1, "kiv-image: Map size too large"},
      {{"text", "Hz", Path("out"), "--shadow", "1,FFFFFF,0"}, 2, "kiv-image: --shadow takes BLUR,RRGGBB,DX,DY"},
      {{"text", "Hz", Path("out"), "--shadow", "1,FFFFFF,0,0,1,256"}, 2, "kiv-image: --shadow takes an opacity"},
      {{"text", "Hz", Path("out"), "--oversampling", "5x"}, 2, "kiv-image: --oversampling takes none, 2x"},
      {{"text", "Hz", Path("out"), "--color", "GG0000"}, 2, "kiv-image: --color takes a colour RRGGBB"},
      {{"text", "Hz", Path("out"), "--height", "99999999999"}, 2, "kiv-image: --height takes a whole number"},
      {{"text", "Hz", Path("out"), "--height"}, 2, "kiv-image: --height needs a value"},
      {{"text", "Hz", Path("out"), "--wide"}, 2, "kiv-image: unknown option --wide"},
  };
  for (const auto& c : cases) {
    const TResult result = RunTool(c.arguments);
    EXPECT_EQ(result.Code, c.code) << c.firstLine;
    EXPECT_EQ(result.Err.substr(0, c.firstLine.size()), c.firstLine);
    // Usage errors, code 2, are left out of the line count, so their output may go on after the
    // expected start.
    if (c.code == 1) {
      EXPECT_EQ(std::count(result.Err.begin(), result.Err.end(), '\n'), 1) << result.Err;
    }
    // The cases share this path, so a file left by one would fail those after it too.
    EXPECT_FALSE(fs::exists(Path("out"))) << c.firstLine;
  }
}

// The tool's filters write what the filter classes make of the image's grey
// levels, as an 8-bit grey PNG.
TEST_F(KivImage, BlurAndSaturateWriteGreyImages) {
  kiv::TPortableNetworkGraphicPixel32 input;
  input.LoadFromFile(Suite("basn0g08.png"));
  std::vector<std::uint8_t> bgra(32 * 32 * 4);
  input.DrawToBuffer(bgra.data());
  kiv::TGuiByteMapMemory expected;
  expected.SetSize(32, 32);
  // A grey pixel repeats its level in blue, green and red, so the first of its four bytes is
  // enough to fill the one-byte map.
  for (int i = 0; i < 32 * 32; ++i) expected.DataPointer()[i] = bgra[static_cast<std::size_t>(4 * i)];
  kiv::TGuiStackBlurFilter blur;
  blur.SetRadius(3);
  blur.Filter(expected);
  kiv::TGuiSaturationFilter saturation;
  saturation.SetValue(1);
  saturation.Filter(expected);

  // The tool runs in two steps with b.png between them, while the filters above worked on one map
  // in memory. The results can agree only if the intermediate file keeps the blurred levels
  // exactly.
  ASSERT_EQ(RunTool({"blur", Suite("basn0g08.png"), Path("b.png"), "--radius", "3"}).Code, 0);
  ASSERT_EQ(RunTool({"saturate", Path("b.png"), Path("s.png"), "--value", "1"}).Code, 0);
  kiv::TPortableNetworkGraphicPixel32 output;
  output.LoadFromFile(Path("s.png"));
  EXPECT_EQ(output.GetColorType(), 0);
  EXPECT_EQ(output.GetBitDepth(), 8);
  output.DrawToBuffer(bgra.data());
  // Asserted, so a wrong image stops at its first differing pixel instead of reporting up to 1024
  // of them.
  for (int i = 0; i < 32 * 32; ++i) ASSERT_EQ(bgra[static_cast<std::size_t>(4 * i)], expected.DataPointer()[i]) << i;

  // A colour image goes through its luminance.
  ASSERT_EQ(RunTool({"blur", Suite("basn2c08.png"), Path("c.png"), "--radius", "1"}).Code, 0);
  output.LoadFromFile(Path("c.png"));
  EXPECT_EQ(output.GetColorType(), 0);
}

struct TImage {
  int Width = 0, Height = 0;
  std::vector<std::uint8_t> Bgra;
  // Rows follow each other without gaps and alpha is the last of a pixel's four bytes: with a
  // width of 32, X = 1 and Y = 2 read byte 4 * 65 + 3 = 263. X and Y must lie inside the image, as
  // nothing checks them.
  int Alpha(int X, int Y) const { return Bgra[static_cast<std::size_t>(4 * (Y * Width + X) + 3)]; }
};

TImage Load(const std::string& FileName) {
  kiv::TPortableNetworkGraphicPixel32 png;
  png.LoadFromFile(FileName);
  TImage image{png.GetWidth(), png.GetHeight(), {}};
  // Sized before the drawing, which writes into the caller's memory.
  image.Bgra.resize(static_cast<std::size_t>(image.Width * image.Height * 4));
  png.DrawToBuffer(image.Bgra.data());
  return image;
}

TEST_F(KivImage, TextIsSizedToItsExtentAndShadow) {
  ASSERT_EQ(RunTool({"text", "1.00 kHz", Path("plain.png")}).Code, 0);
  const TImage plain = Load(Path("plain.png"));
  EXPECT_EQ(plain.Height, 12);  // Trebuchet MS -9 at 4x
  EXPECT_GT(plain.Width, 20);
  EXPECT_EQ(plain.Alpha(0, 0), 0);  // transparent around the glyphs

  // The shadow reaches Round(3) pixels beyond the text, moved by its
  // offset: from x = 2 - 3 to the text's right + 2 + 3, from y = -1 - 3 to
  // the text's bottom (which lies below the shadow's).
  ASSERT_EQ(RunTool({"text", "1.00 kHz", Path("shadow.png"), "--shadow", "3,FFFFFF,2,-1,2"}).Code, 0);
  const TImage shadow = Load(Path("shadow.png"));
  // One column more on the left, from 2 - 3 = -1, and five on the right, from 2 + 3.
  EXPECT_EQ(shadow.Width, 1 + plain.Width + 5);
  // The offset of -1 moves the shadow up: -1 - 3 adds four rows above and -1 + 3 adds two below,
  // so 12 rows become 18.
  EXPECT_EQ(shadow.Height, 4 + plain.Height + 2);

  // The two escaped bytes are the UTF-8 form of the micro sign, so this run also takes a character
  // outside ASCII.
  ASSERT_EQ(RunTool({"text", "Sorvel \xC2\xB5", Path("bg.png"), "--font", "Arial", "--height", "-13", "--bold",
                     "--italic", "--background", "C4C6C5", "--simple", "--color", "000000"})
                .Code,
            0);
  const TImage background = Load(Path("bg.png"));
  EXPECT_EQ(background.Height, 15);
  // The background has to fill the image to its edge, where the plain text above left its corner
  // transparent.
  for (int x = 0; x < background.Width; ++x) ASSERT_EQ(background.Alpha(x, 0), 255);

  // Extreme heights of either sign, with a control character and a byte that is not valid UTF-8 in
  // the text. Just the exit code is checked, not the picture.
  for (const char* height : {"0", "1", "-1", "-2000"}) {
    EXPECT_EQ(RunTool({"text", "Wq\x01\xFF", Path("h.png"), "--height", height, "--oversampling", "2x"}).Code, 0)
        << height;
  }
}

}  // namespace
