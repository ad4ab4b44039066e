#include <cstring>
#include <unordered_set>

#include "png/Kiv_GuiPng.h"
#include "png/Kiv_GuiPngResourceStrings.h"
#include "rendering/Kiv_GuiFileFormats.h"

namespace kiv {

void TPortableNetworkGraphicPixel32::DrawToScanline(void* bitmap, const TScanLineCallback& scanLine) const {
  // Rows are inflated one at a time into the decoder's two row buffers, so
  // the data stays in cache and never grows beyond what the image needs.
  TPngInflater stream(GatherImageData());
  auto decoder = CreatePngDecoder(stream, *FImageHeader, FGammaChunk.get(), FPaletteChunk.get());
  decoder->DecodeToScanline(bitmap, scanLine);
}

void TPortableNetworkGraphicPixel32::DrawToBuffer(std::uint8_t* bgra) const {
  const std::size_t rowSize = static_cast<std::size_t>(GetWidth()) * 4;
  DrawToScanline(bgra, [rowSize](void* bitmap, std::int32_t y) -> void* {
    return static_cast<std::uint8_t*>(bitmap) + static_cast<std::size_t>(y) * rowSize;
  });
}

void* TPortableNetworkGraphicPixel32::GetScanLine(void* bitmap, std::int32_t y) {
  auto* map = dynamic_cast<TGuiCustomPixelMap*>(static_cast<TGuiCustomMap*>(bitmap));
  return map ? map->ScanLine(y) : nullptr;
}

void TPortableNetworkGraphicPixel32::DrawToPixelMap(TGuiCustomPixelMap& pixelMap) const {
  // Rows of another size would be written past the map's storage.
  KIV_ASSERT(pixelMap.Width() == GetWidth() && pixelMap.Height() == GetHeight());
  DrawToScanline(static_cast<TGuiCustomMap*>(&pixelMap), GetScanLine);
}

void TPortableNetworkGraphicPixel32::AssignTo(TGuiCustomMap& dest) const {
  auto* map = dynamic_cast<TGuiCustomPixelMap*>(&dest);
  if (!map) return TPortableNetworkGraphic::AssignTo(dest);
  CheckImageSize();  // hostile sizes never reach the map's allocation
  map->SetWidth(GetWidth());
  map->SetHeight(GetHeight());
  if (GetWidth() != 0 && GetHeight() != 0) DrawToPixelMap(*map);
}

void TPortableNetworkGraphicPixel32::Assign(const TGuiCustomMap& source) {
  const auto* map = dynamic_cast<const TGuiCustomPixelMap*>(&source);
  if (!map) return TPortableNetworkGraphic::Assign(source);
  AssignFromScanline(
      map->Width(), map->Height(), const_cast<TGuiCustomPixelMap*>(map),
      [](void* bitmap, std::int32_t y) -> void* { return static_cast<TGuiCustomPixelMap*>(bitmap)->ScanLine(y); });
}

namespace {

struct TColorScan {
  TPalette24 Palette;
  bool PaletteOK = true;
  bool AllGrey = true;
  bool HasAlpha = false;
};

std::uint32_t RgbKey(const std::uint8_t* bgra) { return bgra[2] | bgra[1] << 8 | bgra[0] << 16; }

// Collects the distinct colours in order of first appearance while a palette
// is possible, and whether all pixels are grey and whether any is translucent.
TColorScan ScanColors(std::int32_t width, std::int32_t height, void* bitmap, const TScanLineCallback& scanLine) {
  TColorScan scan;
  std::unordered_set<std::uint32_t> seen;
  for (std::int32_t y = 0; y < height; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(scanLine(bitmap, y));
    for (std::int32_t x = 0; x < width; ++x) {
      const std::uint8_t* p = row + 4 * x;
      if (p[3] < 255) scan.HasAlpha = true;
      if (!(p[0] == p[1] && p[1] == p[2])) scan.AllGrey = false;
      if (scan.PaletteOK && seen.insert(RgbKey(p)).second) {
        if (scan.Palette.size() < 256) {
          scan.Palette.push_back(TRGB24{p[2], p[1], p[0]});
        } else {
          scan.PaletteOK = false;
        }
      }
      // With alpha and colour the result is truecolour with alpha, whatever follows.
      if (scan.HasAlpha && !scan.AllGrey) return scan;
    }
  }
  return scan;
}

std::uint8_t PaletteBitDepth(std::size_t entries) {
  if (entries <= 2) return 1;
  if (entries <= 4) return 2;
  if (entries <= 16) return 4;
  return 8;
}

}  // namespace

void TPortableNetworkGraphicPixel32::AssignFromScanline(std::int32_t width, std::int32_t height, void* bitmap,
                                                        const TScanLineCallback& scanLine) {
  TChunkPngImageHeader& header = *FImageHeader;
  header.SetWidth(width);
  header.SetHeight(height);
  header.SetCompressionMethod(0);
  header.SetInterlaceMethod(TInterlaceMethod::imNone);
  CheckImageSize();

  const TColorScan scan = ScanColors(width, height, bitmap, scanLine);
  // Translucent pixels are never written as an indexed image, which would
  // drop their alpha: grey ones go to greyscale with alpha, others to RGBA.
  if (scan.HasAlpha) {
    header.SetColorType(scan.AllGrey ? 4 : 6);
    header.SetBitDepth(8);
  } else if (scan.AllGrey || scan.PaletteOK) {
    header.SetColorType(3);
    header.SetBitDepth(PaletteBitDepth(scan.Palette.size()));
  } else {
    header.SetColorType(2);
    header.SetBitDepth(8);
  }
  if (header.GetColorType() == 3) {
    KIV_ASSERT(scan.Palette.size() <= 256);
    if (!FPaletteChunk) FPaletteChunk = std::make_unique<TChunkPngPalette>(&header);
    FPaletteChunk->SetCount(static_cast<std::int32_t>(scan.Palette.size()));
    for (std::size_t i = 0; i < scan.Palette.size(); ++i)
      FPaletteChunk->SetPaletteEntry(static_cast<std::int32_t>(i), scan.Palette[i]);
  } else {
    FPaletteChunk.reset();
  }
  FGammaChunk.reset();

  TChunkWriter raw;
  raw.Bytes().reserve(RawImageDataSize());
  auto encoder = CreatePngEncoder(raw, header, nullptr, FPaletteChunk.get());
  encoder->EncodeFromScanline(bitmap, scanLine);
  encoder.reset();
  CompressImageDataFromStream(raw.Bytes().data(), raw.Size());
}

void TPortableNetworkGraphicPixel32::AssignFromBuffer(std::int32_t width, std::int32_t height,
                                                      const std::uint8_t* bgra) {
  const std::size_t rowSize = static_cast<std::size_t>(width < 0 ? 0 : width) * 4;
  AssignFromScanline(width, height, const_cast<std::uint8_t*>(bgra), [rowSize](void* bitmap, std::int32_t y) -> void* {
    return static_cast<std::uint8_t*>(bitmap) + static_cast<std::size_t>(y) * rowSize;
  });
}

}  // namespace kiv

namespace kiv {

void RegisterPngFileFormat() {
  const TGuiCustomFileFormatClass format = FileFormatClassOf<TPortableNetworkGraphicPixel32>("PNG");
  if (!IsFileFormatRegistered(format)) RegisterFileFormat(format);
}

namespace {

// Joins the registry when the library loads.
const bool kPngFormatRegistered = (RegisterPngFileFormat(), true);

}  // namespace

}  // namespace kiv
