#include <cstring>
#include <unordered_set>

#include "png/Kiv_GuiPng.h"
#include "png/Kiv_GuiPngResourceStrings.h"
#include "rendering/Kiv_GuiFileFormats.h"

namespace kiv {

void TPortableNetworkGraphicPixel32::DrawToScanline(void* Bitmap, const TScanLineCallback& ScanLine) const {
  // Rows are inflated one at a time into the decoder's two row buffers, so
  // the data stays in cache and never grows beyond what the image needs.
  TPngInflater stream(GatherImageData());
  auto decoder = CreatePngDecoder(stream, *FImageHeader, FGammaChunk.get(), FPaletteChunk.get());
  decoder->DecodeToScanline(Bitmap, ScanLine);
}

void TPortableNetworkGraphicPixel32::DrawToBuffer(std::uint8_t* Bgra) const {
  const std::size_t rowSize = static_cast<std::size_t>(GetWidth()) * 4;
  DrawToScanline(Bgra, [rowSize](void* Bitmap, std::int32_t Y) -> void* {
    return static_cast<std::uint8_t*>(Bitmap) + static_cast<std::size_t>(Y) * rowSize;
  });
}

void* TPortableNetworkGraphicPixel32::GetScanLine(void* Bitmap, std::int32_t Y) {
  auto* map = dynamic_cast<TGuiCustomPixelMap*>(static_cast<TGuiCustomMap*>(Bitmap));
  return map ? map->ScanLine(Y) : nullptr;
}

void TPortableNetworkGraphicPixel32::DrawToPixelMap(TGuiCustomPixelMap& PixelMap) const {
  // Rows of another size would be written past the map's storage.
  KIV_ASSERT(PixelMap.Width() == GetWidth() && PixelMap.Height() == GetHeight());
  DrawToScanline(static_cast<TGuiCustomMap*>(&PixelMap), GetScanLine);
}

void TPortableNetworkGraphicPixel32::AssignTo(TGuiCustomMap& Dest) const {
  auto* map = dynamic_cast<TGuiCustomPixelMap*>(&Dest);
  if (!map) return TPortableNetworkGraphic::AssignTo(Dest);
  CheckImageSize();  // hostile sizes never reach the map's allocation
  map->SetWidth(GetWidth());
  map->SetHeight(GetHeight());
  if (GetWidth() != 0 && GetHeight() != 0) DrawToPixelMap(*map);
}

void TPortableNetworkGraphicPixel32::Assign(const TGuiCustomMap& Source) {
  const auto* map = dynamic_cast<const TGuiCustomPixelMap*>(&Source);
  if (!map) return TPortableNetworkGraphic::Assign(Source);
  AssignFromScanline(
      map->Width(), map->Height(), const_cast<TGuiCustomPixelMap*>(map),
      [](void* Bitmap, std::int32_t Y) -> void* { return static_cast<TGuiCustomPixelMap*>(Bitmap)->ScanLine(Y); });
}

namespace {

struct TColorScan {
  TPalette24 Palette;
  bool PaletteOK = true;
  bool AllGrey = true;
  bool HasAlpha = false;
};

std::uint32_t RgbKey(const std::uint8_t* Bgra) { return Bgra[2] | Bgra[1] << 8 | Bgra[0] << 16; }

// Collects the distinct colours in order of first appearance while a palette
// is possible, and whether all pixels are grey and whether any is translucent.
TColorScan ScanColors(std::int32_t Width, std::int32_t Height, void* Bitmap, const TScanLineCallback& ScanLine) {
  TColorScan scan;
  std::unordered_set<std::uint32_t> seen;
  for (std::int32_t y = 0; y < Height; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(ScanLine(Bitmap, y));
    for (std::int32_t x = 0; x < Width; ++x) {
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

std::uint8_t PaletteBitDepth(std::size_t Entries) {
  if (Entries <= 2) return 1;
  if (Entries <= 4) return 2;
  if (Entries <= 16) return 4;
  return 8;
}

}  // namespace

void TPortableNetworkGraphicPixel32::AssignFromScanline(std::int32_t Width, std::int32_t Height, void* Bitmap,
                                                        const TScanLineCallback& ScanLine) {
  TChunkPngImageHeader& header = *FImageHeader;
  header.SetWidth(Width);
  header.SetHeight(Height);
  header.SetCompressionMethod(0);
  header.SetInterlaceMethod(TInterlaceMethod::imNone);
  CheckImageSize();

  const TColorScan scan = ScanColors(Width, Height, Bitmap, ScanLine);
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
  encoder->EncodeFromScanline(Bitmap, ScanLine);
  encoder.reset();
  CompressImageDataFromStream(raw.Bytes().data(), raw.Size());
}

void TPortableNetworkGraphicPixel32::AssignFromBuffer(std::int32_t Width, std::int32_t Height,
                                                      const std::uint8_t* Bgra) {
  const std::size_t rowSize = static_cast<std::size_t>(Width < 0 ? 0 : Width) * 4;
  AssignFromScanline(Width, Height, const_cast<std::uint8_t*>(Bgra), [rowSize](void* Bitmap, std::int32_t Y) -> void* {
    return static_cast<std::uint8_t*>(Bitmap) + static_cast<std::size_t>(Y) * rowSize;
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
