/*
 * Carries out the blur, saturate and text commands: arguments are parsed, pixels are computed in
 * memory maps, and the PNG is encoded in memory before WriteOutput receives it. Blur and Saturate
 * share Filter, which reduces the input to one grey byte per pixel and runs the filter on that
 * map; they differ in the filter object and the setter passed as a callback. Text configures a
 * font, measures the string, sizes a map to fit it and draws. Malformed arguments end as a thrown
 * TUsageError, before anything is written.
 */
#include "KivImageCommands.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <memory>
#include <optional>

#include "png/Kiv_GuiPng.h"
#include "png/Kiv_GuiPngCoder.h"
#include "rendering/Kiv_GuiByteMap.h"
#include "rendering/Kiv_GuiFilters.h"
#include "rendering/Kiv_GuiFont.h"
#include "rendering/Kiv_GuiPixelMap.h"
#include "rendering/Kiv_Streams.h"

namespace kiv::image {

namespace {

// A PNG of 8-bit grey levels, which the pixel-map encoder never chooses.
class TGreyPng : public TPortableNetworkGraphicPixel32 {
 public:
  // The header is completed first because the encoder is created from it. Palette and gamma chunks
  // held from an earlier image are dropped, so none accompanies the grey data.
  void AssignGrey(const TGuiCustomByteMap& Map) {
    FImageHeader->SetWidth(Map.Width());
    FImageHeader->SetHeight(Map.Height());
    FImageHeader->SetColorType(0);
    FImageHeader->SetBitDepth(8);
    FImageHeader->SetCompressionMethod(0);
    FImageHeader->SetInterlaceMethod(TInterlaceMethod::imNone);
    CheckImageSize();
    FPaletteChunk.reset();
    FGammaChunk.reset();
    // One row buffer serves every scan line, so a returned pointer holds its line only until the
    // next callback. Each pixel fills four bytes with the same level (200 becomes 200, 200, 200,
    // 200), which makes the channel order irrelevant.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(Map.Width()) * 4);
    const TScanLineCallback scanLine = [&](void*, std::int32_t Y) -> void* {
      const std::uint8_t* grey = Map.ScanLine(Y);
      for (std::size_t x = 0; x < static_cast<std::size_t>(Map.Width()); ++x)
        std::fill_n(row.begin() + static_cast<std::ptrdiff_t>(4 * x), 4, grey[x]);
      return row.data();
    };
    TChunkWriter raw;
    raw.Bytes().reserve(RawImageDataSize());
    CreatePngEncoder(raw, *FImageHeader, nullptr, nullptr)->EncodeFromScanline(nullptr, scanLine);
    CompressImageDataFromStream(raw.Bytes().data(), raw.Size());
  }
};

// An exception during encoding leaves before WriteOutput is reached.
void WritePng(TPortableNetworkGraphicPixel32& Png, const std::string& FileName) {
  TMemoryStream file;
  Png.SaveToStream(file);
  WriteOutput(FileName, file.Data());
}

// Grey levels of a grey image, else luminance (ITU-R BT.601); alpha is not
// used.
void LoadGrey(const std::string& FileName, TGuiByteMapMemory& Grey) {
  TPortableNetworkGraphicPixel32 png;
  png.LoadFromFile(FileName);
  TGuiPixelMapMemory pixels;
  png.AssignTo(pixels);
  Grey.SetSize(pixels.Width(), pixels.Height());
  const std::size_t count = static_cast<std::size_t>(pixels.Width()) * static_cast<std::size_t>(pixels.Height());
  for (std::size_t i = 0; i < count; ++i) {
    const TPixel32 p = pixels.DataPointer()[i];
    // Equal channels are copied, so grey input skips the floating-point step. The weights add up
    // to 1, which keeps the result within a byte; pure red gives 0.299 * 255 = 76.245, stored as
    // 76.
    Grey.DataPointer()[i] = static_cast<std::uint8_t>(
        p.R == p.G && p.G == p.B ? p.R : std::lround(0.299 * p.R + 0.587 * p.G + 0.114 * p.B));
  }
}

float ParseFloat(const std::string& Text, const std::string& Option) {
  // strtof accepts what from_chars does, plus "nan" and "inf".
  char* end = nullptr;
  // The end pointer must reach the end of the text, so "1.5x" is refused. Empty text would pass
  // that comparison and needs its own test.
  const float value = std::strtof(Text.c_str(), &end);
  if (Text.empty() || end != Text.c_str() + Text.size()) throw TUsageError{Option + " takes a number"};
  return value;
}

int ParseInt(const std::string& Text, const std::string& Option) {
  int value = 0;
  // Accepts a leading minus but no plus sign, blank or trailing text; a value outside int sets the
  // error.
  const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), value);
  if (Text.empty() || error != std::errc() || end != Text.data() + Text.size())
    throw TUsageError{Option + " takes a whole number"};
  return value;
}

// RRGGBB as the platform's colour value 0x00BBGGRR.
TColor ParseColor(const std::string& Text, const std::string& Option) {
  // Red and blue swap places while green stays: FF8000 becomes 0x000080FF. The length test also
  // refuses short forms such as F80.
  unsigned rgb = 0;
  const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), rgb, 16);
  if (Text.size() != 6 || error != std::errc() || end != Text.data() + Text.size())
    throw TUsageError{Option + " takes a colour RRGGBB"};
  return static_cast<TColor>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16));
}

// Arguments[0] is the command's name. The number is parsed before the image is loaded, and
// Configure must run before the filter, which changes the map in place.
void Filter(const std::vector<std::string>& Arguments, const std::string& Option, TGuiCustomFilter& Filter,
            const std::function<void(float)>& Configure) {
  if (Arguments.size() != 5 || Arguments[3] != Option)
    throw TUsageError{Arguments[0] + " takes IN.png OUT.png " + Option + " N"};
  const float value = ParseFloat(Arguments[4], Option);
  TGuiByteMapMemory map;
  LoadGrey(Arguments[1], map);
  Configure(value);
  Filter.Filter(map);
  TGreyPng png;
  png.AssignGrey(map);
  WritePng(png, Arguments[2]);
}

// UTF-8 into UTF-16; a malformed sequence becomes U+FFFD.
std::u16string FromUtf8(const std::string& Text) {
  std::u16string result;
  for (std::size_t i = 0; i < Text.size();) {
    const auto byte = static_cast<unsigned char>(Text[i]);
    // The lead byte's top bits give the sequence length; 0 marks a stray continuation byte or an
    // impossible lead byte.
    const int length = byte < 0x80 ? 1 : (byte >> 5) == 6 ? 2 : (byte >> 4) == 14 ? 3 : (byte >> 3) == 30 ? 4 : 0;
    char32_t code = length == 1 ? byte : length == 2 ? byte & 0x1F : length == 3 ? byte & 0x0F : byte & 0x07;
    bool valid = length > 0 && i + static_cast<std::size_t>(length) <= Text.size();
    for (int k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(Text[i + static_cast<std::size_t>(k)]);
      valid = (next >> 6) == 2;
      code = (code << 6) | (next & 0x3F);
    }
    // Indexed by length, this refuses overlong forms: C0 80 decodes to 0, below the 0x80 a
    // two-byte sequence must reach. Surrogate codes are refused too.
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    valid = valid && code >= kSmallest[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    if (!valid) {
      result += u'\uFFFD';
      // Only one byte is skipped, so decoding resumes at the next possible lead byte. A text
      // ending in the cut-off E2 82 yields two U+FFFD.
      ++i;
      continue;
    }
    // Codes beyond 16 bits become a surrogate pair: U+1F600 leaves 0xF600, giving D83D and DE00.
    if (code >= 0x10000) {
      result += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      result += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      result += static_cast<char16_t>(code);
    }
    i += static_cast<std::size_t>(length);
  }
  return result;
}

// The optional members keep "not given" apart from a real value, as black is a valid background.
struct TTextOptions {
  std::string Font = "Trebuchet MS";
  int Height = -9;
  bool Bold = false, Italic = false, Simple = false;
  TFontOversampling Oversampling = TFontOversampling::fo4x;
  TColor Color = 0x929292;
  std::optional<TColor> Background;
  std::optional<std::string> Shadow;
};

TFontOversampling ParseOversampling(const std::string& Text) {
  // The position in this table is cast to the enum, so its order must match the enumerators.
  constexpr const char* kNames[] = {"none", "2x", "3x", "4x", "6x", "8x", "12x", "16x"};
  for (std::size_t i = 0; i < std::size(kNames); ++i)
    if (Text == kNames[i]) return static_cast<TFontOversampling>(i);
  throw TUsageError{"--oversampling takes none, 2x, 3x, 4x, 6x, 8x, 12x or 16x"};
}

TTextOptions ParseTextOptions(const std::vector<std::string>& Arguments) {
  if (Arguments.size() < 3) throw TUsageError{"text takes \"TEXT\" OUT.png [options]"};
  TTextOptions options;
  for (std::size_t i = 3; i < Arguments.size(); ++i) {
    const std::string& option = Arguments[i];
    // Advances i past the value, so the loop won't read it as an option. The option reference
    // still names the original argument for error messages.
    const auto value = [&]() -> const std::string& {
      if (i + 1 >= Arguments.size()) throw TUsageError{option + " needs a value"};
      return Arguments[++i];
    };
    if (option == "--font")
      options.Font = value();
    else if (option == "--height")
      options.Height = ParseInt(value(), option);
    else if (option == "--bold")
      options.Bold = true;
    else if (option == "--italic")
      options.Italic = true;
    else if (option == "--simple")
      options.Simple = true;
    else if (option == "--oversampling")
      options.Oversampling = ParseOversampling(value());
    else if (option == "--color")
      options.Color = ParseColor(value(), option);
    else if (option == "--background")
      options.Background = ParseColor(value(), option);
    else if (option == "--shadow")
      options.Shadow = value();
    else
      throw TUsageError{"unknown option " + option};
  }
  return options;
}

// BLUR,RRGGBB,DX,DY[,SATURATION[,OPACITY]]
void ApplyShadow(const std::string& Text, TGuiShadow& Shadow) {
  std::vector<std::string> fields;
  for (std::size_t start = 0;;) {
    const std::size_t comma = Text.find(',', start);
    // For the last field comma is npos, and substr clamps the huge count to the end of the text.
    fields.push_back(Text.substr(start, comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (fields.size() < 4 || fields.size() > 6)
    throw TUsageError{"--shadow takes BLUR,RRGGBB,DX,DY[,SATURATION[,OPACITY]]"};
  Shadow.SetBlur(ParseFloat(fields[0], "--shadow"));
  Shadow.SetColor(ParseColor(fields[1], "--shadow"));
  Shadow.SetOffset({ParseInt(fields[2], "--shadow"), ParseInt(fields[3], "--shadow")});
  if (fields.size() > 4) Shadow.SetSaturation(ParseFloat(fields[4], "--shadow"));
  if (fields.size() > 5) {
    const int opacity = ParseInt(fields[5], "--shadow");
    // Checked before narrowing, as 256 would wrap to 0.
    if (opacity < 0 || opacity > 255) throw TUsageError{"--shadow takes an opacity from 0 to 255"};
    Shadow.SetOpacity(static_cast<std::uint8_t>(opacity));
  }
  // Text enlarges the image only for a visible shadow.
  Shadow.SetVisible(true);
}

// Sizes beyond int are refused by the map like any other too large size.
int ToMapSize(std::int64_t Value) { return static_cast<int>(std::min<std::int64_t>(Value, INT_MAX)); }

}  // namespace

void Blur(const std::vector<std::string>& Arguments) {
  TGuiStackBlurFilter filter;
  // The lambda captures the same object that is passed as the base class, so the radius reaches
  // the filter that runs.
  Filter(Arguments, "--radius", filter, [&](float Radius) { filter.SetRadius(Radius); });
}

void Saturate(const std::vector<std::string>& Arguments) {
  TGuiSaturationFilter filter;
  Filter(Arguments, "--value", filter, [&](float Value) { filter.SetValue(Value); });
}

void Text(const std::vector<std::string>& Arguments) {
  const TTextOptions options = ParseTextOptions(Arguments);
  const std::u16string text = FromUtf8(Arguments[1]);
  std::unique_ptr<TGuiCustomGDIFont> font;
  if (options.Simple) {
    font = std::make_unique<TGuiSimpleGDIFont>();
  } else {
    auto oversampled = std::make_unique<TGuiOversampledGDIFont>();
    oversampled->SetFontOversampling(options.Oversampling);
    font = std::move(oversampled);
  }
  font->Font().SetName(options.Font);
  font->Font().SetHeight(options.Height);
  TFontStyles style;
  if (options.Bold) style.Include(TFontStyle::fsBold);
  if (options.Italic) style.Include(TFontStyle::fsItalic);
  font->Font().SetStyle(style);
  font->Font().SetColor(options.Color);
  if (options.Shadow) ApplyShadow(*options.Shadow, font->Shadow());

  // The text's extent, and the shadow's: moved by its offset and grown by
  // the blur's reach, which is the margin the font draws it with.
  const TSize extent = font->TextExtend(text);
  if (extent.cx <= 0 || extent.cy <= 0) throw Exception("Nothing to draw");
  // Coordinates are relative to the text's corner. With extent 40 x 12, offset 2,3 and reach 4,
  // the box runs from -2,-1 to 46,19: a 48 x 20 map with the text drawn at 2,1.
  std::int64_t left = 0, top = 0, right = extent.cx, bottom = extent.cy;
  if (const TGuiShadow& shadow = font->Shadow(); shadow.Visible()) {
    // The cap keeps an enormous or infinite blur within what llround can convert. In the default
    // rounding mode ties go to even, so with --simple a blur of 2 reaches 2 pixels and a blur of 3
    // reaches 4.
    const double blur = std::min(double{shadow.Blur()}, 1e9);
    const std::int64_t reach = std::llround(std::nearbyint(options.Simple ? blur + 0.5 : blur));
    left = std::min<std::int64_t>(left, shadow.OffsetX() - reach);
    top = std::min<std::int64_t>(top, shadow.OffsetY() - reach);
    right = std::max<std::int64_t>(right, std::int64_t{shadow.OffsetX()} + extent.cx + reach);
    bottom = std::max<std::int64_t>(bottom, std::int64_t{shadow.OffsetY()} + extent.cy + reach);
  }
  TGuiPixelMapMemory map;
  map.SetSize(ToMapSize(right - left), ToMapSize(bottom - top));
  // Must precede TextOut, or it would erase the text.
  if (options.Background) map.Clear(ColorToPixel32(*options.Background));
  font->TextOut(text, map, static_cast<int>(-left), static_cast<int>(-top));
  TPortableNetworkGraphicPixel32 png;
  png.Assign(map);
  WritePng(png, Arguments[2]);
}

}  // namespace kiv::image
