/*
 * Runs the kiv-image command line: Run picks the command from the first argument and turns
 * failures into messages and exit codes. Decode and Encode load a picture, convert it and build
 * the whole result in memory before WriteOutput touches the disk, so an input that cannot be read
 * leaves an existing output alone. Info prints a PNG's header fields and then its chunks. A
 * TUsageError thrown by a command gives the usage text and exit code 2, a std::exception gives 1.
 */
#include "KivImage.h"

#include "KivImageCommands.h"

#include <cstdio>
#include <filesystem>
#include <ostream>

#include "common/Kiv_ByteOrder.h"
#include "png/Kiv_GuiPng.h"
#include "rendering/Kiv_GuiPixelMap.h"
#include "rendering/Kiv_Streams.h"

namespace kiv::image {

namespace {

constexpr const char* kUsage =
    "usage: kiv-image decode IN.png OUT.bmp\n"
    "       kiv-image encode IN.bmp OUT.png [--level N]   (N = 1..9, default 6)\n"
    "       kiv-image info IN.png\n"
    "       kiv-image blur IN.png OUT.png --radius R\n"
    "       kiv-image saturate IN.png OUT.png --value V\n"
    "       kiv-image text \"TEXT\" OUT.png [--font NAME] [--height H] [--bold] [--italic]\n"
    "                 [--oversampling none|2x|3x|4x|6x|8x|12x|16x] [--color RRGGBB]\n"
    "                 [--shadow BLUR,RRGGBB,DX,DY[,SATURATION[,OPACITY]]] [--background RRGGBB] [--simple]\n"
    "                 (defaults: --font \"Trebuchet MS\" --height -9 --oversampling 4x --color 929292)\n";

constexpr int kDefaultLevel = 6;

void Decode(const std::string& Input, const std::string& Output) {
  TPortableNetworkGraphicPixel32 png;
  png.LoadFromFile(Input);
  TGuiPixelMapMemory map;
  png.AssignTo(map);
  TMemoryStream bmp;
  map.SaveToStream(bmp);
  WriteOutput(Output, bmp.Data());
}

void Encode(const std::string& Input, const std::string& Output, int Level) {
  TGuiPixelMapMemory map;
  map.LoadFromFile(Input);
  TPortableNetworkGraphicPixel32 png;
  // ParseLevel lets only 1 to 9 through, so the cast to a byte loses nothing.
  png.SetCompressionLevel(static_cast<std::uint8_t>(Level));
  png.Assign(map);
  TMemoryStream file;
  png.SaveToStream(file);
  WriteOutput(Output, file.Data());
}

const char* ColorTypeName(std::uint8_t ColorType) {
  switch (ColorType) {
    case 0: return "greyscale";
    case 2: return "truecolour";
    case 3: return "indexed";
    case 4: return "greyscale with alpha";
    case 6: return "truecolour with alpha";
    // Reached for 1 and 5, for instance, which PNG does not define.
    default: return "unknown";
  }
}

void Info(const std::string& Input, std::ostream& Out) {
  TMemoryStream file;
  file.LoadFromFile(Input);
  TPortableNetworkGraphicPixel32 png;
  const std::size_t used = png.LoadFromMemory(file.Data().data(), file.Data().size());
  const TChunkPngImageHeader& header = png.GetImageHeader();
  // The int casts make the fields print as numbers; a byte streamed as it is would come out as a
  // character.
  Out << "width: " << header.GetWidth() << "\n"
      << "height: " << header.GetHeight() << "\n"
      << "bit depth: " << int(header.GetBitDepth()) << "\n"
      << "colour type: " << int(header.GetColorType()) << " (" << ColorTypeName(header.GetColorType()) << ")\n"
      << "compression method: " << int(header.GetCompressionMethod()) << "\n"
      << "filter method: " << int(header.GetFilterMethod()) << "\n"
      << "interlace method: " << int(header.GetInterlaceMethod())
      << (header.GetInterlaceMethod() == TInterlaceMethod::imAdam7 ? " (Adam7)" : " (none)") << "\n";
  if (png.GetPaletteEntryCount() > 0) Out << "palette entries: " << png.GetPaletteEntryCount() << "\n";
  if (png.HasGammaInformation()) Out << "gamma: " << png.GetGammaChunk()->GetGamma() << "\n";
  Out << "chunks:\n";
  // The loader has checked the layout, so the chunks can be walked as they lie.
  const std::uint8_t* data = file.Data().data();
  // Starts behind the 8-byte PNG signature and goes on only while a chunk's length and type, 8
  // bytes together, lie within the used part. Bytes after that part are not listed.
  for (std::size_t position = 8; position + 8 <= used;) {
    const std::uint32_t length = ReadBigEndian32(static_cast<const void*>(data + position));
    Out << "  " << std::string(reinterpret_cast<const char*>(data + position + 4), 4) << " " << length << "\n";
    // Length, type and checksum take 4 bytes each, and length counts the data alone. The IHDR
    // chunk at 8 holds 13 bytes, so the next one starts at 8 + 12 + 13 = 33.
    position += 12 + std::size_t{length};
  }
}

// Counts include the command itself: 3 words mean no option was given, 5 mean --level and its
// value.
int ParseLevel(const std::vector<std::string>& Arguments) {
  if (Arguments.size() == 3) return kDefaultLevel;
  if (Arguments.size() != 5 || Arguments[3] != "--level") throw TUsageError{"encode takes IN.bmp OUT.png [--level N]"};
  const std::string& text = Arguments[4];
  // Comparing a single character turns away "0", "10" and "+5" alike, and makes the subtraction
  // below enough to get the number.
  if (text.size() != 1 || text[0] < '1' || text[0] > '9') throw TUsageError{"--level takes a number from 1 to 9"};
  return text[0] - '0';
}

}  // namespace

void WriteOutput(const std::string& FileName, const std::vector<std::uint8_t>& Bytes) {
  try {
    TMemoryStream stream(Bytes);
    stream.SaveToFile(FileName);
  } catch (...) {
    // The overload with an error code does not throw when the removal fails, so the rethrow below
    // still passes on the error of the write, with its type.
    std::error_code ignored;
    std::filesystem::remove(FileName, ignored);
    throw;
  }
}

int Run(const std::vector<std::string>& Arguments, std::ostream& Out, std::ostream& Err) {
  RegisterPngFileFormat();
  try {
    // Without arguments the command is empty, matches no branch and ends in the usage text with
    // exit code 2.
    const std::string command = Arguments.empty() ? "" : Arguments[0];
    // A wrong number of words for decode or info also falls through to that last branch, while
    // blur, saturate and text are called with any number.
    if (command == "decode" && Arguments.size() == 3) {
      Decode(Arguments[1], Arguments[2]);
    } else if (command == "encode" && Arguments.size() >= 3) {
      // ParseLevel runs before Encode is entered, so a bad level is reported before any file is
      // read.
      Encode(Arguments[1], Arguments[2], ParseLevel(Arguments));
    } else if (command == "info" && Arguments.size() == 2) {
      Info(Arguments[1], Out);
    } else if (command == "blur") {
      Blur(Arguments);
    } else if (command == "saturate") {
      Saturate(Arguments);
    } else if (command == "text") {
      Text(Arguments);
    } else if (command == "help" || command == "--help" || command == "-h") {
      // Help that was asked for goes to Out and ends with 0; the same text after an unknown
      // command goes to Err.
      Out << kUsage;
    } else {
      Err << kUsage;
      return 2;
    }
  } catch (const TUsageError& error) {
    Err << "kiv-image: " << error.Message << "\n" << kUsage;
    return 2;
  } catch (const std::exception& error) {
    Err << "kiv-image: " << error.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace kiv::image
