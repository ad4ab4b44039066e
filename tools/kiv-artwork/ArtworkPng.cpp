#include "ArtworkPng.h"

#include "png/Kiv_GuiPng.h"

namespace kiv::artwork {

namespace {

// The encoder picks the smallest colour type on its own (a palette for few
// colours, grey for grey pictures); the editor's pictures keep one fixed
// format, so this writer sets it before encoding.
class TFixedFormatPng : public TPortableNetworkGraphicPixel32 {
 public:
  void Encode(const TSurface& surface, TPixelFormat format) {
    const std::vector<std::uint8_t> bgra = surface.StraightBGRA();
    TChunkPngImageHeader& header = *FImageHeader;
    header.SetWidth(surface.PixelWidth());
    header.SetHeight(surface.PixelHeight());
    header.SetColorType(format == TPixelFormat::RGBA ? 6 : 2);
    header.SetBitDepth(8);
    header.SetCompressionMethod(0);
    header.SetInterlaceMethod(TInterlaceMethod::imNone);
    CheckImageSize();
    FPaletteChunk.reset();
    FGammaChunk.reset();
    const std::size_t rowSize = static_cast<std::size_t>(surface.PixelWidth()) * 4;
    TChunkWriter raw;
    auto encoder = CreatePngEncoder(raw, header, nullptr, nullptr);
    encoder->EncodeFromScanline(const_cast<std::uint8_t*>(bgra.data()),
                                [rowSize](void* bitmap, std::int32_t y) -> void* {
                                  return static_cast<std::uint8_t*>(bitmap) + static_cast<std::size_t>(y) * rowSize;
                                });
    encoder.reset();
    SetCompressionLevel(9);
    CompressImageDataFromStream(raw.Bytes().data(), raw.Size());
  }
};

}  // namespace

void WritePng(const TSurface& surface, TPixelFormat format, const std::string& fileName) {
  TFixedFormatPng png;
  png.Encode(surface, format);
  png.SaveToFile(fileName);
}

}  // namespace kiv::artwork
