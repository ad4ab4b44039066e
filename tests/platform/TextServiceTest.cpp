// The FreeType text service over the embedded faces: face names, the
// platform's measures, coverage, and bad input. Also run where no font is
// installed (WithoutFonts.sh).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/Kiv_EmbeddedFaces.h"
#include "platform/x11/Kiv_FreeTypeTextService.h"
#include "png/Kiv_GuiPng.h"
#include "rendering/Kiv_GuiByteMap.h"
#include "rendering/Kiv_GuiFont.h"
#include "rendering/Kiv_GuiPixelMap.h"

namespace kiv {
namespace {

// Goes through the registered service as any caller would, so the tests see the same name matching
// and font sharing. Negative heights measure the character and positive ones the cell: for Arial,
// -13 and 15 both end in a 15-pixel cell.
TGuiTextFontHandle Make(const std::string& Face, int Height, int Weight = kFontWeightNormal,
                        TGuiFontQuality Quality = TGuiFontQuality::Antialiased) {
  TGuiFontDescription description;
  description.FaceName = Face;
  description.Height = Height;
  description.Weight = Weight;
  description.Quality = Quality;
  return GetTextService()->CreateFont(description);
}

// Draws Text into a map of its extent (plus a border of 4) and answers it.
std::unique_ptr<TGuiByteMapMemory> Draw(const TGuiTextFont& Font, std::u16string_view Text) {
  // The border makes ink that strays from the cell visible: an extent of 30 x 15 gives a map of 38
  // x 23 with the text at 4, 4.
  const TSize size = Font.TextExtent(Text);
  auto map = std::make_unique<TGuiByteMapMemory>();
  map->SetSize(size.cx + 8, size.cy + 8);
  Font.TextOut(*map, 4, 4, Text);
  return map;
}

// Answers 0 for a map without data, where there is no largest element to read. The range taken is
// Width times Height bytes, so rows must follow each other without padding.
int MaxCoverage(const TGuiCustomByteMap& Map) {
  const std::uint8_t* data = Map.DataPointer();
  return data ? *std::max_element(data, data + Map.Width() * Map.Height()) : 0;
}

TEST(TextService, IsRegisteredAtLoad) {
  ASSERT_NE(GetTextService(), nullptr);
  EXPECT_EQ(GetTextService()->DefaultFaceName(), "Tahoma");
  platform::RegisterFreeTypeTextService();  // again: the same service
  EXPECT_NE(GetTextService(), nullptr);
  EXPECT_EQ(platform::EmbeddedFaces().size(), 6u);
  for (const platform::TEmbeddedFace& face : platform::EmbeddedFaces()) {
    // An assertion that stops the test, since the next line reads the first four bytes of this
    // data.
    ASSERT_GT(face.Data.size(), 100000u) << face.Family;
    // 00 01 00 00 is the tag that opens a TrueType file. The length is passed for both strings
    // because the tag begins with a zero byte, at which a plain C string would end.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(face.Data.data()), 4), std::string("\0\1\0\0", 4));
  }
}

TEST(TextService, FaceNamesMatchWithoutRegardToCase) {
  const std::u16string text = u"Hamburgefonstiv 0123456789";
  // The width of a long mixed text serves as the mark of a face. That works only while the three
  // faces differ in it, so this is checked before the names are compared.
  const auto width = [&](const std::string& Name) { return Make(Name, -13)->TextExtent(text).cx; };
  const int arial = width("Arial"), trebuchet = width("Trebuchet MS"), tahoma = width("Tahoma");
  EXPECT_NE(arial, trebuchet);
  EXPECT_NE(arial, tahoma);
  EXPECT_NE(trebuchet, tahoma);
  for (const char* name : {"arial", "ARIAL", "Liberation Sans"}) EXPECT_EQ(width(name), arial) << name;
  for (const char* name : {"trebuchet ms", "PT Sans"}) EXPECT_EQ(width(name), trebuchet) << name;
  // Unknown and empty names fall back to the default face instead of failing, so the caller still
  // gets a font.
  for (const char* name : {"tahoma", "Default", "DEFAULT", "DejaVu Sans", "No Such Face", ""})
    EXPECT_EQ(width(name), tahoma) << name;
}

TEST(TextService, MeasuresAsThePlatformDoes) {
  // Liberation Sans has Arial's metrics: 13 pixels high draws a 15-pixel cell.
  const auto arial = Make("Arial", -13);
  EXPECT_EQ(arial->TextExtent(u"x").cy, 15);
  EXPECT_EQ(Make("Arial", 15)->TextExtent(u"x").cy, 15);  // positive: the cell height
  // An empty text has no height either, so a line's height must be measured with some character.
  EXPECT_EQ(arial->TextExtent(u""), (TSize{0, 0}));
  // Widths add up glyph by glyph: no kerning.
  EXPECT_EQ(arial->TextExtent(u"AV").cx, arial->TextExtent(u"A").cx + arial->TextExtent(u"V").cx);
  EXPECT_EQ(arial->TextExtent(u"To").cx, arial->TextExtent(u"T").cx + arial->TextExtent(u"o").cx);
  EXPECT_GT(Make("Arial", -13, kFontWeightBold)->TextExtent(u"Value").cx, arial->TextExtent(u"Value").cx);
  // Equal descriptions share a font.
  EXPECT_EQ(Make("Arial", -13).get(), arial.get());
}

TEST(TextService, DrawsCoverageInsideItsCell) {
  const auto font = Make("Trebuchet MS", -37);
  const auto map = Draw(*font, u"Hx");
  EXPECT_EQ(MaxCoverage(*map), 255);
  const TSize size = font->TextExtent(u"Hx");
  for (int y = 0; y < map->Height(); ++y) {
    for (int x = 0; x < map->Width(); ++x) {
      // The cell runs from 4 up to, but not including, 4 plus the extent. With an extent 40 wide,
      // columns 0 to 3 and 44 to 47 are border and must stay 0.
      if (x < 4 || y < 4 || x >= 4 + size.cx || y >= 4 + size.cy) {
        ASSERT_EQ(*map->PixelPointer(x, y), 0) << x << ", " << y;
      }
    }
  }

  const auto mono = Make("Trebuchet MS", -37, kFontWeightNormal, TGuiFontQuality::NonAntialiased);
  const auto monoMap = Draw(*mono, u"Hx@");
  int grey = 0;
  // Of the byte values only 0 and 255 leave no remainder by 255, so a value such as 128 counts as
  // grey.
  for (int i = 0; i < monoMap->DataSize(); ++i) grey += monoMap->DataPointer()[i] % 255 != 0;
  EXPECT_EQ(grey, 0);  // 0 or 255 only
  EXPECT_EQ(MaxCoverage(*monoMap), 255);

  // The face name keeps its initial value, and the two fonts differ in the underline alone, so a
  // difference between the pictures can come from nothing else.
  TGuiFontDescription lines;
  lines.Height = -20;
  lines.Underline = true;
  const auto underlined = GetTextService()->CreateFont(lines);
  lines.Underline = false;
  const auto plain = GetTextService()->CreateFont(lines);
  const auto a = Draw(*underlined, u"mm"), b = Draw(*plain, u"mm");
  // The length is taken from the first map, so the comparison relies on the underline leaving the
  // text's extent, and with it the map's size, unchanged.
  EXPECT_NE(0, std::memcmp(a->DataPointer(), b->DataPointer(), static_cast<std::size_t>(a->DataSize())));
}

TEST(TextService, BadInputDrawsOrMeasuresWithoutFault) {
  // Zero, tiny and huge heights of both signs must still give a cell with a height and some ink in
  // it.
  for (int height : {0, 1, -1, 2, -2, 2000, -2000}) {
    const auto font = Make("Arial", height);
    const TSize size = font->TextExtent(u"Value");
    EXPECT_GT(size.cy, 0) << height;
    EXPECT_GT(MaxCoverage(*Draw(*font, u"Value")), 0) << height;
  }
  const auto font = Make("Default", -11);
  // Control characters, bytes from the upper half and 0x81, to which Windows-1252 assigns no
  // character. The length 9 counts the bytes of the literal.
  const std::u16string control = Windows1252ToUtf16(std::string("\x01\t\n\r\x7F\x80\x81\xB5\xFF", 9));
  EXPECT_GT(font->TextExtent(control).cx, 0);
  Draw(*font, control);
  // A high surrogate alone, a low one alone, then a proper pair: D83D DE00 is U+1F600. Nothing is
  // compared; the call only has to return.
  Draw(*font, u"\xD800 lone \xDC00 surrogates \xD83D\xDE00");
  // Drawing clips on every side of a small map.
  TGuiByteMapMemory tiny;
  tiny.SetSize(3, 2);
  // The offsets run from wholly before the 3 x 2 map, through its edges, to wholly past it.
  for (int offset : {-30, -3, 0, 1, 2, 30}) font->TextOut(tiny, offset, offset, u"WWW");
  TGuiByteMapMemory empty;
  // This map was never given a size, so there is no pixel to write to.
  font->TextOut(empty, 0, 0, u"W");
}

TEST(TextService, ALongTextIsDrawnThroughTheLabelFont) {
  TGuiSimpleGDIFont font;
  const std::string text(100000, 'W');
  const TSize size = font.TextExtend(text);
  // More than 500000 pixels, far beyond 16 bits, so a width kept in a short type would show here.
  EXPECT_GT(size.cx, 100000 * 5);
  TGuiPixelMapMemory map;
  map.SetSize(40, 20);
  font.TextOut(text, map, 0, 0);
  // The map holds just the first 40 pixels of the text; a pixel set there shows that the long text
  // was clipped and not dropped.
  EXPECT_NE(map.PixelPointer(3, 8)->ARGB, 0u);
}

// The editor's value label: Trebuchet MS -9 at 4x with a white, steepened
// shadow. Also run with every font folder of the system hidden.
TEST(TextService, LabelsRenderWithTheEmbeddedFaces) {
  TGuiOversampledGDIFont font;
  font.Font().SetName("Trebuchet MS");
  font.Font().SetHeight(-9);
  font.Font().SetColor(0x929292);
  font.SetFontOversampling(TFontOversampling::fo4x);
  font.Shadow().SetBlur(3);
  font.Shadow().SetColor(0xFFFFFF);
  font.Shadow().SetOffset({0, 0});
  font.Shadow().SetSaturation(2);
  font.Shadow().SetVisible(true);
  const TSize size = font.TextExtend("1.00 kHz");
  EXPECT_GE(size.cx, 25);
  EXPECT_LE(size.cx, 45);
  EXPECT_EQ(size.cy, 12);
  TGuiPixelMapMemory map;
  map.SetSize(61, 12);
  map.Clear(TPixel32(0xFF808080));
  // Centred from the measured width: an extent of 35 starts at (61 - 35) / 2 = 13.
  font.TextOut("1.00 kHz", map, (61 - size.cx) / 2, 0);
  int lighter = 0, darker = 0;
  for (int i = 0; i < 61 * 12; ++i) {
    lighter += map.DataPointer()[i].R > 0x90;
    // Text and shadow are both lighter than the 0x80 background, so blending either over it cannot
    // darken a pixel. A value below 0x80 would be a dark fringe.
    darker += map.DataPointer()[i].R < 0x80;
  }
  EXPECT_GT(lighter, 40);  // the white shadow's glow
  EXPECT_EQ(darker, 0);
}

// The editor's kinds of text against pictures drawn by this build, so a
// change of the faces, the hinting or the renderers shows. A failure writes
// the picture drawn into the working folder; KIV_UPDATE_GOLDEN=1 rewrites
// the references instead.
struct TGoldenCase {
  // Also the file name: "title" is compared with title.png and written to title-drawn.png on a
  // mismatch.
  const char* Name;
  const char* Text;
  const char* Face;
  int Height;
  TFontOversampling Oversampling;  // foNone with Simple: the simple font
  bool Simple, Bold;
  // A TColor has red in its lowest byte: 0x5F3D29 is red 0x29, green 0x3D and blue 0x5F.
  TColor Color, Background;
  // A blur of 0 means no shadow at all; Saturation and ShadowColor are then not read.
  float Blur, Saturation;
  TColor ShadowColor;
  int Width, Height2;
};

void DrawGolden(const TGoldenCase& C, TGuiPixelMapMemory& Map) {
  std::unique_ptr<TGuiCustomGDIFont> font;
  if (C.Simple) {
    font = std::make_unique<TGuiSimpleGDIFont>();
  } else {
    auto oversampled = std::make_unique<TGuiOversampledGDIFont>();
    oversampled->SetFontOversampling(C.Oversampling);
    font = std::move(oversampled);
  }
  font->Font().SetName(C.Face);
  font->Font().SetHeight(C.Height);
  font->Font().SetColor(C.Color);
  if (C.Bold) font->Font().SetStyle({TFontStyle::fsBold});
  if (C.Blur > 0) {
    font->Shadow().SetBlur(C.Blur);
    font->Shadow().SetSaturation(C.Saturation);
    font->Shadow().SetColor(C.ShadowColor);
    font->Shadow().SetOffset({0, 0});
    font->Shadow().SetVisible(true);
  }
  Map.SetSize(C.Width, C.Height2);
  Map.Clear(ColorToPixel32(C.Background));
  // Measured after the font and the shadow are set up, since the centring below needs the extent
  // of what is really drawn.
  const TSize size = font->TextExtend(C.Text);
  font->TextOut(C.Text, Map, (C.Width - size.cx) / 2, (C.Height2 - size.cy) / 2);
}

TEST(TextService, EditorTextLooksAsBefore) {
  // Must come before the loop, which saves and loads .png files.
  RegisterPngFileFormat();
  const TGoldenCase cases[] = {
      {"value-label", "12.5 kHz", "Trebuchet MS", -9, TFontOversampling::fo4x, false, false, 0x929292, 0xC5C6C4, 3, 2,
       0xFFFFFF, 61, 12},
      {"type-label", "LOW SHELF", "Trebuchet MS", -11, TFontOversampling::foNone, false, false, 0x5B5B5B, 0xC5C6C4, 1,
       0, 0x808080, 56, 14},
      {"title", "Sorvel Lite \xB5", "Arial", -13, TFontOversampling::foNone, true, true, 0xC5C6C4, 0x202020, 0, 0, 0,
       110, 18},
      {"graph-axis", "20 100 1k 10k", "Tahoma", -5, TFontOversampling::fo4x, false, false, 0x5F3D29, 0xDEDEDE, 0, 0, 0,
       60, 8},
  };
  const std::string folder = std::string(KIV_TEST_DATA_DIR) + "/text/";
  for (const TGoldenCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TGuiPixelMapMemory drawn;
    DrawGolden(c, drawn);
    const std::string reference = folder + c.Name + ".png";
    // Being set is enough, even to an empty value or 0. Nothing is compared in such a run.
    if (std::getenv("KIV_UPDATE_GOLDEN")) {
      drawn.SaveToFile(reference);
      continue;
    }
    TGuiPixelMapMemory expected;
    expected.LoadFromFile(reference);
    // The sizes are asserted first because the loop below walks both pictures with one index.
    ASSERT_EQ(expected.Width(), drawn.Width());
    ASSERT_EQ(expected.Height(), drawn.Height());
    int worst = 0;
    for (int i = 0; i < drawn.Width() * drawn.Height(); ++i) {
      const TPixel32 a = drawn.DataPointer()[i], b = expected.DataPointer()[i];
      // Keeps the largest difference of a single channel, alpha included: 0x80 against 0x82 gives
      // 2 and fails, while a difference of 1 passes.
      worst = std::max({worst, std::abs(a.R - b.R), std::abs(a.G - b.G), std::abs(a.B - b.B), std::abs(a.A - b.A)});
    }
    if (worst > 1) drawn.SaveToFile(std::string(c.Name) + "-drawn.png");
    EXPECT_LE(worst, 1) << "drawn picture written to " << c.Name << "-drawn.png";
  }
}

}  // namespace
}  // namespace kiv
