#include "ArtworkPng.h"

#include "png/Kiv_GuiPng.h"

namespace kiv::artwork {

namespace {

// The encoder picks the smallest colour type on its own (a palette for few
// colours, grey for grey pictures); the editor's pictures keep one fixed
// format, so this writer sets it before encoding.
class TFixedFormatPng : public TPortableNetworkGraphicPixel32 {
 public:
  void Encode(const TSurface& Surface, TPixelFormat Format) {
    const std::vector<std::uint8_t> bgra = Surface.StraightBGRA();
    TChunkPngImageHeader& header = *FImageHeader;
    header.SetWidth(Surface.PixelWidth());
    header.SetHeight(Surface.PixelHeight());
    header.SetColorType(Format == TPixelFormat::RGBA ? 6 : 2);
    header.SetBitDepth(8);
    header.SetCompressionMethod(0);
    header.SetInterlaceMethod(TInterlaceMethod::imNone);
    CheckImageSize();
    FPaletteChunk.reset();
    FGammaChunk.reset();
    const std::size_t rowSize = static_cast<std::size_t>(Surface.PixelWidth()) * 4;
    TChunkWriter raw;
    auto encoder = CreatePngEncoder(raw, header, nullptr, nullptr);
    encoder->EncodeFromScanline(const_cast<std::uint8_t*>(bgra.data()),
                                [rowSize](void* Bitmap, std::int32_t Y) -> void* {
                                  return static_cast<std::uint8_t*>(Bitmap) + static_cast<std::size_t>(Y) * rowSize;
                                });
    encoder.reset();
    SetCompressionLevel(9);
    CompressImageDataFromStream(raw.Bytes().data(), raw.Size());
  }
};

}  // namespace

void WritePng(const TSurface& Surface, TPixelFormat Format, const std::string& FileName) {
  TFixedFormatPng png;
  png.Encode(Surface, Format);
  png.SaveToFile(FileName);
}

}  // namespace kiv::artwork
